// Light objects: the base of every light (LightObject) and the host's
// general lights (GenLight: omni, spot and direct lights, and the
// photometric lights of lslights.h).
//
// Stand-in: the references of an object sit on LightObject rather than on
// ReferenceMaker, which is all the plug-in needs. The stand-in host makes
// lights through kov_standin_lights.h.
#pragma once

#include "interval.h"
#include "maxtypes.h"
#include "object.h"
#include "point3.h"

// General light types (GenLight::Type).
#define OMNI_LIGHT 0

class LightObject : public Object {
public:
    // The objects this one refers to, by index; a slot may be empty (null).
    virtual int NumRefs() { return 0; }
    virtual ReferenceTarget* GetReference(int) { return nullptr; }

protected:
    ~LightObject() override {}
};

class GenLight : public LightObject {
public:
    // The light's type code (OMNI_LIGHT, ...; photometric lights have their
    // own codes).
    virtual int Type() = 0;
    // The intensity (multiplier) at t; valid is narrowed.
    virtual float GetIntensity(TimeValue t, Interval& valid) = 0;
    // The colour at t, each component 0 to 1; valid is narrowed.
    virtual Point3 GetRGBColor(TimeValue t, Interval& valid) = 0;

protected:
    ~GenLight() override {}
};
