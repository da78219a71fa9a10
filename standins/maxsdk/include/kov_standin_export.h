// Import/export decoration of the stand-in host library (not an SDK header).
// The stand-in DLL is built with KOV_MAXSDK_BUILDING defined; everyone else
// imports. The SDK's own decoration macros (CoreExport, UtilExport,
// GEOMEXPORT) all map onto this one, since the stand-in is a single DLL.
#pragma once

#if defined(_WIN32)
#if defined(KOV_MAXSDK_BUILDING)
#define KOV_MAXSDK_API __declspec(dllexport)
#else
#define KOV_MAXSDK_API __declspec(dllimport)
#endif
#else
#define KOV_MAXSDK_API
#endif
