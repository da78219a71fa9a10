// Internals shared by the sources of the stand-in host library.
#pragma once

#include <string>

#include "matrix3.h"

namespace kovstandin {

// The identity matrix, made in the form of the release built against.
inline Matrix3 IdentityTM()
{
#if MAX_RELEASE >= 24000
    return Matrix3();
#else
    return Matrix3(1);
#endif
}

// Appends one line to the call log (see kov_standin_host.h).
void Record(const std::wstring& line);

// Log forms of arguments: a text in double quotes (null as null), a number.
std::wstring Text(const wchar_t* text);
std::wstring Num(long long value);

}  // namespace kovstandin
