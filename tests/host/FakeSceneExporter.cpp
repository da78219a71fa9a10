#include "FakeSceneExporter.h"

#include <stdexcept>

#include "LightConverter.h"  // complete for the exporter's light converter member
#include "kov_standin_host.h"

namespace fakeexport {
std::vector<Run> runs;
Outcome outcome = Outcome::EndsNormally;
int alive = 0;

void Reset()
{
    runs.clear();
    outcome = Outcome::EndsNormally;
    alive = 0;
}
}  // namespace fakeexport

// The tests' paths are ASCII, whose UTF-8 form is the low byte of each unit.
std::string PathToUtf8(const wchar_t* path)
{
    std::string bytes;
    for (; path && *path; ++path) bytes.push_back(char(*path));
    return bytes;
}

SceneExporter::SceneExporter(Interface* ip_, INode* root, std::shared_ptr<Kov::Options> options_,
                             std::set<INode*> changed)
    : ip(ip_),
      rootNode(root),
      sceneApi(nullptr),
      nodeCount(0),
      nodesDone(0),
      startTime(0),
      endTime(0),
      currentTime(0),
      ticksPerFrame(160),
      options(std::move(options_)),
      changedNodes(std::move(changed)),
      animationMode(false),
      updateMode(false)
{
    fakeexport::Run run;
    run.changedNodes = changedNodes;
    run.ip = ip;
    run.rootNode = rootNode;
    run.options = options.get();
    fakeexport::runs.push_back(run);
    ++fakeexport::alive;
}

SceneExporter::~SceneExporter()
{
    fakeexport::runs.back().callsAtDestroy = KovStandin_CallCount();
    --fakeexport::alive;
}

bool SceneExporter::Export(std::string path, bool update, bool toFile, bool animation)
{
    fakeexport::Run& run = fakeexport::runs.back();
    run.path = path;
    run.update = update;
    run.toFile = toFile;
    run.animation = animation;
    run.callsAtExport = KovStandin_CallCount();
    if (fakeexport::outcome == fakeexport::Outcome::Throws) throw std::runtime_error("export failed");
    return fakeexport::outcome == fakeexport::Outcome::EndsNormally;
}

bool SceneExporter::ExportMesh(INode*) { return false; }
bool SceneExporter::ExportDeformable(INode*) { return false; }
bool SceneExporter::ExportLight(INode*) { return false; }
bool SceneExporter::ExportShape(INode*) { return false; }
void SceneExporter::ExportCameras(INode*) {}
