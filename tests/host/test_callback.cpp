// The action callback with the export driver replaced by a recording fake:
// which exports the actions start, what the changed-node set holds and
// when it is emptied, the save dialog, the progress bar, and the node
// events through the host's scene event manager.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <type_traits>

#include "FileFailures.h"
#include "MessageBoxWatcher.h"
#include "OptionsTestSupport.h"
#include "Callback.h"
#include "FakeSceneExporter.h"
#include "Module.h"
#include "ZEVExp.h"
#include "kov_standin_host.h"
#include "kov_standin_scene.h"
#include "kov_standin_ui.h"

using kovtest::ScratchConfigFolder;
using kovtest::Switches;

namespace {

// The host frees the plug-in object with DeleteThis, pure in the 2022 SDK.
static_assert(!std::is_abstract<ZEVExp>::value, "ZEVExp frees itself");

// An animatable that is not a scene node, and one whose key dies with it.
struct Controller : Animatable {};

AnimHandle KeyOf(Animatable* anim) { return Animatable::GetHandleByAnim(anim); }

AnimHandle DeadKey()
{
    Controller gone;
    return KeyOf(&gone);
}

void Record(Callback& cb, std::vector<AnimHandle> keys)
{
    NodeKeyTab table;
    table.Append(int(keys.size()), keys.data());
    cb.RecordNodes(table);
}

class ActionCallback : public ::testing::Test {
protected:
    void SetUp() override
    {
        hInstance = GetModuleHandleW(nullptr);  // the strings and the dialog are linked in
        KovStandin_ResetUi();
        KovStandin_ClearScene();
        kovtest::ResetFakeExports();
        options = std::make_shared<Kov::Options>(GetCOREInterface());
        callback.reset(new Callback(GetCOREInterface(), options));
        a = KovStandin_AddNode(L"A");
        b = KovStandin_AddNode(L"B", a);
        c = KovStandin_AddNode(L"C");
        KovStandin_ClearCalls();
    }
    void TearDown() override { KovStandin_ResetUi(); }

    ScratchConfigFolder config;
    std::shared_ptr<Kov::Options> options;
    std::unique_ptr<Callback> callback;
    INode* a = nullptr;
    INode* b = nullptr;
    INode* c = nullptr;
};

TEST_F(ActionCallback, RecordsEachNodeOnceAndEveryKeyWithoutANodeAsOneNullEntry)
{
    Controller controller;
    Object* object = KovStandin_AddObject(GEOMOBJECT_CLASS_ID);
    const struct {
        const char* what;
        std::vector<AnimHandle> keys;
        std::set<INode*> recorded;
    } cases[] = {
        {"a node changed twice", {KeyOf(a), KeyOf(a)}, {a}},
        {"two nodes", {KeyOf(b), KeyOf(a)}, {a, b}},
        {"dead keys", {DeadKey(), DeadKey()}, {nullptr}},
        {"key 0", {0}, {nullptr}},
        {"animatables that are no nodes", {KeyOf(&controller), KeyOf(object)}, {nullptr}},
        {"nodes among dead keys", {DeadKey(), KeyOf(c), DeadKey(), KeyOf(c)}, {nullptr, c}},
        {"no keys", {}, {}},
    };
    for (const auto& t : cases) {
        callback->changedNodes.clear();
        Record(*callback, t.keys);
        EXPECT_EQ(callback->changedNodes, t.recorded) << t.what;
    }
    Record(*callback, {KeyOf(a)});
    Record(*callback, {KeyOf(a), DeadKey()});
    EXPECT_EQ(callback->changedNodes, (std::set<INode*>{nullptr, a}));
}

TEST_F(ActionCallback, NodeEventsThatRecordAreTheEntriesOfHierarchyModelMaterialControllerAndHide)
{
    const ISceneEventManager::CallbackKey key =
        GetISceneEventManager()->RegisterCallback(callback.get(), FALSE, 0, FALSE);
    const std::set<int> recording = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 34};
    for (int entry = 10; entry <= 39; ++entry) {
        callback->changedNodes.clear();
        AnimHandle keys[] = {KeyOf(b)};
        ASSERT_EQ(KovStandin_SendNodeEvent(entry, keys, 1), 1);
        const std::set<INode*> expected = recording.count(entry) ? std::set<INode*>{b} : std::set<INode*>{};
        EXPECT_EQ(callback->changedNodes, expected) << "entry " << entry;
    }
    GetISceneEventManager()->UnRegisterCallback(key);
}

TEST_F(ActionCallback, ActionsStartTheirExportsAndAnUnknownIdRenders)
{
    KovStandin_AnswerSaveDialog(L"C:\\out\\scene.zev");
    const struct {
        int id;
        const char* path;
        bool update, toFile, animation;
    } cases[] = {
        {1035, "", false, false, false},
        {1036, "", true, false, false},
        {1038, "C:\\out\\scene.zev", false, true, false},
        {1040, "C:\\out\\scene.zev", false, true, true},
        {4711, "", false, false, false},
    };
    for (const auto& t : cases) {
        kovtest::fakeRuns.clear();
        EXPECT_TRUE(callback->ExecuteAction(t.id)) << t.id;
        ASSERT_EQ(kovtest::fakeRuns.size(), 1u) << t.id;
        const kovtest::FakeRun& run = kovtest::fakeRuns[0];
        EXPECT_EQ(run.path, t.path) << t.id;
        EXPECT_EQ(run.update, t.update) << t.id;
        EXPECT_EQ(run.toFile, t.toFile) << t.id;
        EXPECT_EQ(run.animation, t.animation) << t.id;
        EXPECT_EQ(run.rootNode, KovStandin_RootNode()) << t.id;
        // The callback's own host interface and the one shared options
        // object, which the options dialog changes.
        EXPECT_EQ(run.ip, GetCOREInterface()) << t.id;
        EXPECT_EQ(run.options, options.get()) << t.id;
        EXPECT_EQ(kovtest::fakeAlive, 0) << t.id;
    }
    // The save dialog only for the two file exports.
    EXPECT_EQ(KovStandin_Calls(L"DoMaxSaveAsDialog(").size(), 2u);
}

TEST_F(ActionCallback, ProgressBarRunsAroundTheExportAndEndsBeforeTheExporterGoes)
{
    EXPECT_TRUE(callback->ExecuteAction(1035));
    ASSERT_EQ(kovtest::fakeRuns.size(), 1u);
    const kovtest::FakeRun& run = kovtest::fakeRuns[0];
    const std::vector<std::wstring> calls = KovStandin_Calls();
    ASSERT_EQ(run.callsAtExport, 1);
    EXPECT_EQ(calls[0], L"ProgressStart(\"Export ZEV File.\", 1, 0)");
    ASSERT_EQ(run.callsAtDestroy, 2);
    EXPECT_EQ(calls[1], L"ProgressEnd()");
}

TEST_F(ActionCallback, UpdateSendsWhatChangedSinceTheLastExportAction)
{
    Record(*callback, {KeyOf(a)});
    EXPECT_TRUE(callback->ExecuteAction(1035));  // "Render" takes a and empties the set
    Record(*callback, {KeyOf(b)});

    kovtest::MessageBoxWatcher watcher;  // presses OK in the options dialog
    EXPECT_TRUE(callback->ExecuteAction(1037));
    EXPECT_EQ(watcher.shown.size(), 1u);
    Record(*callback, {KeyOf(c)});
    KovStandin_AnswerSaveDialog(nullptr);
    EXPECT_TRUE(callback->ExecuteAction(1038));  // cancelled

    EXPECT_TRUE(callback->ExecuteAction(1036));
    ASSERT_EQ(kovtest::fakeRuns.size(), 2u);
    EXPECT_EQ(kovtest::fakeRuns[0].changedNodes, (std::set<INode*>{a}));
    EXPECT_EQ(kovtest::fakeRuns[1].changedNodes, (std::set<INode*>{b, c}));
    EXPECT_TRUE(kovtest::fakeRuns[1].update);
    EXPECT_TRUE(callback->changedNodes.empty());
}

TEST_F(ActionCallback, CancelledSaveDialogTouchesNothing)
{
    Record(*callback, {KeyOf(a), DeadKey()});
    const std::string switchesBefore = Switches(*options);
    KovStandin_AnswerSaveDialog(nullptr);
    for (int id : {1038, 1040}) {
        KovStandin_ClearCalls();
        EXPECT_TRUE(callback->ExecuteAction(id));
        EXPECT_EQ(KovStandin_Calls(),
                  (std::vector<std::wstring>{L"DoMaxSaveAsDialog(main window, \"Zev Export\", \"\", \"\", "
                                             L"\"Tessaro Zev(*.zev)\", \"*.zev\") = 0"}))
            << id;
    }
    EXPECT_TRUE(kovtest::fakeRuns.empty());
    EXPECT_EQ(callback->changedNodes, (std::set<INode*>{nullptr, a}));
    EXPECT_EQ(Switches(*options), switchesBefore);
}

TEST_F(ActionCallback, FailedExportKeepsTheChangedNodesForTheNextUpdate)
{
    Record(*callback, {KeyOf(a)});
    kovtest::fakeOutcome = kovtest::FakeOutcome::Fails;
    EXPECT_TRUE(callback->ExecuteAction(1036));
    EXPECT_EQ(callback->changedNodes, (std::set<INode*>{a}));

    kovtest::fakeOutcome = kovtest::FakeOutcome::EndsNormally;
    Record(*callback, {KeyOf(b)});
    EXPECT_TRUE(callback->ExecuteAction(1036));
    ASSERT_EQ(kovtest::fakeRuns.size(), 2u);
    EXPECT_EQ(kovtest::fakeRuns[1].changedNodes, (std::set<INode*>{a, b}));
    EXPECT_TRUE(callback->changedNodes.empty());
}

// OK in the options dialog with the configuration folder missing (two
// levels of it), a file in its place, or a path too long for the ini file:
// a missing folder is made and the file written; the other two are told
// with the system's reason, and the switches keep what the user chose.
TEST_F(ActionCallback, SettingsThatCannotBeSavedAreToldAndStillHold)
{
    const std::wstring file = config.Path() + L"\\taken";
    CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    const std::wstring missing = config.Path() + L"\\new\\deeper";
    const struct {
        const char* what;
        std::wstring folder;
        DWORD error;  // 0: saved
    } cases[] = {
        {"missing folder", missing, 0},
        {"a file in its place", file, ERROR_PATH_NOT_FOUND},
        {"path too long", L"C:\\" + std::wstring(300, L'a'), ERROR_FILENAME_EXCED_RANGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KovStandin_SetDir(APP_PLUGCFG_DIR, c.folder.c_str());
        options->layers = true;              // as the user left the box ticked
        kovtest::MessageBoxWatcher watcher;  // presses OK in the dialog, then in the box
        EXPECT_TRUE(callback->ExecuteAction(1037));
        ASSERT_EQ(watcher.shown.size(), c.error ? 2u : 1u);
        EXPECT_EQ(watcher.shown[0].caption, L"Tessaro Zev Export");
        EXPECT_TRUE(options->layers);
        const std::wstring ini = c.folder + L"\\tessaroexport7.ini";
        if (!c.error) {
            EXPECT_EQ(Switches(Kov::Options(GetCOREInterface())), Switches(*options));
            continue;
        }
        EXPECT_EQ(watcher.shown[1].caption, L"Error");
        EXPECT_EQ(watcher.shown[1].text, L"The settings could not be saved to \"" + ini + L"\":\n" +
                                             kovtest::SystemErrorTextW(c.error));
        EXPECT_EQ(watcher.shown[1].owner, GetCOREInterface()->GetMAXHWnd());
    }
    DeleteFileW((missing + L"\\tessaroexport7.ini").c_str());
    RemoveDirectoryW(missing.c_str());
    RemoveDirectoryW((config.Path() + L"\\new").c_str());
    DeleteFileW(file.c_str());
}

// An exception out of the export is shown with the action's name and the
// exception's text; the progress bar ends and the changed nodes stay.
TEST_F(ActionCallback, AnExceptionIsShownAndTheProgressBarStillEnds)
{
    Record(*callback, {KeyOf(a)});
    kovtest::fakeOutcome = kovtest::FakeOutcome::Throws;
    KovStandin_AnswerSaveDialog(L"C:\\out\\scene.zev");
    const struct {
        int id;
        const wchar_t* text;
    } cases[] = {
        {1035, L"\"Render\" failed:\nexport failed"},
        {1036, L"\"Update\" failed:\nexport failed"},
        {1038, L"\"Export\" failed:\nexport failed"},
        {1040, L"\"Export Animation\" failed:\nexport failed"},
    };
    for (const auto& c : cases) {
        KovStandin_ClearCalls();
        kovtest::MessageBoxWatcher boxes;
        BOOL handled = FALSE;
        EXPECT_NO_THROW(handled = callback->ExecuteAction(c.id)) << c.id;
        EXPECT_TRUE(handled) << c.id;
        EXPECT_EQ(KovStandin_Calls(L"ProgressEnd()").size(), 1u) << c.id;
        EXPECT_EQ(kovtest::fakeAlive, 0) << c.id;
        ASSERT_EQ(boxes.shown.size(), 1u) << c.id;
        EXPECT_EQ(boxes.shown[0].caption, L"Error");
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_EQ(boxes.shown[0].owner, GetCOREInterface()->GetMAXHWnd());
        EXPECT_TRUE(boxes.shown[0].icon);
    }
    EXPECT_EQ(callback->changedNodes, (std::set<INode*>{a}));
}

TEST(PluginMenus, RemovingAMenuThatWasNeverInstalledAndNotifyingWithoutThePluginDoNothing)
{
    hInstance = GetModuleHandleW(nullptr);
    KovStandin_ResetUi();
    KovStandin_ClearCalls();
    ZEVExp plugin;
    plugin.RemoveMenus();
    EXPECT_TRUE(KovStandin_Calls().empty());

    // The notification functions without the plug-in as their parameter.
    NotifyInfo info = {245, nullptr};
    InstallMenusNotify(nullptr, &info);
    info.intcode = 240;
    RemoveMenusNotify(nullptr, &info);
    EXPECT_TRUE(KovStandin_Calls().empty());
}

}  // namespace
