/*
 * Stands in for the real exporter: it exports nothing and logs how it was used. The constructor
 * appends a FakeRun to the shared fakeRuns, and Export and the destructor fill in the last entry,
 * so exporters must be made and used one at a time. A test sets fakeOutcome before the export to
 * choose its ending, and calls ResetFakeExports to start afresh.
 */
#include "FakeSceneExporter.h"

#include <stdexcept>

#include "LightConverter.h"  // complete for the exporter's light converter member
#include "kov_standin_host.h"

namespace kovtest {
std::vector<FakeRun> fakeRuns;
FakeOutcome fakeOutcome = FakeOutcome::EndsNormally;
int fakeAlive = 0;

void ResetFakeExports()
{
    fakeRuns.clear();
    fakeOutcome = FakeOutcome::EndsNormally;
    fakeAlive = 0;
}
}  // namespace kovtest

SceneExporter::SceneExporter(Interface* ip_, INode* root, std::shared_ptr<Kov::Options> options_,
                             std::set<INode*> changed)
    : ip(ip_),
      rootNode(root),
      ticksPerFrame(160),
      options(std::move(options_)),
      changedNodes(std::move(changed))
{
    kovtest::FakeRun run;
    // Copied from the members, because the parameters options_ and changed have already been moved
    // from.
    run.changedNodes = changedNodes;
    run.ip = ip;
    run.rootNode = rootNode;
    run.options = options.get();
    kovtest::fakeRuns.push_back(run);
    ++kovtest::fakeAlive;
}

SceneExporter::~SceneExporter()
{
    kovtest::fakeRuns.back().callsAtDestroy = KovStandin_CallCount();
    --kovtest::fakeAlive;
}

bool SceneExporter::Export(std::string path, bool update, bool toFile, bool animation)
{
    kovtest::FakeRun& run = kovtest::fakeRuns.back();
    run.path = path;
    run.update = update;
    run.toFile = toFile;
    run.animation = animation;
    run.callsAtExport = KovStandin_CallCount();
    // Thrown after the run is filled in, so a failing export is recorded too.
    if (kovtest::fakeOutcome == kovtest::FakeOutcome::Throws) throw std::runtime_error("export failed");
    return kovtest::fakeOutcome == kovtest::FakeOutcome::EndsNormally;
}

bool SceneExporter::ExportMesh(INode*) { return false; }
bool SceneExporter::ExportDeformable(INode*) { return false; }
bool SceneExporter::ExportLight(INode*) { return false; }
bool SceneExporter::ExportShape(INode*) { return false; }
void SceneExporter::ExportCameras(INode*) {}
