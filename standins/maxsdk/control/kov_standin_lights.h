// Lights, their parameter blocks and sky maps, and the asset manager's
// search folders of the stand-in host, for tests. Not part of the host SDK:
// product code never includes this header.
//
// The lights are LightscapeLight objects of any class id (a photometric,
// omni or sky light is told apart by its class id alone), super class
// LIGHT_CLASS_ID, owned by the stand-in until KovStandin_ClearLights.
// Time-dependent values (intensity, colour temperature) are keys: at t the
// value of the last key at or before t (of the first key before all keys),
// 0 without keys.
//
// Recorded in the call log (kov_standin_host.h), with the interval that the
// query was handed:
//   GetIntensity(<t>, <interval start>, <interval end>)
//   GetKelvin(<t>, <interval start>, <interval end>)
//   GetRGBColor(<t>, <interval start>, <interval end>)
#pragma once

#include "animtbl.h"
#include "iparamb2.h"
#include "kov_standin_export.h"
#include "lslights.h"
#include "point3.h"

class Texmap;

extern "C" {

// Frees every light, parameter block and map made here and empties the
// asset folders of every kind.
KOV_MAXSDK_API void KovStandin_ClearLights();

// A new light: type code `type`, distribution 0, colour (1, 1, 1), radius
// 0, no shape points, no parameter block, no references. CanConvertToType
// answers true for its own class id only.
KOV_MAXSDK_API LightscapeLight* KovStandin_AddLight(Class_ID classId, int type);
// CanConvertToType answers true for classId too.
KOV_MAXSDK_API void KovStandin_SetLightConvertible(LightscapeLight* light, Class_ID classId);
KOV_MAXSDK_API void KovStandin_SetLightIntensity(LightscapeLight* light, TimeValue t, float intensity);
KOV_MAXSDK_API void KovStandin_SetLightKelvin(LightscapeLight* light, TimeValue t, float kelvin);
KOV_MAXSDK_API void KovStandin_SetLightColor(LightscapeLight* light, Point3 color);
KOV_MAXSDK_API void KovStandin_SetLightDistribution(LightscapeLight* light, int distribution);
KOV_MAXSDK_API void KovStandin_SetLightRadius(LightscapeLight* light, float radius);
// Copies n points.
KOV_MAXSDK_API void KovStandin_SetLightShape(LightscapeLight* light, const Point3* points, int n);
// What GetParamBlockByID answers for the block's id.
KOV_MAXSDK_API void KovStandin_SetLightParamBlock(LightscapeLight* light, IParamBlock2* block);
// Appends a reference (null for an empty slot).
KOV_MAXSDK_API void KovStandin_AddLightReference(LightscapeLight* light, ReferenceTarget* target);
// The block as a reference of a light (a block is a ReferenceTarget of super
// class PARAMETER_BLOCK2_CLASS_ID).
KOV_MAXSDK_API ReferenceTarget* KovStandin_ParamBlockTarget(IParamBlock2* block);

// A parameter block with the given id and no parameters; values set here
// are the same at every time. Unset parameters answer 0 or null.
KOV_MAXSDK_API IParamBlock2* KovStandin_NewLightParamBlock(BlockID id);
KOV_MAXSDK_API void KovStandin_SetLightParamFloat(IParamBlock2* block, ParamID id, float value);
KOV_MAXSDK_API void KovStandin_SetLightParamStr(IParamBlock2* block, ParamID id, const wchar_t* value);
KOV_MAXSDK_API void KovStandin_SetLightParamTexmap(IParamBlock2* block, ParamID id, Texmap* map);

// A map of the class given (a bitmap texture for (BMTEX_CLASS_ID, 0)) with
// the file name mapName. loadedFrom is the file its bitmap was loaded from;
// null means the bitmap is not loaded (GetBitmap answers null).
KOV_MAXSDK_API Texmap* KovStandin_NewSkyMap(Class_ID classId, const wchar_t* mapName,
                                            const wchar_t* loadedFrom);

// The host's search folders of a kind of asset (copied), as
// Interface::GetAssetDirCount and Interface::GetAssetDir answer them.
KOV_MAXSDK_API void KovStandin_SetAssetDirs(int kind, const wchar_t* const* dirs, int n);

}  // extern "C"
