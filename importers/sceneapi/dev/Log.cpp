/*
 * Turns each log statement into one line on disk. logFile() finds or opens the shared stream that
 * FILE_LOG tests before it builds a message, NowTime() and LogEscape() supply text for the line,
 * and output() writes it when the statement's FILELog object is destroyed.
 */
#include "Log.h"

#include <windows.h>

#include <cerrno>

#include "RendererRegistry.h"

namespace {

// A log file this large is emptied when it is opened.
const std::int64_t kLogSizeLimit = 0x1400000;  // 20 MiB

}  // namespace

std::string LogEscape(const std::string& message)
{
    static const char digits[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(message.size());
    for (char c : message) {
        // With a signed char, bytes from 0x80 up would be negative and fail the test below. After
        // the cast UTF-8 text passes unchanged, while 0x1B becomes \x1b.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            escaped.push_back(c);
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else {
            escaped += "\\x";
            escaped.push_back(digits[byte >> 4]);
            escaped.push_back(digits[byte & 0x0F]);
        }
    }
    return escaped;
}

std::string NowTime()
{
    char buffer[200];
    if (GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "HH':'mm':'ss", buffer,
                       static_cast<int>(sizeof buffer)) == 0) {
        return "Error in NowTime()";
    }
    static const DWORD origin = GetTickCount();
    // Unsigned subtraction stays right when the tick counter wraps. 2345 ms after the origin
    // prints as .345, independent of the clock's own second.
    DWORD elapsed = GetTickCount() - origin;
    char result[240];
    std::snprintf(result, sizeof result, "%s.%03ld", buffer, static_cast<long>(elapsed % 1000));
    return result;
}

FILE*& Output2FILE::stream()
{
    static FILE* file = nullptr;
    return file;
}

FILE* Output2FILE::logFile()
{
    FILE*& file = stream();
    // A failed open leaves the pointer null, so the next statement searches the registry and tries
    // again.
    if (file) return file;
    std::wstring folder = RendererRegistry::resourceFolder(5, 20);
    if (folder.empty()) return nullptr;
    std::wstring path = kov::joinPath(folder, L"sceneapi.log");
    const wchar_t* mode = kov::fileSize(path) < kLogSizeLimit ? L"a" : L"w";
    file = _wfopen(path.c_str(), mode);
    if (!file) {
        int error = errno;
        std::fputs("could not open log file:\n", stderr);
        std::fflush(stderr);  // perror writes past the stream's buffer
        errno = error;
        std::perror("opening log");
    }
    return file;
}

void Output2FILE::output(const std::string& line)
{
    FILE* file = stream();
    if (!file) return;
    std::fputs(line.c_str(), file);
    std::fflush(file);
}
