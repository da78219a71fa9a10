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

std::wstring Utf8ToWide(const std::string& text)
{
    if (text.empty()) return std::wstring();
    UINT codePage = CP_UTF8;
    int length =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0) {
        codePage = CP_ACP;
        length = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    }
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), &wide[0], length);
    return wide;
}
