# Helpers shared by every CMakeLists of the project.

# Product code: warnings are errors, no compiler extensions.
function(kov_product_target target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX /permissive-)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  endif()
  if(WIN32)
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
  endif()
endfunction()

# kov_add_gtest(NAME SOURCES src... [LIBS lib...] [HOSTFREE])
# One test executable, registered as one ctest test. HOSTFREE tests are also
# built and run in the native (sanitizer) configuration; the others only in
# the Windows configuration, where they run under Wine.
function(kov_add_gtest name)
  cmake_parse_arguments(ARG "HOSTFREE" "" "SOURCES;LIBS" ${ARGN})
  if(NOT WIN32 AND NOT ARG_HOSTFREE)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  if(WIN32)
    target_compile_definitions(${name} PRIVATE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  if(WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()
