// Stand-in host program: does with a plug-in what the host does at start,
// while the user works, and at shut-down, on a built-in sample scene.
//
//   kovmaxhost_<release>.exe <plug-in .dle> [--save <path>] [--config <folder>]
//       [--tessaro <folder>] [--kept-menu] <action>...
//
// It loads the plug-in with LoadLibraryW, refuses one whose LibVersion is
// not this host's, registers the action tables of its class descriptors,
// creates the global utility plug-in and starts it, builds the sample
// scene, then runs the actions in order and stops and frees the plug-in. An action is
// the title of an item of the "Tessaro" menu ("Render", "Update", "Export",
// "Export Animation", "Settings"; trailing blanks and case do not matter),
// or "touch:<node>", which reports the node as changed by the user (a
// geometry event), or "notify:<code>", which sends the host notification of
// that code and then prints the menu bar. --kept-menu gives the host, before
// the plug-in starts, a "Tessaro" menu on the main menu bar with the plug-in's
// five actions, as the host keeps it from an earlier run (but with no
// menu-bar context registered in this run). The save dialog answers --save's path, or is cancelled
// without --save. --config names the host's plug-in configuration folder
// (the current folder without it). --tessaro makes this process see a
// Tessaro 10 installed in that folder (its BinFolder, BinName
// kovtessaro_standin.exe and ResourceFolder): the registry keys of the
// machine and of the user are redirected, for this process only, to a
// scratch key that holds the installation and is removed at the end.
// Message boxes and dialogs are answered with OK and printed. Exit codes: 0 done, 1 usage, 2 not loadable, 3 refused, 4 no
// plug-in object, 5 an action not on the menu.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ISceneEventManager.h"
#include "actiontable.h"
#include "gup.h"
#include "imenuman.h"
#include "kov_standin_camera.h"
#include "kov_standin_host.h"
#include "kov_standin_lights.h"
#include "kov_standin_material.h"
#include "kov_standin_mesh.h"
#include "kov_standin_scene.h"
#include "kov_standin_shape.h"
#include "kov_standin_ui.h"
#include "notify.h"
#include "plugapi.h"
#include "splshape.h"
#include "PluginExports.h"

namespace {

std::string Narrow(const std::wstring& text)
{
    if (text.empty()) return std::string();
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

void Say(const std::wstring& line)
{
    std::printf("host: %s\n", Narrow(line).c_str());
    std::fflush(stdout);
}

std::wstring Trimmed(std::wstring text)
{
    while (!text.empty() && text.back() == L' ') text.pop_back();
    for (wchar_t& c : text) c = wchar_t(towlower(c));
    return text;
}

// Answers every message box and dialog of this thread with OK.
LRESULT CALLBACK AnswerDialogs(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t className[64] = {};
        GetClassNameW(box, className, 64);
        if (lstrcmpW(className, L"#32770") == 0) {
            wchar_t caption[256] = {};
            GetWindowTextW(box, caption, 256);
            std::wstring text;
            for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                wchar_t childClass[64] = {};
                GetClassNameW(child, childClass, 64);
                wchar_t childText[1024] = {};
                GetWindowTextW(child, childText, 1024);
                if (lstrcmpiW(childClass, L"Static") == 0 && childText[0] && text.empty()) text = childText;
            }
            Say(L"dialog \"" + std::wstring(caption) + L"\"" + (text.empty() ? L"" : L": " + text) +
                L" -> OK");
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The registry of this process, redirected to a scratch key with one
// Tessaro installation in it.
class InstalledTessaro {
public:
    explicit InstalledTessaro(const std::wstring& folder)
    {
        path = L"Software\\KovStandinHost\\" + std::to_wstring(GetCurrentProcessId());
        HKEY machine = Create(HKEY_CURRENT_USER, path + L"\\machine");
        HKEY user = Create(HKEY_CURRENT_USER, path + L"\\user");
        HKEY install = Create(machine, L"SOFTWARE\\Kovane\\Tessaro 10");
        Set(install, L"BinFolder", folder);
        Set(install, L"BinName", folder + L"\\kovtessaro_standin.exe");
        Set(install, L"ResourceFolder", folder);
        RegCloseKey(install);
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine);
        RegOverridePredefKey(HKEY_CURRENT_USER, user);
        RegCloseKey(machine);
        RegCloseKey(user);
    }
    ~InstalledTessaro()
    {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    }
    InstalledTessaro(const InstalledTessaro&) = delete;
    InstalledTessaro& operator=(const InstalledTessaro&) = delete;

private:
    static HKEY Create(HKEY root, const std::wstring& sub)
    {
        HKEY key = nullptr;
        RegCreateKeyExW(root, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        return key;
    }
    static void Set(HKEY key, const wchar_t* name, const std::wstring& text)
    {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       DWORD((text.size() + 1) * sizeof(wchar_t)));
    }
    std::wstring path;
};

Matrix3 Translation(float x, float y, float z)
{
    Matrix3 m;
#if MAX_RELEASE < 24000
    m.IdentityMatrix();
#endif
    m.SetTrans(Point3(x, y, z));
    return m;
}

// A node of the sample scene, showing a triangle mesh: a small pyramid of
// four triangles.
INode* AddSampleNode(const wchar_t* name, INode* parent = nullptr)
{
    INode* node = KovStandin_AddNode(name, parent);
    Mesh pyramid;
    pyramid.setNumVerts(4);
    pyramid.setVert(0, Point3(0, 0, 0));
    pyramid.setVert(1, Point3(1, 0, 0));
    pyramid.setVert(2, Point3(0, 1, 0));
    pyramid.setVert(3, Point3(0, 0, 1));
    pyramid.setNumFaces(4);
    const int corners[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (int f = 0; f < 4; ++f) {
        pyramid.faces[f].setVerts(corners[f][0], corners[f][1], corners[f][2]);
        pyramid.faces[f].setSmGroup(1);
    }
    Object* object = KovStandin_AddMeshObject(name);
    KovStandin_SetMesh(object, 0, pyramid);
    KovStandin_SetNodeObject(node, object);
    return node;
}

// A textured quad of two triangles on map channel 1, the first wearing
// material id 0, the second id 1.
INode* AddTexturedQuad(const wchar_t* name)
{
    INode* node = KovStandin_AddNode(name);
    Mesh quad;
    quad.setNumVerts(4);
    quad.setVert(0, Point3(-10.0f, -10.0f, 0.0f));
    quad.setVert(1, Point3(10.0f, -10.0f, 0.0f));
    quad.setVert(2, Point3(10.0f, 10.0f, 0.0f));
    quad.setVert(3, Point3(-10.0f, 10.0f, 0.0f));
    quad.setNumFaces(2);
    quad.faces[0].setVerts(0, 1, 2);
    quad.faces[1].setVerts(0, 2, 3);
    for (int f = 0; f < 2; ++f) {
        quad.faces[f].setSmGroup(1);
        quad.faces[f].setMatID(MtlID(f));
    }
    quad.setMapSupport(1);
    quad.setNumMapVerts(1, 4);
    quad.mapVerts(1)[0] = Point3(0.0f, 0.0f, 0.0f);
    quad.mapVerts(1)[1] = Point3(1.0f, 0.0f, 0.0f);
    quad.mapVerts(1)[2] = Point3(1.0f, 1.0f, 0.0f);
    quad.mapVerts(1)[3] = Point3(0.0f, 1.0f, 0.0f);
    quad.mapFaces(1)[0] = TVFace(0, 1, 2);
    quad.mapFaces(1)[1] = TVFace(0, 2, 3);
    Object* object = KovStandin_AddMeshObject(name);
    KovStandin_SetMesh(object, 0, quad);
    KovStandin_SetNodeObject(node, object);

    // Two standard sub-materials: one with a bitmap, one with a procedural
    // map, which the export bakes into a texture file.
    Mtl* multi = KovStandin_AddMaterial(L"FloorMaterials", Class_ID(0x200, 0));
    KovStandin_SetSubMaterialCount(multi, 2);
    Mtl* wood = KovStandin_AddMaterial(L"Wood", Class_ID(DMTL_CLASS_ID, 0));
    KovStandin_SetSubTexmap(wood, 1, L"Diffuse Color", KovStandin_AddBitmapTex(L"WoodMap", L"wood.png", 1),
                            true);
    Mtl* tiles = KovStandin_AddMaterial(L"Tiles", Class_ID(DMTL_CLASS_ID, 0));
    const BMM_Color_64 teal = {0x2000, 0x8000, 0x8000, 0xFFFF};
    KovStandin_SetSubTexmap(tiles, 1, L"Diffuse Color",
                            KovStandin_AddProceduralMap(L"TilesMap", Class_ID(0x234, 0), 1, teal), true);
    KovStandin_SetSubMaterial(multi, 0, wood);
    KovStandin_SetSubMaterial(multi, 1, tiles);
    KovStandin_SetNodeMaterial(node, multi);
    return node;
}

// A few nodes in a hierarchy, each with its pyramid, one of them moving over
// the animation range of four frames (0 to 3); a textured floor with two
// sub-materials (a bitmap and a baked procedural map), a photometric point
// light, a sky light with an image, a camera and a spline.
void BuildSampleScene()
{
    KovStandin_ClearScene();
    KovStandin_ClearMeshObjects();
    KovStandin_SetAnimRange(0, 3 * 160);
    INode* ground = AddSampleNode(L"Ground");
    KovStandin_SetNodeTM(ground, 0, Translation(0, 0, 0));
    INode* rig = AddSampleNode(L"Rig");
    KovStandin_SetNodeTM(rig, 0, Translation(0, 0, 10));
    INode* arm = AddSampleNode(L"Arm", rig);
    KovStandin_SetNodeTM(arm, 0, Translation(5, 0, 10));
    INode* orbiter = AddSampleNode(L"Orbiter", arm);
    for (int frame = 0; frame <= 3; ++frame)
        KovStandin_SetNodeTM(orbiter, frame * 160,
                             Translation(5.0f + 2.0f * float(frame), 1.0f * float(frame), 10));

    AddTexturedQuad(L"Floor");

    LightscapeLight* lamp = KovStandin_AddLight(Class_ID(0x30331006, 0x02454BD3), 532);
    KovStandin_SetLightIntensity(lamp, 0, 1500.0f);
    KovStandin_SetLightKelvin(lamp, 0, 3000.0f);
    INode* lampNode = KovStandin_AddNode(L"Lamp");
    KovStandin_SetNodeObject(lampNode, lamp);
    KovStandin_SetNodeTM(lampNode, 0, Translation(0, 0, 30));

    IParamBlock2* skyBlock = KovStandin_NewLightParamBlock(0);
    KovStandin_SetLightParamTexmap(skyBlock, 2,
                                   KovStandin_NewSkyMap(Class_ID(BMTEX_CLASS_ID, 0), L"sky.hdr", L"sky.hdr"));
    LightscapeLight* sky = KovStandin_AddLight(Class_ID(0x7BF61478, 0x522E4705), 0);
    KovStandin_AddLightReference(sky, KovStandin_ParamBlockTarget(skyBlock));
    KovStandin_SetNodeObject(KovStandin_AddNode(L"Sky"), sky);

    INode* camera = KovStandin_AddNode(L"Camera");
    KovStandin_SetNodeObject(camera, KovStandin_AddCamera());
    KovStandin_SetNodeTM(camera, 0, Translation(0, -40, 15));

    Object* path = KovStandin_AddShape(Class_ID(SPLINESHAPE_CLASS_ID, 0));
    KovStandin_SetShapeBoxes(path, Box3(Point3(0, 0, 0), Point3(20, 10, 0)),
                             Box3(Point3(0, 0, 0), Point3(20, 10, 0)));
    const int spline = KovStandin_AddSpline(path, false);
    KovStandin_AddKnot(path, spline, Point3(-5, 0, 0), Point3(0, 0, 0), Point3(5, 10, 0));
    KovStandin_AddKnot(path, spline, Point3(15, 10, 0), Point3(20, 0, 0), Point3(25, 0, 0));
    KovStandin_SetNodeObject(KovStandin_AddNode(L"Path"), path);
}

INode* FindNode(INode* node, const std::wstring& name)
{
    if (!node) return nullptr;
    if (name == node->GetName()) return node;
    for (int i = 0; i < node->NumberOfChildren(); ++i)
        if (INode* found = FindNode(node->GetChildNode(i), name)) return found;
    return nullptr;
}

IMenu* PluginMenu() { return GetCOREInterface()->GetMenuManager()->FindMenu(L"Tessaro"); }

// The menu an earlier run of the host left: "Tessaro" on the main menu bar,
// the actions of the table 0x7BAC66B7 in menu order.
void KeepMenuFromEarlierRun()
{
    IMenuManager* menus = GetCOREInterface()->GetMenuManager();
    ActionTable* table = GetCOREInterface()->GetActionManager()->FindTable(0x7BAC66B7);
    IMenu* menu = GetIMenu();
    menu->SetTitle(L"Tessaro");
    for (int command : {1035, 1036, 1038, 1040, 1037}) {
        IMenuItem* item = GetIMenuItem();
        item->SetActionItem(table ? table->GetAction(command) : nullptr);
        menu->AddItem(item, -1);
    }
    menus->RegisterMenu(menu, 0);
    IMenuItem* barItem = GetIMenuItem();
    barItem->SetSubMenu(menu);
    menus->GetMainMenuBar()->AddItem(barItem, -1);
    Say(L"kept menu \"Tessaro\" from an earlier run");
}

void PrintMenuBar()
{
    IMenu* bar = GetCOREInterface()->GetMenuManager()->GetMainMenuBar();
    for (int i = 0; i < bar->NumItems(); ++i) {
        IMenu* sub = bar->GetItem(i)->GetSubMenu();
        if (!sub) continue;
        std::wstring line = L"menu \"" + std::wstring(sub->GetTitle().data()) + L"\":";
        for (int k = 0; k < sub->NumItems(); ++k)
            line += L" \"" + std::wstring(sub->GetItem(k)->GetTitle().data()) + L"\"";
        Say(line);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // Line ends as printed, so that the output reads the same everywhere.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 2) {
        std::fputs("usage: kovmaxhost <plug-in .dle> [--save <path>] <action>...\n", stderr);
        return 1;
    }
    const std::wstring pluginPath = argv[1];
    std::vector<std::wstring> actions;
    const wchar_t* savePath = nullptr;
    std::wstring configFolder = L".";
    std::wstring tessaroFolder;
    bool keptMenu = false;
    for (int i = 2; i < argc; ++i) {
        const std::wstring a = argv[i];
        if (a == L"--kept-menu")
            keptMenu = true;
        else if (a == L"--save" && i + 1 < argc)
            savePath = argv[++i];
        else if (a == L"--config" && i + 1 < argc)
            configFolder = argv[++i];
        else if (a == L"--tessaro" && i + 1 < argc)
            tessaroFolder = argv[++i];
        else
            actions.push_back(a);
    }
    KovStandin_SetDir(APP_PLUGCFG_DIR, configFolder.c_str());
    std::unique_ptr<InstalledTessaro> installed;
    if (!tessaroFolder.empty()) installed.reset(new InstalledTessaro(tessaroFolder));

    wchar_t version[64];
    swprintf(version, 64, L"0x%08lX", static_cast<unsigned long>(VERSION_3DSMAX));
    Say(L"release " + std::to_wstring(KOV_MAXSDK_RELEASE) + L" (version " + version + L")");

    HMODULE plugin = LoadLibraryW(pluginPath.c_str());
    if (!plugin) {
        Say(L"cannot load " + pluginPath + L" (error " + std::to_wstring(GetLastError()) + L")");
        return 2;
    }
    auto libVersion = kovhost::Export<kovhost::LibVersionFn>(plugin, "LibVersion");
    auto libNumberClasses = kovhost::Export<kovhost::LibNumberClassesFn>(plugin, "LibNumberClasses");
    auto libClassDesc = kovhost::Export<kovhost::LibClassDescFn>(plugin, "LibClassDesc");
    auto libDescription = kovhost::Export<kovhost::LibDescriptionFn>(plugin, "LibDescription");
    if (!libVersion || !libNumberClasses || !libClassDesc) {
        Say(pluginPath + L" is no plug-in: refused");
        FreeLibrary(plugin);
        return 3;
    }
    const ULONG pluginVersion = libVersion();
    if (pluginVersion != VERSION_3DSMAX) {
        wchar_t theirs[64];
        swprintf(theirs, 64, L"0x%08lX", static_cast<unsigned long>(pluginVersion));
        Say(pluginPath + L" was built for version " + theirs + L", not " + version + L": refused");
        FreeLibrary(plugin);
        return 3;
    }
    const MCHAR* description = libDescription ? libDescription() : nullptr;
    Say(L"loaded " + pluginPath + L": " + (description ? description : L"(no description)"));

    // What the host does at start-up: register every class's action tables,
    // load the menus it kept, then create and start the global utility
    // plug-ins.
    IActionManager* actionManager = GetCOREInterface()->GetActionManager();
    std::vector<ClassDesc*> classes;
    for (int i = 0; i < libNumberClasses(); ++i) {
        ClassDesc* cd = libClassDesc(i);
        if (!cd) continue;
        for (int t = 0; t < cd->NumActionTables(); ++t)
            actionManager->RegisterActionTable(cd->GetActionTable(t));
        classes.push_back(cd);
    }
    if (keptMenu) KeepMenuFromEarlierRun();
    std::vector<GUP*> started;
    for (ClassDesc* cd : classes) {
        if (cd->SuperClassID() != GUP_CLASS_ID) continue;
        GUP* gup = static_cast<GUP*>(cd->Create(FALSE));
        if (!gup) continue;
        const DWORD result = gup->Start();
        Say(L"started \"" + std::wstring(cd->ClassName() ? cd->ClassName() : L"") + L"\" (" +
            std::to_wstring(result) + L")");
        started.push_back(gup);
    }
    if (started.empty()) {
        Say(L"no global utility plug-in in " + pluginPath);
        return 4;
    }
    PrintMenuBar();

    BuildSampleScene();
    KovStandin_AnswerSaveDialog(savePath);
    HHOOK hook = SetWindowsHookExW(WH_CBT, AnswerDialogs, nullptr, GetCurrentThreadId());

    int status = 0;
    for (const std::wstring& action : actions) {
        if (action.compare(0, 6, L"touch:") == 0) {
            INode* node = FindNode(KovStandin_RootNode(), action.substr(6));
            AnimHandle key = node ? Animatable::GetHandleByAnim(node) : 0;
            KovStandin_SendNodeEvent(17, &key, 1);
            Say(L"changed node \"" + action.substr(6) + L"\"" + (node ? L"" : L" (no such node)"));
            continue;
        }
        if (action.compare(0, 7, L"notify:") == 0) {
            const int code = _wtoi(action.substr(7).c_str());
            BroadcastNotification(code);
            Say(L"notified " + std::to_wstring(code));
            PrintMenuBar();
            continue;
        }
        IMenu* menu = PluginMenu();
        ActionItem* item = nullptr;
        for (int k = 0; menu && k < menu->NumItems() && !item; ++k)
            if (Trimmed(menu->GetItem(k)->GetTitle().data()) == Trimmed(action))
                item = menu->GetItem(k)->GetActionItem();
        if (!item) {
            Say(L"no menu item \"" + action + L"\"");
            status = 5;
            break;
        }
        Say(L"action \"" + action + L"\"");
        item->ExecuteAction();
    }

    UnhookWindowsHookEx(hook);
    for (GUP* gup : started) gup->Stop();
    for (GUP* gup : started) gup->DeleteThis();
    Say(L"stopped");
    return status;
}
