# Fails when a test file lies in another test folder than the tests of the source folder it tests:
# tests/<folder>/ holds the tests of src/<folder>/, the folder being one of the layering's (a
# sub-folder such as src/win/sound/ or src/reports/dialogs/ belongs to its layer's folder, as its
# files belong to that layer's library; src/reports/pdf/ and src/analysis/engine/ are layers of
# their own).
# Run as: cmake -DSOURCE_DIR=<repo> -DFOLDERS="platform;gfx;..." -P check_test_places.cmake
#
# The subject of a *_test.cpp is read from the src/ headers it includes, directly or through the
# helpers of the test folders (so a test keeps its subject when it moves away from its helpers):
# 1. the included header named as the test (wave_file.h for wave_file_test.cpp and for a
#    wave_file_qt_test.cpp), wherever it lies: a test is named for its subject more often than not;
# 2. otherwise the highest folder in the layering among the included headers: a test includes the
#    folders below its subject to set it up, and nothing above it that it does not test. The Qt
#    host's headers count only in a test that includes nothing else of src/: elsewhere they show
#    the subject through Qt, they are not the subject.
# The program (app) has next to no headers: its tests start the built program or its whole main
# frame through the starters of tests/app/, which stand for a header of src/app/.
# A test that includes no src/ header at all says nothing of its subject and passes.
# tests/support/ holds the helpers every test folder shares and the tests of those helpers only: a
# test there is named for its helper and includes it (cmp_writer_test.cpp, support/cmp_writer.h),
# and reaches no higher folder of src/ than its helper does (through the helper's header and source
# and the shared helpers they include); any other tests the code, whatever it includes first and
# whichever helper it is named for, and belongs beside it.
# Every file under tests/ that defines a test (TEST, TEST_F, TEST_P, TYPED_TEST, TYPED_TEST_P), of
# whatever extension, is named *_test.cpp and lies in one of those folders, so that none of them
# escapes these rules by its name or place.
if(NOT SOURCE_DIR OR NOT FOLDERS)
  message(FATAL_ERROR "SOURCE_DIR and FOLDERS are required")
endif()
set(order ${FOLDERS} qt app)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
list(FIND order qt qt_index)

# Test helpers that stand for a header of a source folder: helper (under tests/) | folder.
set(stand_ins
    "app/program_runner.h|app"
    "app/qt_app_fixture.h|app"
    "app/user_input_fixture.h|app")

# Tests whose subject their includes misname: file (under tests/) | why it lies where it does.
set(allowed
    "layouts/node_factories_test.cpp|the built-in layouts of this folder against every factory the higher folders add to them"
    "qt/print_preview_title_qt_test.cpp|the Qt print service's preview title, which only takes its text from the program's menus"
    "app/leak_suppression_test.cpp|the program's leak suppressions, tried on a probe program that leaks on purpose")

# The quoted includes of `file` (under tests/): those of src/ to out_src, the helpers under tests/
# to out_helpers, as paths under tests/. Quoted includes look beside the file first, then in src/
# and tests/.
function(quoted_includes file out_src out_helpers)
  set(src_found "")
  set(helpers "")
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/tests/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" target "${line}")
    if(EXISTS ${SOURCE_DIR}/tests/${dir}/${target} AND NOT IS_DIRECTORY ${SOURCE_DIR}/tests/${dir}/${target})
      set(helper "${dir}/${target}")
    elseif(EXISTS ${SOURCE_DIR}/src/${target})
      list(APPEND src_found "${target}")
      continue()
    elseif(EXISTS ${SOURCE_DIR}/tests/${target})
      set(helper "${target}")
    else()
      continue()
    endif()
    cmake_path(NORMAL_PATH helper)
    list(APPEND helpers "${helper}")
  endforeach()
  set(${out_src} "${src_found}" PARENT_SCOPE)
  set(${out_helpers} "${helpers}" PARENT_SCOPE)
endfunction()

# The src/ headers that `file` (under tests/) includes, directly or through the helpers of the test
# folders (not those of tests/support/ nor the Qt host's harness in tests/qt/, which serve all).
function(src_headers_of file out)
  set(found "")
  set(pending "${file}")
  set(seen "${file}")
  while(pending)
    list(POP_FRONT pending current)
    quoted_includes("${current}" src_found helpers)
    list(APPEND found ${src_found})
    foreach(helper IN LISTS helpers)
      foreach(stand_in IN LISTS stand_ins)
        string(REPLACE "|" ";" fields "${stand_in}")
        list(GET fields 0 name)
        list(GET fields 1 folder)
        if(helper STREQUAL name)
          list(APPEND found "${folder}/")
        endif()
      endforeach()
      layer_of("${helper}" helper_layer)
      list(FIND seen "${helper}" known)
      if(NOT helper_layer EQUAL -1 AND NOT helper_layer EQUAL qt_index AND helper MATCHES "\\.h$"
         AND known EQUAL -1)
        list(APPEND pending "${helper}")
        list(APPEND seen "${helper}")
      endif()
    endforeach()
  endwhile()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The src/ headers that a file of tests/support/ reaches: those it includes, and those of the shared
# helpers it includes, header and source.
function(support_reach file out)
  set(found "")
  set(pending "${file}")
  set(seen "${file}")
  while(pending)
    list(POP_FRONT pending current)
    quoted_includes("${current}" src_found helpers)
    list(APPEND found ${src_found})
    foreach(helper IN LISTS helpers)
      if(NOT helper MATCHES "^support/")
        continue()
      endif()
      string(REGEX REPLACE "\\.h$" ".cpp" helper_source "${helper}")
      foreach(next IN ITEMS "${helper}" "${helper_source}")
        list(FIND seen "${next}" known)
        if(known EQUAL -1 AND EXISTS ${SOURCE_DIR}/tests/${next})
          list(APPEND pending "${next}")
          list(APPEND seen "${next}")
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The highest folder in the layering among `headers` (under src/), -1 for none, and that header.
function(highest_layer headers out_index out_header)
  set(best -1)
  set(best_header "")
  foreach(header IN LISTS headers)
    layer_of("${header}" layer)
    if(layer GREATER best)
      set(best ${layer})
      set(best_header "${header}")
    endif()
  endforeach()
  set(${out_index} ${best} PARENT_SCOPE)
  set(${out_header} "${best_header}" PARENT_SCOPE)
endfunction()

set(faults "")
# Every file, not only the C++ sources: a test in a header or a .cc file would be built all the same.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/tests ${SOURCE_DIR}/tests/*)
foreach(source IN LISTS sources)
  file(STRINGS ${SOURCE_DIR}/tests/${source} defines
       REGEX "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\(" LIMIT_COUNT 1)
  if(NOT defines)
    continue()
  endif()
  layer_of("${source}" source_layer)
  if(NOT source MATCHES "_test\\.cpp$")
    string(APPEND faults "tests/${source}: defines tests but is not named *_test.cpp\n")
  elseif(source_layer EQUAL -1 AND NOT source MATCHES "^support/")
    # Among the fixtures or goldens no folder says what it tests.
    string(APPEND faults "tests/${source}: defines tests outside the test folders of src/ and tests/support/\n")
  endif()
endforeach()

file(GLOB_RECURSE tests RELATIVE ${SOURCE_DIR}/tests ${SOURCE_DIR}/tests/*_test.cpp)
set(checked 0)
set(used_allowances "")
foreach(test IN LISTS tests)
  if(test MATCHES "^support/")
    math(EXPR checked "${checked} + 1")
    get_filename_component(helper "${test}" NAME)
    string(REGEX REPLACE "_test\\.cpp$" ".h" helper "${helper}")
    file(STRINGS ${SOURCE_DIR}/tests/${test} includes_helper
         REGEX "^[ \t]*#[ \t]*include[ \t]*\"(support/)?${helper}\"" LIMIT_COUNT 1)
    if(NOT includes_helper OR NOT EXISTS ${SOURCE_DIR}/tests/support/${helper})
      string(APPEND faults "tests/${test}: not a test of the helper it is named for (support/${helper}), "
             "in tests/support/, which holds only the shared test helpers and their tests; a test of "
             "the code lies in the test folder of the code it tests\n")
      continue()
    endif()
    # A test that reaches higher than its helper tests that code, not the helper.
    string(REGEX REPLACE "\\.h$" ".cpp" helper_source "${helper}")
    set(helper_reach "")
    foreach(helper_file IN ITEMS "support/${helper}" "support/${helper_source}")
      if(EXISTS ${SOURCE_DIR}/tests/${helper_file})
        support_reach("${helper_file}" reach)
        list(APPEND helper_reach ${reach})
      endif()
    endforeach()
    support_reach("${test}" test_reach)
    highest_layer("${helper_reach}" helper_layer helper_header)
    highest_layer("${test_reach}" test_layer test_header)
    if(test_layer GREATER helper_layer)
      list(GET order ${test_layer} subject_name)
      set(helper_height "nothing of src/")
      if(helper_header)
        set(helper_height "nothing above ${helper_header}")
      endif()
      string(APPEND faults "tests/${test}: a test of src/${subject_name}/ (it reaches ${test_header}, its "
             "helper support/${helper} ${helper_height}) in tests/support/\n")
    endif()
    continue()
  endif()
  # Only folders that mirror a source folder hold tests of it (not fixtures/...).
  layer_of("${test}" own)
  if(own EQUAL -1)
    continue()
  endif()
  list(GET order ${own} own_name)
  src_headers_of("${test}" headers)
  if(NOT headers)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")

  get_filename_component(name "${test}" NAME)
  string(REGEX REPLACE "(_qt)?_test\\.cpp$" "" stem "${name}")
  set(subject -1)
  set(reason "")
  foreach(header IN LISTS headers)
    get_filename_component(header_name "${header}" NAME_WE)
    if(header_name STREQUAL stem)
      layer_of("${header}" subject)
      set(reason "it tests ${header}")
      break()
    endif()
  endforeach()
  if(subject EQUAL -1)
    set(only_qt -1)
    foreach(header IN LISTS headers)
      layer_of("${header}" layer)
      if(layer EQUAL qt_index)
        set(only_qt ${layer})
      elseif(layer GREATER subject)
        set(subject ${layer})
        set(reason "its highest include is ${header}")
      endif()
    endforeach()
    if(subject EQUAL -1)
      set(subject ${only_qt})
      set(reason "it includes only the Qt host")
    endif()
  endif()
  if(subject EQUAL -1 OR subject EQUAL own)
    continue()
  endif()

  set(excused FALSE)
  foreach(entry IN LISTS allowed)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 allowed_file)
    if(allowed_file STREQUAL test)
      set(excused TRUE)
      list(APPEND used_allowances "${allowed_file}")
    endif()
  endforeach()
  if(NOT excused)
    list(GET order ${subject} subject_name)
    string(APPEND faults "tests/${test}: a test of src/${subject_name}/ (${reason}) in tests/${own_name}/\n")
  endif()
endforeach()

# An allowance that nothing needs any more goes, so that the list stays the few it names.
foreach(entry IN LISTS allowed)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 allowed_file)
  list(FIND used_allowances "${allowed_file}" used)
  if(used EQUAL -1)
    string(APPEND faults "tests/${allowed_file}: allowed elsewhere, but it is gone or lies beside its subject\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "Tests outside the test folder of their subject:\n${faults}")
endif()
message(STATUS "test places: ${checked} tests checked")
