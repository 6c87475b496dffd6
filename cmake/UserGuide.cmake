# cmake -DIN=guide -DOUT=file -DPLATFORM=windows|linux -DVERSION=1.0b9 -P UserGuide.cmake
# The user guide for one platform from the one text both share: the lines under "[windows]" or
# "[linux]" belong to that platform only, those under "[both]" (and before any mark) to both.
# @VERSION@ becomes the program's version, @DEBVERSION@ the Debian package's. For Windows, CR LF
# line ends, for Notepad.
cmake_minimum_required(VERSION 3.25)
file(READ ${IN} rest)
string(REPLACE "b" "~b" debversion "${VERSION}")  # a beta sorts before its release
# Line by line, without CMake's lists, which would take the marks' brackets and a text's
# semicolons for their own.
set(keep TRUE)
set(text "")
while(NOT rest STREQUAL "")
  string(FIND "${rest}" "\n" end)
  if(end EQUAL -1)
    string(LENGTH "${rest}" end)
  endif()
  string(SUBSTRING "${rest}" 0 ${end} line)
  math(EXPR next "${end} + 1")
  string(SUBSTRING "${rest}" ${next} -1 rest)
  if(line STREQUAL "[both]" OR line STREQUAL "[windows]" OR line STREQUAL "[linux]")
    set(keep FALSE)
    if(line STREQUAL "[both]" OR line STREQUAL "[${PLATFORM}]")
      set(keep TRUE)
    endif()
  elseif(keep)
    string(APPEND text "${line}\n")
  endif()
endwhile()
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
string(REPLACE "@DEBVERSION@" "${debversion}" text "${text}")
if(PLATFORM STREQUAL "windows")
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE ${OUT} "${text}")
