// A library under the live library's file name that lacks its entry
// function, for the loader's failure path.
#include <windows.h>

extern "C" __declspec(dllexport) int tessaro_live_version() { return 0; }
