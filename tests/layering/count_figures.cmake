# Prints figures of the tree that are still to come down; it never fails.
# Run as: cmake -DSOURCE_DIR=<repo> -P count_figures.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is required")
endif()

file(GLOB_RECURSE dialog_files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*_dlg.h ${SOURCE_DIR}/src/*_dlg.cpp)
set(dialogs_outside 0)
foreach(file IN LISTS dialog_files)
  if(NOT file MATCHES "(^|/)dialogs/")
    math(EXPR dialogs_outside "${dialogs_outside} + 1")
  endif()
endforeach()

file(GLOB_RECURSE units ${SOURCE_DIR}/src/*.cpp)
set(ids_includers 0)
foreach(unit IN LISTS units)
  file(STRINGS ${unit} hits REGEX "^[ \t]*#[ \t]*include[ \t]*\"platform/ids\\.h\"")
  if(hits)
    math(EXPR ids_includers "${ids_includers} + 1")
  endif()
endforeach()

# Rough: a definition of g_* at column 0 (namespace scope, the anonymous namespace is not indented)
# or after "static"; extern declarations are not counted again.
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(globals 0)
foreach(source IN LISTS sources)
  file(READ ${source} content)
  # ";" and "[" would split or join list elements.
  string(REPLACE ";" "@" content "\n${content}")
  string(REPLACE "[" "<" content "${content}")
  string(REGEX MATCHALL "\n([A-Za-z_]|[ \t]+static )[^\n(=@]*[ *&]g_[A-Za-z0-9_]+[ \t]*[={<@]" hits "${content}")
  foreach(hit IN LISTS hits)
    if(NOT hit MATCHES "^\n(extern|return|using|typedef) ")
      math(EXPR globals "${globals} + 1")
    endif()
  endforeach()
endforeach()

message(STATUS "figures: ${dialogs_outside} *_dlg files outside a dialogs folder")
message(STATUS "figures: ${ids_includers} translation units include platform/ids.h")
message(STATUS "figures: ${globals} globals named g_*")
