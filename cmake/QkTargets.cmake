# Small helpers shared by every target of the project.

# Warnings and include layout common to all of our own targets.
function(qk_target_defaults target)
  # The variant records' anonymous structs inside unions are a deliberate extension, marked
  # __extension__ for GCC; Clang warns about them regardless, hence its -Wno-nested-anon-types.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                         $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
                         $<$<CXX_COMPILER_ID:Clang>:-Wno-nested-anon-types>)
  if(QK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 at -O3 reports overlapping copies inside std::string's own concatenation (GCC bug
  # 105329), a false alarm about the standard library's code; later compilers keep the check.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# The objects of one folder of Libraries/. The folders are the map of the modules; they link as
# one static library, QkLibrary (Libraries/CMakeLists.txt), because the managers call one another
# across folders. SYSTEM_LIBS are what the folder's code needs from the system; they reach every
# program that links QkLibrary.
#   qk_library(Runtime SOURCES a.cpp b.cpp SYSTEM_LIBS ...)
function(qk_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;SYSTEM_LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Libraries)
  target_link_libraries(${name} PUBLIC ${ARG_SYSTEM_LIBS})
  qk_target_defaults(${name})
endfunction()

# How long one test program may run before ctest stops it and reports it failed by name: a test
# that waits for something that never comes (a window without a display) must not hang a run.
set(QK_TEST_TIMEOUT 120 CACHE STRING "Default time limit of one test program, in seconds")

# One GoogleTest program per library folder; ctest runs it (under wine in the Windows build).
#   qk_test_program(RuntimeTests SOURCES ... DEPENDS ... [TIMEOUT seconds] [DISPLAY_TESTS filter])
# DISPLAY_TESTS names (as a GoogleTest filter) the tests that show windows on a real window
# system: they run as a ctest entry of their own, <name>.Display, which ctest reports as skipped,
# by that name, when they find no display.
function(qk_test_program name)
  cmake_parse_arguments(ARG "" "TIMEOUT;DISPLAY_TESTS" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${QK_TEST_TIMEOUT})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  qk_target_defaults(${name})
  set(entries ${name})
  if(ARG_DISPLAY_TESTS)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no "--gtest_filter=-${ARG_DISPLAY_TESTS}")
    add_test(NAME ${name}.Display COMMAND ${name} --gtest_color=no "--gtest_filter=${ARG_DISPLAY_TESTS}")
    set_tests_properties(${name}.Display PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    list(APPEND entries ${name}.Display)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  endif()
  set_tests_properties(${entries} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(CMAKE_CROSSCOMPILING)
    # No Mono or Gecko prompts; and no winemenubuilder, which Wine starts for every new shortcut:
    # it outlives the test program and keeps ctest's output pipe open.
    set_tests_properties(${entries} PROPERTIES
      ENVIRONMENT "WINEPREFIX=${QK_WINEPREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=\\;winemenubuilder.exe=d")
  endif()
endfunction()
