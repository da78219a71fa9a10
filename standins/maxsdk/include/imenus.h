// Menus and menu items of the host's user interface.
//
// Stand-in: menus and items are host objects that live until the process
// ends; a menu item runs its action item or opens its sub-menu.
#pragma once

#include <windows.h>

#include "coreexp.h"
#include "strclass.h"

class ActionItem;
class IMenu;

class IMenuItem {
public:
    virtual BOOL SetActionItem(ActionItem* item) = 0;
    virtual ActionItem* GetActionItem() = 0;
    virtual void SetSubMenu(IMenu* menu) = 0;
    virtual IMenu* GetSubMenu() = 0;
    // The action's text, the sub-menu's title, or "".
    virtual MSTR GetTitle() = 0;

protected:
    ~IMenuItem() {}
};

class IMenu {
public:
    virtual void SetTitle(const MCHAR* title) = 0;
    virtual const MSTR& GetTitle() = 0;
    virtual int NumItems() = 0;
    // The item at a position, or null.
    virtual IMenuItem* GetItem(int position) = 0;
    // Inserts at a position; -1 (or past the end) appends.
    virtual void AddItem(IMenuItem* item, int position = -1) = 0;
    virtual void RemoveItem(int position) = 0;

protected:
    ~IMenu() {}
};

CoreExport IMenu* GetIMenu();
CoreExport IMenuItem* GetIMenuItem();
