# What the Windows cross-build adds (cmake/mingw-w64-x86_64.cmake): programs that carry their
# runtime inside, and GoogleTest built from Debian's sources by the same compiler.

# One self-contained .exe: libgcc, libstdc++ and winpthread linked in, only system DLLs imported;
# stripped, since no debugger of ours reads its symbols.
add_link_options(-static -s)

# Debian ships GoogleTest for the host only; its sources build for the target as well.
set(HEXLIFT_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${HEXLIFT_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
