# run_python_check(SCRIPT ARG...): runs SCRIPT (beside this file) with python3 and the arguments.
# Each line it prints becomes a status line; what it writes to stderr, or its exit code, is the
# failure. The scripts write no bytecode of their own (sys.dont_write_bytecode): they run on the tree
# they read.
function(run_python_check script)
  find_program(python3_program python3)
  if(NOT python3_program)
    message(FATAL_ERROR "${script} needs python3, which is not on the PATH (scripts/setup installs it)")
  endif()
  execute_process(COMMAND "${python3_program}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${script}" ${ARGN}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "\n$" "" out "${out}")
  if(out)
    string(REPLACE "\n" ";" out "${out}")
    foreach(line IN LISTS out)
      message(STATUS "${line}")
    endforeach()
  endif()
  if(NOT result EQUAL 0)
    if(err STREQUAL "")
      set(err "${script} ended with ${result}")
    endif()
    message(FATAL_ERROR "${err}")
  endif()
endfunction()
