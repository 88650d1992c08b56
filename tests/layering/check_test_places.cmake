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
include(${CMAKE_CURRENT_LIST_DIR}/python_check.cmake)
# The folders go as one argument, their semicolons kept.
string(REPLACE ";" "\\;" folders "${FOLDERS}")
run_python_check(check_test_places.py "--source-dir=${SOURCE_DIR}" "--folders=${folders}")
