#include "LightFactory.h"

#include "kovScene_api_file.h"

#include <cerrno>
#include <cstdarg>
#include <stdexcept>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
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

std::FILE* openFile(const std::string& path) { return _wfopen(widen(path).c_str(), widen("wb+").c_str()); }
#else
int duplicateDescriptor(int fd) { return dup(fd); }
int replaceDescriptor(int from, int to) { return dup2(from, to); }
int closeDescriptor(int fd) { return ::close(fd); }
std::FILE* streamOnDescriptor(int fd, const char* mode) { return fdopen(fd, mode); }
int descriptorOf(std::FILE* stream) { return fileno(stream); }

std::FILE* openFile(const std::string& path) { return std::fopen(path.c_str(), "wb+"); }
#endif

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

}  // namespace

LightFileFactory::LightFileFactory(std::string path)
{
    stream = path == "-" ? openStandardOutput() : openFile(path);
    if (stream == nullptr) {
        std::perror("opening file");
        throw std::runtime_error("could not open file: \"" + path + "\"");
    }
    try {
        writer = new kovScene_api_file(stream, true);
    } catch (...) {
        // No factory exists after a throwing constructor: nothing may stay open.
        std::fclose(stream);
        stream = nullptr;
        throw;
    }
}

LightFileFactory::~LightFileFactory() { release(); }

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
    if (!release()) throw std::runtime_error("could not close file");
}

bool LightFileFactory::release() noexcept
{
    delete writer;
    writer = nullptr;
    if (stream == nullptr) return true;
    std::FILE* closing = stream;
    stream = nullptr;
    // Flushed on its own first: some runtimes' fclose drops the failure of
    // its final flush.
    const bool flushed = std::fflush(closing) == 0;
    if (std::fclose(closing) == 0 && flushed) return true;
    std::perror("closing file");
    return false;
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
