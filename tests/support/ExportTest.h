// Scaffolding of the export driver tests: an exporter whose conversions say
// what they were handed, a fixture over the stand-in host's scene, and the
// texts every scene pass writes.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "LightModule.h"
#include "Options.h"
#include "SceneExporter.h"
#include "Utilities.h"
#include "kovScene_api.h"
#include "kovSceneapi_oo.h"
#include "kov_standin_host.h"
#include "kov_standin_scene.h"
#include "SceneText.h"
#include "ZevOutput.h"

namespace kovtest {

// The conversions of meshes, deformable meshes, lights and shapes (and the
// cameras) write a "#print" line naming the node and report it exported,
// unless the node is listed as exporting nothing; a node can be made to
// throw from its conversion.
class TestExporter : public SceneExporter {
public:
    using SceneExporter::SceneExporter;

    bool ExportMesh(INode* node) override { return Convert("mesh", node); }
    bool ExportDeformable(INode* node) override { return Convert("deformable", node); }
    bool ExportLight(INode* node) override { return Convert("light", node); }
    bool ExportShape(INode* node) override { return Convert("shape", node); }
    void ExportCameras(INode* node) override
    {
        sceneApi->api()->print(("cameras under " + WideToNarrow(node->GetName())).c_str());
    }

    std::set<std::wstring> exportsNothing;
    std::wstring throwsAt;
    std::vector<std::string> conversions;  // "mesh Box001", ... in call order

private:
    bool Convert(const char* kind, INode* node)
    {
        if (throwsAt == node->GetName()) throw std::runtime_error("conversion failed");
        const std::string line = std::string(kind) + " " + WideToNarrow(node->GetName());
        conversions.push_back(line);
        sceneApi->api()->print(line.c_str());
        return exportsNothing.count(node->GetName()) == 0;
    }
};

inline Matrix3 Translation(float x, float y, float z)
{
    return Matrix3(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(x, y, z));
}

// A fresh stand-in host (time 0, range 0 to 480 at 160 ticks per frame,
// inches) and scene, the switches that matter here set, output files in
// bin\export_test.
class ExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        KovStandin_Reset();
        KovStandin_ClearScene();
        CreateDirectoryW(L"export_test", nullptr);
        KovStandin_SetDir(9, L"export_test");
        KovStandin_SetAnimRange(0, 480);
        options = std::make_shared<Kov::Options>(GetCOREInterface());
        options->hairAndFur = false;
        options->cameras = false;
        options->layers = false;
        options->deformable = true;
        options->transformAnimations = true;
        options->cameraAnimations = true;
    }

    std::unique_ptr<TestExporter> MakeExporter()
    {
        return std::make_unique<TestExporter>(GetCOREInterface(), KovStandin_RootNode(), options,
                                              std::set<INode*>());
    }

    INode* AddGeometry(const wchar_t* name, INode* parent = nullptr)
    {
        INode* node = KovStandin_AddNode(name, parent);
        KovStandin_SetNodeObject(node, KovStandin_AddObject(GEOMOBJECT_CLASS_ID, Class_ID(9, 0)));
        return node;
    }

    // A scratch file name under bin\export_test, removed first.
    static std::string Scratch(const std::string& name)
    {
        const std::string path = "export_test\\" + name;
        DeleteFileA(path.c_str());
        return path;
    }

    std::shared_ptr<Kov::Options> options;
};

// The module block of every scene pass, inches as the host units: the
// options module with the values the export pass gives it.
inline std::string Module(bool adjustCamera, bool adjustEnvironment)
{
    kov::DefaultRTModule module;
    module.setImportMode(true);
    module.setMergeGroups(false);
    module.setMergeObjects(true);
    module.setAdjustEnvironment(adjustEnvironment);
    module.setAdjustCamera(adjustCamera);
    module.setCenterGeometry(false);
    module.setKeepOriginal(true);
    module.setUpVector(2);
    module.setMeterScale(39.3701f);
    module.setExt(false);
    return WrittenText(module);
}

// A file export's start: header, banner, version line and the module.
inline std::string FileStart(bool adjust = true) { return std::string(kZevStart) + Module(adjust, adjust); }

// The lines the stand-in script engine records for one run of a text.
inline std::wstring ScriptCall(const wchar_t* text)
{
#if MAX_RELEASE >= 24000
    return L"ExecuteMAXScriptScript(\"" + std::wstring(text) + L"\", 2, 0, null, 1)";
#else
    return L"ExecuteMAXScriptScript(\"" + std::wstring(text) + L"\", 0, null, 1)";
#endif
}

}  // namespace kovtest
