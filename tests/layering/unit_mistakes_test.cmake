# Compiles copies of screen and page sources with one mistake of units planted in each, against the
# real headers, and fails unless every untouched copy compiles and every planted one is refused at
# the planted line: speed and gain swapped by position, a time in ms passed for a sample position.
# Run as: cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch folder> -DCXX=<compiler>
#         "-DINCLUDES=<dir;...>" "-DDEFINES=<name;...>" -P unit_mistakes_test.cmake
if(NOT SOURCE_DIR OR NOT WORK_DIR OR NOT CXX)
  message(FATAL_ERROR "SOURCE_DIR, WORK_DIR and CXX are required")
endif()

cmake_policy(SET CMP0007 NEW)
cmake_policy(SET CMP0057 NEW)

# name | file under src/ | what is replaced (a regular expression, "@" for ";") | the mistake
set(cases
    "strip look built by position, gain for speed|views/ecg_strip_window.cpp|\\{\\.rect = strip, \\.trace_colour = kTraceColour, \\.speed_mm_s = Speed\\(\\), \\.gain_mm_mv = Gain\\(\\)\\}|CECGStripPainter::Look{strip, kTraceColour, Gain(), Speed()}"
    "printed strip frame built by position, gain for speed|reports/parts/print_sample_strips.cpp|\\{\\.page_rect = [^}]*\\},[ \n]*\\.speed_mm_s = speed_,[ \n]*\\.gain_mm_mv = gain_,[ \n]*\\.spread = kChannelSpread\\}|TPrintECGStrip::Frame{{XToPage(strip_left_), YToPage(strip_top_), XToPage(strip_left_ + strip_width_), YToPage(strip_top_ + strip_height_)}, gain_, speed_, kChannelSpread}"
    "example search from the stored time in ms|views/ecg_sample_window.cpp|FindNextBeatExample\\(kind, start_sample\\)|FindNextBeatExample(kind, time)"
    "disclosure marks from the page start in ms|views/full_disclosure_area.cpp|beats\\.FindNextAfterPosition\\(after[^@]*, 0\\)|beats.FindNextAfterPosition(start, 0)")

set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags -I${dir})
endforeach()
foreach(define IN LISTS DEFINES)
  list(APPEND flags -D${define})
endforeach()

# Compiles `file` (under WORK_DIR) and sets result and err in the caller.
function(compile file)
  execute_process(COMMAND ${CXX} ${flags} ${WORK_DIR}/${file} RESULT_VARIABLE code OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  set(result ${code} PARENT_SCOPE)
  set(err "${out}${err}" PARENT_SCOPE)
endfunction()

set(failures "")
set(compiled "")
file(REMOVE_RECURSE ${WORK_DIR})
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 pattern)
  list(GET fields 3 mistake)
  string(REPLACE "@" ";" pattern "${pattern}")
  get_filename_component(base ${file} NAME_WE)
  file(READ ${SOURCE_DIR}/src/${file} text)

  # The untouched file compiles with these flags, so that a refusal below is the plant's.
  if(NOT file IN_LIST compiled)
    list(APPEND compiled ${file})
    file(WRITE ${WORK_DIR}/${base}.cpp "${text}")
    compile(${base}.cpp)
    if(NOT result EQUAL 0)
      string(APPEND failures "${file}: the untouched copy does not compile:\n${err}\n")
      continue()
    endif()
  endif()

  string(REGEX MATCH "${pattern}" found "${text}")
  if(found STREQUAL "")
    string(APPEND failures "${name}: nothing in src/${file} to plant over (${pattern})\n")
    continue()
  endif()
  string(FIND "${text}" "${found}" at)
  string(SUBSTRING "${text}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks line)
  math(EXPR line "${line} + 1")
  string(LENGTH "${found}" length)
  math(EXPR rest "${at} + ${length}")
  string(SUBSTRING "${text}" ${rest} -1 after)
  set(planted ${base}_planted.cpp)
  file(WRITE ${WORK_DIR}/${planted} "${before}${mistake}${after}")
  compile(${planted})
  if(result EQUAL 0)
    string(APPEND failures "${name}: compiles (src/${file}:${line}: ${mistake})\n")
  elseif(NOT err MATCHES "${planted}:${line}:[0-9]+: error")
    string(APPEND failures "${name}: refused, but not at line ${line}:\n${err}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
