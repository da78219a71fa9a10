// Action tables, their items and the action manager of the stand-in host.
#include <windows.h>

#include <map>
#include <set>
#include <vector>

#include "StandinHost.h"
#include "StandinUi.h"
#include "actiontable.h"
#include "kov_standin_ui.h"

using kovstandin::Num;
using kovstandin::Record;
using kovstandin::Text;

namespace {

// Gives an empty string for a null module, for id 0 and for a string that cannot be loaded. The
// buffer holds 256 characters with the terminator, so longer text is cut to 255.
MSTR LoadText(HINSTANCE module, int id)
{
    wchar_t buffer[256] = {};
    if (!module || id == 0 || LoadStringW(module, UINT(id), buffer, 256) <= 0) return MSTR();
    return MSTR(buffer);
}

// Keeps plain pointers to the registered tables and never deletes them. Nothing takes a table out
// of the list again, so a registered table must outlive every later lookup and Reset.
class StandinActionManager final : public IActionManager {
public:
    BOOL RegisterActionContext(ActionContextId contextId, const MCHAR* name) override
    {
        Record(L"RegisterActionContext(" + Num(contextId) + L", " + Text(name) + L")");
        // Counted on every call, repeats included, while the result is TRUE only for the first
        // registration of a context since the last Reset.
        ++registrations[contextId];
        return contexts.insert(contextId).second ? TRUE : FALSE;
    }

    BOOL RegisterActionTable(ActionTable* table) override
    {
        if (!table) return FALSE;
        // Refuses both the same table twice and another table with the same id, so that FindTable
        // has at most one match when ids stay fixed.
        for (ActionTable* t : tables)
            if (t == table || t->ID() == table->ID()) return FALSE;
        tables.push_back(table);
        return TRUE;
    }

    BOOL ActivateActionTable(ActionCallback* callback, ActionTableId id) override
    {
        Record(L"ActivateActionTable(" + Num(id) + L")");
        ActionTable* table = FindTable(id);
        if (!table) return FALSE;
        // A table holds one callback; activating it again replaces the previous one.
        table->SetCallback(callback);
        return TRUE;
    }

    BOOL DeactivateActionTable(ActionCallback* callback, ActionTableId id) override
    {
        Record(L"DeactivateActionTable(" + Num(id) + L")");
        ActionTable* table = FindTable(id);
        // Only the callback that is active now can be taken off, so a late call with a replaced
        // callback leaves its successor in place.
        if (!table || table->GetCallback() != callback) return FALSE;
        table->SetCallback(nullptr);
        return TRUE;
    }

    ActionTable* FindTable(ActionTableId id) override
    {
        for (ActionTable* t : tables)
            if (t->ID() == id) return t;
        return nullptr;
    }

    int NumActionTables() override { return int(tables.size()); }
    ActionTable* GetTable(int i) override
    {
        return i >= 0 && size_t(i) < tables.size() ? tables[size_t(i)] : nullptr;
    }

    // Forgets the contexts and detaches the callbacks, but keeps the tables and the registration
    // counts. Registering a context after a Reset therefore returns TRUE again while its count
    // goes on rising.
    void Reset()
    {
        contexts.clear();
        for (ActionTable* t : tables) t->SetCallback(nullptr);
    }

    int Registrations(ActionContextId id) { return registrations[id]; }

private:
    std::vector<ActionTable*> tables;
    std::set<ActionContextId> contexts;
    std::map<ActionContextId, int> registrations;
};

// Built on first use, so it is ready even when called during the static initialisation of another
// source file.
StandinActionManager& Manager()
{
    static StandinActionManager manager;
    return manager;
}

}  // namespace

IActionManager* kovstandin::ActionManager() { return &Manager(); }

void KovStandin_ResetActions() { Manager().Reset(); }

int KovStandin_ActionContextRegistrations(unsigned long contextId)
{
    return Manager().Registrations(ActionContextId(contextId));
}

// ---- ActionItem

ActionItem::ActionItem(ActionTable* t, const ActionDescription& d) : table(t), description(d) {}

int ActionItem::GetId() { return description.mCmdID; }

void ActionItem::GetDescriptionText(MSTR& text)
{
    text = LoadText(table->GetHInstance(), description.mDescriptionResourceID);
}

void ActionItem::GetButtonText(MSTR& text)
{
    text = LoadText(table->GetHInstance(), description.mShortNameResourceID);
}

void ActionItem::GetCategoryText(MSTR& text)
{
    text = LoadText(table->GetHInstance(), description.mCategoryResourceID);
}

// Goes through whichever callback is active on the table at this moment; without one nothing runs
// and the result is FALSE.
BOOL ActionItem::ExecuteAction()
{
    ActionCallback* callback = table->GetCallback();
    return callback ? callback->ExecuteAction(description.mCmdID) : FALSE;
}

// ---- ActionTable

#if MAX_VERSION_MAJOR >= 24
ActionTable::ActionTable(ActionTableId i, ActionContextId c, const MSTR& n, HACCEL hDefaults, int numIds,
                         ActionDescription* ops, HINSTANCE module)
#else
ActionTable::ActionTable(ActionTableId i, ActionContextId c, MSTR& n, HACCEL hDefaults, int numIds,
                         ActionDescription* ops, HINSTANCE module)
#endif
    : id(i), contextId(c), name(n), hInst(module)
{
    std::wstring line = L"ActionTable(" + Num(i) + L", " + Num(c) + L", " + Text(n.data()) + L", " +
                        std::wstring(hDefaults ? L"accelerators" : L"null") + L", " + Num(numIds);
    // Null ops makes a table without items, though numIds is still recorded as passed. Each
    // operation is recorded as command/description/short name/category, for example 101/1/2/3.
    for (int k = 0; ops && k < numIds; ++k) {
        items.push_back(new ActionItem(this, ops[k]));
        line += L", " + Num(ops[k].mCmdID) + L"/" + Num(ops[k].mDescriptionResourceID) + L"/" +
                Num(ops[k].mShortNameResourceID) + L"/" + Num(ops[k].mCategoryResourceID);
    }
    Record(line + L")");
}

ActionTable::~ActionTable()
{
    // The table owns the items it made, so pointers from operator[] and GetAction end with it.
    for (ActionItem* item : items) delete item;
}

ActionItem* ActionTable::operator[](int i)
{
    return i >= 0 && size_t(i) < items.size() ? items[size_t(i)] : nullptr;
}

// Searches by command id, whereas operator[] takes a position; among duplicate ids the first item
// wins.
ActionItem* ActionTable::GetAction(int cmdId)
{
    for (ActionItem* item : items)
        if (item->GetId() == cmdId) return item;
    return nullptr;
}
