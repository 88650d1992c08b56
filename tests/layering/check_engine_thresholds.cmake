# Fails where the built-in engine's rules decide at a number nobody named, or where one constant
# name stands for two things.
#
# In the files of the rules held to it, every number that decides is a named constant: a numeric
# literal in code fails unless it is part of a constexpr definition (its initialiser, a table of
# values, not the body of a function or lambda defined in it), a structural 0, 1 or 2, or the scale
# of a percent or per mille beside a * (10, 100, 1000). Comments, strings and the preprocessor do
# not count.
#
# In every file of src/analysis/engine/, a constant name (kSomething = value) keeps one value, and
# is defined in one file: a level two files share lives in a shared header of the engine. A
# definition that takes a constant of the same name from elsewhere (kX = Other::kX) is that
# constant. Uv / Corr are read as UvToUnits / RSquared, which they stand for.
# The rules are in check_engine_thresholds.py: a CMake script took seconds to read the engine.
# Run as: cmake -DSOURCE_DIR=<repo> -P check_engine_thresholds.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is required")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/python_check.cmake)
run_python_check(check_engine_thresholds.py "${SOURCE_DIR}")
