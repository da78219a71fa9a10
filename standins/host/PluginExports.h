// The five functions a plug-in DLL exports, as the host looks them up:
// shared by the stand-in host program and the tests that load a plug-in.
#pragma once

#include <windows.h>

#include "plugapi.h"

namespace kovhost {

typedef const MCHAR* (*LibDescriptionFn)();
typedef int (*LibNumberClassesFn)();
typedef ClassDesc* (*LibClassDescFn)(int);
typedef ULONG (*LibVersionFn)();
typedef ULONG (*CanAutoDeferFn)();

// An export by name, or by ordinal when `name` is MAKEINTRESOURCEA(n); null
// when the module has no such export.
template <class Fn>
Fn Export(HMODULE module, const char* name)
{
    // Through a plain function pointer type, as GetProcAddress's own
    // pointer type does not match any export's signature.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace kovhost
