// Light conversion: names and the running counter, photometric point and IES
// lights, omni lights, sky light maps, the web file search, the web
// orientation, and the export step of a light node.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "LightTestSupport.h"
#include "SceneExporter.h"
#include "Utilities.h"

namespace kovtest {
namespace {

const char kMicroTriangle[] =
    "geometry \"triangles\" {\n"
    "\"vertices\" [ 0 0 0,0.001 0.001 0.001,0.002 0.002 0.002 ] ,\n"
    "\"triangles\" [ 0,1,2 ] ,\n"
    "}\n";

// A point light object in place: the transform (if any), the micro
// triangle, the material with its one surface shader.
std::string PointLight(const std::string& object, const std::string& material, const std::string& shader,
                       const std::string& transform = "")
{
    return "object \"" + object + "\" {\n" + transform + kMicroTriangle + "material \"" + material +
           "\" {\n" + shader + "}\n}\n";
}

std::string PointShader(const std::string& lumen, const std::string& power, const std::string& color)
{
    return "surface \"kov_point_light\" {\n\"lumen\" " + lumen + ",\n\"power\" " + power + ",\n\"color\" " +
           color + ",\n}\n";
}

// A photometric point light: power from the intensity truncated and colour
// from the colour temperature, both at the export time.
TEST_F(LightTest, PhotometricPointLight)
{
    LightscapeLight* light = Photometric(532);
    KovStandin_SetLightIntensity(light, 0, 1500.9f);
    KovStandin_SetLightIntensity(light, 160, 99.9f);
    KovStandin_SetLightKelvin(light, 0, 6500.0f);
    KovStandin_SetLightKelvin(light, 160, 3000.0f);
    INode* node = Node(L"Lamp", light);

    EXPECT_BYTES(PointLight("Lamp", "Lamp0", PointShader("on", "99", "0.947718 0.681585 0.404217")),
                 Convert(node, 160));
    EXPECT_EQ(KovStandin_Calls(L"Get"),
              (std::vector<std::wstring>{L"GetIntensity(160, 0, 0)", L"GetKelvin(160, 0, 0)"}));
    EXPECT_EQ(KovStandin_Calls(L"EvalWorldState"),
              (std::vector<std::wstring>{L"EvalWorldState(\"Lamp\", 160, 1)"}));
}

// Every call takes the next number, also when it writes nothing; the object
// keeps the node's name.
TEST_F(LightTest, CounterNamesTheMaterials)
{
    // Switched off, a photometric light is not tried as an omni light, even
    // one that would pass the omni test.
    LightscapeLight* photometric = Photometric(0);
    KovStandin_SetLightConvertible(photometric, kOmni);
    KovStandin_SetLightIntensity(photometric, 0, 9.0f);
    LightscapeLight* omni = KovStandin_AddLight(kOmni, 0);
    KovStandin_SetLightIntensity(omni, 0, 3.0f);
    INode* first = Node(L"Lamp", omni);
    INode* second = Node(L"Lamp", omni);
    INode* skipped = Node(L"Off", photometric);

    const std::string shader = PointShader("off", "3", "1 1 1");
    EXPECT_BYTES(PointLight("Lamp", "Lamp0", shader), Convert(first));
    EXPECT_BYTES(PointLight("Lamp", "Lamp1", shader), Convert(second));
    options->photometricLights = false;
    EXPECT_BYTES("", Convert(skipped));
    EXPECT_BYTES(PointLight("Lamp", "Lamp3", shader), Convert(first));
    EXPECT_EQ(converter->lightCounter, 4);
}

// Lights that are not converted write nothing.
TEST_F(LightTest, UnsupportedLightsWriteNothing)
{
    struct {
        const char* label;
        Class_ID classId;
        int type;
        Class_ID alsoConvertsTo;
    } const cases[] = {
        {"photometric, other type", kPhotometric, 534, Class_ID()},
        // Not tried as an omni light either.
        {"photometric, omni type code", kPhotometric, 0, kOmni},
        {"omni class, not of omni type", kOmni, 1, Class_ID()},
        {"other light class", Class_ID(0x1012, 0), 0, Class_ID()},
    };
    for (const auto& c : cases) {
        LightscapeLight* light = KovStandin_AddLight(c.classId, c.type);
        KovStandin_SetLightConvertible(light, c.alsoConvertsTo);
        KovStandin_SetLightIntensity(light, 0, 10.0f);
        EXPECT_BYTES("", Convert(Node(L"L", light))) << c.label;
    }
    // A node that shows no object (or no light) at the export time.
    EXPECT_BYTES("", Convert(KovStandin_AddNode(L"Empty")));
    INode* box = KovStandin_AddNode(L"Box");
    KovStandin_SetNodeObject(box, KovStandin_AddObject(GEOMOBJECT_CLASS_ID, Class_ID(9, 0)));
    EXPECT_BYTES("", Convert(box));
}

// A standard omni light: lumen off, its intensity at the export time
// truncated toward zero, its colour as the host gives it (0 to 1).
TEST_F(LightTest, OmniLight)
{
    LightscapeLight* omni = KovStandin_AddLight(kOmni, 0);
    KovStandin_SetLightIntensity(omni, 0, 5.0f);
    KovStandin_SetLightIntensity(omni, 160, 42.7f);
    KovStandin_SetLightColor(omni, Point3(0.5f, 0.25f, 1.0f));
    EXPECT_BYTES(PointLight("Omni01", "Omni010", PointShader("off", "42", "0.5 0.25 1")),
                 Convert(Node(L"Omni01", omni), 160));
    EXPECT_EQ(KovStandin_Calls(L"GetIntensity"), (std::vector<std::wstring>{L"GetIntensity(160, 0, 0)"}));
    // The colour is the one at time 0, not at the export time.
    const std::vector<std::wstring> colorCalls = KovStandin_Calls(L"GetRGBColor");
    ASSERT_EQ(colorCalls.size(), 1u);
    EXPECT_EQ(colorCalls[0].rfind(L"GetRGBColor(0, ", 0), 0u) << colorCalls[0];

    // Intensities without a 32-bit integer form.
    LightscapeLight* negative = KovStandin_AddLight(kOmni, 0);
    KovStandin_SetLightIntensity(negative, 0, -7.9f);
    EXPECT_BYTES(PointLight("N", "N1", PointShader("off", "-7", "1 1 1")), Convert(Node(L"N", negative)));
    LightscapeLight* huge = KovStandin_AddLight(kOmni, 0);
    KovStandin_SetLightIntensity(huge, 0, 1e20f);
    EXPECT_BYTES(PointLight("H", "H2", PointShader("off", "2147483647", "1 1 1")), Convert(Node(L"H", huge)));
    // Not finite: the default power and colour, told in one error line.
    LightscapeLight* nan = KovStandin_AddLight(kOmni, 0);
    KovStandin_SetLightIntensity(nan, 0, std::nanf(""));
    KovStandin_SetLightColor(nan, Point3(std::nanf(""), 0.5f, INFINITY));
    EXPECT_BYTES(
        "#error \"X: 1 x power not finite, set to the default; 1 x color not finite, set to white\"\n" +
            PointLight("X", "X3", PointShader("off", "100", "1 1 1")),
        Convert(Node(L"X", nan)));
}

// Files of the web file search, in the test's folder.
class WebFileTest : public LightTest {
protected:
    void SetUp() override
    {
        LightTest::SetUp();
        CreateDirectoryW(L"web", nullptr);
        Touch(L"web\\lamp.IES");
        Touch(L"direct.ies");
        Touch(L"web\\lamp.txt");
        CreateDirectoryW(L"web\\sub", nullptr);
        Touch(L"web\\sub\\deep.ies");
        Touch(L"web\\\u706f.ies");
        Touch(L"web\\..lamp.ies");
    }

    static void Touch(const wchar_t* path)
    {
        HANDLE file =
            CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }

    static void SetWebDirs(std::vector<const wchar_t*> dirs)
    {
        KovStandin_SetAssetDirs(3, dirs.data(), int(dirs.size()));
    }

    // A web-distribution point light with the file name and rotations.
    LightscapeLight* WebLight(const wchar_t* fileName, float rx = 0, float ry = 0, float rz = 0)
    {
        LightscapeLight* light = Photometric(532);
        KovStandin_SetLightDistribution(light, 3);
        KovStandin_SetLightIntensity(light, 0, 800.0f);
        KovStandin_SetLightKelvin(light, 0, 6500.0f);
        IParamBlock2* block = KovStandin_NewLightParamBlock(3);
        KovStandin_SetLightParamStr(block, 0, fileName);
        KovStandin_SetLightParamFloat(block, 1, rx);
        KovStandin_SetLightParamFloat(block, 2, ry);
        KovStandin_SetLightParamFloat(block, 3, rz);
        KovStandin_SetLightParamBlock(light, block);
        return light;
    }
};

TEST_F(WebFileTest, ResolveMapFile)
{
    Interface* ip = GetCOREInterface();
    // An existing file is taken as it is, before any folder is asked.
    EXPECT_STREQ(ResolveMapFile(ip, 3, WStr(L"direct.ies")).data(), L"direct.ies");
    // Folders with and without the closing backslash; the first that holds
    // the file wins; a name with a folder part is appended unchanged.
    SetWebDirs({L"missing", L"web", L"web\\"});
    EXPECT_STREQ(ResolveMapFile(ip, 3, WStr(L"lamp.IES")).data(), L"web\\lamp.IES");
    SetWebDirs({L"web\\"});
    EXPECT_STREQ(ResolveMapFile(ip, 3, WStr(L"lamp.IES")).data(), L"web\\lamp.IES");
    SetWebDirs({L"web"});
    EXPECT_STREQ(ResolveMapFile(ip, 3, WStr(L"sub\\deep.ies")).data(), L"web\\sub\\deep.ies");
    // Only the folders of the kind asked for; nothing found gives "".
    EXPECT_STREQ(ResolveMapFile(ip, 1, WStr(L"lamp.IES")).data(), L"");
    EXPECT_STREQ(ResolveMapFile(ip, 3, WStr(L"nowhere.ies")).data(), L"");
}

// A network share as Wine serves one: the folder dosdevices\unc\<server>\share
// of the prefix is \\<server>\share, here with lamp.ies in it; the server is
// named after this process. root is empty when the prefix is not known.
class NetworkShare {
public:
    NetworkShare()
    {
        const char* prefix = std::getenv("WINEPREFIX");
        if (!prefix) return;
        const std::wstring server = L"kovshare" + std::to_wstring(GetCurrentProcessId());
        std::wstring folder = L"Z:" + std::wstring(prefix, prefix + std::strlen(prefix));
        for (wchar_t& c : folder)
            if (c == L'/') c = L'\\';
        for (const std::wstring& part :
             {std::wstring(L"dosdevices"), std::wstring(L"unc"), server, std::wstring(L"share")}) {
            folder += L"\\" + part;
            CreateDirectoryW(folder.c_str(), nullptr);
            // The prefix's folders stay for other tests running beside.
            if (part == server || part == L"share") folders.push_back(folder);
        }
        lamp = folder + L"\\lamp.ies";
        HANDLE file = CreateFileW(lamp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        CloseHandle(file);
        root = L"\\\\" + server + L"\\share";
    }
    ~NetworkShare()
    {
        DeleteFileW(lamp.c_str());
        for (auto f = folders.rbegin(); f != folders.rend(); ++f) RemoveDirectoryW(f->c_str());
    }
    NetworkShare(const NetworkShare&) = delete;
    NetworkShare& operator=(const NetworkShare&) = delete;

    std::wstring root;

private:
    std::vector<std::wstring> folders;
    std::wstring lamp;
};

// Names are taken as they are: outside the code page they are probed by
// their wide path; network and device names and ".." components are
// probed as given and appended to the search folders unchanged.
TEST_F(WebFileTest, ResolveMapFileProbesWideAndTakesNamesAsTheyAre)
{
    const NetworkShare share;
    ASSERT_FALSE(share.root.empty()) << "no network share: WINEPREFIX is not set";
    const std::wstring server = share.root.substr(2, share.root.find(L'\\', 2) - 2);
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    const std::wstring direct = std::wstring(folder) + L"\\direct.ies";
    SetWebDirs({L"web"});
    const struct {
        std::wstring name;
        std::wstring resolved;
    } cases[] = {
        {L"\u706f.ies", L"web\\\u706f.ies"},
        {L"..lamp.ies", L"web\\..lamp.ies"},
        {L"..\\direct.ies", L"web\\..\\direct.ies"},
        {L"sub/../../direct.ies", L"web\\sub/../../direct.ies"},
        {L"web\\..\\direct.ies", L"web\\..\\direct.ies"},
        {share.root + L"\\lamp.ies", share.root + L"\\lamp.ies"},
        {L"//" + server + L"/share/lamp.ies", L"//" + server + L"/share/lamp.ies"},
        {share.root + L"\\gone.ies", L""},
        {L"\\\\?\\" + direct, L"\\\\?\\" + direct},
        {L"\\\\.\\" + direct, L"\\\\.\\" + direct},
        {direct, direct},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(ResolveMapFile(GetCOREInterface(), 3, WStr(c.name.c_str())).data()),
                  c.resolved)
            << WideToNarrow(c.name.c_str());
}

// The transform line of an object's text taken out, its 16 numbers in
// `matrix`; the runtime's cosine decides the last digits of cos(pi/2).
std::string WithoutTransform(const std::string& text, std::array<double, 16>& matrix)
{
    const size_t at = text.find("transform ");
    const size_t end = text.find('\n', at);
    if (at == std::string::npos || end == std::string::npos) return text;
    const std::string line = text.substr(at, end - at);
    const int got = std::sscanf(
        line.c_str(), "transform %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &matrix[0],
        &matrix[1], &matrix[2], &matrix[3], &matrix[4], &matrix[5], &matrix[6], &matrix[7], &matrix[8],
        &matrix[9], &matrix[10], &matrix[11], &matrix[12], &matrix[13], &matrix[14], &matrix[15]);
    EXPECT_EQ(got, 16) << line;
    return text.substr(0, at) + "transform\n" + text.substr(end + 1);
}

void ExpectMatrix(const std::array<double, 16>& actual, const std::array<double, 16>& expected)
{
    for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-15) << "[" << i << "]";
}

// A web light found in a search folder is an IES light: the web's
// orientation (90 degrees about X added), then its resolved file. The file
// name's ending is compared without regard to case.
TEST_F(WebFileTest, IesLight)
{
    SetWebDirs({L"web"});
    std::array<double, 16> matrix{};
    EXPECT_BYTES(PointLight("Web", "Web0",
                            "surface \"kov_ies_light\" {\n"
                            "\"file\" \"web\\lamp.IES\",\n"
                            "}\n",
                            "transform\n"),
                 WithoutTransform(Convert(Node(L"Web", WebLight(L"lamp.IES"))), matrix));
    // cos(pi/2) is about 6.1e-17.
    ExpectMatrix(matrix, {1, 0, 0, 0, 0, 6.1e-17, 1, 0, 0, -1, 6.1e-17, 0, 0, 0, 0, 1});
    EXPECT_GT(matrix[5], 0.0);
    EXPECT_LT(matrix[5], 1e-16);

    // Rotations in degrees about X, Y and Z: 90 - 90 about X leaves Y's
    // quarter turn alone.
    EXPECT_BYTES(
        PointLight("Turned", "Turned1",
                   "surface \"kov_ies_light\" {\n"
                   "\"file\" \"direct.ies\",\n"
                   "}\n",
                   "transform\n"),
        WithoutTransform(Convert(Node(L"Turned", WebLight(L"direct.ies", -90.0f, 90.0f, 0.0f))), matrix));
    ExpectMatrix(matrix, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1});

    // A rotation that is not finite counts as none, and is told.
    EXPECT_BYTES(
        "#error \"Odd: 1 x web rotations not finite, set to 0\"\n" +
            PointLight("Odd", "Odd2",
                       "surface \"kov_ies_light\" {\n"
                       "\"file\" \"direct.ies\",\n"
                       "}\n",
                       "transform\n"),
        WithoutTransform(Convert(Node(L"Odd", WebLight(L"direct.ies", 0.0f, std::nanf(""), 0.0f))), matrix));
    ExpectMatrix(matrix, {1, 0, 0, 0, 0, 6.1e-17, 1, 0, 0, -1, 6.1e-17, 0, 0, 0, 0, 1});
}

// A web file whose path holds characters outside the code page is written
// by its short form, which names the same file.
TEST_F(WebFileTest, WebFilesOutsideTheCodePage)
{
    SetWebDirs({L"web"});
    std::array<double, 16> matrix{};
    const std::string text = WithoutTransform(Convert(Node(L"Lamp", WebLight(L"\u706f.ies"))), matrix);
    const std::string before = "\"file\" \"", after = "\",\n}\n";
    const size_t at = text.find(before);
    ASSERT_NE(at, std::string::npos) << kovtest::Escaped(text);
    const size_t end = text.find(after, at + before.size());
    ASSERT_NE(end, std::string::npos) << kovtest::Escaped(text);
    const std::string file = text.substr(at + before.size(), end - at - before.size());
    EXPECT_BYTES(
        PointLight("Lamp", "Lamp0", "surface \"kov_ies_light\" {\n" + before + file + after, "transform\n"),
        text);
    const std::wstring wideFile(file.begin(), file.end());
    wchar_t longPath[MAX_PATH];
    ASSERT_GT(GetLongPathNameW(wideFile.c_str(), longPath, MAX_PATH), 0u) << file;
    EXPECT_EQ(std::wstring(longPath), L"web\\\u706f.ies");
}

// A web file on a network share, or above a search folder, is an IES light
// like any other.
TEST_F(WebFileTest, WebFilesOnAShareAndAboveTheSearchFolder)
{
    const NetworkShare share;
    ASSERT_FALSE(share.root.empty()) << "no network share: WINEPREFIX is not set";
    SetWebDirs({L"web\\sub"});
    std::array<double, 16> matrix{};
    const auto ies = [](const std::string& file) {
        return "surface \"kov_ies_light\" {\n\"file\" \"" + file + "\",\n}\n";
    };
    EXPECT_BYTES(PointLight("Up", "Up0", ies("web\\sub\\..\\lamp.IES"), "transform\n"),
                 WithoutTransform(Convert(Node(L"Up", WebLight(L"..\\lamp.IES"))), matrix));
    const std::string onShare = WideToNarrow(share.root.c_str()) + "\\lamp.ies";
    EXPECT_BYTES(
        PointLight("Shared", "Shared1", ies(onShare), "transform\n"),
        WithoutTransform(Convert(Node(L"Shared", WebLight((share.root + L"\\lamp.ies").c_str()))), matrix));
}

// Web lights that stay plain point lights: the file is found nowhere, it
// does not end in "ies", the distribution is not the web, or the light has
// no web block.
TEST_F(WebFileTest, WebLightsWithoutAWebFile)
{
    SetWebDirs({L"web"});
    const std::string shader = PointShader("on", "800", "0.749327 0.729998 0.746426");
    LightscapeLight* noBlock = Photometric(533);
    KovStandin_SetLightDistribution(noBlock, 3);
    KovStandin_SetLightIntensity(noBlock, 0, 800.0f);
    KovStandin_SetLightKelvin(noBlock, 0, 6500.0f);
    LightscapeLight* notWeb = WebLight(L"lamp.IES");
    KovStandin_SetLightDistribution(notWeb, 1);
    LightscapeLight* noName = WebLight(nullptr);

    EXPECT_BYTES(PointLight("A", "A0", shader), Convert(Node(L"A", WebLight(L"missing.ies"))));
    EXPECT_BYTES(PointLight("B", "B1", shader), Convert(Node(L"B", WebLight(L"lamp.txt"))));
    EXPECT_BYTES(PointLight("C", "C2", shader), Convert(Node(L"C", notWeb)));
    EXPECT_BYTES(PointLight("D", "D3", shader), Convert(Node(L"D", noBlock)));
    EXPECT_BYTES(PointLight("E", "E4", shader), Convert(Node(L"E", WebLight(L""))));
    EXPECT_BYTES(PointLight("F", "F5", shader), Convert(Node(L"F", noName)));
}

// m x Rx x Ry x Rz for row vectors: the translation row turns too, and the
// X turn comes before the Y turn.
TEST(EulerToMatrix, RowVectorsInXYZOrder)
{
    const double quarter = 1.5707963267948966;
    struct {
        const char* label;
        std::array<double, 16> start;
        double ax, ay, az;
        std::array<double, 16> result;
    } const cases[] = {
        {"Z turns the translation",
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1},
         0,
         0,
         quarter,
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, -2, 1, 3, 1}},
        {"X then Y",
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
         quarter,
         quarter,
         0,
         {0, 0, -1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
        {"scaled start",
         {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1},
         0,
         quarter,
         0,
         {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        std::array<double, 16> m = c.start;
        EulerToMatrix(m, c.ax, c.ay, c.az);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m[size_t(i)], c.result[size_t(i)], 1e-15) << c.label << " [" << i << "]";
    }
}

// Sky lights write nothing and record their bitmap's absolute path: only
// parameter block references count, the map in parameter 2 must be a bitmap
// texture with a loaded bitmap, and the last one found wins.
TEST_F(LightTest, SkyLightRecordsItsBitmap)
{
    auto block = [](Texmap* map) {
        IParamBlock2* b = KovStandin_NewLightParamBlock(0);
        KovStandin_SetLightParamTexmap(b, 2, map);
        return KovStandin_ParamBlockTarget(b);
    };
    const Class_ID bitmapTexture(0x240, 0);
    LightscapeLight* sky = KovStandin_AddLight(kSky, 0);
    KovStandin_AddLightReference(sky, nullptr);
    KovStandin_AddLightReference(sky, block(KovStandin_NewSkyMap(bitmapTexture, L"first.hdr", L"first.hdr")));
    KovStandin_AddLightReference(sky, block(KovStandin_NewSkyMap(bitmapTexture, L"unloaded.hdr", nullptr)));
    KovStandin_AddLightReference(sky,
                                 block(KovStandin_NewSkyMap(Class_ID(0x241, 0), L"other.hdr", L"other.hdr")));
    KovStandin_AddLightReference(sky, block(nullptr));
    // A map that is a reference itself, not inside a block, does not count.
    KovStandin_AddLightReference(sky, KovStandin_NewSkyMap(bitmapTexture, L"loose.hdr", L"loose.hdr"));
    KovStandin_AddLightReference(sky, block(KovStandin_NewSkyMap(bitmapTexture, L"sky.hdr", L"sky.hdr")));

    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    const std::string expected = WideToNarrow(folder) + "\\sky.hdr";

    EXPECT_BYTES("", Convert(Node(L"Sky", sky)));
    EXPECT_EQ(converter->environmentMap, expected);

    // A second sky light without a loaded bitmap keeps the first one's path.
    LightscapeLight* bare = KovStandin_AddLight(kSky, 0);
    KovStandin_AddLightReference(bare, block(KovStandin_NewSkyMap(bitmapTexture, L"none.hdr", nullptr)));
    EXPECT_BYTES("", Convert(Node(L"Sky2", bare)));
    EXPECT_EQ(converter->environmentMap, expected);
    EXPECT_EQ(converter->lightCounter, 2);
}

// A sky image in a folder named outside the code page is recorded by its
// short form; one without a short form stays UTF-8, and the scene says so.
TEST_F(LightTest, SkyImageOutsideTheCodePage)
{
    CreateDirectoryW(L"\u5929", nullptr);
    HANDLE image = CreateFileW(L"\u5929\\sky.hdr", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(image, INVALID_HANDLE_VALUE);
    CloseHandle(image);
    const Class_ID bitmapTexture(0x240, 0);
    auto sky = [&](const wchar_t* file) {
        LightscapeLight* light = KovStandin_AddLight(kSky, 0);
        IParamBlock2* block = KovStandin_NewLightParamBlock(0);
        KovStandin_SetLightParamTexmap(block, 2, KovStandin_NewSkyMap(bitmapTexture, file, file));
        KovStandin_AddLightReference(light, KovStandin_ParamBlockTarget(block));
        return light;
    };
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);

    EXPECT_BYTES("", Convert(Node(L"Sky", sky(L"\u5929\\sky.hdr"))));
    const std::string& recorded = converter->environmentMap;
    const std::wstring wide(recorded.begin(), recorded.end());
    wchar_t longPath[MAX_PATH];
    ASSERT_GT(GetLongPathNameW(wide.c_str(), longPath, MAX_PATH), 0u) << kovtest::Escaped(recorded);
    EXPECT_EQ(std::wstring(longPath), std::wstring(folder) + L"\\\u5929\\sky.hdr");

    const std::string missing = WideToNarrow(folder) + "\\\xe5\xa4\xa9\\none.hdr";
    EXPECT_BYTES("#error \"Sky2: sky-light image " + missing +
                     " has no short form in plain ASCII and is written as UTF-8\"\n",
                 Convert(Node(L"Sky2", sky(L"\u5929\\none.hdr"))));
    EXPECT_EQ(converter->environmentMap, missing);
}

// With the sky-lights switch off a sky light is tried as an omni light.
TEST_F(LightTest, SkyLightsSwitchedOff)
{
    options->skyLights = false;
    LightscapeLight* sky = KovStandin_AddLight(kSky, 0);
    IParamBlock2* block = KovStandin_NewLightParamBlock(0);
    KovStandin_SetLightParamTexmap(block, 2,
                                   KovStandin_NewSkyMap(Class_ID(0x240, 0), L"sky.hdr", L"sky.hdr"));
    KovStandin_AddLightReference(sky, KovStandin_ParamBlockTarget(block));
    EXPECT_BYTES("", Convert(Node(L"Sky", sky)));
    EXPECT_EQ(converter->environmentMap, "");

    KovStandin_SetLightConvertible(sky, kOmni);
    KovStandin_SetLightIntensity(sky, 0, 2.0f);
    EXPECT_BYTES(PointLight("Sky", "Sky1", PointShader("off", "2", "1 1 1")), Convert(Node(L"Sky", sky)));
    EXPECT_EQ(converter->environmentMap, "");
}

// The light step of the node export: true for every light it hands on,
// whatever the converter writes; in update mode a node outside the changed
// set is refused before it takes a counter number.
TEST_F(LightTest, ExportLight)
{
    LightscapeLight* omni = KovStandin_AddLight(kOmni, 0);
    KovStandin_SetLightIntensity(omni, 0, 1.0f);
    INode* changed = Node(L"Changed", omni);
    INode* unchanged = Node(L"Unchanged", omni);
    INode* skipped = Node(L"Skipped", Photometric(999));

    SceneExporter exporter(GetCOREInterface(), KovStandin_RootNode(), options, std::set<INode*>{changed});
    Capture out;
    exporter.sceneApi = &out.writer;
    EXPECT_TRUE(exporter.ExportLight(skipped));
    EXPECT_BYTES("", out.text());
    exporter.updateMode = true;
    EXPECT_FALSE(exporter.ExportLight(unchanged));
    EXPECT_FALSE(exporter.ExportLight(skipped));
    EXPECT_TRUE(exporter.ExportLight(changed));
    EXPECT_BYTES(PointLight("Changed", "Changed1", PointShader("off", "1", "1 1 1")), out.text());
    EXPECT_EQ(exporter.lightConverter->lightCounter, 2);
    exporter.sceneApi = nullptr;
}

// A file export: the light inside its node's group, before the transform;
// every frame file of a per-frame export starts the counter again.
TEST_F(LightTest, LightsInFrameFiles)
{
    KovStandin_SetAnimRange(0, 160);
    LightscapeLight* omni = KovStandin_AddLight(kOmni, 0);
    KovStandin_SetLightIntensity(omni, 0, 1.0f);
    Node(L"Omni", omni);
    options->cameras = false;
    options->layers = false;
    options->hairAndFur = false;

    SceneExporter exporter(GetCOREInterface(), KovStandin_RootNode(), options, std::set<INode*>());
    DeleteFileA("frames0000.zev");
    DeleteFileA("frames0001.zev");
    exporter.Export("frames.zev", false, true, true);
    // The arrays of a file are binary blocks; what is around them is text.
    const std::string start = "group \"Omni\" {\nobject \"Omni\" {\ngeometry \"triangles\" {\n";
    const std::string end = "material \"Omni0\" {\n" + PointShader("off", "1", "1 1 1") +
                            "}\n}\ntransform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n}\n}\n";
    for (const char* file : {"frames0000.zev", "frames0001.zev"}) {
        const std::string text = kovtest::readFile(file);
        const size_t at = text.find(start);
        EXPECT_NE(at, std::string::npos) << file << "\n" << kovtest::Escaped(text);
        EXPECT_TRUE(text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0)
            << file << "\n"
            << kovtest::Escaped(text);
    }
}

}  // namespace
}  // namespace kovtest
