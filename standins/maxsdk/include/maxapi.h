// The host's core interface: the services the host offers to plug-ins.
//
// Stand-in: the classes are abstract as in the real SDK; the one
// implementation lives in the stand-in host library, and tests steer it
// through kov_standin_host.h. Add further services as pure virtual
// functions at the end of the class that holds them in the real SDK
// (Interface, or Interface7/Interface8 and so on) and implement them in
// src/Interface.cpp.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "AssetManagement/AssetType.h"
#include "coreexp.h"
#include "interval.h"
#include "maxtypes.h"
#include "strbasic.h"
#include "strclass.h"

// Folder ids of Interface::GetDir.
#define APP_PLUGCFG_DIR 9

class IActionManager;
class IMenuManager;
class INode;

// A viewport of the host, as bounding-box queries take it.
class ViewExp {
protected:
    ~ViewExp() {}
};

// The file types of a file dialog: pairs of a description and a pattern,
// appended in order ("Scene files(*.scn)", "*.scn", ...).
class FilterList {
public:
    void Append(const MCHAR* text) { entries.push_back(text ? text : L""); }
    int Count() const { return int(entries.size()); }
    const MCHAR* operator[](int i) const { return entries[size_t(i)].c_str(); }

private:
    std::vector<std::wstring> entries;
};

class Interface {
public:
    // The host's main window: owner of plug-in dialogs and message boxes.
    virtual HWND GetMAXHWnd() = 0;
    // One of the host's folders (APP_*_DIR); never null.
    virtual const MCHAR* GetDir(int which) = 0;

    virtual TimeValue GetTime() = 0;
    virtual void SetTime(TimeValue t, BOOL redraw = TRUE) = 0;
    virtual Interval GetAnimRange() = 0;
    virtual void SetAnimRange(Interval range) = 0;

    // The progress bar. ProgressStart calls fn(arg) once.
    virtual BOOL ProgressStart(const MCHAR* title, BOOL dispBar, LPTHREAD_START_ROUTINE fn, LPVOID arg) = 0;
    virtual void ProgressUpdate(int pct, BOOL showPct = TRUE, const MCHAR* title = NULL) = 0;
    virtual void ProgressEnd() = 0;
    // The user's cancel request while the progress bar is up; nonzero = cancel.
    virtual BOOL GetCancel() = 0;
    virtual void SetCancel(BOOL sw) = 0;

    // The root node of the scene (kov_standin_scene.h makes the scene).
    virtual INode* GetRootNode() = 0;

    // The managers of actions and of menus.
    virtual IActionManager* GetActionManager() = 0;
    virtual IMenuManager* GetMenuManager() = 0;

    // The viewport of a window; for a null window the active viewport.
    virtual ViewExp& GetViewExp(HWND hwnd) = 0;

    // The folders the host searches for files of a kind of asset, in the
    // order it searches them; GetAssetDir answers null for an index out of
    // range.
    virtual int GetAssetDirCount(MaxSDK::AssetManagement::AssetType assetType) = 0;
    virtual const MCHAR* GetAssetDir(int i, MaxSDK::AssetManagement::AssetType assetType) = 0;

protected:
    ~Interface() {}
};

class Interface7 : public Interface {
protected:
    ~Interface7() {}
};

class Interface8 : public Interface7 {
public:
    // The host's save-as dialog over a parent window: starts in the folder
    // with the file name; true when the user chose a file, whose path is
    // then left in fileName.
    virtual bool DoMaxSaveAsDialog(HWND parentWnd, const MSTR& title, MSTR& fileName, MSTR& initialDir,
                                   FilterList& extensionList) = 0;

protected:
    ~Interface8() {}
};

CoreExport Interface* GetCOREInterface();
CoreExport Interface8* GetCOREInterface8();

// Ticks per frame of the host's frame rate (160 at 30 frames per second).
CoreExport int GetTicksPerFrame();
CoreExport void SetTicksPerFrame(int ticks);
