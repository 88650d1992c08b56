# Fails on a hand-written conversion between milliseconds and samples anywhere in src/: a statement
# that multiplies or divides by a thousand (1000, 0.001, 1e3, 1e-3, kMsPerSecond) and multiplies or
# divides by a sample rate, in any order (`t * rate / 1000`, `s / fs * 1000`, `0.001 * t * 125`).
# A sample rate is an operand named as one (`rate`, `sample_rate_`, `GetSampleRate()`, `kRateHz`,
# `fs`, `hz`, `samples_per_second`), a local taken from one under any other name
# (`const int r = doc.GetSampleRate()`), or a literal rate the recorders and reference databases
# sample at (125, 128, 200, 250, 256, 360, 500 Hz; a rate of 1000 cannot be told from a second
# factor of a thousand, as in rounding to whole seconds, and is not looked for). A position
# converts through ToSamples / ToMillis (document/sample_time.h), a duration through
# DurationSamples / DurationMs, so that a time goes to the same sample on every screen, page, export
# and analysis. Comments, strings and rates that are no sample rates (a heart rate) do not count.
# The rules are in check_conversions.py: a CMake script took seconds to read the tree.
# Run as: cmake -DSOURCE_DIR=<repo> -P check_conversions.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is required")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/python_check.cmake)
run_python_check(check_conversions.py "${SOURCE_DIR}")
