// The text writer over a temporary file whose bytes can be read back at any
// point, for tests of the writer itself.
#pragma once

#include "Bytes.h"
#include "ScratchFile.h"
#include "kovScene_api_file.h"

#include <cstdio>
#include <memory>
#include <string>

namespace kovtest {

// A text writer over a temporary binary file.
class Captured {
public:
    explicit Captured(bool binaryArrays = false)
        : file(OpenScratchFile()), writer(new kovScene_api_file(file, binaryArrays))
    {
    }
    ~Captured()
    {
        writer.reset();
        if (file != nullptr) std::fclose(file);
    }
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;

    kovScene_api_file* operator->() { return writer.get(); }
    kovScene_api_file& api() { return *writer; }

    // Everything written so far.
    std::string bytes() { return ScratchContents(file); }

    // What was written since the last call of taken().
    std::string taken()
    {
        std::string all = bytes();
        std::string fresh = all.substr(seen);
        seen = all.size();
        return fresh;
    }

private:
    std::FILE* file;
    std::unique_ptr<kovScene_api_file> writer;
    std::size_t seen = 0;
};

}  // namespace kovtest
