// The host's ini file functions. They take and return the same as the
// Win32 profile functions of the same names.
//
// Stand-in: they call the Win32 functions (and record the call).
#pragma once

#include <windows.h>

#include "../utilexp.h"

namespace MaxSDK {
namespace Util {

UtilExport DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                                          DWORD bufferSize, LPCWSTR fileName);
UtilExport BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);

}  // namespace Util
}  // namespace MaxSDK
