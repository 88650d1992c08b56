# Runs check_ids.cmake on copies of src/ with one id defined again in several shapes, and fails
# unless the check passes the untouched copy and fails on every shape, naming the new definition.
# Run as: cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch folder> -P check_ids_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/probe_outcome.cmake)
if(NOT SOURCE_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "SOURCE_DIR and WORK_DIR are required")
endif()
set(check ${SOURCE_DIR}/tests/layering/check_ids.cmake)

cmake_policy(SET CMP0007 NEW)

# name | file under src/ | text appended ("@" for ";", "~" for a line break, "`" for a "[", which a
# list cannot hold unclosed) | what the failure must name ("" for a pass)

set(cases
    "untouched|views/ecg_page_window.h||"
    "a use of the home's name|trends/statistics_window.h|inline constexpr int kProbe = cmd::kShowAllDays@|"
    "a renamed copy of a number defined once|reports/print_part_table.cpp|constexpr int kProbeCaption = 15108@|15108 reports/print_part_table.cpp kProbeCaption"
    "a class constant copying a string|trends/statistics_window.h|struct Probe { static constexpr int kOther = 20017@ }@|20017 trends/statistics_window.h kOther"
    "a string's name in another file|core/zk470_view.h|inline constexpr int kRecording = 20017@|20017 core/zk470_view.h kRecording"
    "an enumerator copying a command|reports/print_part_table.cpp|enum class Probe { kFirst = 32664 }@|32664 reports/print_part_table.cpp kFirst"
    "a string written once more in its own file|trends/statistics_grids.h|inline constexpr int kRecording = 20017@|20017 trends/statistics_grids.h kRecording"
    "a copy after a definition whose comment leaves a bracket open|trends/statistics_window.h|inline constexpr int kProbeFirstRow = 15290@  // rows `kProbeFirstRow, kProbeFirstRow + 10)~inline constexpr int kProbeCaption = 20017@|20017 trends/statistics_window.h kProbeCaption"
    # Messages are numbered apart from strings and controls, but not apart from each other.
    "a message of a string's number|views/area_messages.h|inline constexpr uint32_t kProbe = 15108@|"
    "a renamed copy of a message|reports/print_part_table.cpp|constexpr uint32_t kProbeMessage = 20001@|20001 reports/print_part_table.cpp kProbeMessage"
    "a string of a message's number copied from another string|views/caliper.h|inline constexpr int kProbeLabel = 20001@|20001 views/caliper.h kProbeLabel"
    "a string of a command that a window takes as a message|reports/print_part_table.cpp|constexpr int kProbeText = 32812@|32812 reports/print_part_table.cpp kProbeText"
    # Quantities are no ids, whatever their number; an id's type keeps a copy a copy.
    "a size of a string's number|win/sound/buffer_queue.h|inline constexpr size_t kProbeCount = 15108@|"
    "a level of a command's number|reports/parts/print_st_extremes.cpp|constexpr double kProbeLevel = 32664@|"
    "a class constant std::size_t of a string's number|document/cmp_decoder.h|struct Probe { static constexpr std::size_t kLimit = 20017@ }@|"
    "an id-typed copy of a string|document/cmp_decoder.h|struct Probe { static constexpr uint16_t kLimit = 15108@ }@|15108 document/cmp_decoder.h kLimit"
    # View hints are numbered apart from the other ids, but not apart from each other.
    "a hint of a string's number|views/navigation_window.h|inline constexpr hint::ViewHint kProbeHint = 15108@|"
    "a renamed copy of a hint|views/navigation_window.h|inline constexpr hint::ViewHint kKindPicked = 32939@|32939 views/navigation_window.h kKindPicked")

set(failures "")
foreach(case IN LISTS cases)
  plant_case_fields("${case}")
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
  file(COPY ${SOURCE_DIR}/src DESTINATION ${WORK_DIR})
  if(text)
    string(REPLACE "@" ";" text "${text}")
    string(REPLACE "~" "\n" text "${text}")
    string(REPLACE "`" "[" text "${text}")
    file(APPEND ${WORK_DIR}/src/${file} "\n${text}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${check}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  note_probe_outcome(failures "${name}" "${want}" ${result} "${err}")
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
