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
    "disclosure marks from the page start in ms|views/full_disclosure_area.cpp|beats\\.FindNextAfterPosition\\(after[^@]*, 0\\)|beats.FindNextAfterPosition(start, 0)"
    "pacemaker template strip around the browsing time in ms|reports/parts/print_pm_templates.cpp|doc, [^\n]*StripStart\\([^\n]*position\\)\\),|doc, SamplePos(StripStart(doc->GetCurrentPosition().value())),"
    "beat template strip around the browsing time in ms|reports/parts/print_template_pages.cpp|doc, [^\n]*StripStart\\([^\n]*position\\)\\),|doc, SamplePos(StripStart(doc->GetCurrentPosition().value())),"
    "template cell strip around the browsing time in ms|reports/parts/print_pm_templates.cpp|TemplateStripStart\\(\\*doc, kCellWidth, Speed\\(\\), position\\)|TemplateStripStart(*doc, kCellWidth, Speed(), doc->GetCurrentPosition().value())"
    "disclosure page rows from the lead-in time in ms|reports/parts/print_full_disclosure.cpp|PrintRows\\(dc, info, FirstSample\\(\\), 2\\)|PrintRows(dc, info, Document()->GetCurrentPosition().value() - kLeadInMs, 2)"
    "disclosure page first sample given as its time in ms|reports/parts/print_full_disclosure.cpp|return ToSamples\\(Millis\\(start_ms\\), doc->GetSampleRate\\(\\)\\)(\\.value\\(\\))?|return start_ms"
    "strip page row at the browsing time in ms|reports/parts/print_four_strip_page.cpp|PrintStripRow\\(dc, info, [^@]*\\)|PrintStripRow(dc, info, Document()->GetCurrentPosition().value())"
    "strip window loaded from its start in ms|reports/parts/print_ecg_strip.cpp|!LoadWindow\\([^,]*start_\\)?, n\\)|!LoadWindow(ToMillis(SamplePos(start_), doc_->GetSampleRate()).value(), n)"
    "HRV segment mark at the block end in ms|reports/parts/print_hrv.cpp|DrawCross\\(dc, TimeToX\\([a-z_]+\\),|DrawCross(dc, TimeToX(kBlockSeconds * (i + 1) * 1000),"
    "heart-rate event tick at the event time in ms|reports/parts/print_hr_events_page.cpp|const int start = TimeToX\\([^@]*\\)|const int start = TimeToX(doc.SamplesToMs(SamplePos(event.GetPosition())).value())"
    "ST extreme episode at the browsing time in ms|reports/parts/print_st_extremes.cpp|EpisodeAt\\(k, [*a-zA-Z]+(\\(k, day\\))?\\)|EpisodeAt(k, doc->GetCurrentPosition().value())"
    "ST extreme clock time of a point in ms|reports/parts/print_st_extremes.cpp|texts\\[0\\] = ClockTimeText\\([^@]*\\)|texts[0] = ClockTimeText(doc->SamplesToMs(SamplePos(point.position)).value())"
    "disclosure screen step from the strip's first sample|views/full_disclosure_area.cpp|ClampPosition\\([^@]*\\(forward \\? step : -step\\)\\)|ClampPosition(int64_t{doc.MsToSamples(position).value()} + (forward ? step : -step))"
    "strip hit test taking the cursor time in ms for a sample|views/ecg_strip_area.cpp|hit->position = ToSamples\\(CursorMs\\(\\), document_->GetSampleRate\\(\\)\\)|hit->position = SamplePos(CursorMs())"
    "navigator columns from the span start in ms|layouts/hr_navigator_area.cpp|PlotCondensed\\(lo, hi, width, start, per_column, lo_at_start\\)|PlotCondensed(lo, hi, width, start_minute * 60000, per_column, lo_at_start)")

set(flags -std=c++20)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags -I${dir})
endforeach()
foreach(define IN LISTS DEFINES)
  list(APPEND flags -D${define})
endforeach()

# Compiles `file` (under WORK_DIR), with the precompiled headers when `pch` is set and no second
# argument says PLAIN, and sets result and err in the caller.
function(compile file)
  set(with "")
  if(pch AND NOT "${ARGV1}" STREQUAL "PLAIN")
    set(with -include-pch ${pch})
  endif()
  execute_process(COMMAND ${CXX} ${flags} -fsyntax-only ${with} ${WORK_DIR}/${file} RESULT_VARIABLE code
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(result ${code} PARENT_SCOPE)
  set(err "${out}${err}" PARENT_SCOPE)
endfunction()

# The headers that every one of `files` (under src/) includes, directly or not: the standard ones by
# name, the program's by path, in the order the first file reads them.
function(common_headers files)
  set(common "")
  set(first TRUE)
  foreach(file IN LISTS files)
    execute_process(COMMAND ${CXX} ${flags} -M ${SOURCE_DIR}/src/${file} RESULT_VARIABLE code
                    OUTPUT_VARIABLE out ERROR_QUIET)
    if(NOT code EQUAL 0)
      set(headers "" PARENT_SCOPE)
      return()
    endif()
    string(REGEX MATCHALL "[^ \\\n]+" deps "${out}")
    set(mine "")
    foreach(dep IN LISTS deps)
      if(dep MATCHES "/c\\+\\+/[0-9]+/([a-z_]+)$")
        list(APPEND mine "<${CMAKE_MATCH_1}>")
      elseif(dep MATCHES "^${SOURCE_DIR}/src/.*\\.h$")
        list(APPEND mine "\"${dep}\"")
      endif()
    endforeach()
    if(first)
      set(common ${mine})
      set(first FALSE)
    else()
      set(kept "")
      foreach(header IN LISTS common)
        if(header IN_LIST mine)
          list(APPEND kept ${header})
        endif()
      endforeach()
      set(common ${kept})
    endif()
  endforeach()
  set(headers ${common} PARENT_SCOPE)
endfunction()

set(failures "")
set(compiled "")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Most of each compile goes to the headers every file reads: clang parses them once, into a
# precompiled header. It only speeds the usual verdict, a refusal at the plant's own line; any other
# is taken again without it.
set(pch "")
execute_process(COMMAND ${CXX} --version OUTPUT_VARIABLE version ERROR_QUIET)
if(version MATCHES "clang")
  set(planted_files "")
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 1 file)
    list(APPEND planted_files ${file})
  endforeach()
  list(REMOVE_DUPLICATES planted_files)
  common_headers("${planted_files}")
  if(headers)
    list(TRANSFORM headers PREPEND "#include ")
    list(JOIN headers "\n" text)
    file(WRITE ${WORK_DIR}/common.h "${text}\n")
    execute_process(COMMAND ${CXX} ${flags} -x c++-header ${WORK_DIR}/common.h -o ${WORK_DIR}/common.pch
                    RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
    if(code EQUAL 0)
      set(pch ${WORK_DIR}/common.pch)
    endif()
  endif()
endif()

foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 pattern)
  list(GET fields 3 mistake)
  string(REPLACE "@" ";" pattern "${pattern}")
  get_filename_component(base ${file} NAME_WE)
  file(READ ${SOURCE_DIR}/src/${file} text)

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
  if(pch AND NOT (NOT result EQUAL 0 AND err MATCHES "${planted}:${line}:[0-9]+: error"))
    compile(${planted} PLAIN)
  endif()
  if(result EQUAL 0)
    string(APPEND failures "${name}: compiles (src/${file}:${line}: ${mistake})\n")
  elseif(NOT err MATCHES "${planted}:${line}:[0-9]+: error")
    # Refused elsewhere: the untouched file tells whether these flags or the plant did it. A refusal
    # at the plant's own line is the plant's, and needs no second compile.
    set(refusal "${err}")
    if(NOT file IN_LIST compiled)
      list(APPEND compiled ${file})
      file(WRITE ${WORK_DIR}/${base}.cpp "${text}")
      compile(${base}.cpp PLAIN)
      if(NOT result EQUAL 0)
        string(APPEND failures "${file}: the untouched copy does not compile:\n${err}\n")
        continue()
      endif()
    endif()
    string(APPEND failures "${name}: refused, but not at line ${line}:\n${refusal}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
