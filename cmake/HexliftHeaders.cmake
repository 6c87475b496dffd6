# hexlift_headers(TARGET header...)
# Exports a library target's headers, and only those, under their usual paths ("device/crc16.h"):
# each target gets an include folder of its own in the build tree holding links to its headers,
# and whoever links the target sees that folder. There is no include path for the whole tree, so a
# source that includes a header of a target it does not link fails to compile. Headers are named
# relative to the calling CMakeLists.txt's folder.
function(hexlift_headers target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)  # a program's own headers
  else()
    set(scope PUBLIC)
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  # Afresh at every configuration, so that a header dropped from the list is no longer seen.
  file(REMOVE_RECURSE ${root})
  foreach(header ${ARGN})
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "${target}: no header ${source}")
    endif()
    set(link ${root}/${folder}/${header})
    get_filename_component(dir ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${source} ${link} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
