// The host's base of everything animatable (nodes, objects, materials,
// controllers), with its class identity and its handle.
//
// Stand-in: every Animatable gets a handle, unique for the life of the
// process, when it is constructed; GetAnimByHandle finds it until it is
// destroyed, and answers null for a handle that names nothing (never made,
// or made and destroyed). Class_ID and SClass_ID live here too.
#pragma once

#include <windows.h>

#include "coreexp.h"

// Super class ids (the kind of a plug-in class).
typedef ULONG SClass_ID;

#define BASENODE_CLASS_ID 0x00000001
#define GEOMOBJECT_CLASS_ID 0x00000010
#define CAMERA_CLASS_ID 0x00000020
#define LIGHT_CLASS_ID 0x00000030
#define SHAPE_CLASS_ID 0x00000040
#define GUP_CLASS_ID 0x000010E0

// The two-part id of a plug-in class.
class Class_ID {
public:
    Class_ID() : a(0xFFFFFFFF), b(0xFFFFFFFF) {}
    Class_ID(ULONG aa, ULONG bb) : a(aa), b(bb) {}
    ULONG PartA() const { return a; }
    ULONG PartB() const { return b; }
    void SetPartA(ULONG aa) { a = aa; }
    void SetPartB(ULONG bb) { b = bb; }
    bool operator==(const Class_ID& c) const { return a == c.a && b == c.b; }
    bool operator!=(const Class_ID& c) const { return !(*this == c); }
    bool operator<(const Class_ID& c) const { return a < c.a || (a == c.a && b < c.b); }

private:
    ULONG a, b;
};

// The handle of an animatable, as the scene event manager reports it.
typedef ULONG_PTR AnimHandle;

class ICustAttribContainer;
class IParamBlock2;

class CoreExport Animatable {
public:
    Animatable();
    virtual ~Animatable();

    virtual SClass_ID SuperClassID();
    virtual Class_ID ClassID();

    // The animatable of a handle; null when it names nothing (any more).
    static Animatable* GetAnimByHandle(AnimHandle handle);
    // The handle of an animatable; 0 for null.
    static AnimHandle GetHandleByAnim(Animatable* anim);

    // Frees the animatable (ReferenceMaker::DeleteMe ends here); the stand-in
    // deletes it, objects owned by the stand-in scene stay.
    virtual void DeleteThis();
    // The custom attributes attached to this animatable; null when it has
    // none (kov_standin_shape.h attaches them).
    ICustAttribContainer* GetCustAttribContainer();
    // Parameter blocks by index; none unless a class overrides these.
    virtual int NumParamBlocks() { return 0; }
    virtual IParamBlock2* GetParamBlock(int) { return nullptr; }

    Animatable(const Animatable&) = delete;
    Animatable& operator=(const Animatable&) = delete;
};
