# hexlift_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2] [SERIAL])
# One GoogleTest program; each test case becomes a CTest test. A cross-built program cannot be
# asked for its cases at build time without starting Wine for each, so there the program is one
# CTest test, run under the emulator of the toolchain file. SERIAL: its tests run while no other
# test does (a bound in real time that a busy machine would stretch).
function(hexlift_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" RUN_SERIAL ${T_SERIAL})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}"
                         RUN_SERIAL ${T_SERIAL})
  endif()
endfunction()
