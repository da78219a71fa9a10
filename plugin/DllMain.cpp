// The DLL entry point and the five functions through which the host finds
// the plug-in (exported by name and ordinal through ZEVExport.def).
#include "MaxIncludes.h"

#include <commctrl.h>

#include "Module.h"
#include "Strings.h"
#include "ZEVExpClassDesc.h"
#include "resources/resource.h"

namespace {
int controlsInitialized = 0;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD /*reason*/, LPVOID /*reserved*/)
{
    hInstance = module;
    if (!controlsInitialized) {
        controlsInitialized = 1;
        InitCommonControls();
    }
    return TRUE;
}

extern "C" {

const MCHAR* LibDescription() { return GetString(IDS_LIBDESCRIPTION); }

int LibNumberClasses() { return 1; }

ClassDesc* LibClassDesc(int i) { return i == 0 ? GetZEVExpClassDesc() : nullptr; }

ULONG LibVersion() { return VERSION_3DSMAX; }

ULONG CanAutoDefer() { return 1; }

}  // extern "C"
