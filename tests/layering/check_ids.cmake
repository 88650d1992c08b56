# Fails when a command id or private message number of the registry is defined again as a constant
# anywhere else under src/: every copy must be a use of the registry's name. The registry is the
# shared platform/ids.h and each folder's *_command_ids.h, which reopen namespace cmd; a number is
# given once across all of them. Message numbers are small enough to coincide with control ids, so
# only message-typed constants count for them.
# Then fails when any other id is spelled out twice: every 16-bit number from 10000 up that a
# constant, a class constant or an enumerator spells in decimal (commands, strings, controls and
# messages are written so; masks, flags and colours in hex) is defined once, whatever the names,
# and any other constant of it names that one. Messages are numbered apart from the other ids, so
# a message and a string or control of one number are no copy of each other: as above, a message
# is a uint32_t constant or one whose name says Message or Msg, but not Cmd (a command that a
# window takes as a message still shares its number with the command's prompt string). View hints
# (hint::ViewHint constants) are a number space of their own too, counted apart from both. A
# quantity is no id: neither check counts a size_t, double or float constant, whatever its number;
# a fixed-point scale written from its factors spells no number.
# Run as: cmake -DSOURCE_DIR=<repo> -P check_ids.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is required")
endif()
# A quantity's type, as the definitions below capture it: the words before the constant's name.
set(quantity_type "(^|[^A-Za-z0-9_])(size_t|double|float)[ \t]*$")
set(registry platform/ids.h)
file(GLOB_RECURSE folder_registries RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*_command_ids.h)
set(registries ${registry} ${folder_registries})

# The numbers of the registry's command and message namespaces, as decimal.
set(numbers "")
set(names "")
set(kinds "")
set(homes "")
foreach(home IN LISTS registries)
  set(in_shared "")
  file(STRINGS ${SOURCE_DIR}/src/${home} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^namespace (cmd|msg) {")
      set(in_shared ${CMAKE_MATCH_1})
    elseif(line MATCHES "^}  // namespace")
      set(in_shared "")
    elseif(in_shared AND line MATCHES "constexpr [a-z0-9_]+ (k[A-Za-z0-9]+) = (0x[0-9A-Fa-f]+|[0-9]+);")
      math(EXPR value "${CMAKE_MATCH_2}")
      list(FIND numbers ${value} seen)
      if(NOT seen EQUAL -1)
        list(GET names ${seen} first)
        list(GET homes ${seen} first_home)
        message(FATAL_ERROR "${home}: ${CMAKE_MATCH_1} repeats ${value} of ${first} in ${first_home}")
      endif()
      list(APPEND numbers ${value})
      list(APPEND names ${CMAKE_MATCH_1})
      list(APPEND kinds ${in_shared})
      list(APPEND homes ${home})
    endif()
  endforeach()
endforeach()
list(LENGTH numbers count)
if(count LESS 10)
  message(FATAL_ERROR "${registry}: only ${count} commands and messages found; has its layout changed?")
endif()

set(faults "")
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
foreach(file IN LISTS files)
  list(FIND registries ${file} home_index)
  if(NOT home_index EQUAL -1)
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${file} definitions
       REGEX "constexpr[^=(]*[ \t]k[A-Za-z0-9_]+[ \t]*=[ \t]*(0x[0-9A-Fa-f]+|[0-9]+)[ \t]*;")
  foreach(line IN LISTS definitions)
    string(REGEX REPLACE ".*constexpr([^=(]*[ \t])(k[A-Za-z0-9_]+)[ \t]*=[ \t]*(0x[0-9A-Fa-f]+|[0-9]+)[ \t]*;.*"
           "\\1;\\2;\\3" found "${line}")
    list(GET found 0 type)
    list(GET found 1 name)
    list(GET found 2 literal)
    if(type MATCHES "${quantity_type}")
      continue()
    endif()
    math(EXPR value "${literal}")
    list(FIND numbers ${value} index)
    if(NOT index EQUAL -1)
      list(GET kinds ${index} kind)
      if(kind STREQUAL "msg" AND NOT type MATCHES "uint32_t" AND NOT name MATCHES "Message")
        continue()
      endif()
      # The option tree's pop-ups and editors talk to their owners in messages of their own, whose
      # fixed numbers happen to meet the program's; they mean nothing to the program's windows.
      if(kind STREQUAL "msg" AND file MATCHES "^controls/optiontree/")
        continue()
      endif()
      list(GET names ${index} shared)
      list(GET homes ${index} home)
      string(APPEND faults "src/${file}: ${name} = ${literal} copies ${shared} of ${home}\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Shared ids defined again:\n${faults}")
endif()
list(LENGTH files checked)
message(STATUS "ids: ${count} commands and messages, none copied in ${checked} files")

# Every decimal definition of a number from 10000 to 65535, registries included.
set(definition "(const[a-z]*[^=(]*[ \t]|^[ \t]*|[{,][ \t]*)(k[A-Za-z0-9_]+)[ \t]*=[ \t]*([1-9][0-9][0-9][0-9][0-9])[uUlL]*[ \t]*[;,}]")
set(values "")
foreach(file IN LISTS files)
  file(STRINGS ${SOURCE_DIR}/src/${file} lines REGEX "${definition}")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "${definition}" hit "${line}")
    set(type "${CMAKE_MATCH_1}")
    set(name ${CMAKE_MATCH_2})
    set(value ${CMAKE_MATCH_3})
    if(value GREATER 65535 OR type MATCHES "${quantity_type}")
      continue()
    endif()
    set(kind id)
    if(type MATCHES "(^|[^A-Za-z0-9_])ViewHint[ \t]*$")
      set(kind hint)
    elseif((type MATCHES "uint32_t" OR name MATCHES "Message|Msg") AND NOT name MATCHES "Cmd")
      set(kind msg)
    endif()
    list(APPEND values ${value}_${kind})
    list(APPEND defined_${value}_${kind} "${value} ${file} ${name}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES values)

set(twice "")
foreach(value IN LISTS values)
  list(LENGTH defined_${value} times)
  if(times LESS 2)
    continue()
  endif()
  foreach(entry IN LISTS defined_${value})
    string(APPEND twice "  ${entry}\n")
  endforeach()
endforeach()
if(twice)
  message(FATAL_ERROR "Ids defined more than once (number, file under src/, name); define each "
                      "once in its folder's id header and name it where it is used:\n${twice}")
endif()
list(LENGTH values defined)
message(STATUS "ids: each of ${defined} ids from 10000 up defined once")
