// The host's menu manager: registered menus, menu-bar contexts and the main
// menu bar.
#pragma once

#include <windows.h>

#include "imenus.h"

typedef DWORD MenuContextId;

enum MenuContextType { kMenuContextMenuBar = 0, kMenuContextQuadMenu };

class IMenuContext {
public:
    virtual MenuContextType GetType() = 0;

protected:
    ~IMenuContext() {}
};

class IMenuBarContext : public IMenuContext {
public:
    virtual void SetMenu(IMenu* menu) = 0;
    virtual IMenu* GetMenu() = 0;

protected:
    ~IMenuBarContext() {}
};

class IMenuManager {
public:
    // FALSE when the menu (or another with its title) is registered already.
    virtual BOOL RegisterMenu(IMenu* menu, DWORD flags = 0) = 0;
    // Also takes the menu off the main menu bar.
    virtual BOOL UnRegisterMenu(IMenu* menu) = 0;
    // A registered menu with the title, or null.
    virtual IMenu* FindMenu(const MCHAR* title) = 0;
    // FALSE when the id is taken.
    virtual BOOL RegisterMenuBarContext(MenuContextId id, const MCHAR* name) = 0;
    virtual IMenuContext* GetContext(MenuContextId id) = 0;
    virtual IMenu* GetMainMenuBar() = 0;
    virtual void UpdateMenuBar() = 0;

protected:
    ~IMenuManager() {}
};
