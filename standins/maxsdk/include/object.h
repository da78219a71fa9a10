// Scene objects (what a node shows) and the object state that a node's
// world-state evaluation gives.
//
// Stand-in: abstract as in the real SDK; the stand-in host makes objects
// through kov_standin_scene.h. Add further operations at the end of the
// class that holds them in the real SDK.
#pragma once

#include "interval.h"
#include "maxtypes.h"
#include "ref.h"

// Super class id of helper objects (dummies, points), besides those in
// animtbl.h.
#define HELPER_CLASS_ID 0x00000050
// Class id part A of the host's target objects (part B 0).
#define TARGET_CLASS_ID 0x1020

class BaseObject : public ReferenceTarget {
protected:
    ~BaseObject() override {}
};

class Object : public BaseObject {
public:
    // The times around t over which the object stays as it is at t.
    virtual Interval ObjectValidity(TimeValue t) = 0;
    // Nonzero when the object's points can be deformed.
    virtual int IsDeformable() = 0;

protected:
    ~Object() override {}
};

// The result of evaluating a node's pipeline: the object at the end of it
// (null when the node has none).
class ObjectState {
public:
    ObjectState() : obj(nullptr) {}
    explicit ObjectState(Object* o) : obj(o) {}

    Object* obj;
};
