// Global utility plug-ins: started by the host when it starts, stopped
// when it shuts down.
#pragma once

#include <windows.h>

#include "maxapi.h"

class GUP {
public:
    GUP() {}
    virtual ~GUP() {}
    // The host starts the plug-in; the result tells the host what to do
    // with it (0: keep it loaded).
    virtual DWORD Start() = 0;
    virtual void Stop() = 0;
    virtual DWORD_PTR Control(DWORD /*parameter*/) { return 0; }
    virtual void DeleteThis() { delete this; }

    // The host's core interface.
    Interface* Max() { return GetCOREInterface(); }
};
