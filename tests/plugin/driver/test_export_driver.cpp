// The export driver: the scene pass of a file export, the layer pass, the
// progress bar and cancel flag, per-frame exports, the hair-and-fur texts
// and the failures of file exports.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ExportTest.h"
#include "FileFailures.h"
#include "HairAndFurScripts.h"
#include "MessageBoxWatcher.h"

namespace kovtest {
namespace {

using kovtest::readFile;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Root children in order; a hidden group node whose visible child is
// exported inside its group, its own transform after the child's group; a
// node without an object leaves an empty group.
TEST_F(ExportTest, FileExportWritesModuleRootGroupAndChildren)
{
    INode* box = AddGeometry(L"Box001");
    KovStandin_SetNodeTM(box, 0, Translation(10, 0, 0));
    INode* group = KovStandin_AddNode(L"Group01");
    KovStandin_SetNodeObject(group, KovStandin_AddObject(HELPER_CLASS_ID, Class_ID(0x876234, 0)));
    KovStandin_SetHidden(group, true);
    KovStandin_SetNodeTM(group, 0, Translation(0, 0, 2));
    INode* sphere = AddGeometry(L"Sphere01", group);
    KovStandin_SetNodeTM(sphere, 0, Translation(0, 5, 0));
    KovStandin_AddNode(L"Dummy01");

    const std::string path = Scratch("scene.zev");
    EXPECT_TRUE(MakeExporter()->Export(path, false, true, false));
    EXPECT_BYTES(FileStart() +
                     "\n"
                     "group \"object\" {\n"
                     "flags 0\n"
                     "\n"
                     "group \"Box001\" {\n"
                     "#print \"mesh Box001\"\n"
                     "transform 1 0 0 0 0 1 0 0 0 0 1 0 10 0 0 1\n"
                     "}\n"
                     "\n"
                     "group \"Group01\" {\n"
                     "\n"
                     "group \"Sphere01\" {\n"
                     "#print \"mesh Sphere01\"\n"
                     "transform 1 0 0 0 0 1 0 0 0 0 1 0 0 5 -2 1\n"
                     "}\n"
                     "transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 2 1\n"
                     "}\n"
                     "\n"
                     "group \"Dummy01\" {\n"
                     "}\n"
                     "}\n",
                 readFile(path));
}

// Cameras, when their switch is on, come right after the flags directive.
TEST_F(ExportTest, CamerasBeforeTheHierarchy)
{
    options->cameras = true;
    AddGeometry(L"Box001");
    const std::string path = Scratch("cameras.zev");
    MakeExporter()->Export(path, false, true, false);
    EXPECT_BYTES(FileStart() +
                     "\n"
                     "group \"object\" {\n"
                     "flags 0\n"
                     "#print \"cameras under Scene Root\"\n"
                     "\n"
                     "group \"Box001\" {\n"
                     "#print \"mesh Box001\"\n"
                     "transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
                     "}\n"
                     "}\n",
                 readFile(path));
}

// Layers in the layer manager's order, every node directly in its layer's
// group whatever its parent, world transforms; flags 1 in every layer and
// node group; a hidden node (by its layer too) writes only its group; an
// empty layer writes only its flags.
TEST_F(ExportTest, LayerPass)
{
    options->layers = true;
    INode* box = AddGeometry(L"Box001");
    KovStandin_SetNodeTM(box, 0, Translation(10, 0, 0));
    INode* hidden = AddGeometry(L"Hidden01");
    KovStandin_SetHidden(hidden, true);
    const int lights = KovStandin_AddLayer(L"Lights");
    INode* lamp = KovStandin_AddNode(L"Lamp01", box);
    KovStandin_SetNodeObject(lamp, KovStandin_AddObject(LIGHT_CLASS_ID, Class_ID(0x1011, 0)));
    KovStandin_SetNodeTM(lamp, 0, Translation(0, 0, 3));
    KovStandin_SetNodeLayer(lamp, lights);
    KovStandin_AddLayer(L"Empty");
    const int off = KovStandin_AddLayer(L"Off");
    KovStandin_SetLayerHidden(off, true);
    KovStandin_SetNodeLayer(AddGeometry(L"InHiddenLayer"), off);

    const std::string path = Scratch("layers.zev");
    MakeExporter()->Export(path, false, true, false);
    EXPECT_BYTES(FileStart() +
                     "\n"
                     "group \"object\" {\n"
                     "flags 1\n"
                     "\n"
                     "group \"0\" {\n"
                     "flags 1\n"
                     "\n"
                     "group \"Box001\" {\n"
                     "flags 1\n"
                     "#print \"mesh Box001\"\n"
                     "transform 1 0 0 0 0 1 0 0 0 0 1 0 10 0 0 1\n"
                     "}\n"
                     "\n"
                     "group \"Hidden01\" {\n"
                     "flags 1\n"
                     "}\n"
                     "}\n"
                     "\n"
                     "group \"Lights\" {\n"
                     "flags 1\n"
                     "\n"
                     "group \"Lamp01\" {\n"
                     "flags 1\n"
                     "#print \"light Lamp01\"\n"
                     "transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 3 1\n"
                     "}\n"
                     "}\n"
                     "\n"
                     "group \"Empty\" {\n"
                     "flags 1\n"
                     "}\n"
                     "\n"
                     "group \"Off\" {\n"
                     "flags 1\n"
                     "\n"
                     "group \"InHiddenLayer\" {\n"
                     "flags 1\n"
                     "}\n"
                     "}\n"
                     "}\n",
                 readFile(path));
    // The progress counts the layers' nodes: 4 of them.
    EXPECT_EQ(KovStandin_Calls(L"ProgressUpdate"),
              (std::vector<std::wstring>{
                  L"ProgressUpdate(25, 0, \"Box001\")", L"ProgressUpdate(50, 0, \"Hidden01\")",
                  L"ProgressUpdate(75, 0, \"Lamp01\")", L"ProgressUpdate(100, 0, \"InHiddenLayer\")"}));
    EXPECT_TRUE(KovStandin_Calls(L"GetCancel").empty());
}

TEST_F(ExportTest, ProgressRuns33_66_100)
{
    AddGeometry(L"Box001");
    AddGeometry(L"Box002");
    MakeExporter()->Export(Scratch("progress.zev"), false, true, false);
    EXPECT_EQ(KovStandin_Calls(L"ProgressUpdate"),
              (std::vector<std::wstring>{L"ProgressUpdate(33, 0, \"Scene Root\")",
                                         L"ProgressUpdate(66, 0, \"Box001\")",
                                         L"ProgressUpdate(100, 0, \"Box002\")"}));
}

// A folder of its own under bin\export_test, emptied; its path ends in a
// backslash.
std::wstring EmptyFolder(const std::wstring& name)
{
    const std::wstring folder = L"export_test\\" + name + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const std::wstring& file : FilesIn(folder)) DeleteFileW((folder + file).c_str());
    return folder;
}

void WriteText(const std::wstring& path, const char* text)
{
    std::FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
}

const char kLastExport[] = "the scene of the last export\n";

// A cancel during a child's visit: its own children are left out, and so is
// every further sibling. What the pass wrote is dropped without a word: the
// file that stood at the path stays byte for byte, where none stood none is
// made, and no other file is left; the export answers that it is not
// complete. Without the cancel the same export replaces the file.
TEST_F(ExportTest, CancelKeepsTheFileThatStoodThere)
{
    INode* a = AddGeometry(L"A");
    AddGeometry(L"A1", a);
    AddGeometry(L"B");
    const struct {
        const char* what;
        bool stood;  // a file of the last export at the path
        int cancelOnQuery;
        std::vector<std::string> conversions;
    } cases[] = {
        {"over a file", true, 2, {"mesh A"}},  // query 2: before A's first child
        {"no file before", false, 2, {"mesh A"}},
        {"before the last sibling", true, 3, {"mesh A1", "mesh A"}},
        {"not cancelled", true, 0, {"mesh A1", "mesh A", "mesh B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring folder = EmptyFolder(L"cancel");
        if (c.stood) WriteText(folder + L"scene.zev", kLastExport);
        KovStandin_SetCancelOnQuery(c.cancelOnQuery);
        MessageBoxWatcher boxes;
        const std::unique_ptr<TestExporter> exporter = MakeExporter();
        EXPECT_EQ(exporter->Export(WideToNarrow((folder + L"scene.zev").c_str()), false, true, false),
                  c.cancelOnQuery == 0);
        EXPECT_EQ(exporter->conversions, c.conversions);
        EXPECT_TRUE(boxes.shown.empty());
        const std::string bytes = readFile(WideToNarrow((folder + L"scene.zev").c_str()));
        if (c.cancelOnQuery == 0)
            EXPECT_EQ(bytes.compare(0, 20, "//---kovane:dal:7---"), 0);
        else
            EXPECT_BYTES(c.stood ? kLastExport : "", bytes);
        EXPECT_EQ(FilesIn(folder),
                  c.stood || c.cancelOnQuery == 0 ? std::vector<std::wstring>{L"scene.zev"}
                                                  : std::vector<std::wstring>{});
    }
}

// The conversion text runs before anything of the pass, the delete text
// after the root group; with the switch off neither runs.
TEST_F(ExportTest, HairAndFurTextsAroundThePass)
{
    AddGeometry(L"Box001");
    MakeExporter()->Export(Scratch("nohair.zev"), false, true, false);
    EXPECT_TRUE(KovStandin_Calls(L"ExecuteMAXScriptScript").empty());

    options->hairAndFur = true;
    KovStandin_ClearCalls();
    MakeExporter()->Export(Scratch("hair.zev"), false, true, false);
    std::vector<std::wstring> order;
    for (const std::wstring& call : KovStandin_Calls()) {
        if (call.compare(0, 14, L"ProgressUpdate") == 0 ||
            call.compare(0, 22, L"ExecuteMAXScriptScript") == 0)
            order.push_back(call);
    }
    EXPECT_EQ(order, (std::vector<std::wstring>{
                         ScriptCall(HairAndFurToSplinesScript), L"ProgressUpdate(50, 0, \"Scene Root\")",
                         L"ProgressUpdate(100, 0, \"Box001\")", ScriptCall(DeleteHairAndFurSplinesScript)}));
}

// The conversion text keeps the attribute as it is and remembers what it
// made; the delete text deletes only that, never every shape that has the
// attribute's property.
TEST(HairAndFurScripts, DeleteOnlyWhatTheConversionMade)
{
    const std::wstring convert = HairAndFurToSplinesScript;
    EXPECT_NE(convert.find(L"(\ntessaro_hair_and_fur_data = attributes tessaro_hair_and_fur_data\n"),
              std::wstring::npos);
    size_t at = 0;
    for (const wchar_t* parameter :
         {L"tessaro_start_radius type:#float default:1\n", L"tessaro_end_radius type:#float default:1\n",
          L"tessaro_delete type:#boolean default:True\n", L"tessaro_root_color type:#color\n",
          L"tessaro_tip_color type:#color\n", L"tessaro_hue type:#float default:10\n",
          L"tessaro_value type:#float default:50\n"}) {
        const size_t found = convert.find(parameter, at);
        ASSERT_NE(found, std::wstring::npos) << parameter;
        at = found;
    }
    EXPECT_NE(convert.find(L"for OBJ in Geometry where OBJ.modifiers[#Hair_and_Fur]!=undefined do\n"),
              std::wstring::npos);
    EXPECT_NE(convert.find(L"obj = OBJ.modifiers[#Hair_and_Fur].ConvertHairsToSplines instance:OBJ\n"),
              std::wstring::npos);
    EXPECT_NE(convert.find(L"append tessaro_hair_and_fur_nodes obj\n"), std::wstring::npos);

    const std::wstring remove = DeleteHairAndFurSplinesScript;
    EXPECT_EQ(remove.find(L"Shapes"), std::wstring::npos);
    EXPECT_EQ(remove.find(L"isProperty"), std::wstring::npos);
    EXPECT_NE(remove.find(L"for OBJ in tessaro_hair_and_fur_nodes where isValidNode OBJ do delete OBJ\n"),
              std::wstring::npos);
    EXPECT_NE(remove.find(L"tessaro_hair_and_fur_nodes = #()\n"), std::wstring::npos);
}

// Both texts do all their work with undo off: after the declarations of
// the globals (outside the block, whose variables would be its own) comes
// one undo-off block that ends with the text, so no statement escapes it.
TEST(HairAndFurScripts, BothRunWithUndoOff)
{
    for (const wchar_t* script : {HairAndFurToSplinesScript, DeleteHairAndFurSplinesScript}) {
        const std::wstring text = script;
        SCOPED_TRACE(WideToNarrow(text.substr(0, 60).c_str()));
        const size_t block = text.find(L"with undo off\n(\n");
        ASSERT_NE(block, std::wstring::npos);
        for (size_t line = 0; line < block; line = text.find(L'\n', line) + 1)
            EXPECT_EQ(text.compare(line, 7, L"global "), 0) << WideToNarrow(text.substr(line, 40).c_str());
        int depth = 0;
        size_t closed = std::wstring::npos;
        for (size_t i = block + 14; i < text.size() && closed == std::wstring::npos; ++i) {
            if (text[i] == L'(') ++depth;
            if (text[i] == L')' && --depth == 0) closed = i;
        }
        EXPECT_EQ(closed, text.size() - 2);
        EXPECT_EQ(text.back(), L'\n');
    }
}

// The conversion text reads every value from the hair object before the
// conversion rebinds OBJ to the new spline, and sets each parameter from
// the value the attribute's table names, once the attribute is on the
// spline; tessaro_delete keeps its default. A swapped root and tip, or a
// value read after the conversion, would pass the test above.
TEST(HairAndFurScripts, ParametersFromTheModifiersValues)
{
    const std::wstring text = HairAndFurToSplinesScript;
    EXPECT_NE(text.find(L"parameters data\n"), std::wstring::npos);
    const size_t converted =
        text.find(L"obj = OBJ.modifiers[#Hair_and_Fur].ConvertHairsToSplines instance:OBJ\n");
    const size_t added = text.find(L"custAttributes.add obj tessaro_hair_and_fur_data\n");
    ASSERT_NE(converted, std::wstring::npos);
    ASSERT_NE(added, std::wstring::npos);
    EXPECT_LT(converted, added);

    struct Pair {
        const wchar_t* set;   // the spline's property
        const wchar_t* read;  // the hair object's, or its modifier's, property
    };
    const Pair pairs[] = {
        {L"tessaro_start_radius", L"HairRootThickness"},
        {L"tessaro_end_radius", L"HairTipThickness"},
        {L"tessaro_root_color", L"MaterialRootColor"},
        {L"tessaro_tip_color", L"MaterialTipColor"},
        {L"tessaro_hue", L"MaterialHueVariation"},
        {L"tessaro_value", L"MaterialValueVariation"},
        {L"name", L"name"},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.set);
        // "<variable> = <something>.<read>" on a line of its own.
        const size_t read = text.find(L"." + std::wstring(p.read) + L"\n");
        ASSERT_NE(read, std::wstring::npos);
        EXPECT_LT(read, converted);
        const size_t lineStart = text.rfind(L'\n', read) + 1;
        const size_t equals = text.find(L" = ", lineStart);
        ASSERT_LT(equals, read);
        std::wstring variable = text.substr(lineStart, equals - lineStart);
        variable.erase(0, variable.find_first_not_of(L' '));
        if (variable.compare(0, 6, L"local ") == 0) variable.erase(0, 6);
        const size_t set = text.find(L"obj." + std::wstring(p.set) + L" = " + variable + L"\n");
        ASSERT_NE(set, std::wstring::npos) << variable;
        if (std::wstring(p.set) != L"name") EXPECT_GT(set, added);
    }
    EXPECT_EQ(text.find(L"obj.tessaro_delete"), std::wstring::npos);
}

// An exception in the pass: the delete text still runs, the user is told
// which file and why, the file that was there stays as it was, no
// temporary file is left, and nothing reaches the caller.
TEST_F(ExportTest, ExceptionInThePassDeletesTheHairAndIsTold)
{
    options->hairAndFur = true;
    AddGeometry(L"Box001");
    AddGeometry(L"Bad01");
    CreateDirectoryW(L"export_test\\throws", nullptr);
    const std::string path = "export_test\\throws\\throws.zev";
    {
        FILE* good = std::fopen(path.c_str(), "wb");
        ASSERT_NE(good, nullptr);
        std::fputs("the good scene\n", good);
        std::fclose(good);
    }
    auto exporter = MakeExporter();
    exporter->throwsAt = L"Bad01";
    MessageBoxWatcher boxes;
    bool result = true;
    EXPECT_NO_THROW(result = exporter->Export(path, false, true, false));
    EXPECT_FALSE(result);
    EXPECT_EQ(exporter->sceneApi, nullptr);
    EXPECT_EQ(KovStandin_Calls(L"ExecuteMAXScriptScript"),
              (std::vector<std::wstring>{ScriptCall(HairAndFurToSplinesScript),
                                         ScriptCall(DeleteHairAndFurSplinesScript)}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, L"Error");
    EXPECT_EQ(boxes.shown[0].text,
              L"Could not write the file \"export_test\\throws\\throws.zev\":\nconversion failed");
    EXPECT_EQ(boxes.shown[0].owner, GetCOREInterface()->GetMAXHWnd());
    EXPECT_EQ(boxes.shown[0].buttons, 1);
    EXPECT_TRUE(boxes.shown[0].icon);
    EXPECT_EQ(readFile(path), "the good scene\n");
    EXPECT_EQ(FilesIn(L"export_test\\throws"), (std::vector<std::wstring>{L"throws.zev"}));
    DeleteFileA(path.c_str());
}

// The host's wide path reaches the scene library as UTF-8: the file is
// written under its own name, for a single file and for frame files.
TEST_F(ExportTest, NonAsciiPathWritesThere)
{
    const std::wstring folder = L"export_test\\\u00d1and\u00fa \u65e5\u672c";
    CreateDirectoryW(folder.c_str(), nullptr);
    AddGeometry(L"Box001");
    const std::wstring file = folder + L"\\sc\u00e8ne.zev";
    DeleteFileW(file.c_str());
    EXPECT_TRUE(MakeExporter()->Export(PathToUtf8(file.c_str()), false, true, false));
    FILE* written = _wfopen(file.c_str(), L"rb");
    ASSERT_NE(written, nullptr);
    char start[20] = {};
    EXPECT_EQ(std::fread(start, 1, 19, written), 19u);
    std::fclose(written);
    EXPECT_STREQ(start, "//---kovane:dal:7--");

    KovStandin_SetAnimRange(0, 160);
    EXPECT_TRUE(MakeExporter()->Export(PathToUtf8(file.c_str()), false, true, true));
    EXPECT_TRUE(Exists(folder + L"\\sc\u00e8ne0000.zev"));
    EXPECT_TRUE(Exists(folder + L"\\sc\u00e8ne0001.zev"));
    EXPECT_TRUE(Exists(folder + L"\\sc\u00e8ne.py"));
}

// Three frames' length: four frame files, the script with 3 frames, the
// adjustments only in 0000, no transform animation in any, the time set per
// frame and left at the last; both animation switches back on afterwards.
TEST_F(ExportTest, PerFrameExportOfThreeFrames)
{
    options->hairAndFur = true;
    INode* box = AddGeometry(L"Box001");
    KovStandin_SetNodeTM(box, 0, Translation(0, 0, 0));
    KovStandin_SetNodeTM(box, 160, Translation(1, 0, 0));
    KovStandin_SetNodeTM(box, 320, Translation(2, 0, 0));
    const std::string base = "export_test\\shot";
    for (const char* suffix : {"0000.zev", "0001.zev", "0002.zev", "0003.zev", "0004.zev", ".py"})
        DeleteFileA((base + suffix).c_str());

    EXPECT_TRUE(MakeExporter()->Export(base + ".zev", false, true, true));

    for (const char* suffix : {"0000.zev", "0001.zev", "0002.zev", "0003.zev", ".py"})
        EXPECT_TRUE(Exists(base + suffix)) << suffix;
    EXPECT_FALSE(Exists(base + "0004.zev"));
    EXPECT_NE(readFile(base + ".py").find("    last_frame = 3\r\n"), std::string::npos);
    const std::string frame =
        "\n"
        "group \"object\" {\n"
        "flags 0\n"
        "\n"
        "group \"Box001\" {\n"
        "#print \"mesh Box001\"\n";
    EXPECT_BYTES(FileStart(true) + frame + "transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n}\n}\n",
                 readFile(base + "0000.zev"));
    EXPECT_BYTES(FileStart(false) + frame + "transform 1 0 0 0 0 1 0 0 0 0 1 0 1 0 0 1\n}\n}\n",
                 readFile(base + "0001.zev"));
    EXPECT_BYTES(FileStart(false) + frame + "transform 1 0 0 0 0 1 0 0 0 0 1 0 2 0 0 1\n}\n}\n",
                 readFile(base + "0003.zev"));

    EXPECT_EQ(KovStandin_Calls(L"SetTime"),
              (std::vector<std::wstring>{L"SetTime(0, 1)", L"SetTime(160, 1)", L"SetTime(320, 1)",
                                         L"SetTime(480, 1)"}));
    EXPECT_EQ(GetCOREInterface()->GetTime(), 480);
    // Conversion and delete text around each of the four frame files.
    const std::vector<std::wstring> scripts = KovStandin_Calls(L"ExecuteMAXScriptScript");
    ASSERT_EQ(scripts.size(), 8u);
    for (size_t i = 0; i < scripts.size(); ++i)
        EXPECT_EQ(scripts[i], ScriptCall(i % 2 ? DeleteHairAndFurSplinesScript : HairAndFurToSplinesScript))
            << i;
    EXPECT_TRUE(options->transformAnimations);
    EXPECT_TRUE(options->cameraAnimations);
}

// A cancel in a per-frame export over the files of the last one: the cancel
// flag is tested before every frame, not only the first (query 2 is the one
// before Box001 in the pass of frame 0000, query 4 the one in the pass of
// 0001). The frames finished before the cancel stay; the frame whose pass
// was cancelled is not replaced, so no frame file holds part of a scene; no
// script is written, since it would import the frames left out; no other
// file is left; the switches come back as they were.
TEST_F(ExportTest, PerFrameCancelLeavesNoPartOfAFrame)
{
    AddGeometry(L"Box001");
    const char kLastFrame[] = "frame 1 of the last export\n";
    const char kLastScript[] = "the script of the last export\n";
    const std::string frame0 = FileStart(true) +
                               "\n"
                               "group \"object\" {\n"
                               "flags 0\n"
                               "\n"
                               "group \"Box001\" {\n"
                               "#print \"mesh Box001\"\n"
                               "transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
                               "}\n"
                               "}\n";
    const struct {
        const char* what;
        int cancelOnQuery;
        bool frame0Replaced;
        size_t framesStarted;
    } cases[] = {
        {"cancel before the first frame", 1, false, 0},
        {"cancel during the first frame", 2, false, 1},
        {"cancel before the second frame", 3, true, 1},
        {"cancel during the second frame", 4, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring folder = EmptyFolder(L"edge");
        WriteText(folder + L"edge0000.zev", kLastExport);
        WriteText(folder + L"edge0001.zev", kLastFrame);
        WriteText(folder + L"edge.py", kLastScript);
        const std::string base = WideToNarrow((folder + L"edge").c_str());
        KovStandin_SetCancelOnQuery(c.cancelOnQuery);
        KovStandin_ClearCalls();
        options->transformAnimations = true;
        options->cameraAnimations = false;
        MessageBoxWatcher boxes;
        EXPECT_FALSE(MakeExporter()->Export(base + ".zev", false, true, true));
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_BYTES(c.frame0Replaced ? frame0 : std::string(kLastExport), readFile(base + "0000.zev"));
        EXPECT_BYTES(kLastFrame, readFile(base + "0001.zev"));
        EXPECT_BYTES(kLastScript, readFile(base + ".py"));
        EXPECT_EQ(FilesIn(folder), (std::vector<std::wstring>{L"edge.py", L"edge0000.zev", L"edge0001.zev"}));
        EXPECT_EQ(KovStandin_Calls(L"SetTime").size(), c.framesStarted);
        EXPECT_TRUE(options->transformAnimations);
        EXPECT_FALSE(options->cameraAnimations);
    }
}

// A range that ends before it starts has no frame: the user is told, and
// neither the script nor a frame file is written; the switches stay.
TEST_F(ExportTest, PerFrameExportOfAnEmptyRangeTellsTheUser)
{
    AddGeometry(L"Box001");
    const std::string base = "export_test\\empty";
    for (const char* suffix : {"0000.zev", ".py"}) DeleteFileA((base + suffix).c_str());
    KovStandin_SetAnimRange(480, 0);
    MessageBoxWatcher boxes;
    EXPECT_FALSE(MakeExporter()->Export(base + ".zev", false, true, true));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, L"Error");
    EXPECT_EQ(boxes.shown[0].text,
              L"The animation range ends before it starts: there is no frame to export, and nothing was "
              L"written.");
    EXPECT_FALSE(Exists(base + ".py"));
    EXPECT_FALSE(Exists(base + "0000.zev"));
    EXPECT_TRUE(KovStandin_Calls(L"SetTime").empty());
    EXPECT_TRUE(options->transformAnimations);
    EXPECT_TRUE(options->cameraAnimations);
}

}  // namespace
}  // namespace kovtest
