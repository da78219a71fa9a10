# GoogleTest and GoogleMock from the sources that Debian's googletest package
# installs, built with this build's compiler (so also for the Windows target).
set(KOV_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT EXISTS ${KOV_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${KOV_GTEST_SOURCE_DIR} (scripts/setup.sh installs them)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
if(WIN32)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
endif()
add_subdirectory(${KOV_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Built with the sanitizers too, as the tests over it.
if(KOV_SANITIZE)
  foreach(target gtest gtest_main gmock gmock_main)
    target_compile_options(${target} PRIVATE ${KOV_SANITIZER_FLAGS})
  endforeach()
endif()
