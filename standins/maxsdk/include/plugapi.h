// The class descriptor through which the host creates a plug-in's objects,
// and the release and API numbers a plug-in reports to the host.
//
// Stand-in: the operations the host asks of every descriptor are abstract;
// the rest answer the base defaults. ClassDesc::NonLocalizedClassName exists
// only from the 2022 SDK on.
#pragma once

#include <windows.h>

#include "animtbl.h"
#include "maxversion.h"
#include "strbasic.h"

class ActionTable;

#if !defined(KOV_MAXSDK_MAX_RELEASE) || !defined(KOV_MAXSDK_API_NUM)
#error "the stand-in SDK's release numbers come from its CMake targets (cmake/Releases.cmake)"
#endif
#define MAX_RELEASE KOV_MAXSDK_MAX_RELEASE
#define MAX_API_NUM KOV_MAXSDK_API_NUM
#define MAX_SDK_REV 0

// The version word a plug-in reports to the host: release in the upper 16
// bits, API number in the next 8, SDK revision in the lowest 8.
#define VERSION_3DSMAX ((MAX_RELEASE << 16) + (MAX_API_NUM << 8) + MAX_SDK_REV)

class ClassDesc {
public:
    virtual ~ClassDesc() {}
    virtual int IsPublic() = 0;
    virtual void* Create(BOOL loading = FALSE) = 0;
    virtual const MCHAR* ClassName() = 0;
#if MAX_VERSION_MAJOR >= 24
    virtual const MCHAR* NonLocalizedClassName() = 0;
#endif
    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;
    virtual const MCHAR* Category() = 0;
    virtual const MCHAR* InternalName() { return nullptr; }
    virtual HINSTANCE HInstance() { return nullptr; }
    // The action tables of the class; the host asks for them once at load.
    virtual int NumActionTables() { return 0; }
    virtual ActionTable* GetActionTable(int /*i*/) { return nullptr; }
};
