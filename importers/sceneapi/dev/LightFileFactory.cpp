#include "LightFactory.h"

#include "SystemError.h"
#include "kovScene_api_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kov {

namespace {

#ifdef _WIN32
int duplicateDescriptor(int fd) { return _dup(fd); }
int replaceDescriptor(int from, int to) { return _dup2(from, to); }
int closeDescriptor(int fd) { return _close(fd); }
std::FILE* streamOnDescriptor(int fd, const char* mode) { return _fdopen(fd, mode); }
int descriptorOf(std::FILE* stream) { return _fileno(stream); }

// UTF-8 to UTF-16; invalid sequences become replacement characters.
std::wstring widen(const std::string& text)
{
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (units <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], units);
    wide.resize(static_cast<std::size_t>(units - 1));  // drop the terminator
    return wide;
}

int processId() { return static_cast<int>(GetCurrentProcessId()); }

// A new file, never one that exists already.
int createDescriptor(const std::string& path)
{
    return _wopen(widen(path).c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
}

void removeFile(const std::string& path) { _wremove(widen(path).c_str()); }

// Where the last name of a path begins: after its last separator, or after
// a drive ("C:scene.zev").
std::size_t nameStart(const std::string& path)
{
    const std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string::npos) return separator + 1;
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

// Whether a file named `name` may stand in the folder of the open file
// (its volume's longest name, in UTF-16 units); true when the volume does
// not say.
bool nameFitsBeside(int descriptor, const std::string& name)
{
    DWORD longest = 0;
    const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (!GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, &longest, nullptr, nullptr, 0))
        return true;
    return widen(name).size() <= longest;
}

std::string nameTooLong() { return systemErrorText(ERROR_FILENAME_EXCED_RANGE); }

// One step: the target is either the old file or the new one, never a
// part of either.
// Another program that has just opened the old file (an indexer, a virus
// scanner, a viewer reading it) refuses the replace for a moment: tried again
// for up to about a second before the export counts as failed.
bool replaceFile(const std::string& from, const std::string& to, std::string& reason)
{
    const std::wstring source = widen(from);
    const std::wstring destination = widen(to);
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(source.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
        const DWORD error = GetLastError();
        const bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        if (!held || attempt >= 20) {
            reason = systemErrorText(error);
            return false;
        }
        Sleep(50);
    }
}
#else
int duplicateDescriptor(int fd) { return dup(fd); }
int replaceDescriptor(int from, int to) { return dup2(from, to); }
int closeDescriptor(int fd) { return ::close(fd); }
std::FILE* streamOnDescriptor(int fd, const char* mode) { return fdopen(fd, mode); }
int descriptorOf(std::FILE* stream) { return fileno(stream); }

int processId() { return static_cast<int>(getpid()); }

int createDescriptor(const std::string& path)
{
    return ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR, 0666);
}

void removeFile(const std::string& path) { std::remove(path.c_str()); }

std::size_t nameStart(const std::string& path)
{
    const std::size_t separator = path.rfind('/');
    return separator == std::string::npos ? 0 : separator + 1;
}

// In bytes, as the folder's file system counts them.
bool nameFitsBeside(int descriptor, const std::string& name)
{
    const long longest = fpathconf(descriptor, _PC_NAME_MAX);
    return longest < 0 || name.size() <= static_cast<std::size_t>(longest);
}

std::string nameTooLong() { return std::strerror(ENAMETOOLONG); }

bool replaceFile(const std::string& from, const std::string& to, std::string& reason)
{
    clearFileErrors();
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    reason = lastFileError();
    return false;
}
#endif

// A new file in the folder of `target` (so on the same disk, and replacing
// the target is one step), opened for writing and reading; its name goes to
// `temporary`. The name is short and of its own, so that it can be made
// wherever the target can, however long the target's name is. Null when
// none could be made, with the reason; a target whose name is longer than
// its folder allows counts as that too, before anything is written.
std::FILE* openTemporary(const std::string& target, std::string& temporary, std::string& reason)
{
    if (target.empty()) {
        // No name, no folder: nothing to put in place.
        errno = ENOENT;
        reason = lastFileError();
        return nullptr;
    }
    const std::size_t start = nameStart(target);
    const std::string folder = target.substr(0, start);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            folder + "~" + std::to_string(processId()) + "-" + std::to_string(attempt) + ".tmp";
        clearFileErrors();
        const int descriptor = createDescriptor(name);
        if (descriptor < 0) {
            if (errno == EEXIST) continue;
            reason = lastFileError();
            return nullptr;
        }
        if (!nameFitsBeside(descriptor, target.substr(start))) {
            closeDescriptor(descriptor);
            removeFile(name);
            errno = ENAMETOOLONG;
            reason = nameTooLong();
            return nullptr;
        }
        std::FILE* stream = streamOnDescriptor(descriptor, "wb+");
        if (stream == nullptr) {
            reason = lastFileError();
            const int failure = errno;
            closeDescriptor(descriptor);
            removeFile(name);
            errno = failure;
            return nullptr;
        }
        temporary = name;
        return stream;
    }
    reason = lastFileError();
    return nullptr;
}

// The scene goes to a duplicate of the standard output descriptor, and the
// descriptor itself is pointed at standard error, so that whatever else the
// process prints cannot end up inside the scene.
std::FILE* openStandardOutput()
{
    // What was printed before belongs to the old standard output.
    std::fflush(stdout);
    const int scene = duplicateDescriptor(descriptorOf(stdout));
    if (scene < 0) return nullptr;
    std::FILE* stream = streamOnDescriptor(scene, "wb");
    if (stream == nullptr) {
        const int failure = errno;
        closeDescriptor(scene);
        errno = failure;
        return nullptr;
    }
    replaceDescriptor(descriptorOf(stderr), descriptorOf(stdout));
#ifdef _WIN32
    _setmode(descriptorOf(stream), _O_BINARY);
#endif
    return stream;
}

// The report on standard error, in the form of the runtime's perror.
void report(const char* prefix, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s\n", prefix, reason.c_str());
}

}  // namespace

FileError::FileError(const std::string& what, std::string reason)
    : std::runtime_error(what), why(std::move(reason))
{
}

LightFileFactory::LightFileFactory(std::string path)
{
    clearFileErrors();
    std::string reason;
    if (path == "-") {
        stream = openStandardOutput();
        if (stream == nullptr) reason = lastFileError();
    } else {
        stream = openTemporary(path, temporary, reason);
        target = path;
    }
    if (stream == nullptr) {
        std::perror("opening file");
        throw FileError("could not open file: \"" + path + "\"", reason);
    }
    // What the writes to this file leave behind is what close will tell.
    clearFileErrors();
    try {
        writer = new kovScene_api_file(stream, true);
    } catch (...) {
        // No factory exists after a throwing constructor: nothing may stay open.
        discard();
        throw;
    }
}

LightFileFactory::~LightFileFactory()
{
    std::string reason;
    release(reason);
}

kovScene_api* LightFileFactory::api() { return writer; }

void LightFileFactory::begin(kovSceneapi_oo*)
{
    print("//---kovane:dal:7---\n");
    print("//---import:dal:1---\n");
    print("//---id:1---\n");
    print("// This is a Tessaro scene file\n\n");
}

void LightFileFactory::close()
{
    std::string reason;
    if (!release(reason)) throw FileError("could not close file", reason);
}

void LightFileFactory::discard() noexcept
{
    delete writer;
    writer = nullptr;
    if (stream != nullptr) std::fclose(stream);
    stream = nullptr;
    if (!temporary.empty()) removeFile(temporary);
    temporary.clear();
}

bool LightFileFactory::release(std::string& reason) noexcept
{
    delete writer;
    writer = nullptr;
    if (stream == nullptr) return true;
    std::FILE* closing = stream;
    stream = nullptr;
    // Flushed on its own first: some runtimes' fclose drops the failure of
    // its final flush. A write that failed earlier fails the file too, even
    // when the last bytes went out.
    const bool flushed = std::fflush(closing) == 0 && !std::ferror(closing);
    if (!flushed) reason = lastFileError();
    const bool closed = std::fclose(closing) == 0;
    if (flushed && !closed) reason = lastFileError();
    if (!flushed || !closed) {
        std::perror("closing file");
        discard();
        return false;
    }
    if (temporary.empty()) return true;
    const bool replaced = replaceFile(temporary, target, reason);
    if (!replaced) {
        report("closing file", reason);
        discard();
    }
    temporary.clear();
    return replaced;
}

void LightFileFactory::print(const char* format, ...)
{
    char buffer[4096];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length < 0) buffer[0] = '\0';
    writer->writeText(buffer);
}

}  // namespace kov
