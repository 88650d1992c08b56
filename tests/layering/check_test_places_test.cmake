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

# name | move or copy | file under tests/ | where it goes | what the failure must name ("" for a pass)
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
    # A test is a test by what it defines, whatever its name.
    "a test under another name|copy|views/caliper_test.cpp|views/caliper_checks.cpp|tests/views/caliper_checks.cpp"
    "a test under another name among the helpers|copy|document/sample_time_test.cpp|support/sample_time_checks.cpp|tests/support/sample_time_checks.cpp"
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
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} "-DFOLDERS=${FOLDERS}" -P ${check}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(action STREQUAL "move")
    file(RENAME ${WORK_DIR}/tests/${to} ${WORK_DIR}/tests/${from})
  elseif(action STREQUAL "copy")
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
