// Control of the stand-in host, for tests and the stand-in host program.
// Not part of the host SDK: product code never includes this header.
//
// The stand-in host is one process-wide object behind GetCOREInterface.
// Its settings start at the values listed with KovStandin_Reset.
//
// Call log: host calls whose order or arguments a test observes append one
// line each, "Name(arg, arg, ...)": texts in double quotes as given (null
// texts as null), integers in decimal, BOOL as 0 or 1. The calls recorded
// so far are listed in standins/README.md.
#pragma once

#include <string>
#include <vector>

#include "kov_standin_export.h"
#include "maxtypes.h"

extern "C" {

// Back to the start state: every folder "", unit type UNITS_INCHES with
// scale 1, time 0, animation range 0 to 16000, 160 ticks per frame, cancel
// off, no call that throws, an empty call log. The main window, once made,
// is kept.
KOV_MAXSDK_API void KovStandin_Reset(void);

// The folder GetDir(which) returns (copied); null gives "".
KOV_MAXSDK_API void KovStandin_SetDir(int which, const wchar_t* folder);
// What the system unit query answers.
KOV_MAXSDK_API void KovStandin_SetUnits(int type, float scale);
// Time and animation range, set without recording a host call.
KOV_MAXSDK_API void KovStandin_SetTime(TimeValue t);
KOV_MAXSDK_API void KovStandin_SetAnimRange(TimeValue start, TimeValue end);
// GetCancel answers TRUE from its k-th query on (counted from 1 after this
// call); 0 means never. Interface::SetCancel overrides it either way.
KOV_MAXSDK_API void KovStandin_SetCancelOnQuery(int k);
// The next recorded host call whose log line starts with `prefix` throws a
// std::runtime_error with the text `what` once it is recorded, as the
// host's own code may throw out of a call into it; null: none throws.
KOV_MAXSDK_API void KovStandin_ThrowOnCall(const wchar_t* prefix, const char* what);

// The call log.
KOV_MAXSDK_API int KovStandin_CallCount(void);
KOV_MAXSDK_API const wchar_t* KovStandin_Call(int index);
KOV_MAXSDK_API void KovStandin_ClearCalls(void);

}  // extern "C"

// The call log as a list, optionally only the lines that start with a prefix.
inline std::vector<std::wstring> KovStandin_Calls(const wchar_t* prefix = L"")
{
    std::vector<std::wstring> calls;
    const std::wstring p(prefix);
    for (int i = 0, n = KovStandin_CallCount(); i < n; ++i) {
        std::wstring line(KovStandin_Call(i));
        if (line.compare(0, p.size(), p) == 0) calls.push_back(line);
    }
    return calls;
}
