// Control of the stand-in host's user interface and scene events, for tests
// and the stand-in host program. Not part of the host SDK.
//
// What it holds: the action manager (contexts, tables and their activation),
// the menu manager (registered menus, menu-bar contexts, the main menu bar),
// the notification registrations, the node event callbacks and the answer of
// the save-as dialog. Calls recorded in the call log (kov_standin_host.h):
//   RegisterActionContext(<context>, "<name>")
//   ActionTable(<id>, <context>, "<name>", <null|accelerators>, <count>, <cmd>/<desc>/<short>/<cat>, ...)
//   ActivateActionTable(<id>)  DeactivateActionTable(<id>)
//   RegisterMenuBarContext(<id>, "<name>")  RegisterMenu("<title>", <flags>)
//   UnRegisterMenu("<title>")  UpdateMenuBar()
//   RegisterNotification(<code>)  UnRegisterNotification(<code>)
//   RegisterCallback(<polling>, <delay>, <onReset>) = <key>  UnRegisterCallback(<key>)
//   DoMaxSaveAsDialog(<parent>, "<title>", "<file>", "<folder>", "<filter>", ...) = <0|1>
// (numbers in decimal; <parent> is "main window", "window" or "null").
#pragma once

#include "animtbl.h"
#include "kov_standin_export.h"

extern "C" {

// Forgets the menus, menu-bar contexts, registered action contexts, table
// activations, notification registrations and node event callbacks, and sets
// the save dialog to cancel. Action tables stay registered (they belong to
// the loaded plug-ins), as do the counts of context registrations.
KOV_MAXSDK_API void KovStandin_ResetUi(void);

// How often RegisterActionContext was called for the context since the
// process started (ResetUi does not clear it).
KOV_MAXSDK_API int KovStandin_ActionContextRegistrations(unsigned long contextId);

// The answer of the next save-as dialogs: the chosen path, or null for a
// cancelled dialog (the start state).
KOV_MAXSDK_API void KovStandin_AnswerSaveDialog(const wchar_t* path);

// Number of registrations of a notification code right now.
KOV_MAXSDK_API int KovStandin_NotificationCount(int code);

// Calls entry `entry` (10 to 39) of the virtual table of every registered
// node event callback; the entries that take a node key table get the keys.
// Returns the number of callbacks called.
KOV_MAXSDK_API int KovStandin_SendNodeEvent(int entry, const AnimHandle* keys, int count);
KOV_MAXSDK_API int KovStandin_NodeEventCallbackCount(void);

}  // extern "C"
