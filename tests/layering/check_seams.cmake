# Fails when a folder offers a process-wide slot that only higher folders fill: through it the lower
# folder calls up, past the layering that check_layering.cmake keeps for includes.
# Run as: cmake -DSOURCE_DIR=<repo> -DFOLDERS="platform;gfx;..." -P check_seams.cmake
# FOLDERS lists src/ folders bottom-up; qt and app come last and are the top, so they declare none.
#
# A setter is declared in a header below the host and has one of these shapes:
#   - a free function at namespace scope (starting in column 0, maybe inline) or a static member
#     function, named Set*, Install* or Register*, with a parameter that is a pointer (also to a
#     function), a std::function, a type named *Factory, *Services, *Service, *Hook(s), *Handler,
#     *Sink, *Access, *Ui, *Query, *Backend, *Callback or *Observer, or a non-const reference to a
#     class with a pure virtual function that the same folder defines (an interface from below, such
#     as the profile, is handed down, not called up); an alias (using T = ...;) in the same header
#     counts as what it names;
#   - a free or static function named *Slot() that returns a reference.
# Non-static member setters belong to one object and are not process-wide; they are not looked at.
# Flags and values handed down (a bool, an int, a plain struct) are data, not a call up, and do not
# match. A caller is a line of src/ naming the setter followed by "(", not after "." or "->" and not a
# declaration; setters of the same name share their callers. Callers in the setter's own folder do not
# count; when at least one other caller is left and all of them are in higher folders, the setter is
# an upward seam and must be listed below.
if(NOT SOURCE_DIR OR NOT FOLDERS)
  message(FATAL_ERROR "SOURCE_DIR and FOLDERS are required")
endif()

# Interfaces a lower folder declares on purpose for a higher one to fill: setter, then why.
set(allowed_seams
  SetPrompt "win's message boxes and common dialogs, shown by the Qt host or a test script"
  SetDocumentDisplayFactory "the host's document viewer inside the display window"
  SetApplicationSession "the application's open, recent files, batch and automation state and analysis run, as the windows and commands above the document reach them"
  SetPrintService "win's printing, on the host's printer"
  SetClipboard "win's text clipboard, the host's"
  SetFontDatabase "win's font database, the host's installed fonts"
  SetAudioBackend "wave playback and recording, through the host's audio or the null backend"
  RegisterProcessReset "the one process context: each layer registers how its own state starts afresh"
)

# Seams still to remove: a lower folder that reaches up through a slot. Do not add to this list;
# take an entry out when its seam is gone.
set(seams_to_remove
)

set(order ${FOLDERS} qt app)
list(FIND order qt qt_index)

include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# Whether a header of the given folder defines a class or struct of this name with a pure virtual
# function.
function(seam_is_interface type folder out)
  set(${out} FALSE PARENT_SCOPE)
  file(GLOB_RECURSE all_headers RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h)
  foreach(header IN LISTS all_headers)
    layer_of("${header}" header_folder)
    if(NOT header_folder EQUAL folder)
      continue()
    endif()
    file(READ ${SOURCE_DIR}/src/${header} text)
    if(NOT text MATCHES "(class|struct)[ \t]+${type}[ \t]*(final[ \t]*)?(:[^;{]*)?{")
      continue()
    endif()
    string(FIND "${text}" "${CMAKE_MATCH_0}" start)
    string(SUBSTRING "${text}" ${start} -1 body)
    string(FIND "${body}" "\n};" end)
    string(SUBSTRING "${body}" 0 ${end} body)
    if(body MATCHES "\\)[ \t]*(const[ \t]*)?(noexcept[ \t]*)?=[ \t]*0[ \t]*;")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

set(kind_suffix "(Factory|Services|Service|Hooks|Hook|Handler|Sink|Access|Ui|Query|Backend|Callback|Observer)")
set(free_setter "\n(inline |\\[\\[nodiscard\\]\\] )*[A-Za-z_][^\n;{}()=]*[ *&](Set|Install|Register)[A-Za-z0-9_]*\\([^);]*")
set(static_setter "\n[ \t]+static [^\n;{}()=]*[ *&](Set|Install|Register)[A-Za-z0-9_]*\\([^);]*")
set(slot_getter "\n(inline |[ \t]+static )?[A-Za-z_][^\n;{}()=]*&[ \t]*[A-Za-z0-9_]*Slot\\(\\)")

# Setters: entries "name|header|folder index".
set(setters "")
set(setter_names "")
file(GLOB_RECURSE headers RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h)
foreach(header IN LISTS headers)
  layer_of("${header}" own)
  if(own EQUAL -1 OR NOT own LESS qt_index)
    continue()
  endif()
  file(READ ${SOURCE_DIR}/src/${header} content)
  set(content "\n${content}")
  string(REGEX MATCHALL "${free_setter}" free_matches "${content}")
  string(REGEX MATCHALL "${static_setter}" static_matches "${content}")
  string(REGEX MATCHALL "${slot_getter}" slot_matches "${content}")
  foreach(match IN LISTS free_matches static_matches slot_matches)
    string(REGEX MATCH "([A-Za-z0-9_]+)\\(" name_match "${match}")
    set(name "${CMAKE_MATCH_1}")
    string(FIND "${match}" "${name}(" at)
    math(EXPR at "${at} + 1")
    string(LENGTH "${name}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${match}" ${at} -1 parameters)
    set(takes_call FALSE)
    if(name MATCHES "Slot$")
      set(takes_call TRUE)
    else()
      set(shape "${parameters}")
      string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" words "${parameters}")
      foreach(word IN LISTS words)
        if(content MATCHES "using[ \t]+${word}[ \t]*=[ \t\n]*([^;]*);")
          string(APPEND shape " ${CMAKE_MATCH_1}")
        endif()
      endforeach()
      if(shape MATCHES "\\*|std::function|${kind_suffix}([^A-Za-z0-9_]|$)")
        set(takes_call TRUE)
      else()
        string(REGEX MATCHALL "(const[ \t]+)?[A-Za-z_][A-Za-z0-9_:]*[ \t]*&" references "${shape}")
        foreach(reference IN LISTS references)
          if(NOT reference MATCHES "^const[ \t]")
            string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*[ \t]*&$" type "${reference}")
            string(REGEX REPLACE "[ \t]*&$" "" type "${type}")
            seam_is_interface("${type}" ${own} interface)
            if(interface)
              set(takes_call TRUE)
            endif()
          endif()
        endforeach()
      endif()
    endif()
    if(takes_call)
      list(APPEND setters "${name}|${header}|${own}")
      list(APPEND setter_names "${name}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES setter_names)

# Callers of every setter name, in one pass over src/: entries in caller_<name> are "file|folder index".
if(setter_names)
  list(JOIN setter_names "|" names_alternation)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/src/${source} lines REGEX "(${names_alternation})\\(")
    if(NOT lines)
      continue()
    endif()
    layer_of("${source}" used)
    if(used EQUAL -1)
      continue()
    endif()
    # The lines become list items, which split at ";": each piece holds at most one statement's start.
    foreach(piece IN LISTS lines)
      string(REGEX REPLACE "//.*$" "" piece "${piece}")
      foreach(name IN LISTS setter_names)
        if(NOT piece MATCHES "^(.*[^A-Za-z0-9_.>]|)${name}\\(")
          continue()
        endif()
        set(before "${CMAKE_MATCH_1}")
        if(before MATCHES "^(.*[^A-Za-z0-9_:]|)(::)?([A-Za-z_][A-Za-z0-9_]*::)*$")
          set(before "${CMAKE_MATCH_1}")
        endif()
        if(before MATCHES "^[ \t]*(((static|virtual|inline|friend|constexpr|extern|const|\\[\\[nodiscard\\]\\])[ \t]+)*)([A-Za-z_][A-Za-z0-9_:<>,]*)[ \t*&]+$"
           AND NOT CMAKE_MATCH_4 MATCHES "^(return|co_return|else|do|throw|case)$")
          continue()
        endif()
        list(APPEND caller_${name} "${source}|${used}")
      endforeach()
    endforeach()
  endforeach()
endif()

set(faults "")
set(allowed_found "")
set(to_remove_count 0)
set(found_seams "")
foreach(setter IN LISTS setters)
  string(REPLACE "|" ";" fields "${setter}")
  list(GET fields 0 name)
  list(GET fields 1 header)
  list(GET fields 2 own)
  set(higher "")
  set(others 0)
  foreach(caller IN LISTS caller_${name})
    string(REPLACE "|" ";" caller_fields "${caller}")
    list(GET caller_fields 0 caller_file)
    list(GET caller_fields 1 caller_layer)
    if(caller_layer EQUAL own)
      continue()
    endif()
    math(EXPR others "${others} + 1")
    if(caller_layer GREATER own)
      list(APPEND higher "src/${caller_file}")
    endif()
  endforeach()
  list(LENGTH higher higher_count)
  if(others EQUAL 0 OR NOT higher_count EQUAL others)
    continue()
  endif()
  list(APPEND found_seams "${name}")
  list(FIND allowed_seams "${name}" allowed_at)
  list(FIND seams_to_remove "${name}" to_remove_at)
  if(NOT allowed_at EQUAL -1)
    list(APPEND allowed_found "${name}")
  elseif(NOT to_remove_at EQUAL -1)
    math(EXPR to_remove_count "${to_remove_count} + 1")
  else()
    list(REMOVE_DUPLICATES higher)
    list(JOIN higher ", " higher_text)
    list(GET order ${own} own_name)
    string(APPEND faults "src/${header}: ${name} is a slot of ${own_name}/ that only higher folders fill: ${higher_text}\n")
  endif()
endforeach()

# Both lists hold entries "name" "reason" in pairs; only the names are checked. An allowed entry
# whose setter no higher folder fills any more is stale: the list names only real seams.
list(LENGTH allowed_seams allowed_length)
math(EXPR last "${allowed_length} - 1")
foreach(index RANGE 0 ${last} 2)
  list(GET allowed_seams ${index} listed)
  list(FIND found_seams "${listed}" found_at)
  if(found_at EQUAL -1)
    string(APPEND faults "${listed}: listed as an allowed seam but no higher folder fills it: remove it from the list\n")
  endif()
endforeach()
list(LENGTH seams_to_remove listed_length)
if(listed_length GREATER 0)
  math(EXPR last "${listed_length} - 1")
  foreach(index RANGE 0 ${last} 2)
    list(GET seams_to_remove ${index} listed)
    list(FIND found_seams "${listed}" found_at)
    if(found_at EQUAL -1)
      string(APPEND faults "${listed}: listed as a seam to remove but no longer found: remove it from the list\n")
    endif()
  endforeach()
endif()

if(faults)
  message(FATAL_ERROR "Upward seams:\n${faults}")
endif()
list(LENGTH setters setter_count)
# A name declared in two headers (one per layer) is one seam.
list(REMOVE_DUPLICATES allowed_found)
list(LENGTH allowed_found allowed_count)
message(STATUS "seams: ${allowed_count} allowed, ${to_remove_count} still to remove, ${setter_count} setters checked")
