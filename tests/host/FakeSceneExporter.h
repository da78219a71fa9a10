// A SceneExporter that only records how the action handler used it, linked
// into the action tests in place of the export driver.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "SceneExporter.h"

namespace kovtest {

struct FakeRun {
    std::set<INode*> changedNodes;  // as the exporter was given them
    Interface* ip = nullptr;
    INode* rootNode = nullptr;
    Kov::Options* options = nullptr;
    std::string path;
    bool update = false;
    bool toFile = false;
    bool animation = false;
    int callsAtExport = 0;   // length of the host's call log when Export ran
    int callsAtDestroy = 0;  // ... and when the exporter was destroyed
};

enum class FakeOutcome { EndsNormally, Fails, Throws };

// Every exporter made, in order; how the next exports end; exporters alive.
extern std::vector<FakeRun> fakeRuns;
extern FakeOutcome fakeOutcome;
extern int fakeAlive;

void ResetFakeExports();

}  // namespace kovtest
