# Fails when a test file lies in another test folder than the tests of the source folder it tests:
# tests/<folder>/ holds the tests of src/<folder>/, the folder being one of the layering's (a
# sub-folder such as src/win/sound/ or src/reports/dialogs/ belongs to its layer's folder, as its
# files belong to that layer's library; src/reports/pdf/ and src/analysis/engine/ are layers of
# their own).
# Run as: cmake -DSOURCE_DIR=<repo> -DFOLDERS="platform;gfx;..." -P check_test_places.cmake
# The rules are in check_test_places.py, which this runs.
if(NOT SOURCE_DIR OR NOT FOLDERS)
  message(FATAL_ERROR "SOURCE_DIR and FOLDERS are required")
endif()
find_program(python3 python3)
if(NOT python3)
  message(FATAL_ERROR "check_test_places: python3 not found (scripts/setup installs it)")
endif()
execute_process(
  COMMAND ${python3} ${CMAKE_CURRENT_LIST_DIR}/check_test_places.py "--source-dir=${SOURCE_DIR}"
          "--folders=${FOLDERS}"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  if(err STREQUAL "")
    set(err "check_test_places.py failed: ${result}")
  endif()
  message(FATAL_ERROR "${err}")
endif()
string(STRIP "${out}" out)
message(STATUS "${out}")
