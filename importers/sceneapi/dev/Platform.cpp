/*
 * Wraps Windows registry, file and text calls so that callers get plain values instead of error
 * codes. RegKey owns the handle from which readRegistryText() reads; failures come back as an
 * empty key, false or 0.
 */
#include "Platform.h"

#include <windows.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <cwchar>
#include <vector>

namespace kov {

RegKey::~RegKey() { close(); }

RegKey& RegKey::operator=(RegKey&& other) noexcept
{
    // Without this test a self-assignment would close the handle it is about to keep.
    if (this != &other) {
        close();
        key_ = other.release();
    }
    return *this;
}

RegKey RegKey::open(HKEY root, const std::wstring& subkey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return RegKey();
    return RegKey(key);
}

HKEY RegKey::release()
{
    HKEY key = key_;
    key_ = nullptr;
    return key;
}

void RegKey::close()
{
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
}

bool readRegistryText(HKEY key, const wchar_t* name, unsigned long maxBytes, std::wstring& text,
                      bool onlyText)
{
    DWORD type = 0;
    DWORD size = maxBytes;
    // With no limit given, a first query fetches the stored size; otherwise maxBytes is the buffer
    // size and a longer value fails in the second query. On failure text keeps its old content.
    if (maxBytes == 0 && RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        return false;
    }
    std::vector<BYTE> buffer(size);
    const DWORD bufferBytes = size;
    if (RegQueryValueExW(key, name, nullptr, &type, buffer.empty() ? nullptr : buffer.data(), &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    if (onlyText && type != REG_SZ) return false;
    // With an empty buffer the query gets a null data pointer and may succeed while reporting a
    // larger size; the cap keeps the loop inside the buffer.
    if (size > bufferBytes) size = bufferBytes;
    text.clear();
    // Units are built low byte first, so 0x54 0x00 gives "T"; an odd last byte is dropped.
    for (DWORD i = 0; i + 1 < size; i += 2) {
        wchar_t unit = static_cast<wchar_t>(buffer[i] | (buffer[i + 1] << 8));
        if (unit == 0) break;
        text.push_back(unit);
    }
    return true;
}

bool isDirectory(const std::wstring& path)
{
    struct _stat64 status;
    return _wstat64(path.c_str(), &status) == 0 && (status.st_mode & _S_IFDIR) != 0;
}

bool fileExists(const std::wstring& path)
{
    // Sharing read, write and delete lets the open succeed beside other users of the file that
    // allow reading.
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

std::int64_t fileSize(const std::wstring& path)
{
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return 0;
    std::int64_t size = 0;
    if (_fseeki64(file, 0, SEEK_END) == 0) size = _ftelli64(file);
    fclose(file);
    return size < 0 ? 0 : size;
}

std::wstring joinPath(const std::wstring& a, const std::wstring& b) { return a + L"\\" + b; }

long toLong(const std::wstring& text, int base) { return std::wcstol(text.c_str(), nullptr, base); }

std::wstring intToWString(int value) { return std::to_wstring(value); }

}  // namespace kov
