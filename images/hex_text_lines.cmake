# hexlift_read_hex_lines(PATH OUT_LINES OUT_TAIL)
# The lines of an Intel HEX text as a list, each without its LF. A CR keeps its place as the
# character "R" and any byte that has no business in such a text becomes "?", so that the list
# holds every line whole and in order: file(READ) would drop the CRs and stop at a NUL, and a
# ";" or "[" in a damaged file would break a list. OUT_TAIL is what follows the last LF (empty
# for a text that ends with its line end).
function(hexlift_read_hex_lines path out_lines out_tail)
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "(..)" "\\1," text "${hex}")
  string(REPLACE "0d," "R" text "${text}")
  string(REPLACE "0a," ";" text "${text}")
  string(REPLACE "3a," ":" text "${text}")
  string(REGEX REPLACE "3([0-9])," "\\1" text "${text}")
  foreach(digit a b c d e f)
    string(TOUPPER ${digit} upper)
    math(EXPR code "0x${digit} - 9")
    string(REPLACE "4${code}," "${upper}" text "${text}")
    string(REPLACE "6${code}," "${digit}" text "${text}")
  endforeach()
  string(REGEX REPLACE "[0-9a-f][0-9a-f]," "?" text "${text}")
  list(POP_BACK text tail)
  set(${out_lines} "${text}" PARENT_SCOPE)
  set(${out_tail} "${tail}" PARENT_SCOPE)
endfunction()
