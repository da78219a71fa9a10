#include "ZEVExp.h"

#include "Callback.h"
#include "ZEVExpClassDesc.h"

namespace {

// The host notifications that install (the first and third) and remove (the
// second) the menu, in the order they are registered.
struct MenuNotification {
    NOTIFYPROC proc;
    int code;
};
const MenuNotification kMenuNotifications[] = {
    {InstallMenusNotify, 245},
    {RemoveMenusNotify, 240},
    {InstallMenusNotify, 241},
};

}  // namespace

void InstallMenusNotify(void* param, NotifyInfo* /*info*/)
{
    if (param) static_cast<ZEVExp*>(param)->InstallMenus();
}

void RemoveMenusNotify(void* param, NotifyInfo* /*info*/)
{
    if (param) static_cast<ZEVExp*>(param)->RemoveMenus();
}

ZEVExp::ZEVExp() {}

ZEVExp::~ZEVExp() {}

DWORD ZEVExp::Start()
{
    options = std::make_shared<Kov::Options>(Max());
    callback = new Callback(Max(), options);
    for (const MenuNotification& n : kMenuNotifications) RegisterNotification(n.proc, this, n.code);
    InstallMenus();
    nodeEventKey = GetISceneEventManager()->RegisterCallback(callback, FALSE, 0, FALSE);
    return 0;
}

void ZEVExp::Stop()
{
    for (const MenuNotification& n : kMenuNotifications) UnRegisterNotification(n.proc, this, n.code);
    RemoveMenus();
    // Without these the host could still call into the callback while it
    // shuts down.
    if (nodeEventKey) {
        GetISceneEventManager()->UnRegisterCallback(nodeEventKey);
        nodeEventKey = 0;
    }
    if (callback)
        GetCOREInterface()->GetActionManager()->DeactivateActionTable(callback, ZEVEXP_ACTION_TABLE_ID);
}

void ZEVExp::DeleteThis() { delete this; }
