// The version numbers of the host release the SDK belongs to. Safe for the
// resource compiler: macros only. The numbers plug-ins report to the host
// (MAX_RELEASE, MAX_API_NUM, VERSION_3DSMAX) are in plugapi.h.
//
// Stand-in: the release is chosen by one compile definition,
// KOV_MAXSDK_RELEASE (2019, 2020, 2021 or 2022), which the build sets on the
// stand-in's targets and passes on to everything that links them. Product
// code never looks at KOV_MAXSDK_RELEASE; it tests the SDK's own macros, as
// it does with the real SDK. The stand-in's headers tell the releases apart
// by MAX_VERSION_MAJOR.
#pragma once

#if !defined(KOV_MAXSDK_RELEASE)
#error "KOV_MAXSDK_RELEASE must be set to 2019, 2020, 2021 or 2022"
#elif KOV_MAXSDK_RELEASE == 2019
#define MAX_VERSION_MAJOR 21
#define MAX_PRODUCT_YEAR_NUMBER 2019
#elif KOV_MAXSDK_RELEASE == 2020
#define MAX_VERSION_MAJOR 22
#define MAX_PRODUCT_YEAR_NUMBER 2020
#elif KOV_MAXSDK_RELEASE == 2021
#define MAX_VERSION_MAJOR 23
#define MAX_PRODUCT_YEAR_NUMBER 2021
#elif KOV_MAXSDK_RELEASE == 2022
#define MAX_VERSION_MAJOR 24
#define MAX_PRODUCT_YEAR_NUMBER 2022
#else
#error "KOV_MAXSDK_RELEASE must be 2019, 2020, 2021 or 2022"
#endif

#define MAX_VERSION_MINOR 0
#define MAX_VERSION_POINT 0
