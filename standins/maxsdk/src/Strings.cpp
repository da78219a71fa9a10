// CStr and WStr: heap buffers owned by the host library.
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "strclass.h"

namespace {

// Implements narrow and wide strings that each own a zero-terminated heap buffer, or hold null
// when made from nothing. Each constructor and assignment copies its text, so no two strings share
// a buffer. Readers go through data() or Length(), which treat a null buffer as empty text; code
// that uses the buffer directly has to deal with null itself.
template <typename Char>
Char* Copy(const Char* text, size_t length)
{
    Char* buf = new Char[length + 1];
    if (length) std::memcpy(buf, text, length * sizeof(Char));
    buf[length] = 0;
    return buf;
}

// Null stays null, while empty text gets a buffer of one terminator. Length and isNull do not tell
// the two apart.
char* CopyNarrow(const char* text) { return text ? Copy(text, std::strlen(text)) : nullptr; }
wchar_t* CopyWide(const wchar_t* text) { return text ? Copy(text, std::wcslen(text)) : nullptr; }

}  // namespace

CStr::CStr() : buf(nullptr) {}
CStr::CStr(const char* text) : buf(CopyNarrow(text)) {}
CStr::CStr(const CStr& other) : buf(CopyNarrow(other.buf)) {}
CStr::~CStr() { delete[] buf; }

// Passes the raw buffer and not data(), so a null string stays null. Assigning a string to itself
// meets the pointer test below.
CStr& CStr::operator=(const CStr& other) { return *this = other.buf; }

CStr& CStr::operator=(const char* text)
{
    if (text != buf) {
        // Copied before the old buffer is deleted, because text may point into the middle of that
        // buffer.
        char* copy = CopyNarrow(text);
        delete[] buf;
        buf = copy;
    }
    return *this;
}

const char* CStr::data() const { return buf ? buf : ""; }
CStr::operator const char*() const { return data(); }
int CStr::Length() const { return buf ? int(std::strlen(buf)) : 0; }
bool CStr::isNull() const { return Length() == 0; }

WStr::WStr() : buf(nullptr) {}
WStr::WStr(const wchar_t* text) : buf(CopyWide(text)) {}
WStr::WStr(const WStr& other) : buf(CopyWide(other.buf)) {}
WStr::~WStr() { delete[] buf; }

WStr& WStr::operator=(const WStr& other) { return *this = other.buf; }

WStr& WStr::operator=(const wchar_t* text)
{
    if (text != buf) {
        wchar_t* copy = CopyWide(text);
        delete[] buf;
        buf = copy;
    }
    return *this;
}

const wchar_t* WStr::data() const { return buf ? buf : L""; }
WStr::operator const wchar_t*() const { return data(); }
int WStr::Length() const { return buf ? int(std::wcslen(buf)) : 0; }
bool WStr::isNull() const { return Length() == 0; }

CStr WStr::ToCStr() const
{
    const int length = Length();
    // WideCharToMultiByte treats a length of 0 as an error, and buf may be null here.
    if (length == 0) return CStr("");
    // The first call only measures and the second converts. The length is passed without the
    // terminator, so none is written and it is added by hand. Characters that the system's ANSI
    // code page lacks are lost.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, buf, length, nullptr, 0, nullptr, nullptr);
    char* narrow = new char[size_t(bytes) + 1];
    WideCharToMultiByte(CP_ACP, 0, buf, length, narrow, bytes, nullptr, nullptr);
    narrow[bytes] = 0;
    CStr result(narrow);
    delete[] narrow;
    return result;
}

WStr WStr::operator+(const WStr& other) const
{
    WStr result(*this);
    result += other;
    return result;
}

// Joins into a new buffer before deleting the old one, so a string can be added to itself: "ab"
// has a = 2 and b = 2, and the five characters allocated hold "abab" and the terminator. data()
// stands in for a null buffer on either side.
WStr& WStr::operator+=(const WStr& other)
{
    const size_t a = size_t(Length());
    const size_t b = size_t(other.Length());
    wchar_t* joined = new wchar_t[a + b + 1];
    std::memcpy(joined, data(), a * sizeof(wchar_t));
    std::memcpy(joined + a, other.data(), b * sizeof(wchar_t));
    joined[a + b] = 0;
    delete[] buf;
    buf = joined;
    return *this;
}

// Compares through data(), so a null string equals an empty one. The order below uses the same
// comparison, by character code and not by locale, so the two agree.
bool WStr::operator==(const WStr& other) const { return std::wcscmp(data(), other.data()) == 0; }
bool WStr::operator!=(const WStr& other) const { return !(*this == other); }
bool WStr::operator<(const WStr& other) const { return std::wcscmp(data(), other.data()) < 0; }

bool WStr::EndsWith(const WStr& text, bool caseSensitive) const
{
    const int length = Length();
    const int tail = text.Length();
    if (tail > length) return false;
    // For "scene.MAX" and ".max" the lengths are 9 and 4, so the comparison starts at character 5
    // and matches only when case is ignored. An empty text matches any string.
    const wchar_t* end = data() + (length - tail);
    return (caseSensitive ? std::wcscmp(end, text.data()) : _wcsicmp(end, text.data())) == 0;
}
