// A node of the host's scene: name, place in the hierarchy, visibility,
// transform and the object it shows.
//
// Stand-in: abstract as in the real SDK; the stand-in host's nodes are made
// through kov_standin_scene.h. Add further operations at the end.
#pragma once

#include "control.h"
#include "interval.h"
#include "matrix3.h"
#include "maxtypes.h"
#include "object.h"
#include "quat.h"
#include "ref.h"
#include "strbasic.h"

class Mtl;

class INode : public ReferenceTarget {
public:
    // Never null.
    virtual const MCHAR* GetName() = 0;
    virtual int NumberOfChildren() = 0;
    virtual INode* GetChildNode(int i) = 0;
    // Null for the root node.
    virtual INode* GetParentNode() = 0;
    virtual BOOL IsRootNode() = 0;
    // Nonzero when the node is hidden, by itself or by its layer;
    // forRenderer asks whether the renderer sees it hidden (the host's
    // hiding by category counts only for the viewports).
    virtual int IsNodeHidden(BOOL forRenderer = FALSE) = 0;
    // The node's object at time t; evalHidden evaluates hidden nodes too.
    // The state stays valid until the next evaluation of this node.
    virtual const ObjectState& EvalWorldState(TimeValue time, BOOL evalHidden = TRUE) = 0;
    // The node's world transform at t; valid, when given, is narrowed to the
    // times around t over which it stays the same.
    virtual Matrix3 GetNodeTM(TimeValue t, Interval* valid = NULL) = 0;
    // The transform from the space of the evaluated object into world space
    // at t (the node's transform with the object offset).
    virtual Matrix3 GetObjTMAfterWSM(TimeValue t, Interval* valid = NULL) = 0;

    // The material assigned to the node; null for none.
    virtual Mtl* GetMtl() = 0;
    // The wire colour: red in the lowest byte, then green, then blue.
    virtual DWORD GetWireColor() = 0;

    // The object offset, the object's place in the node's own space: its
    // translation, rotation and scale (applied scale first, translation
    // last). It does not animate.
    virtual Point3 GetObjOffsetPos() = 0;
    virtual Quat GetObjOffsetRot() = 0;
    virtual ScaleValue GetObjOffsetScale() = 0;

protected:
    ~INode() override {}
};
