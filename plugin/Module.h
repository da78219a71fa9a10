// The plug-in DLL's own module handle: its string table, the options
// dialog template and the action names are taken from this module. The
// DLL entry point stores it; tests that link the plug-in code into an
// executable set it to that executable.
#pragma once

#include <windows.h>

extern HINSTANCE hInstance;
