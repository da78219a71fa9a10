// The host's ini functions: the Win32 profile functions, recorded.
#include <windows.h>

#include "StandinHost.h"
#include "Util/IniUtil.h"

using kovstandin::Num;
using kovstandin::Record;
using kovstandin::Text;

namespace MaxSDK {
namespace Util {

// Logs each ini read or write through Record, then passes the same arguments to the Win32 function
// and returns its result. Because logging comes first, a throw armed for that line leaves the ini
// file and the caller's buffer untouched.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                               DWORD bufferSize, LPCWSTR fileName)
{
    Record(L"GetPrivateProfileStringW(" + Text(section) + L", " + Text(key) + L", " + Text(defaultValue) +
           L", " + Num(bufferSize) + L", " + Text(fileName) + L")");
    // The leading :: matters: without it the name would find this wrapper and recurse.
    return ::GetPrivateProfileStringW(section, key, defaultValue, buffer, bufferSize, fileName);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName)
{
    Record(L"WritePrivateProfileStringW(" + Text(section) + L", " + Text(key) + L", " + Text(value) + L", " +
           Text(fileName) + L")");
    return ::WritePrivateProfileStringW(section, key, value, fileName);
}

}  // namespace Util
}  // namespace MaxSDK
