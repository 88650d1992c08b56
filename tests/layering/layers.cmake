# The layering's folders for the layering checks: include() after setting `order`, the src/ folders
# bottom-up.

# The folder of a path below src/: the index in `order` of the longest listed folder that is a
# prefix of it, -1 when none is.
function(layer_of relative out_index)
  set(best -1)
  set(best_length 0)
  set(index 0)
  foreach(folder IN LISTS order)
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${relative}" 0 ${length} head)
    if(head STREQUAL "${folder}/" AND length GREATER best_length)
      set(best ${index})
      set(best_length ${length})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out_index} ${best} PARENT_SCOPE)
endfunction()
