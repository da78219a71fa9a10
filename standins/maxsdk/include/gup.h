// Global utility plug-ins: started by the host when it starts, stopped
// when it shuts down, and then freed with DeleteThis.
//
// Release variants: DeleteThis is pure virtual in 2022; up to 2021 its body
// is empty, so an object that does not override it is never freed.
#pragma once

#include <windows.h>

#include "maxapi.h"
#include "maxversion.h"

class GUP {
public:
    GUP() {}
    virtual ~GUP() {}
    // The host starts the plug-in; the result tells the host what to do
    // with it (0: keep it loaded).
    virtual DWORD Start() = 0;
    virtual void Stop() = 0;
    virtual DWORD_PTR Control(DWORD /*parameter*/) { return 0; }
#if MAX_VERSION_MAJOR >= 24
    virtual void DeleteThis() = 0;
#else
    virtual void DeleteThis() {}
#endif

    // The host's core interface.
    Interface* Max() { return GetCOREInterface(); }
};
