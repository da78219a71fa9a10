// Menus, the menu manager, notifications, scene events and the save-as
// dialog of the stand-in host.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ISceneEventManager.h"
#include "StandinHost.h"
#include "StandinUi.h"
#include "imenuman.h"
#include "kov_standin_ui.h"
#include "notify.h"

using kovstandin::Num;
using kovstandin::Record;
using kovstandin::Text;

// Plays the host's user interface for tests: it keeps menus, notification receivers and scene
// event callbacks in process-wide lists and writes many of the calls to the log through Record.
// Plugin code registers through the SDK functions; tests then fire events with
// BroadcastNotification or KovStandin_SendNodeEvent, set the save dialog's answer beforehand, and
// read the counts. KovStandin_ResetUi empties the lists between tests. Callbacks and registered
// menus are held as plain pointers, so they must outlive their registration.
void KovStandin_ResetActions();

namespace {

class StandinMenu;

class StandinMenuItem final : public IMenuItem {
public:
    BOOL SetActionItem(ActionItem* item) override
    {
        action = item;
        return TRUE;
    }
    ActionItem* GetActionItem() override { return action; }
    void SetSubMenu(IMenu* menu) override { subMenu = menu; }
    IMenu* GetSubMenu() override { return subMenu; }
    // Worked out on each call, so it follows a later change of the action's text or the menu's
    // title. An action wins over a submenu, and an item with neither has an empty title.
    MSTR GetTitle() override
    {
        MSTR text;
        if (action)
            action->GetDescriptionText(text);
        else if (subMenu)
            text = subMenu->GetTitle();
        return text;
    }

private:
    ActionItem* action = nullptr;
    IMenu* subMenu = nullptr;
};

class StandinMenu final : public IMenu {
public:
    void SetTitle(const MCHAR* t) override { title = t ? t : L""; }
    const MSTR& GetTitle() override { return title; }
    int NumItems() override { return int(items.size()); }
    IMenuItem* GetItem(int position) override
    {
        return position >= 0 && size_t(position) < items.size() ? items[size_t(position)] : nullptr;
    }
    void AddItem(IMenuItem* item, int position) override
    {
        if (!item) return;
        // A negative position, or one past the end, appends. In a menu of three items, 3 is still
        // a valid place to insert and also puts the item last.
        if (position < 0 || size_t(position) > items.size())
            items.push_back(item);
        else
            items.insert(items.begin() + position, item);
    }
    void RemoveItem(int position) override
    {
        if (position >= 0 && size_t(position) < items.size()) items.erase(items.begin() + position);
    }

private:
    MSTR title;
    // Not owned: removing an item drops the pointer only. AddItem refuses null, so GetItem gives
    // null only for a bad position.
    std::vector<IMenuItem*> items;
};

class StandinMenuBarContext final : public IMenuBarContext {
public:
    MenuContextType GetType() override { return kMenuContextMenuBar; }
    void SetMenu(IMenu* m) override { menu = m; }
    IMenu* GetMenu() override { return menu; }

private:
    IMenu* menu = nullptr;
};

class StandinMenuManager final : public IMenuManager {
public:
    BOOL RegisterMenu(IMenu* menu, DWORD flags) override
    {
        // Logged before the checks, so that a refused call shows in the log as well. The flags
        // have no other effect.
        Record(L"RegisterMenu(" + Text(menu ? menu->GetTitle().data() : nullptr) + L", " + Num(flags) + L")");
        // Titles are the key that FindMenu searches by, so a second menu with a title already in
        // use is refused.
        if (!menu || FindMenu(menu->GetTitle().data())) return FALSE;
        menus.push_back(menu);
        return TRUE;
    }

    BOOL UnRegisterMenu(IMenu* menu) override
    {
        Record(L"UnRegisterMenu(" + Text(menu ? menu->GetTitle().data() : nullptr) + L")");
        for (size_t i = 0; i < menus.size(); ++i)
            if (menus[i] == menu) {
                menus.erase(menus.begin() + long(i));
                // A menu the host no longer knows is no longer shown.
                IMenu* bar = GetMainMenuBar();
                // Runs from the last item to the first, because each removal moves the later items
                // down by one. Going forwards, of two neighbouring items for this menu the second
                // would be skipped. Items inside other menus are not looked at.
                for (int k = bar->NumItems() - 1; k >= 0; --k)
                    if (bar->GetItem(k)->GetSubMenu() == menu) bar->RemoveItem(k);
                return TRUE;
            }
        return FALSE;
    }

    // Searches the registered menus only; the main menu bar is not among them.
    IMenu* FindMenu(const MCHAR* title) override
    {
        if (!title) return nullptr;
        for (IMenu* m : menus)
            if (m->GetTitle() == MSTR(title)) return m;
        return nullptr;
    }

    BOOL RegisterMenuBarContext(MenuContextId id, const MCHAR* name) override
    {
        Record(L"RegisterMenuBarContext(" + Num(id) + L", " + Text(name) + L")");
        // The first registration of an id stands, and its context keeps the menu set on it.
        if (contexts.count(id)) return FALSE;
        contexts[id] = new StandinMenuBarContext();  // kept until the process ends
        return TRUE;
    }

    IMenuContext* GetContext(MenuContextId id) override
    {
        auto it = contexts.find(id);
        return it == contexts.end() ? nullptr : it->second;
    }

    IMenu* GetMainMenuBar() override
    {
        // Made when first asked for, and again after Reset, so each test starts with an empty bar.
        if (!mainBar) {
            mainBar = new StandinMenu();  // kept until the process ends
            mainBar->SetTitle(L"&Main Menu");
        }
        return mainBar;
    }

    void UpdateMenuBar() override { Record(L"UpdateMenuBar()"); }

    // Forgets the menus, contexts and bar without deleting them, so a pointer still held by a
    // caller does not dangle.
    void Reset()
    {
        menus.clear();
        contexts.clear();
        mainBar = nullptr;
    }

private:
    std::vector<IMenu*> menus;
    std::map<MenuContextId, StandinMenuBarContext*> contexts;
    StandinMenu* mainBar = nullptr;
};

StandinMenuManager& Menus()
{
    static StandinMenuManager manager;
    return manager;
}

// ---- notifications

struct Registration {
    // The procedure, its parameter and the code together identify a registration; the same
    // procedure may be registered with another parameter or code.
    NOTIFYPROC proc;
    void* param;
    int code;
};

std::vector<Registration>& Notifications()
{
    static std::vector<Registration> registrations;
    return registrations;
}

// ---- scene events

class StandinSceneEventManager final : public ISceneEventManager {
public:
    CallbackKey RegisterCallback(INodeEventCallback* callback, BOOL polling, DWORD delay,
                                 BOOL onReset) override
    {
        // Keys start at 1, and 0 is returned for a null callback, which is not stored. Registering
        // one callback twice gives two keys, and events then reach it twice. The polling, delay
        // and reset arguments are only logged.
        const CallbackKey key = callback ? nextKey++ : 0;
        if (callback) callbacks[key] = callback;
        Record(L"RegisterCallback(" + Num(polling) + L", " + Num(delay) + L", " + Num(onReset) + L") = " +
               Num(static_cast<long long>(key)));
        return key;
    }

    void UnRegisterCallback(CallbackKey key) override
    {
        Record(L"UnRegisterCallback(" + Num(static_cast<long long>(key)) + L")");
        // An unknown key, 0 included, removes nothing.
        callbacks.erase(key);
    }

    std::map<CallbackKey, INodeEventCallback*> callbacks;
    // KovStandin_ResetUi does not set this back, so a key left over from before a reset cannot
    // remove a newer callback.
    CallbackKey nextKey = 1;
};

StandinSceneEventManager& SceneEvents()
{
    static StandinSceneEventManager manager;
    return manager;
}

// Calls one entry of the event part of the virtual table.
void CallEntry(INodeEventCallback* cb, int entry, NodeKeyTab& keys)
{
    typedef void (INodeEventCallback::*Event)(NodeKeyTab&);
    // The order is the meaning: position 0 answers entry 10 and position 26 answers entry 36, so
    // entry 17 calls position 7, GeometryChanged. A line added, dropped or moved shifts the
    // entries after it. Calls through these member pointers are virtual and reach the callback's
    // own overrides.
    static const Event events[] = {
        &INodeEventCallback::Added,
        &INodeEventCallback::Deleted,
        &INodeEventCallback::LinkChanged,
        &INodeEventCallback::LayerChanged,
        &INodeEventCallback::GroupChanged,
        &INodeEventCallback::HierarchyOtherEvent,
        &INodeEventCallback::ModelStructured,
        &INodeEventCallback::GeometryChanged,
        &INodeEventCallback::TopologyChanged,
        &INodeEventCallback::MappingChanged,
        &INodeEventCallback::ExtentionChannelChanged,
        &INodeEventCallback::ModelOtherEvent,
        &INodeEventCallback::MaterialStructured,
        &INodeEventCallback::MaterialOtherEvent,
        &INodeEventCallback::ControllerStructured,
        &INodeEventCallback::ControllerOtherEvent,
        &INodeEventCallback::NameChanged,
        &INodeEventCallback::WireColorChanged,
        &INodeEventCallback::RenderPropertiesChanged,
        &INodeEventCallback::DisplayPropertiesChanged,
        &INodeEventCallback::UserPropertiesChanged,
        &INodeEventCallback::PropertiesOtherEvent,
        &INodeEventCallback::SubobjectSelectionChanged,
        &INodeEventCallback::SelectionChanged,
        &INodeEventCallback::HideChanged,
        &INodeEventCallback::FreezeChanged,
        &INodeEventCallback::DisplayOtherEvent,
    };
    // The 27 events in the table take the node keys. The three entries after them take none and
    // are called by name, and other numbers do nothing.
    if (entry >= 10 && entry <= 36)
        (cb->*events[entry - 10])(keys);
    else if (entry == 37)
        cb->CallbackBegin();
    else if (entry == 38)
        cb->CallbackEnd();
    else if (entry == 39)
        cb->VerboseDeleted();
}

// ---- save dialog

struct SaveAnswer {
    // With no answer set, the dialog acts as if it was cancelled.
    bool choose = false;
    std::wstring path;
};

SaveAnswer& Answer()
{
    static SaveAnswer answer;
    return answer;
}

}  // namespace

IMenuManager* kovstandin::MenuManager() { return &Menus(); }

// Shows no window: it logs the arguments and returns the prepared answer. The file name is logged
// as the caller passed it, since the line is built before the name is replaced. On a cancelled
// answer fileName is left unchanged, and initialDir and filters are not changed in either case.
bool kovstandin::SaveAsDialog(HWND parent, HWND mainWindow, const MSTR& title, MSTR& fileName,
                              MSTR& initialDir, FilterList& filters)
{
    std::wstring line = L"DoMaxSaveAsDialog(" +
                        std::wstring(!parent                ? L"null"
                                     : parent == mainWindow ? L"main window"
                                                            : L"window") +
                        L", " + Text(title.data()) + L", " + Text(fileName.data()) + L", " +
                        Text(initialDir.data());
    for (int i = 0; i < filters.Count(); ++i) line += L", " + Text(filters[i]);
    const SaveAnswer& a = Answer();
    Record(line + L") = " + Num(a.choose ? 1 : 0));
    if (a.choose) fileName = a.path.c_str();
    return a.choose;
}

IMenu* GetIMenu()
{
    // The list keeps ownership until the process ends, so callers must not delete what they get.
    // KovStandin_ResetUi does not free these menus either.
    static std::vector<std::unique_ptr<StandinMenu>> made;  // host objects: kept
    made.emplace_back(new StandinMenu());
    return made.back().get();
}

IMenuItem* GetIMenuItem()
{
    static std::vector<std::unique_ptr<StandinMenuItem>> made;
    made.emplace_back(new StandinMenuItem());
    return made.back().get();
}

int RegisterNotification(NOTIFYPROC proc, void* param, int code)
{
    Record(L"RegisterNotification(" + Num(code) + L")");
    if (!proc) return 0;
    // Repeating a registration reports success but adds no second entry, so a broadcast still
    // calls the procedure once.
    for (const Registration& r : Notifications())
        if (r.proc == proc && r.param == param && r.code == code) return 1;
    Notifications().push_back({proc, param, code});
    return 1;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param, int code)
{
    Record(L"UnRegisterNotification(" + Num(code) + L")");
    auto& all = Notifications();
    // All three values must match. Registration refuses duplicates, so there is at most one match
    // and the search can stop there.
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].proc == proc && all[i].param == param && all[i].code == code) {
            all.erase(all.begin() + long(i));
            return 1;
        }
    return 0;
}

void BroadcastNotification(int code)
{
    // Walks a copy, because a procedure may register or unregister while it runs and that would
    // upset the loop. One added meanwhile waits for the next broadcast, and one removed meanwhile
    // is still called in this one.
    const std::vector<Registration> now = Notifications();
    for (const Registration& r : now)
        if (r.code == code) {
            // Made afresh for each receiver, so what one writes into it does not reach the next.
            NotifyInfo info = {code, nullptr};
            r.proc(r.param, &info);
        }
}

ISceneEventManager* GetISceneEventManager() { return &SceneEvents(); }

// ---- test control

void KovStandin_ResetUi(void)
{
    KovStandin_ResetActions();
    Menus().Reset();
    Notifications().clear();
    // Drops the callbacks without calling or deleting them.
    SceneEvents().callbacks.clear();
    Answer() = SaveAnswer();
}

void KovStandin_AnswerSaveDialog(const wchar_t* path)
{
    // Null means cancel, while an empty path still counts as a choice. The answer serves each
    // later dialog until it is set again or the user interface is reset.
    Answer().choose = path != nullptr;
    Answer().path = path ? path : L"";
}

int KovStandin_NotificationCount(int code)
{
    int n = 0;
    for (const Registration& r : Notifications()) n += r.code == code ? 1 : 0;
    return n;
}

int KovStandin_SendNodeEvent(int entry, const AnimHandle* keys, int count)
{
    NodeKeyTab table;
    table.Append(count, keys);
    // A copy, so callbacks may register and unregister during the event. One removed by an earlier
    // callback is still called, so its object has to live until the loop ends.
    const auto now = SceneEvents().callbacks;
    for (const auto& c : now) CallEntry(c.second, entry, table);
    // The number of callbacks registered when the event was sent, even if the entry number matched
    // no method.
    return int(now.size());
}

int KovStandin_NodeEventCallbackCount(void) { return int(SceneEvents().callbacks.size()); }
