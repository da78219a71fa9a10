#include "SceneExporter.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "HairAndFurScripts.h"
#include "LightConverter.h"
#include "LightFactory.h"
#include "LightLinkFactory.h"
#include "LightModule.h"
#include "NodeMaterials.h"
#include "NodeWalk.h"
#include "RenderScript.h"
#include "Utilities.h"
#include "kovScene_api.h"
#include "kovSceneapi_oo.h"

namespace {

const MCHAR kLiveFailure[] = L"Could not connect to a existing Tessaro instance or launch a new.";
const MCHAR kEmptyRange[] =
    L"The animation range ends before it starts: there is no frame to export, and nothing was written.";
const MCHAR kWaitingForRenderer[] = L"Waiting for Tessaro to start";

// The frame files' base: the path less a trailing ".zev" in any case; any
// other path is the base as it is.
std::string FrameBase(const std::string& path)
{
    const char extension[] = ".zev";
    const size_t length = sizeof extension - 1;
    if (path.size() < length) return path;
    for (size_t i = 0; i < length; ++i) {
        const char c = path[path.size() - length + i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != extension[i]) return path;
    }
    return path.substr(0, path.size() - length);
}

// Turns transform and camera animations off in the shared options for the
// frames of a per-frame export, and puts back what they were when it ends.
class AnimationSwitchesOff {
public:
    explicit AnimationSwitchesOff(Kov::Options& o)
        : options(o), cameraAnimations(o.cameraAnimations), transformAnimations(o.transformAnimations)
    {
        options.cameraAnimations = false;
        options.transformAnimations = false;
    }
    ~AnimationSwitchesOff()
    {
        options.cameraAnimations = cameraAnimations;
        options.transformAnimations = transformAnimations;
    }
    AnimationSwitchesOff(const AnimationSwitchesOff&) = delete;
    AnimationSwitchesOff& operator=(const AnimationSwitchesOff&) = delete;

private:
    Kov::Options& options;
    const bool cameraAnimations;
    const bool transformAnimations;
};

}  // namespace

SceneExporter::SceneExporter(Interface* host, INode* root, std::shared_ptr<Kov::Options> exportOptions,
                             std::set<INode*> changed)
    : ip(host), rootNode(root), options(std::move(exportOptions)), changedNodes(std::move(changed))
{
    currentTime = ip->GetTime();
    const Interval range = ip->GetAnimRange();
    startTime = range.Start();
    endTime = range.End();
    ticksPerFrame = GetTicksPerFrame();
    NewLightConverter();
}

SceneExporter::~SceneExporter() = default;

bool SceneExporter::Export(std::string path, bool update, bool toFile, bool animation)
{
    // Procedural maps are baked anew in every export, each once.
    const BakeScope bakes;
    animationMode = animation;
    updateMode = update;
    nodeCount = 0;

    if (options->layers) {
        IFPLayerManager* manager = static_cast<IFPLayerManager*>(GetCOREInterface(LAYERMANAGER_INTERFACE));
        for (int i = 0; manager && i < manager->getCount(); ++i) {
            Tab<INode*> nodes;
            manager->getLayer(i)->Nodes(nodes);
            nodeCount += nodes.Count();
        }
    } else {
        CountNodes(rootNode);
    }

    bool complete;
    if (!toFile)
        complete = ExportLive(update);
    else if (!animation)
        complete = ExportFile(path, true);
    else
        complete = ExportFrames(path);
    return complete && !cancelled;
}

bool SceneExporter::CancelRequested()
{
    const bool cancel = ip->GetCancel() != FALSE;
    if (cancel) cancelled = true;
    return cancel;
}

void SceneExporter::ReportFileFailure(const std::string& path, const std::string& reason)
{
    const std::wstring text = L"Could not write the file \"" + Widen(path) + L"\":\n" + Widen(reason);
    MessageBoxW(ip->GetMAXHWnd(), text.c_str(), L"Error", MB_OK | MB_ICONERROR);
}

bool SceneExporter::ExportLive(bool update)
{
    std::unique_ptr<kov::LightLinkFactory> factory;
    std::unique_ptr<kov::kovSceneapi_oo> writer;
    bool ok = true;
    try {
        factory.reset(new kov::LightLinkFactory());
        // While it waits for a launched renderer the progress bar says so, and
        // the user's cancel ends the wait.
        factory->setWaitObserver([this](int polls, int most) {
            ip->ProgressUpdate(polls * 100 / most, FALSE, kWaitingForRenderer);
            return ip->GetCancel() == FALSE;
        });
        writer.reset(new kov::kovSceneapi_oo(factory.get()));
        sceneApi = writer.get();
        WriteScene(sceneApi, !update, true, update ? 0x8000u : 0x8400u);
        // Closing here, not in the destructor, so that a scene that did not
        // reach the renderer whole is told like a failed connection.
        factory->close();
    } catch (...) {
        ok = false;
    }
    sceneApi = nullptr;
    // Released before the message box, whose message loop may run another
    // export: the live library is not held across it.
    factory.reset();
    writer.reset();
    if (!ok) MessageBoxW(ip->GetMAXHWnd(), kLiveFailure, L"Error", MB_OK | MB_ICONERROR);
    return ok;
}

bool SceneExporter::ExportFile(const std::string& path, bool adjust)
{
    std::unique_ptr<kov::LightFileFactory> factory;
    std::unique_ptr<kov::kovSceneapi_oo> writer;
    bool failed = false;
    std::string reason;
    try {
        factory.reset(new kov::LightFileFactory(path));
        writer.reset(new kov::kovSceneapi_oo(factory.get()));
        sceneApi = writer.get();
        WriteScene(sceneApi, adjust, adjust, 0);
        // Closing here, not in the destructor, so that a failed close (the
        // last bytes not written, the file not put in place) is told like
        // any other failure. A pass the user cancelled left nodes out: it is
        // dropped below like a failed one, without a word.
        if (!cancelled) factory->close();
    } catch (const kov::FileError& e) {
        failed = true;
        reason = e.reason();
    } catch (const std::exception& e) {
        failed = true;
        reason = e.what();
    } catch (...) {
        failed = true;
        reason = "unknown error";
    }
    sceneApi = nullptr;
    // A scene that was not written to its end must not take the place of
    // the file that is there.
    if ((failed || cancelled) && factory) factory->discard();
    factory.reset();
    writer.reset();
    if (failed) ReportFileFailure(path, reason);
    return !failed && !cancelled;
}

bool SceneExporter::ExportFrames(const std::string& path)
{
    const FrameRange frames(startTime, endTime, ticksPerFrame);
    if (frames.empty()) {
        MessageBoxW(ip->GetMAXHWnd(), kEmptyRange, L"Error", MB_OK | MB_ICONERROR);
        return false;
    }
    const std::string base = FrameBase(path);
    const AnimationSwitchesOff switchesOff(*options);
    int counter = 0;
    for (const TimeValue t : frames) {
        // The script would import frames that were never written.
        if (CancelRequested()) return false;
        ip->SetTime(t, TRUE);
        NewLightConverter();
        currentTime = t;
        // Each frame's progress runs from the start again.
        nodesDone = 0;
        char number[16];
        std::snprintf(number, sizeof number, "%04d", counter++);
        if (!ExportFile(base + number + ".zev", t == startTime)) return false;
    }
    // Only once every frame file stands, so that it never imports one that
    // is missing.
    std::string reason;
    if (WriteRenderScript(base, int(frames.FrameSpan()), reason)) return true;
    ReportFileFailure(base + ".py", reason);
    return false;
}

void SceneExporter::WriteScene(kov::kovSceneapi_oo* writer, bool adjustCamera, bool adjustEnvironment,
                               std::uint32_t flags)
{
    const bool hairConverted = options->hairAndFur;
    if (hairConverted) RunScript(HairAndFurToSplinesScript);
    try {
        kov::DefaultRTModule module;
        module.setImportMode(true);
        module.setMergeGroups(false);
        module.setMergeObjects(true);
        module.setAdjustEnvironment(adjustEnvironment);
        module.setAdjustCamera(adjustCamera);
        module.setCenterGeometry(false);
        module.setKeepOriginal(true);
        module.setUpVector(2);
        module.setMeterScale(GetMeterScale());
        module.setExt(false);
        writer->add(module);

        writer->beginGroup("object");
        writer->api()->flags(options->layers ? flags | 1u : flags);
        if (options->cameras) {
            PrePassScene();
            ExportCameras(rootNode);
        }
        if (options->layers)
            ExportLayers();
        else
            ExportHierarchy(rootNode, false);
        writer->endGroup();
    } catch (...) {
        if (hairConverted) RunScript(DeleteHairAndFurSplinesScript);
        throw;
    }
    if (options->hairAndFur) RunScript(DeleteHairAndFurSplinesScript);
}

void SceneExporter::RunScript(const MCHAR* text) { RunOwnScript(text); }

void SceneExporter::CountNodes(INode* node)
{
    WalkAllNodes(node, [this](INode*) { ++nodeCount; });
}

void SceneExporter::NodeVisited(INode* node)
{
    ++nodesDone;
    // Nodes that appeared after the count (the converted hair) would take
    // the bar past its end.
    const int percent = nodesDone >= nodeCount ? 100 : int(float(nodesDone) / float(nodeCount) * 100.0f);
    ip->ProgressUpdate(percent, FALSE, node->GetName());
}

bool SceneExporter::ExportHierarchy(INode* node, bool isChild)
{
    // The node given is a child when the caller says so; the nodes below it
    // always are.
    const bool rootIsChild = isChild;
    INode* const top = node;
    return WalkNodes(
        node,
        [this, rootIsChild](INode* n, bool isTop) {
            if (!isTop || rootIsChild) sceneApi->beginGroup(WideToNarrow(n->GetName()));
            NodeVisited(n);
        },
        [this](INode*) { return !CancelRequested(); },
        [this, rootIsChild, top](INode* n, bool childExported) {
            const bool exported = ExportNode(n, childExported);
            if (n != top || rootIsChild) sceneApi->endGroup();
            return exported || childExported;
        });
}

void SceneExporter::PrePassScene()
{
    if (options->layers) {
        IFPLayerManager* manager = static_cast<IFPLayerManager*>(GetCOREInterface(LAYERMANAGER_INTERFACE));
        for (int i = 0; manager && i < manager->getCount(); ++i) {
            Tab<INode*> nodes;
            manager->getLayer(i)->Nodes(nodes);
            for (int k = 0; k < nodes.Count(); ++k) PrePassNode(nodes[k], true);
        }
        return;
    }
    WalkNodes(
        rootNode, [](INode*, bool) {}, [](INode*) { return true; },
        [this](INode* node, bool) {
            PrePassNode(node, !animationMode);
            return false;
        });
}

void SceneExporter::ExportLayers()
{
    IFPLayerManager* manager = static_cast<IFPLayerManager*>(GetCOREInterface(LAYERMANAGER_INTERFACE));
    for (int i = 0; manager && i < manager->getCount(); ++i) {
        ILayerProperties* layer = manager->getLayer(i);
        sceneApi->beginGroup(WideToNarrow(layer->getName()));
        sceneApi->api()->flags(1);
        Tab<INode*> nodes;
        layer->Nodes(nodes);
        for (int k = 0; k < nodes.Count(); ++k) {
            INode* node = nodes[k];
            NodeVisited(node);
            sceneApi->beginGroup(WideToNarrow(node->GetName()));
            sceneApi->api()->flags(1);
            ExportLayerNode(node);
            sceneApi->endGroup();
        }
        sceneApi->endGroup();
    }
}
