# Cross build for 64-bit Windows with the mingw-w64 compiler (posix threads
# variant). The runtime libraries are linked statically so that nothing but
# system DLLs must lie beside an executable or a plug-in.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KOV_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KOV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KOV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KOV_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KOV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(_kov_static "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_kov_static}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_kov_static}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_kov_static}")
