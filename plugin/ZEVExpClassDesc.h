// The class descriptor of the plug-in: how the host learns the plug-in's
// names and ids, creates the ZEVExp object and finds its action table.
#pragma once

#include "MaxIncludes.h"
#include "ReleaseSupport.h"

// Ids of the plug-in class, its action table, action context and menu.
#define ZEVEXP_CLASS_ID Class_ID(0x4C567C84, 0x48DC679A)
#define ZEVEXP_ACTION_TABLE_ID 0x7BAC66B7
#define ZEVEXP_ACTION_CONTEXT_ID 0x63812122
#define ZEVEXP_MENU_CONTEXT_ID 0x7B8F7407

// Command ids of the five actions.
#define ZEVEXP_CMD_RENDER 1035
#define ZEVEXP_CMD_UPDATE 1036
#define ZEVEXP_CMD_SETTINGS 1037
#define ZEVEXP_CMD_EXPORT 1038
#define ZEVEXP_CMD_EXPORT_ANIMATION 1040

class ZEVExpClassDesc : public ClassDescOfRelease {
public:
    ~ZEVExpClassDesc() override {}

    int IsPublic() override { return 1; }
    void* Create(BOOL loading = FALSE) override;
    const MCHAR* ClassName() override;
    SClass_ID SuperClassID() override { return GUP_CLASS_ID; }
    Class_ID ClassID() override { return ZEVEXP_CLASS_ID; }
    const MCHAR* Category() override;

    int NumActionTables() override { return 1; }
    // The one table whatever the index; built and its context registered
    // with the host on the first call. The host keeps the table.
    ActionTable* GetActionTable(int index) override;

private:
    ActionTable* actionTable = nullptr;
};

// The plug-in's one descriptor.
ZEVExpClassDesc* GetZEVExpClassDesc();
