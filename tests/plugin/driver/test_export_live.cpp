// The live outputs of the export driver, against the Tessaro stand-ins: the
// failure message when no renderer can be reached, and "Render" and
// "Update" reaching a running stand-in renderer.
#include <windows.h>

#include <set>
#include <string>

#include "Callback.h"
#include "ExportTest.h"
#include "LiveFixtures.h"
#include "MessageBoxWatcher.h"
#include "Module.h"
#include "kov_standin_mesh.h"
#include "kov_standin_ui.h"
#include "RendererRegistry.h"
#include "tessarolive_loader.h"

namespace kovtest {
namespace {

using namespace kovtest;

// No installation at all: the live library is not even looked for. Each
// "Render" shows the message once and tries again from the start; nothing
// of the pass runs.
TEST_F(ExportTest, FailedLiveConnectionShowsTheMessageOnce)
{
    options->hairAndFur = true;
    AddGeometry(L"Box001");
    RegistrySandbox registry;
    MessageBoxWatcher boxes;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        auto exporter = MakeExporter();
        bool result = true;
        EXPECT_NO_THROW(result = exporter->Export("", false, false, false));
        EXPECT_FALSE(result);
        EXPECT_EQ(exporter->sceneApi, nullptr);
        ASSERT_EQ(boxes.shown.size(), size_t(attempt));
        const ShownMessageBox& box = boxes.shown.back();
        EXPECT_EQ(box.text, L"Could not connect to a existing Tessaro instance or launch a new.");
        EXPECT_EQ(box.caption, L"Error");
        EXPECT_EQ(box.owner, GetCOREInterface()->GetMAXHWnd());
        EXPECT_EQ(box.buttons, 1);
        EXPECT_TRUE(box.icon);
    }
    EXPECT_TRUE(KovStandin_Calls(L"ExecuteMAXScriptScript").empty());
    EXPECT_TRUE(KovStandin_Calls(L"ProgressUpdate").empty());
}

class LiveExportTest : public ExportTest, protected kovtest::StandinInstallation {
protected:
    LiveExportTest() : StandinInstallation(L"export") {}

    // What the n-th connection on the port delivered, once it has ended.
    std::string Received(int port, int n)
    {
        const std::wstring file =
            scratch.file(L"received-" + std::to_wstring(port) + L"-" + std::to_wstring(n) + L".zev");
        return waitForFile(file, 10000) ? readFile(file) : std::string("nothing received");
    }
};

// "Render" with layers: the file export's text without the header, the
// root group's flags 33793; "Update": flags 32768 and the camera left alone.
TEST_F(LiveExportTest, RenderAndUpdateReachTheRenderer)
{
    const int port = freePort();
    StandinRenderer renderer(scratch.path(), L"--port " + std::to_wstring(port));
    ASSERT_TRUE(renderer.ready());
    INode* box = AddGeometry(L"Box001");
    KovStandin_SetNodeTM(box, 0, Translation(10, 0, 0));

    options->layers = true;
    MessageBoxWatcher boxes;
    EXPECT_TRUE(MakeExporter()->Export("", false, false, false));
    EXPECT_BYTES(std::string("#print \"Tessaro SceneApi oo 10.2.101  (built Wed Apr 21 06:34:08 2021)\"\n"
                             "version 9\n"
                             "\n") +
                     Module(true, true) +
                     "\n"
                     "group \"object\" {\n"
                     "flags 33793\n"
                     "\n"
                     "group \"0\" {\n"
                     "flags 1\n"
                     "\n"
                     "group \"Box001\" {\n"
                     "flags 1\n"
                     "#print \"mesh Box001\"\n"
                     "transform 1 0 0 0 0 1 0 0 0 0 1 0 10 0 0 1\n"
                     "}\n"
                     "}\n"
                     "}\n",
                 Received(port, 1));

    options->layers = false;
    EXPECT_TRUE(MakeExporter()->Export("", true, false, false));
    const std::string update = Received(port, 2);
    EXPECT_NE(update.find(Module(false, true) + "\ngroup \"object\" {\nflags 32768\n"), std::string::npos)
        << kovtest::Escaped(update);
    EXPECT_TRUE(boxes.shown.empty());
}

// A renderer that takes the connection and closes it in the middle of the
// scene: the export fails with the message, and the live library is
// released before the box runs its messages.
TEST_F(LiveExportTest, StreamThatBreaksOffShowsTheMessageWithTheLibraryReleased)
{
    const int port = freePort();
    StandinRenderer renderer(scratch.path(), L"--close-after 100 --port " + std::to_wstring(port));
    ASSERT_TRUE(renderer.ready());
    AddGeometry(L"Box001");
    ScopedEnvironment limit(L"KOV_STANDIN_SEND_LIMIT_MS", L"3000");
    MessageBoxWatcher boxes;
    bool loadedWhileShown = true;
    boxes.onShow = [&loadedWhileShown] {
        loadedWhileShown = GetModuleHandleW(L"kovtessarolive6_64.so") != nullptr;
    };
    EXPECT_FALSE(MakeExporter()->Export("", false, false, false));
    ASSERT_EQ(boxes.shown.size(), size_t(1));
    EXPECT_EQ(boxes.shown[0].text, L"Could not connect to a existing Tessaro instance or launch a new.");
    EXPECT_FALSE(loadedWhileShown);
    EXPECT_EQ(Received(port, 1).size(), size_t(100));
}

// No renderer running and none listed after the launch: while the driver
// waits, the progress bar says so; the user's cancel ends the wait between
// two polls as a failed connection.
TEST_F(LiveExportTest, WaitForALaunchedRendererShowsItsTitleAndEndsOnCancel)
{
    static int waits = 0;
    waits = 0;
    struct CountedSleep {
        CountedSleep() : replaced(RendererRegistry::setSleep([](unsigned) { ++waits; })) {}
        ~CountedSleep() { RendererRegistry::setSleep(replaced); }
        RendererRegistry::SleepFunction replaced;
    } sleep;
    KovStandin_SetCancelOnQuery(3);
    MessageBoxWatcher boxes;
    EXPECT_FALSE(MakeExporter()->Export("", false, false, false));
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(KovStandin_Calls(L"ProgressUpdate"),
              (std::vector<std::wstring>{L"ProgressUpdate(0, 0, \"Waiting for Tessaro to start\")",
                                         L"ProgressUpdate(5, 0, \"Waiting for Tessaro to start\")",
                                         L"ProgressUpdate(10, 0, \"Waiting for Tessaro to start\")"}));
    ASSERT_EQ(boxes.shown.size(), size_t(1));
    EXPECT_EQ(boxes.shown[0].text, L"Could not connect to a existing Tessaro instance or launch a new.");
}

// A node showing one triangle.
INode* AddTriangleNode(const wchar_t* name)
{
    Mesh mesh;
    mesh.setNumVerts(3);
    mesh.setVert(0, Point3(0, 0, 0));
    mesh.setVert(1, Point3(1, 0, 0));
    mesh.setVert(2, Point3(0, 1, 0));
    mesh.setNumFaces(1);
    mesh.faces[0].setVerts(0, 1, 2);
    mesh.faces[0].setSmGroup(1);
    Object* object = KovStandin_AddMeshObject(name);
    KovStandin_SetMesh(object, 0, mesh);
    INode* node = KovStandin_AddNode(name);
    KovStandin_SetNodeObject(node, object);
    return node;
}

// A cancelled "Update", through the action callback and the real driver,
// keeps the changed nodes: the next "Update" sends the mesh that the
// cancelled one never reached, and the one it did reach again.
TEST_F(LiveExportTest, CancelledUpdateSendsTheNodesOnTheNextOne)
{
    const int port = freePort();
    StandinRenderer renderer(scratch.path(), L"--port " + std::to_wstring(port));
    ASSERT_TRUE(renderer.ready());
    hInstance = GetModuleHandleW(nullptr);
    KovStandin_ResetUi();
    INode* first = AddTriangleNode(L"First");
    INode* second = AddTriangleNode(L"Second");
    Callback callback(GetCOREInterface(), options);
    callback.changedNodes = {first, second};
    MessageBoxWatcher boxes;

    KovStandin_SetCancelOnQuery(2);  // before the root's second child
    EXPECT_TRUE(callback.ExecuteAction(1036));
    const std::string cancelled = Received(port, 1);
    EXPECT_NE(cancelled.find("object \"First\" {"), std::string::npos) << Escaped(cancelled);
    EXPECT_EQ(cancelled.find("object \"Second\" {"), std::string::npos) << Escaped(cancelled);
    EXPECT_EQ(callback.changedNodes, (std::set<INode*>{first, second}));

    KovStandin_SetCancelOnQuery(0);
    EXPECT_TRUE(callback.ExecuteAction(1036));
    const std::string next = Received(port, 2);
    EXPECT_NE(next.find("object \"First\" {"), std::string::npos) << Escaped(next);
    EXPECT_NE(next.find("object \"Second\" {"), std::string::npos) << Escaped(next);
    EXPECT_TRUE(callback.changedNodes.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace kovtest
