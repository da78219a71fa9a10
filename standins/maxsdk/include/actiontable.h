// Actions: tables of commands that a plug-in offers, the callback that runs
// them, and the host's action manager.
//
// Stand-in: an ActionTable keeps its descriptions and reads their texts
// from the string table of the module it was given, as the host does. The
// table's name is a modifiable MSTR up to 2021 and a constant one in 2022.
#pragma once

#include <windows.h>

#include <vector>

#include "coreexp.h"
#include "maxversion.h"
#include "strclass.h"

typedef DWORD ActionTableId;
typedef DWORD ActionContextId;

// One command of a table: its id and the string ids of its texts.
struct ActionDescription {
    int mCmdID;
    int mDescriptionResourceID;
    int mShortNameResourceID;
    int mCategoryResourceID;
};

// Runs the commands of an activated table.
class ActionCallback {
public:
    virtual ~ActionCallback() {}
    // True when the command was handled.
    virtual BOOL ExecuteAction(int /*id*/) { return FALSE; }
};

class ActionTable;

// One command as the host sees it.
class CoreExport ActionItem {
public:
    ActionItem(ActionTable* table, const ActionDescription& description);
    virtual ~ActionItem() {}
    virtual int GetId();
    // Texts from the owning module's string table (empty when missing).
    virtual void GetDescriptionText(MSTR& text);
    virtual void GetButtonText(MSTR& text);
    virtual void GetCategoryText(MSTR& text);
    // Runs the command through the callback of the table; FALSE when the
    // table is not activated.
    virtual BOOL ExecuteAction();
    virtual ActionTable* GetTable() { return table; }

private:
    ActionTable* table;
    ActionDescription description;
};

class CoreExport ActionTable {
public:
#if MAX_VERSION_MAJOR >= 24
    ActionTable(ActionTableId id, ActionContextId contextId, const MSTR& name, HACCEL hDefaults, int numIds,
                ActionDescription* pOps, HINSTANCE hInst);
#else
    ActionTable(ActionTableId id, ActionContextId contextId, MSTR& name, HACCEL hDefaults, int numIds,
                ActionDescription* pOps, HINSTANCE hInst);
#endif
    virtual ~ActionTable();
    ActionTable(const ActionTable&) = delete;
    ActionTable& operator=(const ActionTable&) = delete;

    virtual ActionTableId ID() { return id; }
    virtual ActionContextId GetContextId() { return contextId; }
    virtual MSTR& GetName() { return name; }
    virtual int Count() { return int(items.size()); }
    virtual ActionItem* operator[](int i);
    // The item of a command id; null when the table has none.
    virtual ActionItem* GetAction(int cmdId);
    virtual ActionCallback* GetCallback() { return callback; }
    virtual void SetCallback(ActionCallback* cb) { callback = cb; }
    HINSTANCE GetHInstance() { return hInst; }

private:
    ActionTableId id;
    ActionContextId contextId;
    MSTR name;
    HINSTANCE hInst;
    ActionCallback* callback = nullptr;
    std::vector<ActionItem*> items;
};

class IActionManager {
public:
    // Makes a context known to the host; FALSE when it is known already.
    virtual BOOL RegisterActionContext(ActionContextId contextId, const MCHAR* name) = 0;
    // The host registers the tables of each class descriptor at load.
    virtual BOOL RegisterActionTable(ActionTable* table) = 0;
    // Routes the table's commands to the callback; FALSE for an unknown table.
    virtual BOOL ActivateActionTable(ActionCallback* callback, ActionTableId id) = 0;
    virtual BOOL DeactivateActionTable(ActionCallback* callback, ActionTableId id) = 0;
    // A registered table by id, or null.
    virtual ActionTable* FindTable(ActionTableId id) = 0;
    virtual int NumActionTables() = 0;
    virtual ActionTable* GetTable(int i) = 0;

protected:
    ~IActionManager() {}
};
