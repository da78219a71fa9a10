// Scene objects (what a node shows) and the object state that a node's
// world-state evaluation gives.
//
// Stand-in: abstract as in the real SDK; the stand-in host makes objects
// through kov_standin_scene.h. Add further operations at the end of the
// class that holds them in the real SDK.
#pragma once

#include <windows.h>

#include "box3.h"
#include "interval.h"
#include "maxtypes.h"
#include "ref.h"

class BezierShape;
class INode;
class ViewExp;

// Super class id of helper objects (dummies, points), besides those in
// animtbl.h.
#define HELPER_CLASS_ID 0x00000050
// Class id part A of the host's target objects (part B 0).
#define TARGET_CLASS_ID 0x1020

class BaseObject : public ReferenceTarget {
public:
    // The object's box at t, in world space for the node and in the object's
    // own space; vpt is the viewport the box is asked for (the stand-in
    // ignores it). Stand-in default: an empty box.
    virtual void GetWorldBoundBox(TimeValue, INode*, ViewExp*, Box3& box) { box.Init(); }
    virtual void GetLocalBoundBox(TimeValue, INode*, ViewExp*, Box3& box) { box.Init(); }

protected:
    ~BaseObject() override {}
};

class Object : public BaseObject {
public:
    // The times around t over which the object stays as it is at t.
    virtual Interval ObjectValidity(TimeValue t) = 0;
    // Nonzero when the object's points can be deformed.
    virtual int IsDeformable() = 0;
    // Whether the object can give itself as an object of class obtype, and
    // that object at t: the object itself, a new object that the caller
    // frees with DeleteMe, or null. Stand-in default: no conversion.
    virtual int CanConvertToType(Class_ID) { return 0; }
    virtual Object* ConvertToType(TimeValue, Class_ID) { return nullptr; }

protected:
    ~Object() override {}
};

class GeomObject : public Object {
protected:
    ~GeomObject() override {}
};

// A shape: splines that can render with a thickness.
class ShapeObject : public GeomObject {
public:
    // Nonzero when the shape renders.
    virtual BOOL GetRenderable() = 0;
    // The thickness the shape renders with at t; ivalid is narrowed.
    virtual float GetThickness(TimeValue t, Interval& ivalid) = 0;
    // Whether the shape can give its Bezier form, and that form at t, put
    // into shape.
    virtual BOOL CanMakeBezier() = 0;
    virtual void MakeBezier(TimeValue t, BezierShape& shape) = 0;

protected:
    ~ShapeObject() override {}
};

// What a camera shows at one time. Plain data: the caller zeroes it and sets
// cbStruct to sizeof(CameraState) before the camera fills it.
struct CameraState {
    DWORD cbStruct;  // the size of the record, as the caller declares it
    BOOL isOrtho;
    float fov;    // horizontal field of view in radians
    float tdist;  // target distance
    BOOL horzLine;
    int manualClip;  // nonzero when hither and yon apply
    float hither;    // near clip distance
    float yon;       // far clip distance
};

class CameraObject : public Object {
public:
    // Fills cs with the camera at time t and narrows valid.
    virtual RefResult EvalCameraState(TimeValue time, Interval& valid, CameraState* cs) = 0;

protected:
    ~CameraObject() override {}
};

// The result of evaluating a node's pipeline: the object at the end of it
// (null when the node has none).
class ObjectState {
public:
    ObjectState() : obj(nullptr) {}
    explicit ObjectState(Object* o) : obj(o) {}

    Object* obj;
};
