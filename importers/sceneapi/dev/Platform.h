// The file, text and registry operations of the live connection over the
// Windows API: the renderer registry, the log, the live library loader and
// the plug-in's texture folder read through these. Windows only.
#pragma once

#include <cstdint>
#include <string>

// The registry key handle, declared as <windows.h> declares it (STRICT).
struct HKEY__;
typedef struct HKEY__* HKEY;

namespace kov {

// An open registry key, closed exactly once by its owner.
class RegKey {
public:
    RegKey() = default;
    explicit RegKey(HKEY key) : key_(key) {}
    ~RegKey();
    RegKey(RegKey&& other) noexcept : key_(other.release()) {}
    RegKey& operator=(RegKey&& other) noexcept;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    // The subkey opened for reading; an empty key when it cannot be.
    static RegKey open(HKEY root, const std::wstring& subkey);

    HKEY get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }
    HKEY release();
    void close();

private:
    HKEY key_ = nullptr;
};

// A text value of an open key, UTF-16 as stored: the text ends at its first
// zero unit or at the end of the data. False when the value is missing,
// longer than maxBytes (0: of any length), or, with onlyText, of another
// type than plain text (REG_SZ).
bool readRegistryText(HKEY key, const wchar_t* name, unsigned long maxBytes, std::wstring& text,
                      bool onlyText = false);

bool isDirectory(const std::wstring& path);
// Opens for reading: a folder does not count.
bool fileExists(const std::wstring& path);
// 0 when the file is missing.
std::int64_t fileSize(const std::wstring& path);
// a, a backslash, b: nothing is trimmed.
std::wstring joinPath(const std::wstring& a, const std::wstring& b);
// The runtime's wcstol: leading blanks skipped, 0 when there is no number.
long toLong(const std::wstring& text, int base);
std::wstring intToWString(int value);

}  // namespace kov
