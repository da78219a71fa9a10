// The version numbers of the host release the SDK belongs to. Safe for the
// resource compiler: macros only. The numbers plug-ins report to the host
// (MAX_RELEASE, MAX_API_NUM, VERSION_3DSMAX) are in plugapi.h.
//
// Stand-in: the release is chosen by the compile definitions that the build
// sets on the stand-in's targets, from the release table
// (cmake/Releases.cmake), and passes on to everything that links them:
// KOV_MAXSDK_RELEASE (the product year) and KOV_MAXSDK_VERSION_MAJOR here,
// KOV_MAXSDK_MAX_RELEASE and KOV_MAXSDK_API_NUM in plugapi.h. Product code
// never looks at them; it tests the SDK's own macros, as it does with the
// real SDK. The stand-in's headers tell the releases apart by
// MAX_VERSION_MAJOR.
#pragma once

#if !defined(KOV_MAXSDK_RELEASE) || !defined(KOV_MAXSDK_VERSION_MAJOR)
#error "the stand-in SDK's release numbers come from its CMake targets (cmake/Releases.cmake)"
#endif

#define MAX_VERSION_MAJOR KOV_MAXSDK_VERSION_MAJOR
#define MAX_VERSION_MINOR 0
#define MAX_VERSION_POINT 0
#define MAX_PRODUCT_YEAR_NUMBER KOV_MAXSDK_RELEASE
