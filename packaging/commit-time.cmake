# Read by cpack before it packs: SOURCE_DATE_EPOCH, by which cpack dates the files and archive
# members, from the time of the commit the tree stands on, unless the caller set it. Outside a
# git checkout it stays unset, and the package carries the time it was made.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C "${CPACK_HEXLIFT_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE commit_time
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  if(commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
  endif()
endif()
