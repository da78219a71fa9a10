// Parameter blocks: the parameters of a material or map, each with an id,
// an internal name, a display name and a type.
//
// Release variants: the display-name query takes a third argument (the
// localised form) in 2022 only; it defaults to true there, so a call
// without it compiles in every release.
#pragma once

#include "color.h"
#include "interval.h"
#include "point3.h"
#include "maxtypes.h"
#include "maxversion.h"
#include "ref.h"
#include "strclass.h"

class Texmap;

// Super class id of parameter blocks.
#define PARAMETER_BLOCK2_CLASS_ID 0x00000082

typedef short ParamID;
typedef short BlockID;

// Parameter types (the values the host uses; only those asked for here).
enum ParamType2 {
    TYPE_FLOAT = 0,
    TYPE_INT = 1,
    TYPE_RGBA = 2,
    TYPE_BOOL = 4,
    TYPE_TEXMAP = 15,
};

// The definition of one parameter.
class ParamDef {
public:
    ParamID ID;
    const MCHAR* int_name;  // internal (non-localised) name
    ParamType2 type;
};

class IParamBlock2 {
public:
    virtual BlockID ID() = 0;
    virtual int NumParams() = 0;
    // The id of the parameter at index i; -1 for an index out of range.
    virtual ParamID IndextoID(int i) = 0;
    // The definition of a parameter. Stand-in: an unknown id gives a
    // definition with id -1, an empty name and type TYPE_FLOAT.
    virtual ParamDef& GetParamDef(ParamID id) = 0;
    virtual ParamType2 GetParameterType(ParamID id) = 0;
#if MAX_VERSION_MAJOR >= 24
    virtual MSTR GetLocalName(ParamID id, int tabIndex = -1, bool localName = true) = 0;
#else
    virtual MSTR GetLocalName(ParamID id, int tabIndex = -1) = 0;
#endif
    // Values at time t; an unknown id or a value of another type gives 0,
    // black or null.
    virtual Color GetColor(ParamID id, TimeValue t = 0, int tabIndex = 0) = 0;
    virtual int GetInt(ParamID id, TimeValue t = 0, int tabIndex = 0) = 0;
    virtual float GetFloat(ParamID id, TimeValue t = 0, int tabIndex = 0) = 0;
    virtual Texmap* GetTexmap(ParamID id, TimeValue t = 0, int tabIndex = 0) = 0;
    // A value at time t, narrowing ivalid; FALSE (v left alone) when the
    // block has no such parameter or it is of another type. Stand-in
    // default: nothing can be read.
    virtual BOOL GetValue(ParamID, TimeValue, float&, Interval&, int = 0) { return FALSE; }
    virtual BOOL GetValue(ParamID, TimeValue, Point3&, Interval&, int = 0) { return FALSE; }
    // A text parameter; null for none. Stand-in default: none.
    virtual const MCHAR* GetStr(ParamID, TimeValue = 0, int = 0) { return nullptr; }

protected:
    virtual ~IParamBlock2() {}
};
