# Helpers shared by every CMakeLists of the project.

# The definitions every Windows translation unit of the project is built
# with: wide-character Win32 calls, no min/max macros, the lean windows.h.
# With MSVC also no deprecation warnings for the C runtime's file and text
# functions (_wfopen, swprintf and the like) that the code uses on purpose.
add_library(kov_windows INTERFACE)
if(WIN32)
  target_compile_definitions(kov_windows INTERFACE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
endif()
if(MSVC)
  target_compile_definitions(kov_windows INTERFACE _CRT_SECURE_NO_WARNINGS)
endif()

# AddressSanitizer and UndefinedBehaviorSanitizer for the targets that link
# this, when KOV_SANITIZE is on (the native configuration); empty otherwise.
set(KOV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_library(kov_sanitizers INTERFACE)
if(KOV_SANITIZE)
  target_compile_options(kov_sanitizers INTERFACE ${KOV_SANITIZER_FLAGS})
  target_link_options(kov_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(KOV_FUZZ)
  target_compile_options(kov_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Product code: warnings are errors, no compiler extensions. With GCC also
# what MSVC's level 4 reports (names that hide others) and a macro tested
# before it is defined (a release test without the SDK header that defines
# the release).
function(kov_product_target target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX /permissive-)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wundef -Werror)
  endif()
  target_link_libraries(${target} PRIVATE kov_windows kov_sanitizers)
endfunction()

# kov_add_gtest(NAME SOURCES src... [LIBS lib...] [DEPENDS target...]
#               [DEFINITIONS def...] [HOSTFREE])
# One test executable, registered as one ctest test. HOSTFREE tests are also
# built and run in the native (sanitizer) configuration; the others only in
# the Windows configuration, where they run under Wine. DEPENDS names targets
# the test runs (a DLL it loads, a program it starts) without linking them.
function(kov_add_gtest name)
  cmake_parse_arguments(ARG "HOSTFREE" "" "SOURCES;LIBS;DEPENDS;DEFINITIONS" ${ARGN})
  if(NOT WIN32 AND NOT ARG_HOSTFREE)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main kov_windows kov_sanitizers)
  if(ARG_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  endif()
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  # A test that hangs (a box nobody answers) fails after five minutes instead
  # of holding up the whole run.
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} TIMEOUT 300)
  if(WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()

# kov_add_variant_gtest(NAME SOURCES src... [LIBS lib...] [DEPENDS target...]
#                       [DEFINITIONS def...])
# One test program per host release (KOV_MAX_RELEASES), NAME_<release>, in
# the Windows configuration. In every argument "{release}" stands for the
# release, so a test names its variant libraries as, for example,
# zevexport_{release} or maxsdk_control_{release}; "{newest}" and
# "{oldest}" stand for the newest and the oldest release and
# "{VERSION_3DSMAX}" for the release's version word (cmake/Releases.cmake).
function(kov_add_variant_gtest name)
  if(NOT WIN32)
    return()
  endif()
  foreach(release ${KOV_MAX_RELEASES})
    string(REPLACE "{release}" "${release}" args "${ARGN}")
    string(REPLACE "{newest}" "${KOV_NEWEST_RELEASE}" args "${args}")
    string(REPLACE "{oldest}" "${KOV_OLDEST_RELEASE}" args "${args}")
    string(REPLACE "{VERSION_3DSMAX}" "${KOV_RELEASE_${release}_VERSION_3DSMAX}" args "${args}")
    kov_add_gtest(${name}_${release} ${args})
  endforeach()
endfunction()
