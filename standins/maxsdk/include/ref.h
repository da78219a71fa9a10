// Objects that hold references (ReferenceMaker) and objects that can be
// referenced (ReferenceTarget).
#pragma once

#include "animtbl.h"

typedef unsigned int RefResult;
#define REF_FAIL 0
#define REF_SUCCEED 1

class CoreExport ReferenceMaker : public Animatable {
public:
    // Deletes the object the host's way (through DeleteThis). Recorded as
    // DeleteMe(<handle>), the handle of Animatable::GetHandleByAnim.
    void DeleteMe();

protected:
    ~ReferenceMaker() override {}
};

class ReferenceTarget : public ReferenceMaker {
protected:
    ~ReferenceTarget() override {}
};
