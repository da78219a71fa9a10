// Release and API numbers of the host SDK variant being built against.
//
// Stand-in: the variant is chosen by one compile definition,
// KOV_MAXSDK_RELEASE (2019, 2020, 2021 or 2022), which the build sets on the
// stand-in's targets and passes on to everything that links them. Product
// code never looks at KOV_MAXSDK_RELEASE; it tests MAX_RELEASE and friends,
// as it does with the real SDK.
#pragma once

#if !defined(KOV_MAXSDK_RELEASE)
#error "KOV_MAXSDK_RELEASE must be set to 2019, 2020, 2021 or 2022"
#elif KOV_MAXSDK_RELEASE == 2019
#define MAX_RELEASE 21000
#define MAX_API_NUM 52
#elif KOV_MAXSDK_RELEASE == 2020
#define MAX_RELEASE 22000
#define MAX_API_NUM 55
#elif KOV_MAXSDK_RELEASE == 2021
#define MAX_RELEASE 23000
#define MAX_API_NUM 57
#elif KOV_MAXSDK_RELEASE == 2022
#define MAX_RELEASE 24000
#define MAX_API_NUM 60
#else
#error "KOV_MAXSDK_RELEASE must be 2019, 2020, 2021 or 2022"
#endif

#define MAX_SDK_REV 0

// The version word a plug-in reports to the host: release in the upper 16
// bits, API number in the next 8, SDK revision in the lowest 8.
#define VERSION_3DSMAX ((MAX_RELEASE << 16) + (MAX_API_NUM << 8) + MAX_SDK_REV)
