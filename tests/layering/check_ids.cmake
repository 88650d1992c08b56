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
# The rules are in check_ids.py; this runs it on the same tree.
# Run as: cmake -DSOURCE_DIR=<repo> -P check_ids.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is required")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/python_check.cmake)
run_python_check(check_ids.py "${SOURCE_DIR}")
