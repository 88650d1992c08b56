# Fails on a hand-written conversion between milliseconds and samples in the folders that show or
# print the recording (views, layouts, trends, reports): `x * rate / 1000`, `x * 1000 / rate`,
# `rate * x * 0.001`, `rate * x / 1000`, `x * 0.001 * rate`. A position converts through ToSamples / ToMillis
# (document/sample_time.h), a duration through DurationSamples / DurationMs, so that a time goes to
# the same sample on every screen and page. The engine counts at its own fixed rate and is not
# looked at.
# Run as: cmake -DSOURCE_DIR=<repo> -P check_conversions.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is required")
endif()
set(folders views layouts trends reports)

# A sample rate: a name ending in rate or Rate, or the document's GetSampleRate().
set(rate "([A-Za-z_.>-]*[Rr]ate_?(\\(\\))?)")
set(thousand "1000(\\.0)?")
set(milli "0?\\.001")
set(shapes
    "\\*[ \t]*${rate}[ \t]*/[ \t]*${thousand}"
    "\\*[ \t]*${thousand}[ \t]*/[ \t]*${rate}"
    "${rate}[ \t]*\\*[^;]*\\*[ \t]*${milli}"
    "${rate}[ \t]*\\*[^;]*/[ \t]*${thousand}"
    "\\*[ \t]*${milli}[ \t]*\\*[ \t]*${rate}")
# Rates that are no sample rates.
set(not_sample_rates "[Hh]eart_?[Rr]ate|baud|bit_?rate")

set(faults "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/${folder}/*.cpp
       ${SOURCE_DIR}/src/${folder}/*.h)
  foreach(file IN LISTS files)
    file(STRINGS ${SOURCE_DIR}/src/${file} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      string(REGEX REPLACE "//.*$" "" code "${line}")
      foreach(shape IN LISTS shapes)
        if(code MATCHES "${shape}")
          set(found "${CMAKE_MATCH_0}")
          if(NOT found MATCHES "${not_sample_rates}")
            string(STRIP "${code}" code)
            string(APPEND faults "src/${file}:${number}: ${code}\n")
            break()
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Hand-written conversions between ms and samples (use ToSamples / ToMillis for "
                      "a position, DurationSamples / DurationMs for a duration):\n${faults}")
endif()
message(STATUS "conversions: none written by hand in ${folders}")
