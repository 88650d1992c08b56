# Read by ctest (a TEST_INCLUDE_FILES script written by zk_add_test): registers the tests of one test
# program, listed from the program itself whenever it is newer than the last listing.
#
# A sanitizer build spends a quarter of a second starting a test program, more than most tests
# take: the tests of one suite run in one start ("<program>: Suite.*"). The tests named in ZK_ALONE
# run in a start of their own, first (they take minutes); with ZK_BY_TEST every test does.
#
# Set before including: ZK_PROGRAM, ZK_NAME, ZK_WORKDIR, ZK_LISTING, ZK_ALONE, ZK_BY_TEST, ZK_ENV.

if(NOT EXISTS "${ZK_PROGRAM}")
  add_test([=[${ZK_NAME}_NOT_BUILT]=] [=[${ZK_NAME}_NOT_BUILT]=])
  return()
endif()

# The listing is made again for a newer program or other settings.
string(SHA1 settings "${ZK_PROGRAM}|${ZK_WORKDIR}|${ZK_ALONE}|${ZK_BY_TEST}|${ZK_ENV}")
set(listed_settings "")
if(EXISTS "${ZK_LISTING}")
  file(STRINGS "${ZK_LISTING}" listed_settings LIMIT_COUNT 1)
endif()
if(NOT listed_settings STREQUAL "# ${settings}" OR "${ZK_PROGRAM}" IS_NEWER_THAN "${ZK_LISTING}")
  execute_process(COMMAND "${ZK_PROGRAM}" --gtest_list_tests WORKING_DIRECTORY "${ZK_WORKDIR}"
    TIMEOUT 60 OUTPUT_VARIABLE listed ERROR_VARIABLE problem RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${ZK_PROGRAM} did not list its tests (${code}):\n${listed}\n${problem}")
  endif()

  # "Suite." lines, each followed by its tests indented; either may end in a "  # parameter" remark.
  string(REPLACE ";" "\\;" listed "${listed}")
  string(REPLACE "\n" ";" lines "${listed}")
  set(suites "")
  set(all_tests "")
  set(suite "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "  +#.*$" "" line "${line}")
    if(line MATCHES "^  +([^ ]+)$")
      list(APPEND "tests_of_${suite}" "${CMAKE_MATCH_1}")
      list(APPEND all_tests "${suite}${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ ]+\\.)$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
    endif()
  endforeach()

  set(text "# ${settings}\n")
  set(environment "")
  if(ZK_ENV)
    set(environment "ENVIRONMENT_MODIFICATION [==[${ZK_ENV}]==]")
  endif()
  # skip (1 or 0): whether "[  SKIPPED ]" marks the test skipped; never for a suite, where it would hide a
  # failure beside the skipped test.
  macro(zk_register name filter skip cost)
    string(APPEND text "add_test([==[${name}]==] [==[${ZK_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${ZK_WORKDIR}]==] ${environment}")
    if(${skip} EQUAL 1)
      string(APPEND text " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
    endif()
    if(${cost} GREATER 0)
      string(APPEND text " COST ${cost}")
    endif()
    string(APPEND text ")\n")
  endmacro()
  # Those that run alone come first, in the order named (longest first).
  set(cost 100000)
  foreach(alone IN LISTS ZK_ALONE)
    list(FIND all_tests "${alone}" found)
    if(found GREATER -1)
      zk_register("${alone}" "${alone}" 1 ${cost})
      math(EXPR cost "${cost} - 1")
    endif()
  endforeach()
  foreach(suite IN LISTS suites)
    set(rest "")
    set(left_out "")
    foreach(test IN LISTS "tests_of_${suite}")
      list(FIND ZK_ALONE "${suite}${test}" found)
      if(found GREATER -1)
        list(APPEND left_out "${suite}${test}")
      elseif(ZK_BY_TEST)
        zk_register("${suite}${test}" "${suite}${test}" 1 0)
      else()
        list(APPEND rest "${test}")
      endif()
    endforeach()
    if(rest)
      set(filter "${suite}*")
      if(left_out)
        list(JOIN left_out ":" left_out)
        string(APPEND filter "-${left_out}")
      endif()
      zk_register("${ZK_NAME}: ${suite}*" "${filter}" 0 0)
    endif()
  endforeach()
  file(WRITE "${ZK_LISTING}" "${text}")
endif()
include("${ZK_LISTING}")
