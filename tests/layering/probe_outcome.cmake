# For the tests of a check run on planted mistakes: appends to `failures_var` what went wrong with
# one probe, whose check exited with `result` and printed `err`. An empty `want` means the check
# must pass; otherwise it must fail and its message must hold `want`.
function(note_probe_outcome failures_var name want result err)
  set(failures "${${failures_var}}")
  if(want STREQUAL "")
    if(NOT result EQUAL 0)
      string(APPEND failures "${name}: the check failed:\n${err}\n")
    endif()
  elseif(result EQUAL 0)
    string(APPEND failures "${name}: the check passed\n")
  else()
    string(FIND "${err}" "${want}" at)
    if(at EQUAL -1)
      string(APPEND failures "${name}: the failure does not name \"${want}\":\n${err}\n")
    endif()
  endif()
  set(${failures_var} "${failures}" PARENT_SCOPE)
endfunction()
