# Runs check_test_places.cmake on copies of src/ and tests/ with one test put into a wrong folder,
# and fails unless the check passes the untouched copy and fails on every stray, naming it.
# Run as: cmake -DSOURCE_DIR=<repo> -DFOLDERS="platform;gfx;..." -DWORK_DIR=<scratch folder>
#         -P check_test_places_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/probe_outcome.cmake)
if(NOT SOURCE_DIR OR NOT FOLDERS OR NOT WORK_DIR)
  message(FATAL_ERROR "SOURCE_DIR, FOLDERS and WORK_DIR are required")
endif()
set(check ${CMAKE_CURRENT_LIST_DIR}/check_test_places.cmake)

cmake_policy(SET CMP0007 NEW)

# name | move, copy, copy with an include of the helper it is named for ("copy+helper"), or write
# (the text, "@" for ";", "~" for a line break, "`" for a "[", which a list cannot hold unclosed, in
# place of a file) | file under tests/ | where it goes | what the failure must name ("" for a pass)
set(cases
    "untouched||||"
    "a sound test back among the dialogs|move|win/wave_file_test.cpp|dialogs/wave_file_test.cpp|tests/dialogs/wave_file_test.cpp"
    "a renamed copy of it|copy|win/wave_file_test.cpp|dialogs/voice_probe_test.cpp|tests/dialogs/voice_probe_test.cpp"
    "a command of the program among the recorder's tests|move|core/read_recorder_command_test.cpp|recorder/read_recorder_command_test.cpp|tests/recorder/read_recorder_command_test.cpp"
    "a renamed copy of a test whose subject only the helpers include|copy|controls/option_tree_all_kinds_qt_test.cpp|win/probe_qt_test.cpp|tests/win/probe_qt_test.cpp"
    "a Qt variant in the host's folder|move|analysis/beat_edit_dlgs_qt_test.cpp|qt/beat_edit_dlgs_qt_test.cpp|tests/qt/beat_edit_dlgs_qt_test.cpp"
    "a test of the Qt host away from it|move|qt/canvas_host_test.cpp|win/canvas_host_test.cpp|tests/win/canvas_host_test.cpp"
    "a test below the program that starts nothing|copy|core/zk470_app_test.cpp|app/zk470_app_probe_test.cpp|tests/app/zk470_app_probe_test.cpp"
    "an allowed test that moved|move|layouts/node_factories_test.cpp|recorder/node_factories_test.cpp|tests/layouts/node_factories_test.cpp"
    "a document test among the shared helpers|copy|document/sample_time_test.cpp|support/sample_time_test.cpp|tests/support/sample_time_test.cpp"
    "a renamed copy named for a helper|copy|document/sample_time_test.cpp|support/tape_fixture_test.cpp|tests/support/tape_fixture_test.cpp"
    "a stray test that includes a helper first|copy|analysis/mit_starts_test.cpp|support/mit_starts_test.cpp|tests/support/mit_starts_test.cpp"
    # An include counts after one whose comment leaves a bracket open.
    "a test whose first include's comment leaves a bracket open|write|#include \"platform/cp1252.h\"  // code points `0x80, 0xA0) differ from Latin-1~#include \"views/caliper.h\"~TEST(Probe, Runs) {}|platform/probe_test.cpp|tests/platform/probe_test.cpp"
    # Named for a helper that has no test of its own, and including it, yet testing the views.
    "a stray test of the views named for a helper|copy+helper|views/caliper_test.cpp|support/recording_setup_test.cpp|tests/support/recording_setup_test.cpp"
    "a stray test of the document named for a helper of the platform|copy+helper|document/sample_time_test.cpp|support/text_fields_test.cpp|tests/support/text_fields_test.cpp"
    # A test is a test by what it defines, whatever its name.
    "a test under another name|copy|views/caliper_test.cpp|views/caliper_checks.cpp|tests/views/caliper_checks.cpp"
    "a test under another name among the helpers|copy|document/sample_time_test.cpp|support/sample_time_checks.cpp|tests/support/sample_time_checks.cpp"
    "a test in a .cc file|copy|views/caliper_test.cpp|views/caliper_test.cc|tests/views/caliper_test.cc"
    "a test in a header|copy|views/caliper_test.cpp|support/caliper_checks.h|tests/support/caliper_checks.h"
    "a typed test under another name|write|TYPED_TEST(ProbeTyped, Runs) {}|views/probe_typed.cpp|tests/views/probe_typed.cpp"
    "a typed, parameterised test in a header|write|  TYPED_TEST_P(ProbeTypedP, Runs) {}|views/probe_typed.h|tests/views/probe_typed.h"
    "a test among the fixtures|copy|views/caliper_test.cpp|fixtures/views/caliper_test.cpp|tests/fixtures/views/caliper_test.cpp"
    "a test fixture's test in a text file|write|TEST_F(ProbeFixture, Runs) {}|fixtures/views/probe.txt|tests/fixtures/views/probe.txt"
    # Where a test goes in its own folder is its folder's business.
    "a test in a sub-folder of its folder|move|views/caliper_test.cpp|views/areas/caliper_test.cpp|")

# One copy for all cases: each case puts its file back before the next.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(tree src tests)
  file(COPY ${SOURCE_DIR}/${tree} DESTINATION ${WORK_DIR} FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp")
endforeach()

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 action)
  list(GET fields 2 from)
  list(GET fields 3 to)
  list(GET fields 4 want)
  if(action)
    get_filename_component(to_dir ${WORK_DIR}/tests/${to} DIRECTORY)
    file(MAKE_DIRECTORY ${to_dir})
  endif()
  if(action STREQUAL "move")
    file(RENAME ${WORK_DIR}/tests/${from} ${WORK_DIR}/tests/${to})
  elseif(action STREQUAL "copy")
    file(COPY_FILE ${WORK_DIR}/tests/${from} ${WORK_DIR}/tests/${to})
  elseif(action STREQUAL "copy+helper")
    get_filename_component(helper ${to} NAME)
    string(REGEX REPLACE "_test\\.cpp$" ".h" helper "${helper}")
    file(READ ${WORK_DIR}/tests/${from} text)
    file(WRITE ${WORK_DIR}/tests/${to} "#include \"support/${helper}\"\n${text}")
  elseif(action STREQUAL "write")
    string(REPLACE "@" ";" text "${from}")
    string(REPLACE "~" "\n" text "${text}")
    string(REPLACE "`" "[" text "${text}")
    file(WRITE ${WORK_DIR}/tests/${to} "${text}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} "-DFOLDERS=${FOLDERS}" -P ${check}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(action STREQUAL "move")
    file(RENAME ${WORK_DIR}/tests/${to} ${WORK_DIR}/tests/${from})
  elseif(action)
    file(REMOVE ${WORK_DIR}/tests/${to})
  endif()
  # The message wraps long lines.
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  # A failure names the file as "path:".
  if(NOT want STREQUAL "")
    string(APPEND want ":")
  endif()
  note_probe_outcome(failures "${name}" "${want}" ${result} "${err}")
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
