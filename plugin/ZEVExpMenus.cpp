// The "Tessaro" menu at the end of the host's main menu bar.
#include "Callback.h"
#include "Strings.h"
#include "ZEVExp.h"
#include "ZEVExpClassDesc.h"
#include "resources/resource.h"

namespace {

// The menu's items, in menu order.
const int kMenuCommands[] = {
    ZEVEXP_CMD_RENDER, ZEVEXP_CMD_UPDATE, ZEVEXP_CMD_EXPORT, ZEVEXP_CMD_EXPORT_ANIMATION, ZEVEXP_CMD_SETTINGS,
};

MSTR MenuTitle()
{
    const MCHAR* title = GetString(IDS_TESSARO);
    return MSTR(title ? title : _M(""));
}

// The menu-bar context of the menu, when it was registered in this run of
// the host: a menu kept from an earlier run is found without one.
IMenuBarContext* MenuBarContext(IMenuManager* menus)
{
    return static_cast<IMenuBarContext*>(menus->GetContext(ZEVEXP_MENU_CONTEXT_ID));
}

}  // namespace

void ZEVExp::InstallMenus()
{
    IMenuManager* menus = GetCOREInterface()->GetMenuManager();
    IActionManager* actions = GetCOREInterface()->GetActionManager();
    const MSTR title = MenuTitle();

    actions->ActivateActionTable(callback, ZEVEXP_ACTION_TABLE_ID);
    if (menus->FindMenu(title.data())) return;

    IMenu* mainBar = menus->GetMainMenuBar();
    ActionTable* table = actions->FindTable(ZEVEXP_ACTION_TABLE_ID);
    menus->RegisterMenuBarContext(ZEVEXP_MENU_CONTEXT_ID, title.data());

    IMenu* menu = GetIMenu();
    menu->SetTitle(title.data());
    menus->RegisterMenu(menu, 0);
    if (IMenuBarContext* context = MenuBarContext(menus)) context->SetMenu(menu);

    for (int command : kMenuCommands) {
        IMenuItem* item = GetIMenuItem();
        item->SetActionItem(table ? table->GetAction(command) : nullptr);
        menu->AddItem(item, -1);
    }

    IMenuItem* subMenuItem = GetIMenuItem();
    subMenuItem->SetSubMenu(menu);
    mainBar->AddItem(subMenuItem, -1);
    menus->UpdateMenuBar();
}

void ZEVExp::RemoveMenus()
{
    IMenuManager* menus = GetCOREInterface()->GetMenuManager();
    const MSTR title = MenuTitle();
    IMenu* menu = menus->FindMenu(title.data());
    if (!menu) return;

    while (menu->NumItems() > 0) menu->RemoveItem(0);
    if (IMenuBarContext* context = MenuBarContext(menus)) context->SetMenu(nullptr);
    menus->UnRegisterMenu(menu);
    menus->UpdateMenuBar();
}
