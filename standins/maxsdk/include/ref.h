// Objects that hold references (ReferenceMaker) and objects that can be
// referenced (ReferenceTarget).
#pragma once

#include "animtbl.h"

class ReferenceMaker : public Animatable {
protected:
    ~ReferenceMaker() override {}
};

class ReferenceTarget : public ReferenceMaker {
protected:
    ~ReferenceTarget() override {}
};
