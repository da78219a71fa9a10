// The class descriptor through which the host creates a plug-in's objects.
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

class ClassDesc {
public:
    virtual ~ClassDesc() {}
    virtual int IsPublic() = 0;
    virtual void* Create(BOOL loading = FALSE) = 0;
    virtual const MCHAR* ClassName() = 0;
#if MAX_RELEASE >= 24000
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
