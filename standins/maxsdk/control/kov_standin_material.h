// Materials, texture maps and bitmaps of the stand-in host, for tests.
// Not part of the host SDK: product code never includes this header.
//
// Every material and map made here is owned by the stand-in and lives until
// KovStandin_ClearMaterials (KovStandin_Reset leaves them alone). Nodes get
// their material with KovStandin_SetNodeMaterial (kov_standin_scene.h).
//
// Recorded in the call log (kov_standin_host.h):
//   BitmapManager::Create("<name>", <width>, <height>, <type>)
//   RenderBitmap("<map name>", <t>, <scale3D %g>, <filter>)
//   Bitmap::OpenOutput("<name>")
//   Bitmap::Write("<name>", <frame, signed>)
//   Bitmap::Close("<name>", <flag>)
//   Bitmap::DeleteThis()
//   SubTexmapOutOfRange("<material or map name>", <i>)   (any sub-map query
//       for a slot i that the object does not have)
//   LocalisedSlotName("<material or map name>", <i>)   (2022: a sub-map
//       slot name asked for in the localised form)
//   NonLocalisedParamName(<param id>)   (2022: a parameter's display name
//       asked for in the non-localised form)
#pragma once

#include "bitmap.h"
#include "imtl.h"
#include "kov_standin_export.h"
#include "matrix3.h"
#include "stdmat.h"

extern "C" {

// Deletes every material, map and parameter block made here, and clears
// the bitmap manager's failure switch.
KOV_MAXSDK_API void KovStandin_ClearMaterials();

// A material of any class (a standard material for class (2, 0), which is
// then a StdMat2). Colours black, shininess and specular level 0, no
// sub-materials, sub-maps or parameter blocks.
KOV_MAXSDK_API Mtl* KovStandin_AddMaterial(const wchar_t* name, Class_ID classId);
// The number of sub-material slots, all empty at first, then one slot.
KOV_MAXSDK_API void KovStandin_SetSubMaterialCount(Mtl* mtl, int count);
KOV_MAXSDK_API void KovStandin_SetSubMaterial(Mtl* mtl, int slot, Mtl* sub);
// What GetDiffuse, GetSpecular and GetShininess answer (of a standard
// material also GetDiffuse(t), GetSpecular(t) and, as the specular level,
// GetShinStr(t)) at every time from `from` on, until a later key. Before
// the first key the values are those of the first key.
KOV_MAXSDK_API void KovStandin_SetColors(Mtl* mtl, TimeValue from, const Color& diffuse,
                                         const Color& specular, float shininess);
// Sub-map slot `slot` (the slots up to it are made, empty and named ""):
// its name, map (may be null) and on state (what both SubTexmapOn and, of a
// standard material, MapEnabled answer).
KOV_MAXSDK_API void KovStandin_SetSubTexmap(MtlBase* owner, int slot, const wchar_t* slotName, Texmap* map,
                                            bool on);

// A parameter block of a material or map; parameters are added in index
// order.
KOV_MAXSDK_API IParamBlock2* KovStandin_AddParamBlock(MtlBase* owner, BlockID id);
KOV_MAXSDK_API void KovStandin_AddParam(IParamBlock2* block, ParamID id, const wchar_t* internalName,
                                        const wchar_t* displayName, ParamType2 type);
// Values of a parameter added before. Floats and colours are keyed like
// KovStandin_SetColors (from `from` on); integers and maps hold at every
// time.
KOV_MAXSDK_API void KovStandin_SetParamFloat(IParamBlock2* block, ParamID id, TimeValue from, float value);
KOV_MAXSDK_API void KovStandin_SetParamColor(IParamBlock2* block, ParamID id, TimeValue from,
                                             const Color& value);
KOV_MAXSDK_API void KovStandin_SetParamInt(IParamBlock2* block, ParamID id, int value);
KOV_MAXSDK_API void KovStandin_SetParamTexmap(IParamBlock2* block, ParamID id, Texmap* value);

// A bitmap texture map (class (0x240, 0)) on the file name `file`, on map
// channel `channel`, with the identity UV transform. Its bitmap loads: it
// was loaded from `file`.
KOV_MAXSDK_API Texmap* KovStandin_AddBitmapTex(const wchar_t* name, const wchar_t* file, int channel);
// 0: the bitmap loads (the default); 1: it cannot be loaded (GetBitmap
// answers null); 2: it loads but knows no file (GetImageInfo fails).
KOV_MAXSDK_API void KovStandin_SetBitmapState(Texmap* map, int state);
// A procedural map of any class that renders every pixel in one colour.
KOV_MAXSDK_API Texmap* KovStandin_AddProceduralMap(const wchar_t* name, Class_ID classId, int channel,
                                                   BMM_Color_64 color);
// The colour that a procedural map renders from now on (the user edits it).
KOV_MAXSDK_API void KovStandin_SetProceduralColor(Texmap* map, BMM_Color_64 color);
KOV_MAXSDK_API void KovStandin_SetUVTransform(Texmap* map, const Matrix3& uvTransform);

// While on, BitmapManager::Create makes nothing and answers null (it is
// still recorded).
KOV_MAXSDK_API void KovStandin_SetBitmapCreateFails(bool fails);
// Bitmaps made by the bitmap manager and not deleted yet.
KOV_MAXSDK_API int KovStandin_LiveBitmaps();

}  // extern "C"
