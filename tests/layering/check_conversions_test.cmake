# Runs check_conversions.cmake on copies of src/ with one hand-written conversion planted, and fails
# unless the check passes the untouched copy and fails on every plant, naming its file and line.
# Run as: cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch folder> -P check_conversions_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/probe_outcome.cmake)
if(NOT SOURCE_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "SOURCE_DIR and WORK_DIR are required")
endif()
set(check ${CMAKE_CURRENT_LIST_DIR}/check_conversions.cmake)

cmake_policy(SET CMP0007 NEW)

# name | file under src/ | line appended ("@" for ";") | what the failure must name ("" for a pass)
set(cases
    "untouched|views/ecg_strip_area.cpp||"
    "a time to a sample by rate / 1000|views/ecg_strip_area.cpp|int ProbeA(int t, double rate) { return t * rate / 1000@ }|src/views/ecg_strip_area.cpp:"
    "a sample to a time by 1000 / the document's rate|reports/parts/print_hrv.cpp|int ProbeB(const CZK470Doc& d, int s) { return s * 1000.0 / d.GetSampleRate()@ }|src/reports/parts/print_hrv.cpp:"
    "a time to a sample by 0.001|layouts/event_label_area.cpp|int ProbeC(int t, double sample_rate) { return sample_rate * t * 0.001@ }|src/layouts/event_label_area.cpp:"
    "a member rate in a trend|trends/hrv_chart_area.cpp|int ProbeD(int t) { return t * 0.001 * rate_@ }|src/trends/hrv_chart_area.cpp:"
    # A heart rate is no sample rate, and a comment is no code.
    "a heart rate per mille|trends/hrv_chart_area.cpp|int ProbeE(int heart_rate) { return heart_rate * 60 / 1000@ }|"
    "a comment|views/ecg_strip_area.cpp|// t * rate / 1000 was the old way|")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(LENGTH fields n)
  list(GET fields 0 name)
  list(GET fields 1 file)
  set(text "")
  set(want "")
  if(n GREATER 2)
    list(GET fields 2 text)
  endif()
  if(n GREATER 3)
    list(GET fields 3 want)
  endif()
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
  file(COPY ${SOURCE_DIR}/src DESTINATION ${WORK_DIR} FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp")
  if(text)
    string(REPLACE "@" ";" text "${text}")
    file(APPEND ${WORK_DIR}/src/${file} "\n${text}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${check}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  note_probe_outcome(failures "${name}" "${want}" ${result} "${err}")
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
