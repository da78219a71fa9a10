// Window helpers of the host.
#pragma once

#include <windows.h>

#include "coreexp.h"

// Centres a window over another (over the screen when the other is null).
CoreExport BOOL CenterWindow(HWND hWndChild, HWND hWndParent);
