/*
 * Turns the error state kept by the C runtime into trimmed text. A caller clears that state,
 * performs the file operation and then asks for the reason. On Windows a non-zero system code
 * takes precedence over errno.
 */
#include "SystemError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kov {

namespace {

std::string withoutTrailingBlanks(std::string text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string runtimeErrorText(int code)
{
    // Nothing recorded: the least the user can be told.
    return withoutTrailingBlanks(std::strerror(code != 0 ? code : EIO));
}

}  // namespace

void clearFileErrors()
{
    // Successful calls need not reset errno, so a stale value could otherwise be reported.
    errno = 0;
#ifdef _WIN32
    _doserrno = 0;
#endif
}

std::string lastFileError()
{
    // Copied first, before later calls can change it.
    const int runtimeCode = errno;
#ifdef _WIN32
    const unsigned long systemCode = _doserrno;
    if (systemCode != 0) return systemErrorText(systemCode);
#endif
    return runtimeErrorText(runtimeCode);
}

#ifdef _WIN32
std::string systemErrorText(unsigned long code)
{
    // FormatMessageW allocates this buffer itself, hence the address of the pointer in the cast
    // and LocalFree below.
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string utf8;
    if (length > 0) {
        // The first call only measures. length excludes the terminating null, so none ends up in
        // the string.
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        if (bytes > 0) {
            utf8.resize(static_cast<std::size_t>(bytes));
            WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &utf8[0], bytes, nullptr,
                                nullptr);
        }
    }
    if (text) LocalFree(text);
    utf8 = withoutTrailingBlanks(utf8);
    if (utf8.empty()) utf8 = "Windows error " + std::to_string(code);
    return utf8;
}
#endif

}  // namespace kov
