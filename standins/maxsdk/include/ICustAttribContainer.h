// The custom attributes of an animatable, in the order they were added
// (Animatable::GetCustAttribContainer).
#pragma once

#include "custattrib.h"
#include "ref.h"

class ICustAttribContainer : public ReferenceTarget {
public:
    virtual int GetNumCustAttribs() = 0;
    // Attribute i; null for an index out of range.
    virtual CustAttrib* GetCustAttrib(int i) = 0;

protected:
    ~ICustAttribContainer() override {}
};
