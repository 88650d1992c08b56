# Runs check_engine_thresholds.cmake on a copy of src/analysis/engine/ with one thing planted, and
# fails unless the check passes the untouched copy and what names its numbers, and fails on every
# bare number and every name of two values or two homes, naming the file and line or the name.
# Run as: cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch folder> -P check_engine_thresholds_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/probe_outcome.cmake)
if(NOT SOURCE_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "SOURCE_DIR and WORK_DIR are required")
endif()
set(check ${CMAKE_CURRENT_LIST_DIR}/check_engine_thresholds.cmake)

cmake_policy(SET CMP0007 NEW)

# name | file under src/analysis/engine/ | lines appended ("@" for ";", "~" for a line break) | what
# the failure must name ("" for a pass)
set(engine src/analysis/engine)

set(cases
    "untouched|beat_classifier.cpp||"
    # A number that decides, wherever it stands in the rules.
    "a bare cut in a step|beat_classifier.cpp|bool ProbeA(int32_t noise) { return noise > 5@ }|${engine}/beat_classifier.cpp:"
    "a level in its unit yet unnamed|beat_classifier.cpp|bool ProbeB(int32_t a) {~  return a > Uv(900)@~}|${engine}/beat_classifier.cpp:"
    "a cut inside a table of rules|beat_classifier.cpp|constexpr Rule kProbeRules[] = {~    [](const Beat& b) { return b.prematurity < 0.8@ },~}@|${engine}/beat_classifier.cpp:"
    "a cut inside a constexpr function|beat_classifier.cpp|constexpr bool ProbeC(int n) { return n > 7@ }|${engine}/beat_classifier.cpp:"
    "a cut after a constexpr function|beat_classifier.cpp|constexpr double ProbeK(int h) { return h@ }~bool ProbeL(int n) { return n > 7@ }|${engine}/beat_classifier.cpp:"
    "a percent that is no scale|template_consolidation.cpp|bool ProbeD(int64_t a, int64_t m) { return 100 * a < 70 * m@ }|${engine}/template_consolidation.cpp:"
    "a cut in a relabel pass|engine_templates.cpp|bool ProbeM(int64_t gap, int64_t pace) { return gap * 100 <= 80 * pace@ }|${engine}/engine_templates.cpp:"
    "a cut in a conditional|template_consolidation.cpp|int32_t ProbeE(bool big) { return big ? UvToUnits(600) : kSmallLead@ }|${engine}/template_consolidation.cpp:"
    # A constant name keeps one value and one home.
    "a second value under a name|engine_templates.cpp|constexpr int32_t kTellingMean = 50@|kTellingMean holds two values"
    "a second value under a name in one file|beat_classifier.cpp|void ProbeF() { constexpr int32_t kProbeTwice = 4@ }~void ProbeG() { constexpr int32_t kProbeTwice = 5@ }|kProbeTwice holds two values"
    "a constant copied into another file|template_consolidation.cpp|constexpr int32_t kSmallLead = UvToUnits(600)@|kSmallLead is defined in two files"
    "a short name read as the helper it stands for|engine_templates.cpp|constexpr int32_t kTellingMean = Uv(400)@|kTellingMean holds two values"
    "a second value broken before its =, in Windows line ends|engine_templates.cpp|constexpr int32_t kTellingMean\r~    = 50@|kTellingMean holds two values"
    # Named, structural, scales, comments and strings pass.
    "a named level|beat_classifier.cpp|constexpr int32_t kProbeLevel = Uv(900)@~bool ProbeH(int32_t a) { return a > kProbeLevel@ }|"
    "a local named level in a rule|beat_classifier.cpp|constexpr Rule kProbeNamed[] = {~    [](const Beat& b) {~      constexpr int32_t kProbeNoise = 5@~      return b.lead[0].noise > kProbeNoise@~    },~}@|"
    "a named table of bands|template_consolidation.cpp|constexpr ToleranceBand kProbeBands[] = {~    {UvToUnits(900), UvToUnits(300)},~}@|"
    "indices, halves and percent scales|beat_classifier.cpp|bool ProbeI(const Lead& l, const std::array<int32_t, 2>& x) {~  return 100 * int64_t{l.amplitude} < kSmallerPercent * l.mean_amplitude && x[1] / 2 > x[0] * 1000@~}|"
    "a comment and a string|beat_classifier.cpp|// noise > 5 was the old cut~/* and 0.8~   the old prematurity */~const char* const kProbeText = \"0.8\"@|"
    "the same name in another function alike|engine_templates.cpp|void ProbeJ() { constexpr int64_t kSettledLow = 85@ }|"
    "an alias of the same name|engine_templates.cpp|constexpr int32_t kTellingMean = beat_engine::kTellingMean@|")

set(failures "")
foreach(case IN LISTS cases)
  plant_case_fields("${case}")
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR}/src/analysis)
  file(COPY ${SOURCE_DIR}/src/analysis/engine DESTINATION ${WORK_DIR}/src/analysis)
  if(text)
    string(REPLACE "@" ";" text "${text}")
    string(REPLACE "~" "\n" text "${text}")
    file(APPEND ${WORK_DIR}/src/analysis/engine/${file} "\n${text}\n")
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
