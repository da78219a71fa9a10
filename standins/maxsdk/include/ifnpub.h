// Function-published interfaces: core services found by their Interface_ID.
#pragma once

#include "baseinterface.h"
#include "coreexp.h"

class FPInterface : public BaseInterface {};

// An interface that an object offers about itself.
class FPMixinInterface : public FPInterface {};

// A core interface of which the host has one.
class FPStaticInterface : public FPInterface {};

// The core interface with the given id, or null when the host has none.
CoreExport FPInterface* GetCOREInterface(Interface_ID id);
