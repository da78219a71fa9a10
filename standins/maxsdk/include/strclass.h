// The host's string classes: CStr (8-bit) and WStr (UTF-16), with MSTR and
// TSTR as the host's names for the wide one.
//
// Stand-in: every member is out of line in the host library, so the memory
// of a string is always allocated and freed on the host's side.
#pragma once

#include "strbasic.h"
#include "utilexp.h"

class UtilExport CStr {
public:
    CStr();
    CStr(const char* text);
    CStr(const CStr& other);
    ~CStr();
    CStr& operator=(const CStr& other);
    CStr& operator=(const char* text);

    // Never null: an empty string gives "".
    const char* data() const;
    operator const char*() const;
    int Length() const;
    bool isNull() const;

private:
    char* buf;
};

class UtilExport WStr {
public:
    WStr();
    WStr(const wchar_t* text);
    WStr(const WStr& other);
    ~WStr();
    WStr& operator=(const WStr& other);
    WStr& operator=(const wchar_t* text);

    // Never null: an empty string gives L"".
    const wchar_t* data() const;
    operator const wchar_t*() const;
    int Length() const;
    bool isNull() const;

    // The host's own conversion to 8-bit text (the system's ANSI code page).
    CStr ToCStr() const;

    WStr operator+(const WStr& other) const;
    WStr& operator+=(const WStr& other);
    bool operator==(const WStr& other) const;
    bool operator!=(const WStr& other) const;
    bool operator<(const WStr& other) const;
    // Whether the string ends with text; caseSensitive false compares
    // without regard to case.
    bool EndsWith(const WStr& text, bool caseSensitive = true) const;

private:
    wchar_t* buf;
};

typedef WStr MSTR;
typedef MSTR TSTR;
