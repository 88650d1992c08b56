# Fails when a source file includes a folder above its own in the layering, or Qt below the host,
# and when a dialog file lies outside a dialogs folder.
# Run as: cmake -DSOURCE_DIR=<repo> -DFOLDERS="platform;gfx;..." -P check_layering.cmake
# FOLDERS lists src/ folders bottom-up; qt and app come last and alone may include Qt.
if(NOT SOURCE_DIR OR NOT FOLDERS)
  message(FATAL_ERROR "SOURCE_DIR and FOLDERS are required")
endif()
set(order ${FOLDERS} qt app)

include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

list(FIND order qt qt_index)
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(faults "")
foreach(file IN LISTS files)
  layer_of("${file}" own)
  # A dialog lives in a folder named dialogs, of the layer whose data it edits.
  if(file MATCHES "_dlg\\.(h|cpp)$" AND NOT file MATCHES "(^|/)dialogs/")
    string(APPEND faults "src/${file}: a dialog outside a dialogs folder\n")
  endif()
  if(own EQUAL -1)
    string(APPEND faults "src/${file}: in no folder of the layering\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" target "${line}")
    if(target MATCHES "^Q[A-Za-z0-9]*(/|$)" AND own LESS qt_index)
      string(APPEND faults "src/${file}: includes Qt <${target}> below the host\n")
    elseif(target MATCHES "/" AND EXISTS ${SOURCE_DIR}/src/${target})
      layer_of("${target}" used)
      if(used GREATER own)
        list(GET order ${used} used_name)
        string(APPEND faults "src/${file}: includes ${target} from ${used_name}/, a layer above its own\n")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Layering broken:\n${faults}")
endif()
list(LENGTH files count)
message(STATUS "layering: ${count} files checked")
