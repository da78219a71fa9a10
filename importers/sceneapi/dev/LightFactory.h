// Output factories: the source of the scene interface of one output.
// LightFactory is the abstract base (the live factory derives from it too);
// LightFileFactory writes a Zev scene file, or the process's standard output,
// through the scene text writer.
//
// The virtual operations are declared in their slot order; keep it when
// editing.
#pragma once

#include <cstdio>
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

class LightFileFactory : public LightFactory {
public:
    // path: UTF-8. "-" is the process's standard output: the scene goes to the
    // descriptor that was standard output, and from then on everything else the
    // process writes to standard output goes to standard error. Any other path
    // is created or emptied. Throws std::runtime_error when the output cannot be
    // opened (after an "opening file" report on standard error).
    explicit LightFileFactory(std::string path);
    // Releases what close has not released; reports a close failure on
    // standard error and never throws.
    ~LightFileFactory() override;

    kovScene_api* api() override;
    // Writes the four header lines of a Zev file; the writer is not used.
    void begin(kovSceneapi_oo* writer) override;
    // Deletes the text writer and closes the stream; throws std::runtime_error
    // "could not close file" when closing fails. Each is released only once,
    // whichever of close and the destructor comes first.
    void close() override;

private:
    // Formatted into 4096 bytes (longer results are cut) and written unchanged.
    void print(const char* format, ...);
    // Releases both; false when closing the stream failed (reported already).
    bool release() noexcept;

    kovScene_api_file* writer = nullptr;  // owned; null once released
    std::FILE* stream = nullptr;          // owned; null once closed
};

}  // namespace kov
