// The host's standard material and its bitmap texture map.
#pragma once

#include "imtl.h"

class Bitmap;

// Class id part A of the standard material (part B 0).
#define DMTL_CLASS_ID 0x00000002
// Class id part A of the bitmap texture map (part B 0).
#define BMTEX_CLASS_ID 0x00000240

class StdMat : public Mtl {
public:
    // At time t; these hide the display queries of Mtl, as in the host.
    virtual Color GetDiffuse(TimeValue t) = 0;
    virtual Color GetSpecular(TimeValue t) = 0;
    // The specular level.
    virtual float GetShinStr(TimeValue t) = 0;
    // Whether the map of sub-map slot i is enabled.
    virtual BOOL MapEnabled(int i) = 0;

protected:
    ~StdMat() override {}
};

class StdMat2 : public StdMat {
protected:
    ~StdMat2() override {}
};

class BitmapTex : public Texmap {
public:
    // The file name as the user chose it (may be relative).
    virtual const MCHAR* GetMapName() = 0;
    // The loaded bitmap at time t; null when it could not be loaded.
    virtual Bitmap* GetBitmap(TimeValue t) = 0;

protected:
    ~BitmapTex() override {}
};
