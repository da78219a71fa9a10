# The host releases the plug-in is built for, oldest first, and what each
# one needs:
#
#   MAX_RELEASE, MAX_API_NUM  the release and API numbers of its SDK
#                             (plugapi.h); the host's major version
#                             (MAX_VERSION_MAJOR, maxversion.h) is
#                             MAX_RELEASE / 1000 and its product year
#                             (MAX_PRODUCT_YEAR_NUMBER) the release's name
#   VERSION_3DSMAX            the version word a plug-in built against it
#                             reports (LibVersion): MAX_RELEASE in the upper
#                             16 bits, MAX_API_NUM in the next 8, SDK
#                             revision 0; written out as the value the host
#                             checks, and checked against the two numbers
#   HOST_TOOLSET              the platform toolset the host itself is built
#                             with, whose plug-ins it loads
#   TOOLSET                   the toolset the plug-in is built with against
#                             the real SDK. The same as the host's, but for
#                             2019: v140 has no C++17 mode, so that plug-in
#                             is built with v141 and needs the Visual C++
#                             2017 runtime or newer (the 2015-2022
#                             redistributable) on the user's machine; the
#                             2015 runtime the host brings is not enough.
#
# The stand-in SDK takes its version numbers from here (standins/maxsdk);
# the top CMakeLists.txt checks a real SDK's release and toolset against it;
# the demo, the benchmarks and the host tests run the newest release.
#
# Defines KOV_ALL_RELEASES (the list), KOV_OLDEST_RELEASE,
# KOV_NEWEST_RELEASE and, for each release R, KOV_RELEASE_<R>_MAX_RELEASE,
# _MAX_API_NUM, _VERSION_MAJOR, _VERSION_3DSMAX, _TOOLSET and _HOST_TOOLSET.
#
# Run as a script (cmake -P cmake/Releases.cmake) it prints the newest
# release, for the shell scripts.

set(KOV_ALL_RELEASES "")

macro(kov_release name)
  cmake_parse_arguments(kov_release "" "MAX_RELEASE;MAX_API_NUM;VERSION_3DSMAX;TOOLSET;HOST_TOOLSET" "" ${ARGN})
  foreach(field MAX_RELEASE MAX_API_NUM VERSION_3DSMAX TOOLSET HOST_TOOLSET)
    if("${kov_release_${field}}" STREQUAL "")
      message(FATAL_ERROR "Releases.cmake: release ${name} gives no ${field}")
    endif()
    set(KOV_RELEASE_${name}_${field} ${kov_release_${field}})
  endforeach()
  math(EXPR KOV_RELEASE_${name}_VERSION_MAJOR "${kov_release_MAX_RELEASE} / 1000")
  math(EXPR kov_release_word "(${kov_release_MAX_RELEASE} << 16) + (${kov_release_MAX_API_NUM} << 8)")
  math(EXPR kov_release_written "${kov_release_VERSION_3DSMAX}")
  if(NOT kov_release_word EQUAL kov_release_written)
    message(FATAL_ERROR "Releases.cmake: the version word of ${name} does not match its release and API numbers")
  endif()
  list(APPEND KOV_ALL_RELEASES ${name})
endmacro()

kov_release(2019 MAX_RELEASE 21000 MAX_API_NUM 52 VERSION_3DSMAX 0x52083400 HOST_TOOLSET v140 TOOLSET v141)
kov_release(2020 MAX_RELEASE 22000 MAX_API_NUM 55 VERSION_3DSMAX 0x55F03700 HOST_TOOLSET v141 TOOLSET v141)
kov_release(2021 MAX_RELEASE 23000 MAX_API_NUM 57 VERSION_3DSMAX 0x59D83900 HOST_TOOLSET v141 TOOLSET v141)
kov_release(2022 MAX_RELEASE 24000 MAX_API_NUM 60 VERSION_3DSMAX 0x5DC03C00 HOST_TOOLSET v142 TOOLSET v142)

list(GET KOV_ALL_RELEASES 0 KOV_OLDEST_RELEASE)
list(GET KOV_ALL_RELEASES -1 KOV_NEWEST_RELEASE)

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${KOV_NEWEST_RELEASE})
endif()
