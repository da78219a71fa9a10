// Node capture: an object-level writer over the real text writer, writing into
// a temporary file, so node tests can compare the exact scene text that a
// node produces. The banner and version line of the writer are left out of
// text(); everything the test writes afterwards is returned byte for byte.
#pragma once

#include "Bytes.h"
#include "LightFactory.h"
#include "ScratchFile.h"
#include "kovScene_api_file.h"
#include "kovSceneapi_oo.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace kovtest {

// A factory without header lines, over a temporary stream.
class CaptureFactory : public kov::LightFactory {
public:
    explicit CaptureFactory(bool binaryArrays) : stream_(OpenScratchFile())
    {
        if (!stream_) throw std::runtime_error("no temporary file");
        writer_ = std::make_unique<kovScene_api_file>(stream_, binaryArrays);
    }
    ~CaptureFactory() override { close(); }

    kovScene_api* api() override { return writer_.get(); }
    void begin(kov::kovSceneapi_oo*) override {}
    void close() override
    {
        writer_.reset();
        if (stream_) std::fclose(stream_);
        stream_ = nullptr;
    }

    std::string contents() { return ScratchContents(stream_); }

private:
    std::FILE* stream_;
    std::unique_ptr<kovScene_api_file> writer_;
};

// Text arrays by default: readable expectations. Binary arrays as in a file.
class Capture {
public:
    explicit Capture(bool binaryArrays = false) : factory(binaryArrays), writer(&factory)
    {
        start_ = factory.contents().size();
    }
    // What was written since the writer's own start lines.
    std::string text() { return factory.contents().substr(start_); }

    CaptureFactory factory;
    kov::kovSceneapi_oo writer;

private:
    std::size_t start_ = 0;
};

}  // namespace kovtest
