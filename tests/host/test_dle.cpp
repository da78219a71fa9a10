// The plug-in DLL of this release as the host sees it: loaded with
// LoadLibraryW, its exports looked up by name and by ordinal, its class
// descriptor and action table, the plug-in object started and stopped,
// the menu through the host's notifications, and the actions run from the
// menu.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "OptionsTestSupport.h"
#include "MessageBoxWatcher.h"
#include "ISceneEventManager.h"
#include "PluginExports.h"
#include "actiontable.h"
#include "gup.h"
#include "imenuman.h"
#include "kov_standin_host.h"
#include "kov_standin_scene.h"
#include "kov_standin_ui.h"
#include "notify.h"

using kovtest::ScratchConfigFolder;

namespace {

// KOV_TEXT2 turns its argument into a wide string literal without expanding it, because # blocks
// expansion. KOV_TEXT adds the extra step that expands a macro first: with a release of 2022,
// KOV_TEXT(KOV_MAXSDK_RELEASE) gives L"2022", whereas KOV_TEXT2 alone would give
// L"KOV_MAXSDK_RELEASE".
#define KOV_TEXT2(x) L## #x
#define KOV_TEXT(x) KOV_TEXT2(x)
// The three adjacent literals join into one name, ZEVExportR2022.dle for release 2022. It has no
// folder, so the plug-in must lie where the Windows DLL search finds it.
const wchar_t kPluginFile[] = L"ZEVExportR" KOV_TEXT(KOV_MAXSDK_RELEASE) L".dle";

// The version word this release's build reports, as the release table
// (cmake/Releases.cmake) writes it out.
ULONG ExpectedVersion() { return KOV_EXPECTED_VERSION_WORD; }

const unsigned long kTableId = 0x7BAC66B7;
const unsigned long kContextId = 0x63812122;
const unsigned long kMenuContextId = 0x7B8F7407;

// Loads on the first call and keeps the handle, or the null of a failed load, for the rest of the
// process. Nothing here frees the module, so state inside the plug-in carries over from one test
// to the next.
HMODULE Plugin()
{
    static HMODULE module = LoadLibraryW(kPluginFile);
    return module;
}

ClassDesc* Descriptor() { return kovhost::Export<kovhost::LibClassDescFn>(Plugin(), "LibClassDesc")(0); }

// The sub-menus hanging on the main menu bar with this title.
std::vector<IMenu*> BarMenus(const wchar_t* title)
{
    // Collects every match instead of stopping at the first, so that a test can tell one installed
    // menu from two. The pointers are not owned by the caller.
    std::vector<IMenu*> found;
    IMenu* bar = GetCOREInterface()->GetMenuManager()->GetMainMenuBar();
    for (int i = 0; i < bar->NumItems(); ++i) {
        // An item that opens no sub-menu gives null here and is passed over.
        IMenu* sub = bar->GetItem(i)->GetSubMenu();
        if (sub && sub->GetTitle() == MSTR(title)) found.push_back(sub);
    }
    return found;
}

std::vector<std::wstring> ItemTitles(IMenu* menu)
{
    // The titles are copied in menu order, so a comparison with kMenuItems checks the order as
    // well as the names.
    std::vector<std::wstring> titles;
    for (int i = 0; i < menu->NumItems(); ++i) titles.push_back(menu->GetItem(i)->GetTitle().data());
    return titles;
}

// The blank at the end of "Export Animation " belongs to the title, and lookups by title compare
// exactly, so it must stay. The order also matters: the action table test pairs these entries by
// index with its ids.
const std::vector<std::wstring> kMenuItems = {L"Render", L"Update", L"Export", L"Export Animation ",
                                              L"Settings"};

std::wstring TempPath(const std::wstring& name)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its result with a backslash, so none is added. The process id keeps test
    // programs running side by side apart: process 1234 and the name "frames" give
    // kovhost_1234_frames in the temporary folder.
    return std::wstring(temp) + L"kovhost_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
}

// A folder counts as existing too, and a path whose attributes can't be read counts as missing.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Gives an empty string both for an empty file and for one that can't be opened. Its parameters
// set it apart from the Win32 function of the same name. Binary mode leaves line ends as written,
// which a search for "version 9\n" relies on.
std::string ReadFile(const std::wstring& path)
{
    std::string bytes;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return bytes;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    fclose(f);
    return bytes;
}

TEST(PluginExports, FiveExportsByNameWithTheirOrdinals)
{
    HMODULE module = Plugin();
    // Fatal on purpose, since the header walk further down dereferences the module address.
    ASSERT_NE(module, nullptr) << "cannot load the plug-in, error " << GetLastError();

    const struct {
        const char* name;
        int ordinal;
    } exports[] = {{"LibDescription", 1},
                   {"LibNumberClasses", 2},
                   {"LibClassDesc", 3},
                   {"LibVersion", 4},
                   {"CanAutoDefer", 5}};
    for (const auto& e : exports) {
        FARPROC byName = GetProcAddress(module, e.name);
        // Two failed lookups would compare equal in the next check, so the name must be found
        // first. MAKEINTRESOURCEA passes the ordinal in the place of a name pointer.
        EXPECT_NE(byName, nullptr) << e.name;
        EXPECT_EQ(byName, GetProcAddress(module, MAKEINTRESOURCEA(e.ordinal))) << e.name;
    }

    // Nothing else is exported: the export directory holds exactly these.
    auto base = reinterpret_cast<const BYTE*>(module);
    // A module handle is the address at which the image is mapped, so the offsets stored in its
    // headers can be added straight to base.
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto exportDir = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    // Base 1 with five functions means the ordinals run from 1 to 5. An export with an ordinal but
    // no name would be missing from the name list yet would still show in this count.
    EXPECT_EQ(exportDir->Base, 1u);
    EXPECT_EQ(exportDir->NumberOfFunctions, 5u);
    auto names = reinterpret_cast<const DWORD*>(base + exportDir->AddressOfNames);
    std::vector<std::string> named;
    for (DWORD i = 0; i < exportDir->NumberOfNames; ++i)
        named.push_back(reinterpret_cast<const char*>(base + names[i]));
    // The name table is kept in alphabetical order for the loader's search, so CanAutoDefer comes
    // first here although its ordinal is 5.
    EXPECT_EQ(named, (std::vector<std::string>{"CanAutoDefer", "LibClassDesc", "LibDescription",
                                               "LibNumberClasses", "LibVersion"}));
}

TEST(PluginExports, AnswerTheHost)
{
    HMODULE module = Plugin();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(kovhost::Export<kovhost::LibVersionFn>(module, "LibVersion")(), ExpectedVersion());
    EXPECT_EQ(kovhost::Export<kovhost::LibNumberClassesFn>(module, "LibNumberClasses")(), 1);
    EXPECT_EQ(kovhost::Export<kovhost::CanAutoDeferFn>(module, "CanAutoDefer")(), 1u);
    const MCHAR* description = kovhost::Export<kovhost::LibDescriptionFn>(module, "LibDescription")();
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description, L"Tessaro ZEV File Exporter for 3D Studio Max");

    auto libClassDesc = kovhost::Export<kovhost::LibClassDescFn>(module, "LibClassDesc");
    EXPECT_NE(libClassDesc(0), nullptr);
    // Repeated calls must hand out the same descriptor, and index 0 is the only one of the three
    // tried that has one.
    EXPECT_EQ(libClassDesc(0), libClassDesc(0));
    EXPECT_EQ(libClassDesc(1), nullptr);
    EXPECT_EQ(libClassDesc(-1), nullptr);
}

TEST(PluginExports, VersionResourceNamesTheTargetedHostRelease)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(kPluginFile, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(kPluginFile, 0, size, info.data()));
    // VerQueryValueW returns pointers into info, so fixed, translation and text stay valid only
    // while that buffer lives unchanged.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The host's version, 21.0.0 for 2019 to 24.0.0 for 2022, and its year.
    EXPECT_EQ(HIWORD(fixed->dwProductVersionMS), (ExpectedVersion() >> 16) / 1000);
    EXPECT_EQ(LOWORD(fixed->dwProductVersionMS), 0u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    wchar_t key[64];
    // The string block is named after the first language and code page pair, each as four hex
    // digits: 0x0409 and 0x04b0 give \StringFileInfo\040904b0\ProductVersion. That is 39
    // characters, which fits the 64 of key.
    swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\ProductVersion", translation->language,
             translation->codePage);
    wchar_t* text = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), key, reinterpret_cast<void**>(&text), &length));
    // The string form holds the bare release year, unlike the numeric version checked above.
    EXPECT_EQ(std::wstring(text), std::to_wstring(KOV_MAXSDK_RELEASE));
}

TEST(ClassDescriptor, AnswersItsIdsAndNames)
{
    ClassDesc* cd = Descriptor();
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->IsPublic(), 1);
    EXPECT_EQ(cd->SuperClassID(), 0x10E0u);
    EXPECT_EQ(cd->ClassID(), Class_ID(0x4C567C84, 0x48DC679A));
    EXPECT_EQ(cd->NumActionTables(), 1);
    // Each name is compared before the next one is read, because the returned pointer holds its
    // text only until then.
    EXPECT_STREQ(cd->ClassName(), L"ZEVExp");
#if MAX_RELEASE >= 24000
    EXPECT_STREQ(cd->NonLocalizedClassName(), L"ZEVExp");
#endif
    EXPECT_STREQ(cd->Category(), L"Normal");
}

TEST(ClassDescriptor, NamesShareOneBufferThatEachReadOverwrites)
{
    ClassDesc* cd = Descriptor();
    ASSERT_NE(cd, nullptr);
    const MCHAR* className = cd->ClassName();
    // This second read replaces the text that className points to, which is why className reads
    // "Normal" below. LibDescription writes to the same buffer, so a caller that needs two of
    // these texts must copy the first.
    const MCHAR* category = cd->Category();
    EXPECT_EQ(className, category);
    EXPECT_STREQ(className, L"Normal");
    const MCHAR* description = kovhost::Export<kovhost::LibDescriptionFn>(Plugin(), "LibDescription")();
    EXPECT_EQ(description, className);
}

TEST(ClassDescriptor, ActionTableIsBuiltAndItsContextRegisteredOnce)
{
    ClassDesc* cd = Descriptor();
    ASSERT_NE(cd, nullptr);
    ActionTable* table = cd->GetActionTable(0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(cd->GetActionTable(0), table);
    // The index is not used to choose a table: 7 gives the same one as 0. After these three calls
    // the context must still have been registered just once.
    EXPECT_EQ(cd->GetActionTable(7), table);
    EXPECT_EQ(KovStandin_ActionContextRegistrations(kContextId), 1);

    EXPECT_EQ(table->ID(), kTableId);
    EXPECT_EQ(table->GetContextId(), kContextId);
    EXPECT_STREQ(table->GetName().data(), L"Tessaro");
    EXPECT_EQ(table->GetHInstance(), Plugin());
    // The host reads the names from the plug-in's string table.
    const int ids[] = {1035, 1036, 1038, 1040, 1037};
    // Fatal, because the loop indexes the table up to 4. The ids follow the menu order and not
    // their numeric order: Settings has 1037 but comes last.
    ASSERT_EQ(table->Count(), 5);
    for (int i = 0; i < 5; ++i) {
        ActionItem* item = (*table)[i];
        EXPECT_EQ(item->GetId(), ids[i]);
        MSTR description, button, category;
        item->GetDescriptionText(description);
        item->GetButtonText(button);
        item->GetCategoryText(category);
        EXPECT_STREQ(description.data(), kMenuItems[size_t(i)].c_str());
        EXPECT_STREQ(button.data(), kMenuItems[size_t(i)].c_str());
        EXPECT_STREQ(category.data(), L"");
    }
}

// A started plug-in, as the host has it after start-up.
class StartedPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Plugin(), nullptr);
        KovStandin_ResetUi();
        KovStandin_ClearScene();
        ClassDesc* cd = Descriptor();
        GetCOREInterface()->GetActionManager()->RegisterActionTable(cd->GetActionTable(0));
        // Clearing the log here, after the host's own registration of the table, leaves only the
        // calls made by Create and Start for the tests to check.
        KovStandin_ClearCalls();
        plugin = static_cast<GUP*>(cd->Create(FALSE));
        ASSERT_NE(plugin, nullptr);
        ASSERT_EQ(plugin->Start(), 0u);
    }
    void TearDown() override
    {
        // TearDown runs even when an ASSERT in SetUp has failed, so plugin may still be null. The
        // stopped flag prevents a second Stop after a test that has already called it.
        if (plugin && !stopped) plugin->Stop();
        KovStandin_ResetUi();
    }

    // Searches the menu manager by exact title and returns null if either the menu or the item is
    // missing, so callers check the result before running it.
    ActionItem* MenuAction(const wchar_t* title)
    {
        IMenu* menu = GetCOREInterface()->GetMenuManager()->FindMenu(L"Tessaro");
        for (int i = 0; menu && i < menu->NumItems(); ++i)
            if (menu->GetItem(i)->GetTitle() == MSTR(title)) return menu->GetItem(i)->GetActionItem();
        return nullptr;
    }

    GUP* plugin = nullptr;  // the host never frees it
    bool stopped = false;
};

TEST_F(StartedPlugin, StartHooksNotificationsInstallsTheMenuAndRegistersNodeEvents)
{
    // First the options read their ten switches, then the rest.
    std::vector<std::wstring> calls = KovStandin_Calls();
    // Counts the leading option reads. rfind with position 0 can match only at the start of the
    // string, so it serves as a prefix test.
    size_t reads = 0;
    while (reads < calls.size() && calls[reads].rfind(L"GetPrivateProfileStringW(", 0) == 0) ++reads;
    EXPECT_EQ(reads, 10u);
    calls.erase(calls.begin(), calls.begin() + long(reads));
    const std::vector<std::wstring> expected = {
        L"RegisterNotification(245)",
        L"RegisterNotification(240)",
        L"RegisterNotification(241)",
        L"ActivateActionTable(2074896055)",
        L"RegisterMenuBarContext(2072998919, \"Tessaro\")",
        L"RegisterMenu(\"Tessaro\", 0)",
        L"UpdateMenuBar()",
    };
    // Needs the seven expected calls and one more, since the entry at index 7 is read after the
    // loop. That last entry ends in a returned value, so only its beginning is compared.
    ASSERT_GE(calls.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(calls[i], expected[i]) << "call " << i;
    EXPECT_EQ(calls[expected.size()].rfind(L"RegisterCallback(0, 0, 0) = ", 0), 0u);
    EXPECT_EQ(KovStandin_NodeEventCallbackCount(), 1);

    const std::vector<IMenu*> menus = BarMenus(L"Tessaro");
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(ItemTitles(menus[0]), kMenuItems);
    auto context =
        static_cast<IMenuBarContext*>(GetCOREInterface()->GetMenuManager()->GetContext(kMenuContextId));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetMenu(), menus[0]);
}

TEST_F(StartedPlugin, NotificationsInstallTheMenuOnceAndRemoveIt)
{
    // Start has already installed the menu, so these two notifications must not build another.
    // Each of them still activates the action table, which with the activation in Start makes
    // three.
    BroadcastNotification(245);
    BroadcastNotification(241);
    std::vector<IMenu*> menus = BarMenus(L"Tessaro");
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(ItemTitles(menus[0]), kMenuItems);
    EXPECT_EQ(KovStandin_Calls(L"RegisterMenu(").size(), 1u);
    EXPECT_EQ(KovStandin_Calls(L"ActivateActionTable(").size(), 3u);

    BroadcastNotification(240);
    EXPECT_EQ(GetCOREInterface()->GetMenuManager()->FindMenu(L"Tessaro"), nullptr);
    EXPECT_TRUE(BarMenus(L"Tessaro").empty());
    // This pointer was taken before the removal: the menu object is still readable but has been
    // emptied. Its context also remains registered and merely holds no menu.
    EXPECT_EQ(menus[0]->NumItems(), 0);
    auto context =
        static_cast<IMenuBarContext*>(GetCOREInterface()->GetMenuManager()->GetContext(kMenuContextId));
    EXPECT_EQ(context->GetMenu(), nullptr);

    // Removing again finds no menu and does nothing.
    KovStandin_ClearCalls();
    BroadcastNotification(240);
    EXPECT_TRUE(KovStandin_Calls().empty());

    BroadcastNotification(245);
    // Looked up afresh, since the pointer from before the removal refers to the emptied menu.
    menus = BarMenus(L"Tessaro");
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(ItemTitles(menus[0]), kMenuItems);
}

TEST_F(StartedPlugin, StopUnhooksNotificationsMenuNodeEventsAndActions)
{
    // Fetched before Stop, because the menu can't be searched for it afterwards.
    ActionItem* render = MenuAction(L"Render");
    ASSERT_NE(render, nullptr);
    KovStandin_ClearCalls();
    plugin->Stop();
    // Tells TearDown that Stop has been called.
    stopped = true;

    const std::vector<std::wstring> unregistered = KovStandin_Calls(L"UnRegisterNotification(");
    EXPECT_EQ(unregistered,
              (std::vector<std::wstring>{L"UnRegisterNotification(245)", L"UnRegisterNotification(240)",
                                         L"UnRegisterNotification(241)"}));
    EXPECT_EQ(KovStandin_NotificationCount(245) + KovStandin_NotificationCount(240) +
                  KovStandin_NotificationCount(241),
              0);
    EXPECT_TRUE(BarMenus(L"Tessaro").empty());
    EXPECT_EQ(KovStandin_Calls(L"UnRegisterCallback(").size(), 1u);
    EXPECT_EQ(KovStandin_NodeEventCallbackCount(), 0);
    EXPECT_EQ(KovStandin_Calls(L"DeactivateActionTable(2074896055)").size(), 1u);
    // A menu command that still reaches the table finds no callback.
    EXPECT_FALSE(render->ExecuteAction());
    EXPECT_TRUE(KovStandin_Calls(L"Progress").empty());
}

TEST_F(StartedPlugin, ExportWritesTheChosenFileAndCancelWritesNothing)
{
    // A name outside ASCII must reach the file system as chosen.
    const std::wstring path = TempPath(L"sc\u00e8ne \u0444.zev");
    // Removes a leftover of an earlier run, so that the existence check after the cancelled dialog
    // means something.
    DeleteFileW(path.c_str());
    ActionItem* exportItem = MenuAction(L"Export");
    ASSERT_NE(exportItem, nullptr);

    KovStandin_ClearCalls();
    KovStandin_AnswerSaveDialog(nullptr);
    // The action reports success even when the user cancels, so its result doesn't tell whether a
    // file was written. The empty progress log and the missing file do.
    EXPECT_TRUE(exportItem->ExecuteAction());
    EXPECT_EQ(KovStandin_Calls(L"DoMaxSaveAsDialog("),
              (std::vector<std::wstring>{L"DoMaxSaveAsDialog(main window, \"Zev Export\", \"\", \"\", "
                                         L"\"Tessaro Zev(*.zev)\", \"*.zev\") = 0"}));
    EXPECT_TRUE(KovStandin_Calls(L"Progress").empty());
    EXPECT_FALSE(Exists(path));

    KovStandin_AddNode(L"Box");
    KovStandin_ClearCalls();
    KovStandin_AnswerSaveDialog(path.c_str());
    EXPECT_TRUE(exportItem->ExecuteAction());
    const std::vector<std::wstring> progress = KovStandin_Calls(L"Progress");
    // With at least two entries, front and back are different calls.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), L"ProgressStart(\"Export ZEV File.\", 1, 0)");
    EXPECT_EQ(progress.back(), L"ProgressEnd()");
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("version 9\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Box\""), std::string::npos) << text;
    DeleteFileW(path.c_str());
}

TEST_F(StartedPlugin, ExportAnimationWritesAFilePerFrameAndTheScript)
{
    const std::wstring base = TempPath(L"frames");
    // The frame number is appended to the chosen name, without its extension, as four digits. The
    // script takes the same name without a number.
    const std::wstring files[] = {base + L"0000.zev", base + L"0001.zev", base + L"0002.zev", base + L".py"};
    for (const std::wstring& f : files) DeleteFileW(f.c_str());
    // One frame is 160 time units here, so the range 0 to 320 covers frames 0, 1 and 2. Both ends
    // are exported, which gives three files and no 0003.
    KovStandin_SetAnimRange(0, 2 * 160);
    KovStandin_AnswerSaveDialog((base + L".zev").c_str());
    ActionItem* item = MenuAction(L"Export Animation ");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->ExecuteAction());
    for (const std::wstring& f : files) {
        EXPECT_TRUE(Exists(f)) << std::string(f.begin(), f.end());
        DeleteFileW(f.c_str());
    }
    EXPECT_FALSE(Exists(base + L"0003.zev"));
    // TearDown resets only the user interface, so the changed animation range is dealt with here.
    KovStandin_Reset();
}

TEST_F(StartedPlugin, RenderWithoutRendererTellsTheUserAndEndsTheProgress)
{
    ActionItem* render = MenuAction(L"Render");
    ASSERT_NE(render, nullptr);
    KovStandin_ClearCalls();
    // Must exist before the action runs, since a message box blocks the calling thread until it is
    // answered.
    kovtest::MessageBoxWatcher watcher;
    EXPECT_TRUE(render->ExecuteAction());
    ASSERT_EQ(watcher.shown.size(), 1u);
    EXPECT_EQ(watcher.shown[0].caption, L"Error");
    EXPECT_EQ(watcher.shown[0].text, L"Could not connect to a existing Tessaro instance or launch a new.");
    EXPECT_EQ(watcher.shown[0].owner, GetCOREInterface()->GetMAXHWnd());
    // The progress display must be closed exactly once on the failing path too, although
    // ExecuteAction returns true there as well.
    EXPECT_EQ(KovStandin_Calls(L"ProgressEnd()").size(), 1u);
}

TEST_F(StartedPlugin, SettingsOpensTheOptionsDialog)
{
    ScratchConfigFolder config;
    ActionItem* settings = MenuAction(L"Settings");
    ASSERT_NE(settings, nullptr);
    KovStandin_ClearCalls();
    kovtest::MessageBoxWatcher watcher;  // presses OK
    EXPECT_TRUE(settings->ExecuteAction());
    ASSERT_EQ(watcher.shown.size(), 1u);
    EXPECT_EQ(watcher.shown[0].caption, L"Tessaro Zev Export");
    // Checked after the dialog has been answered with OK, which is what writes the file.
    EXPECT_TRUE(config.IniExists());
    EXPECT_TRUE(KovStandin_Calls(L"Progress").empty());
    EXPECT_TRUE(KovStandin_Calls(L"DoMaxSaveAsDialog(").empty());
}

}  // namespace
