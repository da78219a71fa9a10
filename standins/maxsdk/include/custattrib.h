// A custom attribute: a named set of parameters attached to an animatable
// (for example one defined by a script), reached through the animatable's
// custom attribute container. Its parameters are in its parameter blocks
// (Animatable::GetParamBlock).
#pragma once

#include "ref.h"
#include "strbasic.h"

class CustAttrib : public ReferenceTarget {
public:
    // The attribute's name (a scripted attribute's definition name); never
    // null.
    virtual const MCHAR* GetName() = 0;

protected:
    ~CustAttrib() override {}
};
