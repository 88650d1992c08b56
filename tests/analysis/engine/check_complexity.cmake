# Fails when a function of the beat engine grows past a cognitive complexity of 25: the engine
# decides every beat a physician reads, and each of its functions must stay readable as a whole.
# Run as: cmake -DCLANG_TIDY=<clang-tidy> -DSOURCE_DIR=<repo> -DBUILD_DIR=<build> -P check_complexity.cmake
foreach(var CLANG_TIDY SOURCE_DIR BUILD_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is required")
  endif()
endforeach()
file(GLOB sources ${SOURCE_DIR}/src/analysis/engine/*.cpp)
execute_process(
  COMMAND ${CLANG_TIDY} -p ${BUILD_DIR} --quiet "--checks=-*,readability-function-cognitive-complexity"
          "--warnings-as-errors=*"
          "--config={CheckOptions: [{key: readability-function-cognitive-complexity.Threshold, value: 25}, {key: readability-function-cognitive-complexity.DescribeBasicIncrements, value: false}]}"
          ${sources}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${output}\n${errors}")
endif()
