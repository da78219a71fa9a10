// The global utility plug-in: started by the host with the host, it loads
// the options, puts the "Tessaro" menu on the main menu bar and records the
// nodes the user changes; stopped by the host when it shuts down.
#pragma once

#include <memory>

#include "MaxIncludes.h"
#include "Options.h"

class Callback;

class ZEVExp : public GUP {
public:
    ZEVExp();
    ~ZEVExp() override;

    // Creates the options and the callback, hooks the menu to the host's
    // notifications, installs the menu and registers the node events.
    // Returns 0.
    DWORD Start() override;
    // Undoes what Start hooked into the host: the notifications, the menu,
    // the node event callback and the action table's activation. The
    // callback itself stays (the host may still hold it).
    void Stop() override;
    // The host frees the plug-in after Stop.
    void DeleteThis() override;

    // Activates the action table for the callback (every time) and builds
    // the menu when the host has none with its title.
    void InstallMenus();
    // Takes the menu down, when there is one.
    void RemoveMenus();

    std::shared_ptr<Kov::Options> options;
    Callback* callback = nullptr;  // never freed

private:
    ISceneEventManager::CallbackKey nodeEventKey = 0;  // of the node event registration; 0 when none
};

// The notification functions: with the ZEVExp as the parameter they install
// or remove the menu; with a null parameter they do nothing.
void InstallMenusNotify(void* param, NotifyInfo* info);
void RemoveMenusNotify(void* param, NotifyInfo* info);
