// Scaffolding of the conversion tests that call one conversion directly: a
// real SceneExporter whose writer is a capture of the scene text (text
// arrays), over the stand-in scene of ExportTest.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "ExportTest.h"
#include "NodeCapture.h"

namespace kovtest {

class CapturedExportTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        NewExporter();
    }

    // An exporter over a fresh capture, reading the host's time now.
    void NewExporter()
    {
        out = std::make_unique<Capture>();
        exporter = std::make_unique<SceneExporter>(GetCOREInterface(), KovStandin_RootNode(), options,
                                                   std::set<INode*>());
        exporter->sceneApi = &out->writer;
    }

    // What the conversions wrote since the exporter was made.
    std::string Written() { return out->text(); }

    std::unique_ptr<Capture> out;
    std::unique_ptr<SceneExporter> exporter;
};

}  // namespace kovtest
