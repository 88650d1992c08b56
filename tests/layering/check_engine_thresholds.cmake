# Fails where the built-in engine's rules decide at a number nobody named, or where one constant
# name stands for two things.
#
# In the files of the rules held to it (below), every number that decides is a named constant: a
# numeric literal in code fails unless it is part of a constexpr definition (its initialiser, a
# table of values, not the body of a function or lambda defined in it), a structural 0, 1 or 2, or
# the scale of a percent or per mille beside a * (10, 100, 1000). Comments, strings and the
# preprocessor do not count.
#
# In every file of src/analysis/engine/, a constant name (kSomething = value) keeps one value, and
# is defined in one file: a level two files share lives in a shared header of the engine. A
# definition that takes a constant of the same name from elsewhere (kX = Other::kX) is that
# constant. Uv / Corr are read as UvToUnits / RSquared, which they stand for.
# Run as: cmake -DSOURCE_DIR=<repo> -P check_engine_thresholds.cmake
cmake_policy(SET CMP0007 NEW)
cmake_policy(SET CMP0057 NEW)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is required")
endif()

set(engine_dir analysis/engine)
set(held
    # The classifier: its group rules, the steps after them and the engine's look at its call.
    "${engine_dir}/beat_classifier.cpp"
    # The consolidation of the classes, and the order of its relabel passes.
    "${engine_dir}/template_consolidation.cpp"
    # The classes and the relabel passes themselves.
    "${engine_dir}/engine_templates.cpp"
    # The rhythm rules' take-backs and the engine's main loop.
    "${engine_dir}/beat_engine.cpp"
    # Learning, relearning and the template assignment.
    "${engine_dir}/beat_measurement.cpp")

# The lines of a file under src/ as a list. A ; would split CMake's lists and a bracket group them:
# @ stands for the one, parentheses for the other; escapes in strings and characters go.
function(lines_of file out)
  file(READ ${SOURCE_DIR}/src/${file} content)
  string(REPLACE "\\\\" "" content "${content}")
  string(REGEX REPLACE "\\\\[^\n]" "" content "${content}")
  string(REPLACE "\\" " " content "${content}")
  string(REPLACE ";" "@" content "${content}")
  string(REPLACE "[" "(" content "${content}")
  string(REPLACE "]" ")" content "${content}")
  string(REPLACE "\n" ";" content "${content}")
  set(${out} "${content}" PARENT_SCOPE)
endfunction()

# The code of a line without strings, character literals and comments; `in_comment` carries a block
# comment from line to line.
macro(strip_line line in_comment out)
  set(_code "${line}")
  if(${in_comment})
    string(FIND "${_code}" "*/" _end)
    if(_end EQUAL -1)
      set(_code "")
    else()
      math(EXPR _end "${_end} + 2")
      string(SUBSTRING "${_code}" ${_end} -1 _code)
      set(${in_comment} FALSE)
    endif()
  endif()
  if(_code MATCHES "^[ \t]*#")
    set(_code "")
  endif()
  string(REGEX REPLACE "([0-9])'([0-9])" "\\1\\2" _code "${_code}")
  string(REGEX REPLACE "\"[^\"]*\"" "\"\"" _code "${_code}")
  string(REGEX REPLACE "'[^']*'" "' '" _code "${_code}")
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " _code "${_code}")
  string(REGEX REPLACE "//.*$" "" _code "${_code}")
  string(FIND "${_code}" "/*" _start)
  if(NOT _start EQUAL -1)
    string(SUBSTRING "${_code}" 0 ${_start} _code)
    set(${in_comment} TRUE)
  endif()
  set(${out} "${_code}")
endmacro()

set(faults "")

# Bare numbers in the held files. The stack holds D for a constexpr definition, B for the braces
# of a body, I for the braces of an initialiser; a number is named where the innermost D lies
# above the innermost B.
set(number_token "^[0-9][0-9.]*$")
set(structural "^[012](\\.0*)?$")
set(scale "^(10|100|1000)$")
foreach(file IN LISTS held)
  if(NOT EXISTS ${SOURCE_DIR}/src/${file})
    string(APPEND faults "src/${file}: missing\n")
    continue()
  endif()
  lines_of(${file} lines)
  set(in_comment FALSE)
  set(stack "")
  set(last "")
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    strip_line("${line}" in_comment code)
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*|[0-9][0-9.]*|[{}@*]|[^A-Za-z0-9_{}@* \t]+" tokens "${code}")
    # A number waits for the next token: a * after it makes it a scale.
    set(pending "")
    foreach(token IN LISTS tokens)
      if(NOT pending STREQUAL "")
        if(NOT (token STREQUAL "*" AND pending MATCHES "${scale}"))
          string(APPEND faults "src/${file}:${line_number}: ${pending}\n")
        endif()
        set(pending "")
      endif()
      if(token MATCHES "${number_token}")
        set(named FALSE)
        set(i 0)
        list(LENGTH stack depth)
        while(depth GREATER 0)
          math(EXPR depth "${depth} - 1")
          list(GET stack ${depth} marker)
          if(marker STREQUAL "D")
            set(named TRUE)
            break()
          elseif(marker STREQUAL "B")
            break()
          endif()
        endwhile()
        if(NOT named AND NOT token MATCHES "${structural}"
           AND NOT (last STREQUAL "*" AND token MATCHES "${scale}"))
          set(pending "${token}")
        endif()
      elseif(token STREQUAL "constexpr" AND NOT last STREQUAL "if")
        list(APPEND stack D)
      elseif(token STREQUAL "{")
        if(last MATCHES "[=,({]$")
          list(APPEND stack I)
        else()
          list(APPEND stack B)
        endif()
      elseif(token STREQUAL "}")
        # Up to the brace that opened; a body closed right on a definition ends a constexpr function.
        set(closed "")
        while(stack AND NOT closed MATCHES "^[BI]$")
          list(POP_BACK stack closed)
        endwhile()
        if(closed STREQUAL "B" AND stack)
          list(GET stack -1 top)
          if(top STREQUAL "D")
            list(POP_BACK stack)
          endif()
        endif()
      elseif(token STREQUAL "@" AND stack)
        list(GET stack -1 top)
        if(top STREQUAL "D")
          list(POP_BACK stack)
        endif()
      endif()
      set(last "${token}")
    endforeach()
    if(NOT pending STREQUAL "")
      string(APPEND faults "src/${file}:${line_number}: ${pending}\n")
    endif()
  endforeach()
endforeach()

# Constant names across the engine: each name's value and file, as "name|value|file".
set(definitions "")
file(GLOB engine_files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/${engine_dir}/*.h
     ${SOURCE_DIR}/src/${engine_dir}/*.cpp)
list(SORT engine_files)
foreach(file IN LISTS engine_files)
  lines_of(${file} lines)
  set(in_comment FALSE)
  set(text "")
  foreach(line IN LISTS lines)
    strip_line("${line}" in_comment code)
    string(APPEND text " ${code}")
  endforeach()
  string(REGEX MATCHALL "constexpr[^@{}=()]*[ \t&*](k[A-Z0-9][A-Za-z0-9_]*)(\\([A-Za-z0-9_ +*]*\\))?[ \t]*=[ \t]*[^@{]*@" found
         "${text}")
  foreach(definition IN LISTS found)
    string(REGEX REPLACE "^constexpr[^@{}=()]*[ \t&*](k[A-Z0-9][A-Za-z0-9_]*)(\\([A-Za-z0-9_ +*]*\\))?[ \t]*=[ \t]*([^@{]*)@$"
                         "\\1" name "${definition}")
    string(REGEX REPLACE "^constexpr[^@{}=()]*[ \t&*](k[A-Z0-9][A-Za-z0-9_]*)(\\([A-Za-z0-9_ +*]*\\))?[ \t]*=[ \t]*([^@{]*)@$"
                         "\\3" value "${definition}")
    string(REGEX REPLACE "[ \t]+" "" value "${value}")
    string(REGEX REPLACE "(^|[^A-Za-z0-9_])Uv\\(" "\\1UvToUnits(" value "${value}")
    string(REGEX REPLACE "(^|[^A-Za-z0-9_])Corr\\(" "\\1RSquared(" value "${value}")
    if(value MATCHES "::${name}$")
      continue()
    endif()
    string(REPLACE "|" "" value "${value}")
    list(APPEND definitions "${name}|${value}|${file}")
  endforeach()
endforeach()
set(names "")
foreach(definition IN LISTS definitions)
  string(REGEX REPLACE "\\|.*$" "" name "${definition}")
  list(APPEND names "${name}")
endforeach()
list(REMOVE_DUPLICATES names)
foreach(name IN LISTS names)
  set(values "")
  set(files "")
  set(places "")
  foreach(definition IN LISTS definitions)
    if(definition MATCHES "^${name}\\|([^|]*)\\|(.*)$")
      list(APPEND values "${CMAKE_MATCH_1}")
      list(APPEND files "${CMAKE_MATCH_2}")
      string(APPEND places " ${CMAKE_MATCH_1} in src/${CMAKE_MATCH_2};")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES values)
  list(REMOVE_DUPLICATES files)
  list(LENGTH values value_count)
  list(LENGTH files file_count)
  if(value_count GREATER 1)
    string(APPEND faults "${name} holds two values:${places}\n")
  elseif(file_count GREATER 1)
    string(APPEND faults "${name} is defined in two files (define it once in a shared header):${places}\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "Engine thresholds without a name of their own (name each level, with its unit, "
                      "once):\n${faults}")
endif()
list(LENGTH held held_count)
list(LENGTH names name_count)
message(STATUS "engine thresholds: every number named in ${held_count} files, ${name_count} names of one value")
