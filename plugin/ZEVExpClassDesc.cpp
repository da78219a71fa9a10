#include "ZEVExpClassDesc.h"

#include "Module.h"
#include "Strings.h"
#include "ZEVExp.h"
#include "resources/resource.h"

// Must come from plain new, since ZEVExp::DeleteThis ends the object with delete.
void* ZEVExpClassDesc::Create(BOOL /*loading*/) { return new ZEVExp(); }

const MCHAR* ZEVExpClassDesc::ClassName() { return GetString(IDS_CLASS_NAME); }

const MCHAR* ZEVExpClassDesc::Category() { return GetString(IDS_CATEGORY); }

ActionTable* ZEVExpClassDesc::GetActionTable(int /*index*/)
{
    if (actionTable) return actionTable;

    static ActionDescription actions[] = {
        {ZEVEXP_CMD_RENDER, IDS_RENDER, IDS_RENDER, 0},
        {ZEVEXP_CMD_UPDATE, IDS_UPDATE, IDS_UPDATE, 0},
        {ZEVEXP_CMD_EXPORT, IDS_EXPORT, IDS_EXPORT, 0},
        {ZEVEXP_CMD_EXPORT_ANIMATION, IDS_EXPORT_ANIMATION, IDS_EXPORT_ANIMATION, 0},
        {ZEVEXP_CMD_SETTINGS, IDS_SETTINGS, IDS_SETTINGS, 0},
    };
    const MCHAR* title = GetString(IDS_TESSARO);
    // Modifiable: the table takes the name as an MSTR& up to 2021 and as a
    // const MSTR& from 2022 on, and a modifiable string binds to both.
    MSTR name(title ? title : _M(""));
    actionTable = new ActionTable(ZEVEXP_ACTION_TABLE_ID, ZEVEXP_ACTION_CONTEXT_ID, name, nullptr,
                                  int(sizeof actions / sizeof actions[0]), actions, hInstance);
    GetCOREInterface()->GetActionManager()->RegisterActionContext(ZEVEXP_ACTION_CONTEXT_ID, name.data());
    return actionTable;
}

ZEVExpClassDesc* GetZEVExpClassDesc()
{
    // Being static, it keeps the cached actionTable between calls.
    static ZEVExpClassDesc descriptor;
    return &descriptor;
}
