/*
 * Loads string resources through LoadStringW into one static buffer; texts longer than 255
 * characters arrive cut.
 */
#include "Strings.h"

#include "Module.h"

namespace {
wchar_t stringBuffer[256];
}

const MCHAR* GetString(int id)
{
    if (!hInstance) return nullptr;
    if (LoadStringW(hInstance, UINT(id), stringBuffer, int(sizeof stringBuffer / sizeof stringBuffer[0])) <=
        0)
        return nullptr;
    return stringBuffer;
}
