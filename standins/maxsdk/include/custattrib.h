// A custom attribute: a named set of parameters attached to an animatable
// (for example one defined by a script), reached through the animatable's
// custom attribute container. Its parameters are in its parameter blocks
// (Animatable::GetParamBlock).
//
// Release variants: in 2022 the name query takes whether to answer the
// localised name; there is no form without it there.
#pragma once

#include "maxversion.h"
#include "ref.h"
#include "strbasic.h"

class CustAttrib : public ReferenceTarget {
public:
    // The attribute's name (a scripted attribute's definition name); never
    // null.
#if MAX_VERSION_MAJOR >= 24
    virtual const MCHAR* GetName(bool localized) = 0;
#else
    virtual const MCHAR* GetName() = 0;
#endif

protected:
    ~CustAttrib() override {}
};
