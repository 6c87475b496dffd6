# Cross-build for 64-bit Windows with Debian's mingw-w64. The posix flavour of the compiler is the
# one whose std::thread and std::mutex work (the win32 flavour has neither).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HEXLIFT_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HEXLIFT_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HEXLIFT_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${HEXLIFT_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${HEXLIFT_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine, in a prefix of the build's own (tools/wine-run.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
