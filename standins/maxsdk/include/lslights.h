// Photometric lights: physically based lights with an intensity, a colour
// temperature, a distribution and an emitting shape.
//
// Stand-in: the query of a parameter block by its id sits on the light
// rather than on Animatable.
#pragma once

#include "genlight.h"
#include "iparamb2.h"

class LightscapeLight : public GenLight {
public:
    // The distribution code: 0 isotropic, 1 spot, 2 diffuse, 3 web.
    virtual int GetDistribution() const = 0;
    // The colour temperature in kelvin at t; valid is narrowed.
    virtual float GetKelvin(TimeValue t, Interval& valid) = 0;
    // The points of the emitting shape: with a null buffer the number of
    // points; otherwise fills at most bufSize points and returns how many.
    virtual int GetShape(Point3* shapedata, int bufSize) const = 0;
    // The radius of a sphere or cylinder shape at t; valid is narrowed.
    virtual float GetRadius(TimeValue t, Interval& valid) = 0;
    // Null when the light has no block with that id.
    virtual IParamBlock2* GetParamBlockByID(BlockID id) = 0;

protected:
    ~LightscapeLight() override {}
};
