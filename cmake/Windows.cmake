# What the Windows cross-build adds (cmake/mingw-w64-x86_64.cmake): programs that carry their
# runtime inside, and GoogleTest built from Debian's sources by the same compiler.

# One self-contained .exe: libgcc, libstdc++ and winpthread linked in, only system DLLs imported;
# stripped, since no debugger of ours reads its symbols.
add_link_options(-static -s)

# Byte for byte the same program from the same sources, wherever they are built: no link time in
# the PE header, no source or build folder in the code.
add_link_options(-Wl,--no-insert-timestamp)
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)

# Debian ships GoogleTest for the host only; its sources build for the target as well.
set(HEXLIFT_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${HEXLIFT_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
