// Internals of the stand-in's user interface shared with the core interface.
#pragma once

#include <windows.h>

#include "actiontable.h"
#include "imenuman.h"
#include "maxapi.h"

namespace kovstandin {

IActionManager* ActionManager();
IMenuManager* MenuManager();
// The save-as dialog, answered as KovStandin_AnswerSaveDialog says.
bool SaveAsDialog(HWND parent, HWND mainWindow, const MSTR& title, MSTR& fileName, MSTR& initialDir,
                  FilterList& filters);

}  // namespace kovstandin
