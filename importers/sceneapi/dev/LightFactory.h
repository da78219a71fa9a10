// Output factories: the source of the scene interface of one output.
// LightFactory is the abstract base (the live factory derives from it too);
// LightFileFactory writes a Zev scene file, or the process's standard output,
// through the scene text writer. FileError is what it throws when a file
// cannot be opened or written.
//
// The virtual operations are declared in their slot order; keep it when
// editing.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

class kovScene_api;
class kovScene_api_file;

namespace kov {

class kovSceneapi_oo;

class LightFactory {
public:
    LightFactory() = default;
    LightFactory(const LightFactory&) = delete;
    LightFactory& operator=(const LightFactory&) = delete;

    /* 0 */ virtual ~LightFactory() = 0;
    // The interface to write to; null once the output was released.
    /* 1 */ virtual kovScene_api* api() = 0;
    // Called once by the object-level writer when it starts: the output's
    // preamble.
    /* 2 */ virtual void begin(kovSceneapi_oo* writer) = 0;
    // Releases the interface (closes the file, or ends the connection).
    /* 3 */ virtual void close() = 0;
};

inline LightFactory::~LightFactory() = default;

// A scene file that could not be opened, written or put in place: what() is
// the scene library's own text, reason() the system's (disk full, access
// denied, path not found), UTF-8.
class FileError : public std::runtime_error {
public:
    FileError(const std::string& what, std::string reason);
    const std::string& reason() const noexcept { return why; }

private:
    std::string why;
};

class LightFileFactory : public LightFactory {
public:
    // path: UTF-8. "-" is the process's standard output: the scene goes to the
    // descriptor that was standard output, and from then on everything else the
    // process writes to standard output goes to standard error. Any other path
    // names the target file: the scene is written to a new temporary file in
    // the same folder, under a short name of its own, which replaces the
    // target in one step only once it was closed without error, so that a
    // failed output leaves the target as it was. Throws FileError when the
    // output cannot be opened, also when the target's name is longer than its
    // folder allows (after an "opening file" report on standard error).
    explicit LightFileFactory(std::string path);
    // Releases what close has not released, as close does, but reports a
    // failure on standard error only and never throws.
    ~LightFileFactory() override;

    kovScene_api* api() override;
    // Writes the four header lines of a Zev file; the writer is not used.
    void begin(kovSceneapi_oo* writer) override;
    // Deletes the text writer, closes the stream and puts the file in place;
    // throws FileError "could not close file" when closing or replacing
    // fails, and the temporary file is gone then. Each is released only
    // once, whichever of close, discard and the destructor comes first.
    void close() override;
    // For an output that must not be kept: deletes the text writer, closes
    // the stream and removes the temporary file; the target stays as it was.
    void discard() noexcept;

private:
    // Formatted into 4096 bytes (longer results are cut) and written unchanged.
    void print(const char* format, ...);
    // Releases all; false when closing the stream or replacing the target
    // failed (reported on standard error already), with the reason.
    bool release(std::string& reason) noexcept;

    kovScene_api_file* writer = nullptr;  // owned; null once released
    std::FILE* stream = nullptr;          // owned; null once closed
    std::string target;                   // the file to replace; empty for "-"
    std::string temporary;                // the file written; empty once gone
};

}  // namespace kov
