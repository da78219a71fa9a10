// Materials and texture maps: their names, sub-materials, colours, sub-map
// slots and parameter blocks, and a map's channel, UV transform and
// rendering into a bitmap.
//
// Release variants: the sub-map slot name takes a second argument in 2022
// only, whether to answer the localised name; there is no one-argument form
// there.
//
// Stand-in: the query of a parameter block by its id sits on MtlBase rather
// than on Animatable, which is all the plug-in needs. The stand-in host makes
// materials and maps through kov_standin_material.h.
#pragma once

#include "color.h"
#include "iparamb2.h"
#include "matrix3.h"
#include "maxtypes.h"
#include "maxversion.h"
#include "ref.h"
#include "strclass.h"

class Bitmap;

// Super class ids of materials and maps.
#define MATERIAL_CLASS_ID 0x00000C00
#define TEXMAP_CLASS_ID 0x00000C10
// Class id part A of the host's multi-material (part B 0).
#define MULTI_MATERIAL_CLASS_ID 0x00000200

class MtlBase : public ReferenceTarget {
public:
    virtual MSTR GetName() const = 0;

    // Sub-map slots: the map in slot i (null when empty), the slot's name
    // and whether the slot is switched on.
    virtual int NumSubTexmaps() = 0;
    virtual Texmap* GetSubTexmap(int i) = 0;
#if MAX_VERSION_MAJOR >= 24
    virtual MSTR GetSubTexmapSlotName(int i, bool localized) = 0;
#else
    virtual MSTR GetSubTexmapSlotName(int i) = 0;
#endif
    virtual int SubTexmapOn(int i) = 0;

    // Null when the object has no block with that id (the blocks by index
    // come from Animatable).
    virtual IParamBlock2* GetParamBlockByID(BlockID id) = 0;

protected:
    ~MtlBase() override {}
};

class Mtl : public MtlBase {
public:
    virtual int NumSubMtls() = 0;
    // Null for an empty slot or an index out of range.
    virtual Mtl* GetSubMtl(int i) = 0;
    // The colours the host shows for the material (sub-material mtlNum,
    // front or back face).
    virtual Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    virtual Color GetSpecular(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    virtual float GetShininess(int mtlNum = 0, BOOL backFace = FALSE) = 0;

protected:
    ~Mtl() override {}
};

class Texmap : public MtlBase {
public:
    // The mesh map channel whose texture coordinates the map uses.
    virtual int GetMapChannel() = 0;
    virtual void GetUVTransform(Matrix3& uvtrans) = 0;
    // Renders the map into the bitmap's pixels, the whole of it.
    virtual void RenderBitmap(TimeValue t, Bitmap* bm, float scale3D = 1.0f, BOOL filter = FALSE) = 0;

protected:
    ~Texmap() override {}
};
