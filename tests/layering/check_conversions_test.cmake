# Runs check_conversions.cmake on copies of files of src/ with one hand-written conversion planted, and fails
# unless the check passes the untouched copy and fails on every plant, naming its file and line.
# Run as: cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch folder> -P check_conversions_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/probe_outcome.cmake)
if(NOT SOURCE_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "SOURCE_DIR and WORK_DIR are required")
endif()
set(check ${CMAKE_CURRENT_LIST_DIR}/check_conversions.cmake)

cmake_policy(SET CMP0007 NEW)

# name | file under src/ | line appended ("@" for ";", "~" for a line break, "`" for a "[", which a
# list cannot hold unclosed) | what the failure must name ("" for a pass)

set(cases
    "untouched|views/ecg_strip_area.cpp||"
    "a time to a sample by rate / 1000|views/ecg_strip_area.cpp|int ProbeA(int t, double rate) { return t * rate / 1000@ }|src/views/ecg_strip_area.cpp:"
    "a sample to a time by 1000 / the document's rate|reports/parts/print_hrv.cpp|int ProbeB(const CZK470Doc& d, int s) { return s * 1000.0 / d.GetSampleRate()@ }|src/reports/parts/print_hrv.cpp:"
    "a time to a sample by 0.001|layouts/event_label_area.cpp|int ProbeC(int t, double sample_rate) { return sample_rate * t * 0.001@ }|src/layouts/event_label_area.cpp:"
    "a member rate in a trend|trends/hrv_chart_area.cpp|int ProbeD(int t) { return t * 0.001 * rate_@ }|src/trends/hrv_chart_area.cpp:"
    # Any order, any name, any folder.
    "a sample to a time, divided first|analysis/ron_t_detector.cpp|int ProbeF(int s, double rate) { return s / rate * 1000@ }|src/analysis/ron_t_detector.cpp:"
    "a rate named fs|tools/rr_multi_export.cpp|int ProbeG(int t, int fs) { return t * fs / 1000@ }|src/tools/rr_multi_export.cpp:"
    "a literal rate|document/annotation_exchange_file.cpp|int ProbeH(int t) { return t * 125 / 1000@ }|src/document/annotation_exchange_file.cpp:"
    "a literal rate of a reference database|tools/rr_multi_export.cpp|double ProbeI(int s) { return 1000.0 * s / 360@ }|src/tools/rr_multi_export.cpp:"
    "the rate under a name of its own|views/ecg_strip_area.cpp|int ProbeJ(const CZK470Doc& d, int t) {~  const double per_second = d.GetSampleRate()@~  return t * per_second / 1000@~}|src/views/ecg_strip_area.cpp:"
    "the thousandth first, the rate last|reports/parts/print_hrv.cpp|double ProbeK(int t, double sample_rate) { return 0.001 * t * sample_rate@ }|src/reports/parts/print_hrv.cpp:"
    "over three lines, in casts|analysis/ron_t_detector.cpp|int64_t ProbeL(int64_t s, int rate) {~  return static_cast<int64_t>(s * 1e3 /~                              static_cast<double>(rate))@~}|src/analysis/ron_t_detector.cpp:"
    # A line that leaves a bracket open hides none after it.
    "after a comment of a half-open range|analysis/ron_t_detector.cpp|// The search runs over `lo, hi).~int ProbeR(int t, double rate) { return t * rate / 1000@ }|src/analysis/ron_t_detector.cpp:"
    # A heart rate is no sample rate, pixels per second are no rate of samples, a whole second is
    # no conversion, a comment and a string are no code, and the home writes the conversion out.
    "a heart rate per mille|trends/hrv_chart_area.cpp|int ProbeE(int heart_rate) { return heart_rate * 60 / 1000@ }|"
    "a word that merely ends in rate|analysis/ron_t_detector.cpp|int ProbeQ(int t, int separate) { return t * separate / 1000@ }|"
    "a pixel to a time|views/ecg_strip_area.cpp|int ProbeM(int x, double pixels_per_second) { return x * 1000 / pixels_per_second@ }|"
    "whole seconds|layouts/event_label_area.cpp|int ProbeN(int t) { return t / 1000 * 1000@ }|"
    "a comment|views/ecg_strip_area.cpp|// t * rate / 1000 was the old way|"
    "a block comment|tools/rr_multi_export.cpp|/* s / fs * 1000 was~   the old way */|"
    "a string|layouts/event_label_area.cpp|const char* const kProbeO = \"t * 125 / 1000\"@|"
    "the home|document/sample_time.h|inline double ProbeP(double t, double rate) { return t * rate / 1000.0@ }|")

# The files the cases plant into, and the home: the check reads every file alike, so these stand
# for the tree (the whole tree is the check's own test).
set(probed "document/sample_time.h")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 1 file)
  list(APPEND probed "${file}")
endforeach()
list(REMOVE_DUPLICATES probed)

set(failures "")
foreach(case IN LISTS cases)
  plant_case_fields("${case}")
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
  foreach(file_copied IN LISTS probed)
    get_filename_component(dir ${WORK_DIR}/src/${file_copied} DIRECTORY)
    file(COPY ${SOURCE_DIR}/src/${file_copied} DESTINATION ${dir})
  endforeach()
  if(text)
    string(REPLACE "@" ";" text "${text}")
    string(REPLACE "~" "\n" text "${text}")
    string(REPLACE "`" "[" text "${text}")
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
