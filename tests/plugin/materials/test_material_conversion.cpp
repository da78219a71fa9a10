// The material table of a node against the stand-in host: slots and
// entries, the conversion of each material class (checked through the Zev
// text of the converted material), bitmap textures, baked procedural maps
// and the texture folder from the registry.
//
// The baked-file set lives as long as the process, so every test that bakes
// uses material names of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "LightFactory.h"
#include "NodeMaterials.h"
#include "Options.h"
#include "PngDecoder.h"
#include "SceneExporter.h"
#include "SmartMaterial.h"
#include "Utilities.h"
#include "kovScene_api_file.h"
#include "kovSceneapi_oo.h"
#include "kov_standin_host.h"
#include "kov_standin_lights.h"
#include "kov_standin_material.h"
#include "kov_standin_mesh.h"
#include "kov_standin_scene.h"
#include "LiveFixtures.h"
#include "SceneText.h"

namespace {

// Each class id sends the conversion down a path of its own: standard slots, the sub-materials of
// a multi-material, parameters read by id and parameters read by display name. kGeneric has no
// path of its own; the tests use it for the display colours and named sub-maps that other
// materials fall back on.
const Class_ID kStandard(DMTL_CLASS_ID, 0);
const Class_ID kMulti(MULTI_MATERIAL_CLASS_ID, 0);
const Class_ID kGeneric(0x12345678, 0x9ABCDEF0);
const Class_ID kFirstParam(0x37BF3F2F, 0x7034695C);
const Class_ID kNamedParam(0x3F2C5FAA, 0x750008BC);
const Class_ID kNoise(0x234, 0);

// Host colours carry 16 bits a channel in the order red, green, blue, alpha. 0xFFFF comes out as
// ff in the 8-bit PNG, which is why the bake tests look for "ff0000ff".
const BMM_Color_64 kRed = {0xFFFF, 0, 0, 0xFFFF};

// A mesh of one triangle per material id given, with the map channels given.
Mesh MakeMesh(const std::vector<int>& materialIds, const std::vector<int>& channels = {1})
{
    // The faces all use the same three vertices, since the table looks at material ids and map
    // channels and not at geometry. An export needs real positions and texture coordinates, which
    // MappedTriangle gives.
    Mesh mesh;
    mesh.setNumVerts(3);
    mesh.setNumFaces(int(materialIds.size()));
    for (size_t i = 0; i < materialIds.size(); ++i) {
        mesh.faces[i].setVerts(0, 1, 2);
        mesh.faces[i].setMatID(MtlID(materialIds[i]));
    }
    // A channel named here counts as present in the mesh. One left out makes the conversion drop
    // maps that sit on it, as the cases with channels 2 and 7 check.
    for (int ch : channels) mesh.setMapSupport(ch);
    return mesh;
}

Matrix3 UVTransform()
{
    // The scales and offsets all differ, so a swapped axis or a lost row shows up in a comparison.
    // With row vectors the point (1, 1, 0) goes to (2 + 0.5, 3 + 0.25, 0) = (2.5, 3.25, 0).
    return Matrix3(Point3(2, 0, 0), Point3(0, 3, 0), Point3(0, 0, 1), Point3(0.5f, 0.25f, 0.0f));
}

// The Zev text of a converted material.
std::string MaterialText(const MaterialEntry& entry) { return kovtest::WrittenText(*entry.material); }

// The Zev text of the smart material the conversion should have made: the
// material of that name with the values setup gives it.
std::string Expected(const std::string& name, const std::function<void(kov::SmartMaterial&)>& setup)
{
    // Tests compare the whole text, so a value that the conversion sets beyond the expected ones
    // fails a test just as a wrong or absent one does.
    return kovtest::SmartMaterialText(name, setup);
}

// Both colours of a standard material that has none set.
void BlackColors(kov::SmartMaterial& m)
{
    // The standard conversion sets both colours even when the host material has none, so the
    // expected text needs these calls. Tests pass this function to Expected as it is, or call it
    // first and then add textures.
    m.setDiffuseColor(0, 0, 0);
    m.setSpecularColor(0, 0, 0);
}

// Text whose characters all fit Latin-1 becomes one byte per character, and other text becomes
// UTF-8: U+6728 gives e6 9c a8. Expected paths go through the same call as the converted ones. The
// text is passed by c_str(), so it ends at its first zero.
std::string Narrow(const std::wstring& text) { return WideToNarrow(text.c_str()); }

std::string CurrentFolder()
{
    // Relative bitmap paths are expected to be resolved against the working directory of the
    // process, so the expected path has to be built from it at run time.
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    return Narrow(folder);
}

class MaterialTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The host is emptied before the node is added. The other way round, ClearScene would take
        // the new node away and leave the pointer dangling.
        KovStandin_Reset();
        KovStandin_ClearScene();
        KovStandin_ClearMaterials();
        node = KovStandin_AddNode(L"Box001");
        // A colour value keeps red in its lowest byte: 0x58 = 88 red, 0x90 = 144 green, 0xE1 = 225
        // blue. Names of empty materials show these three numbers in that order.
        KovStandin_SetWireColor(node, 0x00E19058);  // 88, 144, 225
        // Version 10 is the one whose resource folder the conversion reads. A test may install
        // another folder later, as the path length test does.
        registry.install(HKEY_LOCAL_MACHINE, 10, L"tessaro.exe", resources.path());
        CreateDirectoryW((resources.path() + L"\\textures").c_str(), nullptr);
    }
    // Only the materials go here; scene and log are reset by the next SetUp. Tests that add mesh
    // objects or lights have to clear those themselves.
    void TearDown() override { KovStandin_ClearMaterials(); }

    std::unique_ptr<NodeMaterials> Table(const Mesh& mesh, TimeValue t = 0)
    {
        // The node's material is read at this moment, so KovStandin_SetNodeMaterial has to come
        // first. The time t is the one at which colours and parameters are evaluated.
        return NodeMaterials::Create(mesh, node, t);
    }
    // The one entry of a node that wears mtl on a one-face mesh.
    std::unique_ptr<NodeMaterials> Convert(Mtl* mtl, const std::vector<int>& channels = {1}, TimeValue t = 0)
    {
        // Sets the material on the shared node, replacing the one from an earlier call, so a test
        // can convert several materials in turn.
        KovStandin_SetNodeMaterial(node, mtl);
        auto table = Table(MakeMesh({0}, channels), t);
        // An EXPECT and not an ASSERT, because ASSERT macros only work in functions that return
        // void. Callers go on to use entries[0] without a check of their own.
        EXPECT_EQ(table->entries.size(), 1u);
        return table;
    }
    // The separators are mixed on purpose: the conversion appends "/textures/" to the registry's
    // folder, and the tests compare call logs and scene paths character by character.
    std::wstring TexturesFolder() const { return resources.path() + L"/textures/"; }

    kovtest::RegistrySandbox registry;
    kovtest::ScratchFolder resources;
    INode* node = nullptr;
};

// --- The table: slots and entries -------------------------------------------

TEST_F(MaterialTest, NodeWithoutMaterialGetsOneEmptyMaterialInItsWireColor)
{
    // The ids 0, 7 and 3 are all taken modulo the single slot, so the faces share slot 0 and its
    // one entry.
    auto table = Table(MakeMesh({0, 7, 3}));
    EXPECT_EQ(table->slotCount, 1u);
    EXPECT_EQ(table->slotToEntry, std::vector<std::int32_t>{0});
    ASSERT_EQ(table->entries.size(), 1u);
    const MaterialEntry& e = *table->entries[0];
    EXPECT_EQ(e.source, nullptr);
    EXPECT_STREQ(e.name, "Box001 - EmptyMaterial#0 : 88:144:225");
    // A channel of -1 means that no map of that kind was taken from the material.
    for (int ch : e.uvChannel) EXPECT_EQ(ch, -1);
    EXPECT_EQ(MaterialText(e), Expected("Box001 - EmptyMaterial#0 : 88:144:225", [](kov::SmartMaterial& m) {
                  m.setDiffuseColor(88 / 255.0f, 144 / 255.0f, 225 / 255.0f);
              }));
}

// How faces reach slots and entries for multi-materials: subs lists the
// sub-material of each slot by a letter ('-' empty), faces the material id of
// each face; entries are named by the letter of their source ('-' none).
struct SlotCase {
    // Also the test's name in the reports, so it may hold only letters, digits and underscores and
    // must differ within its suite. The same goes for the other case structs.
    const char* what;
    // A bare pointer, so the text has to outlive the test run: a literal, or a string at namespace
    // scope such as kSubs200.
    const char* subs;
    std::vector<int> faces;
    unsigned slotCount;
    // May be shorter than slotCount, in which case the remaining slots go unchecked. -1 stands for
    // a slot that no face reaches.
    std::vector<int> slotToEntry;  // of the first slots
    std::string entries;
};

// gtest finds this overload by the type of its argument and prints the case name in failure
// messages, where it would otherwise dump the bytes of the struct.
void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.what; }

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second testing::Test base beside the one in MaterialTest.
class SlotMapping : public MaterialTest, public testing::WithParamInterface<SlotCase> {};

TEST_P(SlotMapping, FacesShareSlotsAndSlotsShareEntries)
{
    const SlotCase& c = GetParam();
    Mtl* multi = KovStandin_AddMaterial(L"Multi", kMulti);
    const int count = int(std::strlen(c.subs));
    KovStandin_SetSubMaterialCount(multi, count);
    // One material per letter, made when the letter first appears. In "ABA" the slots 0 and 2 thus
    // hold the same pointer, which is what makes them share an entry. Only the capitals A to Z fit
    // the 26 places.
    std::vector<Mtl*> byLetter(26, nullptr);
    for (int i = 0; i < count; ++i) {
        const char letter = c.subs[i];
        // Leaves the slot empty but still counted, so that faces with its id get the shared empty
        // material.
        if (letter == '-') continue;
        Mtl*& sub = byLetter[size_t(letter - 'A')];
        if (!sub) sub = KovStandin_AddMaterial(std::wstring(1, wchar_t(letter)).c_str(), kGeneric);
        KovStandin_SetSubMaterial(multi, i, sub);
    }
    KovStandin_SetNodeMaterial(node, multi);

    auto table = Table(MakeMesh(c.faces));
    EXPECT_EQ(table->slotCount, c.slotCount);
    // The loop below indexes slotToEntry, so a wrong size must end the test here.
    ASSERT_EQ(table->slotToEntry.size(), size_t(table->slotCount));
    for (size_t s = 0; s < c.slotToEntry.size(); ++s)
        EXPECT_EQ(table->slotToEntry[s], c.slotToEntry[s]) << "slot " << s;
    std::string entries;
    // Joins the one-letter source names in entry order, so one string checks the number of
    // entries, their order and their sources at once.
    for (const auto& e : table->entries) entries += e->source ? Narrow(e->source->GetName().data()) : "-";
    EXPECT_EQ(entries, c.entries);
}

std::string Subs200()
{
    // The letters repeat every 26 slots: 150 = 5 * 26 + 20 gives letter 20, 'U', while slot 22
    // holds 'W'. A material index cut to seven bits therefore ends at a different letter.
    std::string subs;
    for (int i = 0; i < 200; ++i) subs += char('A' + i % 26);
    return subs;
}
// Lives at namespace scope because the case below keeps only the pointer that c_str() returns.
const std::string kSubs200 = Subs200();

// In EntriesInOrderOfFirstFace the ids 2, 2, 0, 4 fall on the slots 2, 2, 0, 1 of three. Entry 0
// is therefore C, entry 1 is A and entry 2 is B, which makes slotToEntry {1, 2, 0}. In
// EmptySlotsShareOneEmptyMaterial slot 2 comes first and makes the empty entry 0, which slot 1
// then reuses.
INSTANTIATE_TEST_SUITE_P(
    Multi, SlotMapping,
    testing::Values(SlotCase{"IdsWrapAroundTheSlotCount", "ABC", {0, 1, 2, 3, 4, 5}, 3, {0, 1, 2}, "ABC"},
                    SlotCase{"EntriesInOrderOfFirstFace", "ABC", {2, 2, 0, 4}, 3, {1, 2, 0}, "CAB"},
                    SlotCase{"SameSubMaterialInTwoSlots", "ABA", {0, 1, 2}, 3, {0, 1, 0}, "AB"},
                    SlotCase{"EmptySlotsShareOneEmptyMaterial", "A--", {2, 0, 1}, 3, {1, 0, 0}, "-A"},
                    SlotCase{"OneSubMaterialServesEveryId", "B", {0, 1, 5}, 1, {0}, "B"},
                    // Sub-material 150 ('U'), not 150 modulo 128 ('W').
                    SlotCase{"EverySlotOf200", kSubs200.c_str(), {150}, 200, {-1, -1, -1}, "U"},
                    SlotCase{"SlotsWithoutFacesStayUnmet", "ABCD", {3}, 4, {-1, -1, -1, 0}, "D"}),
    [](const testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.what); });

TEST_F(MaterialTest, EmptySlotsAreNamedAfterTheSlotWhoseFaceCameFirst)
{
    // Slots 1 and 2 are both empty and share one entry. The first face has id 2, so the name says
    // "#2"; with the faces the other way round it would say "#1".
    Mtl* multi = KovStandin_AddMaterial(L"Multi", kMulti);
    KovStandin_SetSubMaterialCount(multi, 3);
    KovStandin_SetSubMaterial(multi, 0, KovStandin_AddMaterial(L"A", kGeneric));
    KovStandin_SetNodeMaterial(node, multi);
    auto table = Table(MakeMesh({2, 1}));
    ASSERT_EQ(table->entries.size(), 1u);
    EXPECT_STREQ(table->entries[0]->name, "Box001 - EmptyMaterial#2 : 88:144:225");
}

TEST_F(MaterialTest, PlainMaterialServesEveryFace)
{
    // A material that is no multi-material has a single slot, so the ids 0, 4 and 9 all land
    // there. The entry also keeps the table's time, and its transform stays the identity when no
    // map sets one.
    Mtl* mtl = KovStandin_AddMaterial(L"Plain", kGeneric);
    KovStandin_SetNodeMaterial(node, mtl);
    auto table = Table(MakeMesh({0, 4, 9}), 480);
    EXPECT_EQ(table->slotCount, 1u);
    ASSERT_EQ(table->entries.size(), 1u);
    EXPECT_EQ(table->entries[0]->source, mtl);
    EXPECT_EQ(table->entries[0]->time, 480);
    EXPECT_EQ(table->entries[0]->uvTransform, IdentityMatrix3());
}

TEST_F(MaterialTest, EmptyMaterialNameIsCutTo255Characters)
{
    // The node name leads the empty material's name, so 300 characters push the " - EmptyMaterial"
    // part out completely and only 255 'n' are left before the terminating zero.
    INode* longName = KovStandin_AddNode(std::wstring(300, L'n').c_str());
    auto table = NodeMaterials::Create(MakeMesh({0}), longName, 0);
    EXPECT_EQ(std::string(table->entries[0]->name), std::string(255, 'n'));
}

// How the Zev text names a text: in quotes, or as xX and hexadecimal bytes
// once it holds a byte of 0x80 and above.
std::string ZevName(const std::string& bytes)
{
    // Quotes and line breaks force the hexadecimal form too, since they would end or split a
    // quoted name. The three bytes e4 b8 ad become xXe4b8ad.
    bool quoted = true;
    for (unsigned char c : bytes) quoted = quoted && c < 0x80 && c != '"' && c != '\n' && c != '\r';
    if (quoted) return "\"" + bytes + "\"";
    std::string name = "xX";
    for (unsigned char c : bytes) {
        char hex[3];
        // The loop variable is unsigned; a signed char of 0xE4 would be widened to a negative int
        // and print as ffffffe4, which does not fit two digits.
        std::snprintf(hex, sizeof hex, "%02x", c);
        name += hex;
    }
    return name;
}

// Host names outside Latin-1 as material names and as the names of empty
// materials: whole and distinct, in UTF-8; Latin-1 names as they always were.
struct NameCase {
    const char* what;
    std::wstring name;
    // Latin-1 when each character is at most U+00FF, else UTF-8 for the whole name. The encoding
    // is chosen per name, never mixed within one.
    std::string bytes;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class HostNames : public MaterialTest, public testing::WithParamInterface<NameCase> {};

TEST_P(HostNames, StayWholeAndDistinct)
{
    // The same name is used twice, for a standard material and for a node without a material,
    // since both kinds of name have to come out in the same encoding.
    const NameCase& c = GetParam();
    auto converted = Convert(KovStandin_AddMaterial(c.name.c_str(), kStandard));
    const std::string text = MaterialText(*converted->entries[0]);
    const std::string head = "material " + ZevName(c.bytes) + " {\n";
    EXPECT_EQ(text.substr(0, head.size()), head) << text;
    // The new node gets no wire colour, so its empty material reports 0:0:0 and not the colour of
    // the fixture's node.
    auto empty = NodeMaterials::Create(MakeMesh({0}), KovStandin_AddNode(c.name.c_str()), 0);
    EXPECT_EQ(std::string(empty->entries[0]->name), c.bytes + " - EmptyMaterial#0 : 0:0:0");
}

// U+4E2D and U+592D both have the low byte 2D, the code of '-'. If names were cut to low bytes,
// the cases Ascii, Cjk and OtherCjk would all be called "-". U+0100 has a zero low byte, which
// would end the name after "a". The emoji is two wchar_t on Windows and has to become one sequence
// of four bytes.
INSTANTIATE_TEST_SUITE_P(Names, HostNames,
                         testing::Values(NameCase{"Ascii", L"-", "-"},
                                         NameCase{"Latin1", L"Caf\u00e9", "Caf\xe9"},
                                         NameCase{"Cjk", L"\u4e2d", "\xe4\xb8\xad"},
                                         NameCase{"OtherCjk", L"\u592d", "\xe5\xa4\xad"},
                                         NameCase{"Greek", L"Kiste\u03A9x", "Kiste\xce\xa9x"},
                                         NameCase{"LowByteZero",
                                                  L"a\u0100"
                                                  L"b",
                                                  "a\xc4\x80"
                                                  "b"},
                                         NameCase{"Emoji", L"\U0001F600", "\xf0\x9f\x98\x80"},
                                         NameCase{"CombiningMark", L"e\u0301", "e\xcc\x81"}),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.what);
                         });

// The name of an empty material in UTF-8 is cut to 255 bytes between
// characters, never inside one.
TEST_F(MaterialTest, EmptyMaterialNameInUtf8IsCutBetweenCharacters)
{
    // U+0141 takes two bytes, so 127 of them fill 254 and the next would reach 256; the name stops
    // one byte short of the limit.
    std::string twoByte;
    for (int i = 0; i < 127; ++i) twoByte += "\xc5\x81";
    const struct {
        std::wstring name;
        std::string expected;
    } cases[] = {
        {std::wstring(100, L'\u4e2d'),
         [] {
             std::string cjk;
             // 85 characters of three bytes make exactly 255, so here the cut uses the whole room.
             for (int i = 0; i < 85; ++i) cjk += "\xe4\xb8\xad";
             return cjk;
         }()},
        {std::wstring(200, L'\u0141'), twoByte},
    };
    for (const auto& c : cases) {
        auto table = NodeMaterials::Create(MakeMesh({0}), KovStandin_AddNode(c.name.c_str()), 0);
        EXPECT_EQ(std::string(table->entries[0]->name), c.expected);
    }
}

// --- Material classes ----------------------------------------------------------

TEST_F(MaterialTest, StandardMaterialTakesItsColorsAtTheTableTime)
{
    Mtl* mtl = KovStandin_AddMaterial(L"Std", kStandard);
    // The values at time 0 differ from those at 160 in each channel that is checked, so a
    // conversion that ignores the table's time gives another text.
    KovStandin_SetColors(mtl, 0, Color(0.1f, 0.1f, 0.1f), Color(1, 1, 1), 1.0f);
    KovStandin_SetColors(mtl, 160, Color(0.5f, 0.25f, 1.0f), Color(1.0f, 0.5f, 0.5f), 0.5f);
    auto table = Convert(mtl, {1}, 160);
    EXPECT_EQ(MaterialText(*table->entries[0]), Expected("Std", [](kov::SmartMaterial& m) {
                  m.setDiffuseColor(0.5f, 0.25f, 1.0f);
                  m.setSpecularColor(0.5f, 0.25f, 0.25f);  // the specular colour times the level
              }));
}

TEST_F(MaterialTest, StandardMaterialBitmapGivesTheResolvedPathChannelAndTransform)
{
    Mtl* mtl = KovStandin_AddMaterial(L"Wood", kStandard);
    // A relative path on channel 2, which the mesh below has. The expected text holds the absolute
    // path, built from the working directory.
    Texmap* map = KovStandin_AddBitmapTex(L"WoodMap", L"maps\\wood.png", 2);
    KovStandin_SetUVTransform(map, UVTransform());
    KovStandin_SetSubTexmap(mtl, 1, L"Diffuse Color", map, true);
    auto table = Convert(mtl, {1, 2});
    const MaterialEntry& e = *table->entries[0];
    EXPECT_EQ(e.uvChannel[DiffuseChannel], 2);
    EXPECT_EQ(e.uvChannel[OpacityChannel], -1);
    // The entry has one transform for all its maps; here it comes from the diffuse bitmap.
    EXPECT_EQ(e.uvTransform, UVTransform());
    EXPECT_EQ(MaterialText(e), Expected("Wood", [](kov::SmartMaterial& m) {
                  BlackColors(m);
                  m.setDiffuseTexture(CurrentFolder() + "\\maps\\wood.png");
              }));
}

// The texture paths of a Zev text (the "texture" parameters of its shaders
// and the "file" of web lights), as bytes.
std::vector<std::string> TexturePaths(const std::string& text)
{
    std::vector<std::string> paths;
    for (const std::string key : {"\"texture\" ", "\"file\" "}) {
        // Goes through the text once per key, so all "texture" paths come before the "file" paths
        // whatever their order in the scene. Callers that compare a list depend on this; others
        // collect the paths in a set.
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            const size_t p = at + key.size();
            if (text.compare(p, 1, "\"") == 0) {
                paths.push_back(text.substr(p + 1, text.find('"', p + 1) - p - 1));
            } else if (text.compare(p, 2, "xX") == 0) {
                // The hexadecimal form is read back two digits at a time until something else
                // follows: xX436166e9 gives the bytes of "Caf" and e9.
                std::string bytes;
                for (size_t h = p + 2; h + 1 < text.size() && std::isxdigit((unsigned char)text[h]); h += 2)
                    bytes += char(std::stoi(text.substr(h, 2), nullptr, 16));
                paths.push_back(bytes);
            }
        }
    }
    return paths;
}

// Every texture path that the text names is a file on disk, read as the
// renderer reads the scene's 8-bit text.
void ExpectTexturesExist(const std::string& text)
{
    for (const std::string& path : TexturePaths(text)) {
        std::wstring wide;
        // Each byte becomes one character, which is how Latin-1 is read. A path written as UTF-8
        // turns into a different name here and is not found on disk.
        for (unsigned char c : path) wide += wchar_t(c);
        EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES) << ZevName(path);
    }
}

// The long form of a path, to tell which file a short form names.
std::wstring LongPath(const std::string& path)
{
    const std::wstring wide(path.begin(), path.end());
    wchar_t full[MAX_PATH];
    const DWORD n = GetLongPathNameW(wide.c_str(), full, MAX_PATH);
    // GetLongPathNameW returns 0 on failure, also when the file does not exist, and the size
    // needed when the buffer is too small. Both give an empty text that equals no expected path,
    // so a comparison also proves that the file is there.
    return n > 0 && n < MAX_PATH ? std::wstring(full) : std::wstring();
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    // CREATE_ALWAYS empties an existing file first. The ASSERT below leaves only this function
    // when the file cannot be made; the calling test runs on.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

// A bitmap in a folder named with characters outside Latin-1 is written by
// the short form of its path, which names that file; a path without a
// short form stays UTF-8, and the entry says so for the scene.
TEST_F(MaterialTest, BitmapOutsideLatin1IsReachedByThePathWritten)
{
    // The folder name is a single CJK character, so no path through it fits Latin-1. The test
    // needs a volume that keeps short names, since otherwise the path of grain.png could not be
    // written in plain ASCII either.
    const std::wstring folder = resources.path() + L"\\\u6728";
    CreateDirectoryW(folder.c_str(), nullptr);
    WriteBytes(folder + L"\\grain.png", "grain");
    Mtl* mtl = KovStandin_AddMaterial(L"Grain", kStandard);
    KovStandin_SetSubTexmap(mtl, 1, L"Diffuse Color",
                            KovStandin_AddBitmapTex(L"G", (folder + L"\\grain.png").c_str(), 1), true);
    // This file is never made, and a file that does not exist has no short name to ask for. The
    // path therefore stays UTF-8 and the entry records an error.
    KovStandin_SetSubTexmap(mtl, 6, L"Opacity",
                            KovStandin_AddBitmapTex(L"M", (folder + L"\\missing.png").c_str(), 1), true);
    auto table = Convert(mtl);
    const std::string text = MaterialText(*table->entries[0]);
    const std::vector<std::string> paths = TexturePaths(text);
    ASSERT_EQ(paths.size(), 2u) << text;
    const std::string missing = Narrow(folder) + "\\missing.png";
    EXPECT_EQ(paths[1], missing);
    // Shows that the folder name is in UTF-8: its three bytes and the twelve characters of
    // "\missing.png" are the last 15 bytes.
    EXPECT_EQ(missing.find("\xe6\x9c\xa8"), missing.size() - 15);
    // The short form itself depends on the volume, so the test does not spell it out but has
    // Windows turn it back into the long path.
    EXPECT_EQ(LongPath(paths[0]), folder + L"\\grain.png") << ZevName(paths[0]);
    for (unsigned char c : paths[0]) EXPECT_LT(c, 0x80) << ZevName(paths[0]);
    EXPECT_EQ(table->entries[0]->errors,
              std::vector<std::string>{"texture " + missing +
                                       " has no short form in plain ASCII and is written as UTF-8"});
}

// A bitmap map in the diffuse slot of a standard material, in states that
// give no texture; the channel and the transform say how far it got.
struct BitmapCase {
    const char* what;
    // 0 leaves the map as it was added, 1 takes its bitmap away and 2 leaves a bitmap without a
    // file name, as the case names below say.
    int state;       // KovStandin_SetBitmapState
    bool enabled;    // the slot's map is enabled
    bool meshHas2;   // the mesh has the map's channel 2
    // 2 when the conversion accepted the map and then found no file to name, -1 when it passed the
    // map over.
    int channel;     // expected diffuse channel
    bool transform;  // expected: the map's UV transform
};

void PrintTo(const BitmapCase& c, std::ostream* os) { *os << c.what; }

class BitmapWithoutTexture : public MaterialTest, public testing::WithParamInterface<BitmapCase> {};

TEST_P(BitmapWithoutTexture, LeavesTheMaterialUntextured)
{
    const BitmapCase& c = GetParam();
    Mtl* mtl = KovStandin_AddMaterial(L"Untextured", kStandard);
    Texmap* map = KovStandin_AddBitmapTex(L"Map", L"C:\\maps\\wood.png", 2);
    KovStandin_SetBitmapState(map, c.state);
    KovStandin_SetUVTransform(map, UVTransform());
    KovStandin_SetSubTexmap(mtl, 1, L"Diffuse Color", map, c.enabled);
    auto table = Convert(mtl, c.meshHas2 ? std::vector<int>{1, 2} : std::vector<int>{1});
    const MaterialEntry& e = *table->entries[0];
    EXPECT_EQ(e.uvChannel[DiffuseChannel], c.channel);
    EXPECT_EQ(e.uvTransform, c.transform ? UVTransform() : IdentityMatrix3());
    EXPECT_EQ(MaterialText(e), Expected("Untextured", BlackColors));
}

// The first two cases stop before the map is accepted, so channel and transform keep their
// defaults. In the last two the map is accepted and the channel and transform are already stored
// when the file turns out to be absent. None of the four may write a texture.
INSTANTIATE_TEST_SUITE_P(States, BitmapWithoutTexture,
                         testing::Values(BitmapCase{"MeshLacksTheChannel", 0, true, false, -1, false},
                                         BitmapCase{"MapDisabled", 0, false, true, -1, false},
                                         BitmapCase{"NoBitmap", 1, true, true, 2, true},
                                         BitmapCase{"BitmapWithoutFile", 2, true, true, 2, true}),
                         [](const testing::TestParamInfo<BitmapCase>& info) {
                             return std::string(info.param.what);
                         });

TEST_F(MaterialTest, StandardMaterialLaterSlotWinsAndSlotNamesSelectTextures)
{
    // Slots 2 and 3 both stand for the specular texture, and the higher slot wins with its file
    // and its channel 4. "Reflection" selects no texture although the mesh has its channel 5, so
    // refl.png must not appear in the text.
    Mtl* mtl = KovStandin_AddMaterial(L"Slots", kStandard);
    KovStandin_SetSubTexmap(mtl, 2, L"Specular Color", KovStandin_AddBitmapTex(L"S1", L"C:\\m\\color.png", 3),
                            true);
    KovStandin_SetSubTexmap(mtl, 3, L"Specular Level", KovStandin_AddBitmapTex(L"S2", L"C:\\m\\level.png", 4),
                            true);
    KovStandin_SetSubTexmap(mtl, 6, L"Opacity", KovStandin_AddBitmapTex(L"O", L"C:\\m\\alpha.png", 1), true);
    KovStandin_SetSubTexmap(mtl, 8, L"Bump", KovStandin_AddBitmapTex(L"B", L"C:\\m\\bump.png", 1), true);
    KovStandin_SetSubTexmap(mtl, 9, L"Reflection", KovStandin_AddBitmapTex(L"R", L"C:\\m\\refl.png", 5),
                            true);
    auto table = Convert(mtl, {1, 3, 4, 5});
    const MaterialEntry& e = *table->entries[0];
    EXPECT_EQ(e.uvChannel[DiffuseChannel], -1);
    EXPECT_EQ(e.uvChannel[OpacityChannel], 1);
    EXPECT_EQ(e.uvChannel[BumpChannel], 1);
    EXPECT_EQ(e.uvChannel[SpecularChannel], 4);
    EXPECT_EQ(MaterialText(e), Expected("Slots", [](kov::SmartMaterial& m) {
                  BlackColors(m);
                  m.setSpecularTexture("C:\\m\\level.png");
                  m.setOpacityTexture("C:\\m\\alpha.png");
                  m.setBumpTexture("C:\\m\\bump.png");
              }));
}

TEST_F(MaterialTest, GenericMaterialReadsDisplayColorsBumpParametersAndNamedSubMaps)
{
    Mtl* mtl = KovStandin_AddMaterial(L"Gen", kGeneric);
    // The specular colour is multiplied by the level, as for a standard material: (1, 0.5, 0)
    // times 0.5 gives (0.5, 0.25, 0).
    KovStandin_SetColors(mtl, 0, Color(0.5f, 0.5f, 0.25f), Color(1.0f, 0.5f, 0.0f), 0.5f);
    IParamBlock2* block = KovStandin_AddParamBlock(mtl, 3);
    KovStandin_AddParam(block, 7, L"bump_map_amt", L"Bump Amount", TYPE_FLOAT);
    KovStandin_SetParamFloat(block, 7, 0, 0.3f);
    KovStandin_AddParam(block, 9, L"bump_map", L"Bump Map", TYPE_TEXMAP);
    KovStandin_SetParamTexmap(block, 9, KovStandin_AddBitmapTex(L"B", L"C:\\m\\bump.png", 1));
    KovStandin_SetSubTexmap(mtl, 0, L"Diffuse Color Map", KovStandin_AddBitmapTex(L"D", L"C:\\m\\d.png", 1),
                            true);
    // Disabled, so neither its file nor its channel may show up in the entry.
    KovStandin_SetSubTexmap(mtl, 1, L"Specular", KovStandin_AddBitmapTex(L"S", L"C:\\m\\off.png", 1), false);
    // Must leave no trace: the expected text names d.png as the only diffuse texture although this
    // map is enabled and stands in a later slot.
    KovStandin_SetSubTexmap(mtl, 2, L"Diffuse Colour", KovStandin_AddBitmapTex(L"X", L"C:\\m\\x.png", 1),
                            true);
    auto table = Convert(mtl);
    EXPECT_EQ(table->entries[0]->uvChannel[SpecularChannel], -1);
    EXPECT_EQ(MaterialText(*table->entries[0]), Expected("Gen", [](kov::SmartMaterial& m) {
                  m.setDiffuseColor(0.5f, 0.5f, 0.25f);
                  m.setSpecularColor(0.5f, 0.25f, 0.0f);
                  m.setDiffuseTexture("C:\\m\\d.png");
                  m.setBumpTexture("C:\\m\\bump.png");
                  m.setBumpStrength(0.3f);
              }));
}

TEST_F(MaterialTest, SubMapQueriesStayWithinTheMaterialsSlots)
{
    for (const Class_ID& cls : {kStandard, kGeneric}) {
        Mtl* mtl = KovStandin_AddMaterial(L"FewSlots", cls);
        // Slot 2 is the highest one set. The search has to get as far as this slot to find the
        // bump map, but any query past the material's slots is logged by the host and fails the
        // test.
        KovStandin_SetSubTexmap(mtl, 2, L"Bump", KovStandin_AddBitmapTex(L"B", L"C:\\m\\b.png", 1), true);
        KovStandin_ClearCalls();
        auto table = Convert(mtl);
        EXPECT_EQ(KovStandin_Calls(L"SubTexmapOutOfRange"), std::vector<std::wstring>{});
        EXPECT_EQ(table->entries[0]->uvChannel[BumpChannel], 1);
    }
}

// The 2022 host answers a slot name in the user's language unless asked for
// the English one, which the slot names are matched against; parameter
// display names are asked for in the localised form. The stand-in records
// the requests in the other forms.
TEST_F(MaterialTest, SlotNamesAreAskedForInEnglishAndParameterNamesLocalised)
{
    Mtl* standard = KovStandin_AddMaterial(L"Std", kStandard);
    KovStandin_SetSubTexmap(standard, 0, L"Diffuse Color", KovStandin_AddBitmapTex(L"D", L"C:\\m\\d.png", 1),
                            true);
    Mtl* generic = KovStandin_AddMaterial(L"Gen", kGeneric);
    KovStandin_SetSubTexmap(generic, 0, L"Bump", KovStandin_AddBitmapTex(L"B", L"C:\\m\\b.png", 1), true);
    Mtl* named = KovStandin_AddMaterial(L"Named", kNamedParam);
    IParamBlock2* block = KovStandin_AddParamBlock(named, 0);
    // The internal name is of no use for matching, so the bump map can be found only by its
    // display name.
    KovStandin_AddParam(block, 0, L"internal", L"texmap_bump", TYPE_TEXMAP);
    KovStandin_SetParamTexmap(block, 0, KovStandin_AddBitmapTex(L"N", L"C:\\m\\n.png", 1));
    for (Mtl* mtl : {standard, generic, named}) {
        KovStandin_ClearCalls();
        auto table = Convert(mtl);
        EXPECT_EQ(KovStandin_Calls(L"LocalisedSlotName"), std::vector<std::wstring>{})
            << Narrow(mtl->GetName().data());
        EXPECT_EQ(KovStandin_Calls(L"NonLocalisedParamName"), std::vector<std::wstring>{})
            << Narrow(mtl->GetName().data());
        // Shows that the map really was found by its name. Without this check the empty logs above
        // would also pass if no name had been asked for at all.
        EXPECT_NE(table->entries[0]->uvChannel[mtl == standard ? DiffuseChannel : BumpChannel], -1);
    }
}

TEST_F(MaterialTest, NamedParameterClassTakesMapsByDisplayNameAndScalesBump)
{
    Mtl* mtl = KovStandin_AddMaterial(L"Named", kNamedParam);
    KovStandin_SetColors(mtl, 0, Color(1, 1, 1), Color(1, 1, 1), 1.0f);  // not read
    IParamBlock2* block = KovStandin_AddParamBlock(mtl, 0);
    // The parameters a, b and c have texture type but an unknown name and no map; they check that
    // the search goes on past them. Number 5 is the bump amount, the one float.
    const wchar_t* names[] = {L"a", L"texmap_diffuse_color", L"b", L"texmap_bump", L"c", L"bump"};
    for (short i = 0; i < 6; ++i)
        KovStandin_AddParam(block, i, L"internal", names[i], i == 5 ? TYPE_FLOAT : TYPE_TEXMAP);
    KovStandin_AddParam(block, 6, L"internal", L"texmap_specular_glossiness", TYPE_TEXMAP);
    KovStandin_SetParamTexmap(block, 1, KovStandin_AddBitmapTex(L"D", L"C:\\m\\d.png", 1));
    KovStandin_SetParamTexmap(block, 3, KovStandin_AddBitmapTex(L"B", L"C:\\m\\b.png", 1));
    KovStandin_SetParamTexmap(block, 6, KovStandin_AddBitmapTex(L"S", L"C:\\m\\s.png", 1));
    // 9.0 at time 0 is there to be wrong: the table is made at 320, where the value is 2.0, and
    // the scale of 0.05 makes it a strength of 0.1.
    KovStandin_SetParamFloat(block, 5, 0, 9.0f);
    KovStandin_SetParamFloat(block, 5, 320, 2.0f);
    auto table = Convert(mtl, {1}, 320);
    EXPECT_EQ(MaterialText(*table->entries[0]), Expected("Named", [](kov::SmartMaterial& m) {
                  m.setDiffuseTexture("C:\\m\\d.png");
                  m.setSpecularTexture("C:\\m\\s.png");
                  m.setBumpTexture("C:\\m\\b.png");
                  m.setBumpStrength(2.0f * 0.05f);  // the parameter at 320, scaled
              }));
}

TEST_F(MaterialTest, NamedParameterClassWithoutBlockKeepsTheDefaults)
{
    // This class sets no colour of its own, unlike the standard class, so without a block the
    // material keeps the values it was created with.
    auto table = Convert(KovStandin_AddMaterial(L"Bare", kNamedParam));
    EXPECT_EQ(MaterialText(*table->entries[0]), Expected("Bare", [](kov::SmartMaterial&) {}));
}

// The class (0x37BF3F2F, 0x7034695C): block 1 holds the colour, block 4 the
// switches 150 and 153 of the maps 100 and 103.
struct IdCase {
    const char* what;
    // A block that is switched off here is not added at all, so the cases also check that the
    // conversion copes when either one is absent.
    bool colorBlock;
    bool mapBlock;
    // diffuseOn is the value of parameter 150 and governs map 100; bumpOn is the value of 153 and
    // governs map 103.
    int diffuseOn, bumpOn;
    std::function<void(kov::SmartMaterial&)> expected;  // the values of the material made
};

void PrintTo(const IdCase& c, std::ostream* os) { *os << c.what; }

class IdParameterClass : public MaterialTest, public testing::WithParamInterface<IdCase> {};

TEST_P(IdParameterClass, ReadsParametersById)
{
    const IdCase& c = GetParam();
    Mtl* mtl = KovStandin_AddMaterial(L"Ids", kFirstParam);
    if (c.colorBlock) {
        IParamBlock2* colors = KovStandin_AddParamBlock(mtl, 1);
        KovStandin_AddParam(colors, 1, L"color", L"Color", TYPE_RGBA);
        // White at time 0 differs from the colour at 160, the time of the table, so reading the
        // wrong time shows. The one colour serves as both diffuse and specular.
        KovStandin_SetParamColor(colors, 1, 0, Color(1, 1, 1));
        KovStandin_SetParamColor(colors, 1, 160, Color(0.25f, 0.5f, 0.75f));
    }
    if (c.mapBlock) {
        IParamBlock2* maps = KovStandin_AddParamBlock(mtl, 4);
        KovStandin_AddParam(maps, 150, L"on1", L"", TYPE_INT);
        KovStandin_AddParam(maps, 153, L"on2", L"", TYPE_INT);
        KovStandin_AddParam(maps, 100, L"m1", L"", TYPE_TEXMAP);
        KovStandin_AddParam(maps, 103, L"m2", L"", TYPE_TEXMAP);
        KovStandin_SetParamInt(maps, 150, c.diffuseOn);
        KovStandin_SetParamInt(maps, 153, c.bumpOn);
        // Both maps are present whenever the block is, so the two switches alone decide which
        // textures are written.
        KovStandin_SetParamTexmap(maps, 100, KovStandin_AddBitmapTex(L"D", L"C:\\m\\d.png", 1));
        KovStandin_SetParamTexmap(maps, 103, KovStandin_AddBitmapTex(L"B", L"C:\\m\\b.png", 1));
    }
    auto table = Convert(mtl, {1}, 160);
    EXPECT_EQ(MaterialText(*table->entries[0]), Expected("Ids", c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, IdParameterClass,
    testing::Values(IdCase{"ColorOnly", true, false, 0, 0,
                           [](kov::SmartMaterial& m) {
                               m.setDiffuseColor(0.25f, 0.5f, 0.75f);
                               m.setSpecularColor(0.25f, 0.5f, 0.75f);
                           }},
                    IdCase{"MapsSwitchedOff", false, true, 0, 0, [](kov::SmartMaterial&) {}},
                    IdCase{"BumpOnly", false, true, 0, 1,
                           [](kov::SmartMaterial& m) { m.setBumpTexture("C:\\m\\b.png"); }},
                    IdCase{"ColorAndDiffuseMap", true, true, 1, 0,
                           [](kov::SmartMaterial& m) {
                               m.setDiffuseColor(0.25f, 0.5f, 0.75f);
                               m.setSpecularColor(0.25f, 0.5f, 0.75f);
                               m.setDiffuseTexture("C:\\m\\d.png");
                           }}),
    [](const testing::TestParamInfo<IdCase>& info) { return std::string(info.param.what); });

// --- Baked procedural maps -------------------------------------------------------

std::string ReadBytes(const std::wstring& path)
{
    std::string bytes;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // An empty result stands for a file that cannot be opened. In BakedColor it reaches the PNG
    // decoder, and an export test checks for it directly.
    if (f == INVALID_HANDLE_VALUE) return bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(f);
    return bytes;
}

// The one colour of every pixel of a baked PNG as "rrggbbaa" and its size,
// "rrggbbaa 1024x1024"; else what is wrong with the file or that the pixels
// differ.
std::string BakedColor(const std::wstring& file)
{
    kovtest::PngImage image;
    const std::string fault = kovtest::DecodePng(ReadBytes(file), image);
    if (!fault.empty()) return fault;
    // Guards the reads of the first four bytes below.
    if (image.rgba.size() < 4) return "no pixels";
    // Compares each byte with the same channel of the first pixel: byte 5 is the green of the
    // second pixel and is held against byte 1.
    for (size_t i = 4; i < image.rgba.size(); ++i)
        if (image.rgba[i] != image.rgba[i % 4]) return "pixels of more than one colour";
    char text[64];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x %ux%u", image.rgba[0], image.rgba[1], image.rgba[2],
                  image.rgba[3], unsigned(image.width), unsigned(image.height));
    return text;
}

// A second colour, so that a file's pixels tell which of two maps was rendered into it.
const BMM_Color_64 kGreen = {0, 0xFFFF, 0, 0xFFFF};

TEST_F(MaterialTest, ProceduralMapIsBakedOncePerExportAndReferredToByEveryTable)
{
    Mtl* mtl = KovStandin_AddMaterial(L"Brick", kStandard);
    KovStandin_SetSubTexmap(mtl, 1, L"Diffuse Color", KovStandin_AddProceduralMap(L"Noise", kNoise, 3, kRed),
                            true);
    KovStandin_SetNodeMaterial(node, mtl);
    const std::wstring file = TexturesFolder() + L"Brick_diffuse.png";
    const std::wstring f = L"\"" + file + L"\"";

    // Stands for one export: as long as it lives, a map that has been baked is not rendered again,
    // and later tables name the same file.
    const BakeScope bakes;
    KovStandin_ClearCalls();
    auto first = Table(MakeMesh({0}, {3}), 320);
    // The log is filtered by the start of each entry, so "B" picks the calls of the bitmap manager
    // and of bitmaps but not RenderBitmap, which is checked below.
    EXPECT_EQ(KovStandin_Calls(L"B"), (std::vector<std::wstring>{
                                          L"BitmapManager::Create(" + f + L", 1024, 1024, 6)",
                                          L"Bitmap::OpenOutput(" + f + L")",
                                          L"Bitmap::Write(" + f + L", -2000000)",
                                          L"Bitmap::Close(" + f + L", 0)",
                                          L"Bitmap::DeleteThis()",
                                      }));
    EXPECT_EQ(KovStandin_Calls(L"RenderBitmap"),
              (std::vector<std::wstring>{L"RenderBitmap(\"Noise\", 0, 1, 0)"}));
    // The conversion owns the bitmap it creates and has to delete it, even though the entry goes
    // on using the file.
    EXPECT_EQ(KovStandin_LiveBitmaps(), 0);

    // The map rendered into every pixel of the 1024 x 1024 file.
    EXPECT_EQ(BakedColor(file), "ff0000ff 1024x1024");

    KovStandin_ClearCalls();
    // Another table time within the same export: the file baked for the first table is reused, so
    // the host sees neither a bitmap nor a render call.
    auto second = Table(MakeMesh({0}, {3}), 640);
    EXPECT_EQ(KovStandin_Calls(L"B"), std::vector<std::wstring>{});
    EXPECT_EQ(KovStandin_Calls(L"RenderBitmap"), std::vector<std::wstring>{});

    const std::string expected = Expected("Brick", [&file](kov::SmartMaterial& m) {
        BlackColors(m);
        m.setDiffuseTexture(Narrow(file));
    });
    // The table that baked the file and the one that found it done must give the same entry:
    // channel, transform and text alike.
    for (auto* table : {first.get(), second.get()}) {
        EXPECT_EQ(table->entries[0]->uvChannel[DiffuseChannel], 3);
        EXPECT_EQ(table->entries[0]->uvTransform, IdentityMatrix3());
        EXPECT_EQ(MaterialText(*table->entries[0]), expected);
        EXPECT_EQ(table->entries[0]->errors, std::vector<std::string>{});
    }
}

// Two maps whose materials want one file name get a file each, in their
// own colours; one map that several materials wear is baked once.
TEST_F(MaterialTest, EveryMapBakesIntoAFileOfItsOwn)
{
    // Long names are cut so that the file name has exactly 255 characters: 237 + 9 for '~' and the
    // hash + 9 for "_bump.png". With "_bump_2.png" two more go to the ending, so only 235 of the
    // name remain. Oak and OAK count as one name because Windows ignores case in file names.
    const std::wstring w300(300, L'w');
    const struct {
        std::wstring first;
        std::wstring second;
        std::wstring firstFile;
        std::wstring secondFile;
    } cases[] = {
        {L"Wood", L"Wood", L"Wood_bump.png", L"Wood_bump_2.png"},
        {L"a/b", L"a:b", L"a_b_bump.png", L"a_b_bump_2.png"},
        {L"Oak", L"OAK", L"Oak_bump.png", L"OAK_bump_2.png"},
        // Long names that share their start, and one long name twice.
        {w300 + L"1", w300 + L"2", std::wstring(237, L'w') + L"~232fe048_bump.png",
         std::wstring(237, L'w') + L"~262fe501_bump.png"},
        {w300, w300, std::wstring(237, L'w') + L"~996feba9_bump.png",
         std::wstring(235, L'w') + L"~996feba9_bump_2.png"},
    };
    for (const auto& c : cases) {
        // A new export for each pair, so maps baked for one pair do not count as done for the
        // next.
        const BakeScope bakes;
        Mtl* multi = KovStandin_AddMaterial(L"Multi", kMulti);
        KovStandin_SetSubMaterialCount(multi, 3);
        Texmap* red = KovStandin_AddProceduralMap(L"Red", kNoise, 1, kRed);
        Texmap* green = KovStandin_AddProceduralMap(L"Green", kNoise, 1, kGreen);
        // The third material wears the red map as well. It has a name of its own but gets no file
        // of its own, since a file belongs to the map; its texture is the file named after the
        // first material.
        const std::vector<std::pair<std::wstring, Texmap*>> subs = {
            {c.first, red}, {c.second, green}, {L"Shared", red}};
        for (int i = 0; i < 3; ++i) {
            Mtl* sub = KovStandin_AddMaterial(subs[size_t(i)].first.c_str(), kStandard);
            KovStandin_SetSubTexmap(sub, 8, L"Bump", subs[size_t(i)].second, true);
            KovStandin_SetSubMaterial(multi, i, sub);
        }
        KovStandin_SetNodeMaterial(node, multi);
        KovStandin_ClearCalls();
        auto table = Table(MakeMesh({0, 1, 2}));
        // Three materials but two renders, in the order in which the faces meet the materials.
        EXPECT_EQ(KovStandin_Calls(L"RenderBitmap"),
                  (std::vector<std::wstring>{L"RenderBitmap(\"Red\", 0, 1, 0)",
                                             L"RenderBitmap(\"Green\", 0, 1, 0)"}));
        const std::wstring files[] = {TexturesFolder() + c.firstFile, TexturesFolder() + c.secondFile,
                                      TexturesFolder() + c.firstFile};
        EXPECT_EQ(BakedColor(files[0]), "ff0000ff 1024x1024") << Narrow(c.firstFile);
        EXPECT_EQ(BakedColor(files[1]), "00ff00ff 1024x1024") << Narrow(c.secondFile);
        ASSERT_EQ(table->entries.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // The faces use the ids 0, 1, 2 in this order, so entry i is sub-material i and can be
            // compared with files[i].
            EXPECT_EQ(TexturePaths(MaterialText(*table->entries[size_t(i)])),
                      std::vector<std::string>{Narrow(files[i])});
        }
        KovStandin_ClearMaterials();
    }
}

// A name becomes a file name in the texture folder: what Windows forbids,
// characters above U+00FF and leading and trailing dots and blanks become
// '_', a device name gets a '_' in front; Latin-1 stays. A file name beyond
// 255 characters keeps the start that fits, then '~' and eight hex digits
// of the whole name's hash.
TEST_F(MaterialTest, BakedFileNameStaysInTheTextureFolderAndIsTheOneWritten)
{
    const struct {
        std::wstring material;
        // Without the "_diffuse.png" that is added below. Those 12 characters leave 243 for the
        // name, so 243 letters stay whole while 244 are cut to 234 plus the nine of '~' and the
        // hash.
        std::wstring file;
    } cases[] = {
        {std::wstring(243, L'a'), std::wstring(243, L'a')},
        {std::wstring(244, L'b'), std::wstring(234, L'b') + L"~ac1bbf45"},
        {std::wstring(100, L'x') + L"a/b:" + std::wstring(200, L'y'),
         std::wstring(100, L'x') + L"a_b_" + std::wstring(130, L'y') + L"~b3b682a9"},
        {L"..\\up/a:b*c?d\"e<f>g|h\x01i #2", L"___up_a_b_c_d_e_f_g_h_i #2"},
        {L"\u6728\u6750", L"__"},
        {L" .Wood. ", L"__Wood__"},
        {L"Caf\u00e9", L"Caf\u00e9"},
        {L"CON", L"_CON"},
        {L"nul.x", L"_nul.x"},
        {L"com1", L"_com1"},
        {L"LPT9 .a", L"_LPT9 .a"},
        {L"COM\u00b2", L"_COM\u00b2"},
        {L"COM10", L"COM10"},
        {L"Console", L"Console"},
    };
    for (const auto& c : cases) {
        const BakeScope bakes;
        Mtl* mtl = KovStandin_AddMaterial(c.material.c_str(), kStandard);
        KovStandin_SetSubTexmap(mtl, 1, L"Diffuse Color",
                                KovStandin_AddProceduralMap(L"Noise", kNoise, 1, kRed), true);
        KovStandin_ClearCalls();
        auto table = Convert(mtl);
        const std::wstring file = TexturesFolder() + c.file + L"_diffuse.png";
        // The next check takes the first call by index, so an empty log has to end the test here.
        ASSERT_FALSE(KovStandin_Calls(L"BitmapManager").empty());
        EXPECT_EQ(KovStandin_Calls(L"BitmapManager")[0],
                  L"BitmapManager::Create(\"" + file + L"\", 1024, 1024, 6)");
        EXPECT_EQ(BakedColor(file), "ff0000ff 1024x1024") << Narrow(c.file);
        const std::string text = MaterialText(*table->entries[0]);
        EXPECT_EQ(TexturePaths(text), std::vector<std::string>{Narrow(file)});
        // Goes beyond comparing names: the path as written in the text has to lead to a file on
        // disk when its bytes are read as Latin-1, also for the name with U+00E9.
        ExpectTexturesExist(text);
    }
}

// A baked file's whole path stays within the 1023 characters that the
// scene names whole: under a deep texture folder a long name is cut
// further; a folder that leaves no room for a cut name gives no texture and
// says why.
TEST_F(MaterialTest, BakedFilePathStaysWithinWhatTheSceneNamesWhole)
{
    // 400 characters, too long for a file name in any folder, so both cases need a cut name. The
    // varied letters show where the cut falls.
    const std::wstring name = [] {
        std::wstring n;
        for (int i = 0; i < 100; ++i) n += L"Path";
        return n;
    }();
    const struct {
        // "~cee03f35_diffuse.png" alone takes 9 + 12 = 21 characters. A room of 100 leaves 79 for
        // the start of the name, while a room of 20 cannot hold even the ending.
        size_t room;        // characters left for the file name
        std::wstring file;  // empty: not baked
    } cases[] = {
        {100, name.substr(0, 79) + L"~cee03f35_diffuse.png"},
        {20, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        // A resource folder of folders of up to 200 characters, whose
        // texture folder ("/textures/" more) is 1023 - room long.
        std::wstring folder = resources.path() + L"\\" + std::to_wstring(c.room);
        CreateDirectoryW(folder.c_str(), nullptr);
        // The 10 is the length of "/textures/". For a room of 100 the resource folder has to be
        // 913 characters long: 913 + 10 + 100 = 1023.
        const size_t length = 1023 - c.room - 10;
        // Each pass adds 201 characters, a separator and 200 letters, which keeps every folder
        // name below the limit of 255. The loop ends when at most 201 remain, and the last folder
        // takes exactly those.
        while (length - folder.size() > 201) {
            folder += L"\\" + std::wstring(200, L'd');
            CreateDirectoryW(folder.c_str(), nullptr);
        }
        folder += L"\\" + std::wstring(length - folder.size() - 1, L'e');
        // Checking the last folder covers the whole chain, because it cannot be made when one of
        // its parents is absent. The texture folder below it is not made here; the bake has to do
        // that.
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        registry.install(HKEY_LOCAL_MACHINE, 10, L"tessaro.exe", folder);

        const BakeScope bakes;
        Mtl* mtl = KovStandin_AddMaterial(name.c_str(), kStandard);
        KovStandin_SetSubTexmap(mtl, 1, L"Diffuse Color",
                                KovStandin_AddProceduralMap(L"Noise", kNoise, 1, kRed), true);
        KovStandin_ClearCalls();
        auto table = Convert(mtl);
        const std::string text = MaterialText(*table->entries[0]);
        if (c.file.empty()) {
            // The length is checked before the host is asked for a bitmap, so the case without
            // room leaves no call in the log.
            EXPECT_EQ(KovStandin_Calls(L"B"), std::vector<std::wstring>{});
            EXPECT_EQ(TexturePaths(text), std::vector<std::string>{});
            EXPECT_EQ(table->entries[0]->errors,
                      std::vector<std::string>{"the diffuse map of material " + Narrow(name) +
                                               " is left out: the texture folder's path is too long for a "
                                               "file name"});
            continue;
        }
        // Built from this case's folder, because TexturesFolder() still gives the fixture's
        // scratch folder.
        const std::wstring file = folder + L"/textures/" + c.file;
        EXPECT_EQ(file.size(), 1023u);
        EXPECT_EQ(BakedColor(file), "ff0000ff 1024x1024");
        EXPECT_EQ(TexturePaths(text), std::vector<std::string>{Narrow(file)});
        EXPECT_EQ(table->entries[0]->errors, std::vector<std::string>{});
    }
}

// The texture folder as the registry and the disk have it: without a
// resource folder nothing is baked; a missing texture folder is made; a
// file in its place makes the bake fail. Whatever is not baked gives no
// texture and one error for the material.
struct BakeFolderCase {
    const char* what;
    // When false, a second and empty registry sandbox hides the value that SetUp installed.
    bool resourceFolder;              // the registry names one
    const char* texturesIs;           // "folder", "missing" or "file"
    std::vector<std::wstring> calls;  // of the bitmap manager and bitmaps
    std::string error;                // empty: baked
};

void PrintTo(const BakeFolderCase& c, std::ostream* os) { *os << c.what; }

class BakeFolder : public MaterialTest, public testing::WithParamInterface<BakeFolderCase> {};

TEST_P(BakeFolder, BakesOnlyIntoAFolderThatIsThere)
{
    const BakeFolderCase& c = GetParam();
    const std::wstring textures = resources.path() + L"\\textures";
    // SetUp made this folder, and it has to go before a case can leave it out or put a file in its
    // place. The call removes only empty folders, which holds here since nothing has been baked
    // yet.
    RemoveDirectoryW(textures.c_str());
    if (std::string(c.texturesIs) == "folder") CreateDirectoryW(textures.c_str(), nullptr);
    if (std::string(c.texturesIs) == "file") WriteBytes(textures, "not a folder");
    // Held by a pointer so that it exists only in the case that needs it, yet lasts until the
    // conversion and the checks are done.
    std::unique_ptr<kovtest::RegistrySandbox> bare;
    if (!c.resourceFolder) bare.reset(new kovtest::RegistrySandbox);

    Mtl* mtl = KovStandin_AddMaterial(L"Tile", kGeneric);
    KovStandin_SetSubTexmap(mtl, 0, L"Diffuse Color", KovStandin_AddProceduralMap(L"Noise", kNoise, 1, kRed),
                            true);
    const BakeScope bakes;
    KovStandin_ClearCalls();
    auto table = Convert(mtl);
    std::vector<std::wstring> calls;
    // Keeps the name of each call without its arguments, as the paths in them differ from run to
    // run.
    for (const std::wstring& call : KovStandin_Calls(L"B")) calls.push_back(call.substr(0, call.find(L'(')));
    EXPECT_EQ(calls, c.calls);
    const std::string text = MaterialText(*table->entries[0]);
    EXPECT_EQ(TexturePaths(text).size(), c.error.empty() ? 1u : 0u) << text;
    ExpectTexturesExist(text);
    // The channel is stored even when the bake fails, so a channel other than -1 does not prove
    // that the entry has a texture.
    EXPECT_EQ(table->entries[0]->uvChannel[DiffuseChannel], 1);
    EXPECT_EQ(table->entries[0]->errors,
              c.error.empty()
                  ? std::vector<std::string>{}
                  : std::vector<std::string>{"the diffuse map of material Tile is left out: " + c.error});
}

// The full course of one bake that works, in order: the file is written and closed before the
// bitmap is deleted.
const std::vector<std::wstring> kBakeCalls = {L"BitmapManager::Create", L"Bitmap::OpenOutput",
                                              L"Bitmap::Write", L"Bitmap::Close", L"Bitmap::DeleteThis"};

INSTANTIATE_TEST_SUITE_P(
    Folders, BakeFolder,
    testing::Values(BakeFolderCase{"Present", true, "folder", kBakeCalls, ""},
                    BakeFolderCase{"Missing", true, "missing", kBakeCalls, ""},
                    BakeFolderCase{
                        "FileInItsPlace", true, "file", {}, "a file stands where the texture folder belongs"},
                    BakeFolderCase{"NoResourceFolder",
                                   false,
                                   "folder",
                                   {},
                                   "no texture folder: the registry names no resource folder"}),
    [](const testing::TestParamInfo<BakeFolderCase>& info) { return std::string(info.param.what); });

// A bake that fails gives no texture and is tried again in the next export,
// not before.
TEST_F(MaterialTest, FailedBakeGivesNoTextureAndIsRetriedInTheNextExport)
{
    Mtl* mtl = KovStandin_AddMaterial(L"NoMemory", kGeneric);
    KovStandin_SetSubTexmap(mtl, 0, L"Opacity", KovStandin_AddProceduralMap(L"Cells", kNoise, 1, kRed), true);
    const std::wstring file = TexturesFolder() + L"NoMemory_opacity.png";
    const std::wstring create = L"BitmapManager::Create(\"" + file + L"\", 1024, 1024, 6)";
    KovStandin_ClearCalls();
    {
        // The inner block ends this export, and with it the memory of the failed bake, before the
        // next one begins.
        const BakeScope firstExport;
        KovStandin_SetBitmapCreateFails(true);
        auto first = Convert(mtl);
        // The host would manage the bitmap from here on, yet the second table must not ask for it:
        // the log holds the single create call of the first try. Both tables still report the
        // error, so each user of the material hears of it.
        KovStandin_SetBitmapCreateFails(false);
        auto again = Convert(mtl);
        EXPECT_EQ(KovStandin_Calls(L"B"), std::vector<std::wstring>{create});
        EXPECT_FALSE(kovtest::fileExists(file));
        for (auto* table : {first.get(), again.get()}) {
            EXPECT_EQ(TexturePaths(MaterialText(*table->entries[0])), std::vector<std::string>{});
            EXPECT_EQ(
                table->entries[0]->errors,
                std::vector<std::string>{
                    "the opacity map of material NoMemory is left out: the host could not make the bitmap"});
        }
    }
    // A new export forgets the failure, so the same material is baked under the same file name.
    const BakeScope nextExport;
    KovStandin_ClearCalls();
    auto next = Convert(mtl);
    EXPECT_EQ(KovStandin_Calls(L"RenderBitmap"),
              std::vector<std::wstring>{L"RenderBitmap(\"Cells\", 0, 1, 0)"});
    EXPECT_EQ(BakedColor(file), "ff0000ff 1024x1024");
    EXPECT_EQ(TexturePaths(MaterialText(*next->entries[0])), std::vector<std::string>{Narrow(file)});
    EXPECT_EQ(next->entries[0]->errors, std::vector<std::string>{});
}

TEST_F(MaterialTest, ProceduralMapOnAMissingChannelIsNotBaked)
{
    // The map sits on channel 7 and the mesh has only channel 1. The channel is checked before the
    // bake, so no bitmap is made for a texture that could not be placed.
    Mtl* mtl = KovStandin_AddMaterial(L"Elsewhere", kStandard);
    KovStandin_SetSubTexmap(mtl, 1, L"Diffuse Color", KovStandin_AddProceduralMap(L"Noise", kNoise, 7, kRed),
                            true);
    KovStandin_ClearCalls();
    auto table = Convert(mtl, {1});
    EXPECT_EQ(KovStandin_Calls(L"B"), std::vector<std::wstring>{});
    EXPECT_EQ(table->entries[0]->uvChannel[DiffuseChannel], -1);
}

// --- An export of a small scene ------------------------------------------------

// A triangle with texture coordinates on map channel 1.
Mesh MappedTriangle()
{
    // Unlike the faces from MakeMesh, this one has positions, texture vertices and a texture face,
    // which a whole export writes out.
    Mesh mesh;
    mesh.setNumVerts(3);
    mesh.verts[1] = Point3(1, 0, 0);
    mesh.verts[2] = Point3(0, 1, 0);
    mesh.setNumFaces(1);
    mesh.faces[0].setVerts(0, 1, 2);
    mesh.setMapSupport(1);
    mesh.setNumMapVerts(1, 3);
    mesh.mapVerts(1)[1] = Point3(1, 0, 0);
    mesh.mapVerts(1)[2] = Point3(0, 1, 0);
    mesh.mapFaces(1)[0] = TVFace(0, 1, 2);
    return mesh;
}

// Host names and paths outside Latin-1 through whole file exports: nodes
// named with CJK characters, two materials named Wood with procedural maps
// of their own, a bitmap in a folder with a CJK name, a web light whose file
// has a CJK name, a deformable mesh; one map is edited between exports.
class SmallSceneExport : public MaterialTest {
protected:
    void SetUp() override
    {
        // Comes first because it resets the host and the materials; whatever is added before it
        // would be lost.
        MaterialTest::SetUp();
        KovStandin_ClearMeshObjects();
        KovStandin_ClearLights();
        KovStandin_SetAnimRange(0, 160);
        options = std::make_shared<Kov::Options>(GetCOREInterface());
        // Kinds of output that the test does not look at are switched off, while photometric
        // lights are on for the web light and its file.
        options->hairAndFur = false;
        options->cameras = false;
        options->layers = false;
        options->photometricLights = true;

        const std::wstring cjk = resources.path() + L"\\\u6728";
        CreateDirectoryW(cjk.c_str(), nullptr);
        grain = cjk + L"\\grain.png";
        WriteBytes(grain, "grain");
        web = resources.path() + L"\\web";
        CreateDirectoryW(web.c_str(), nullptr);
        // The light gives this file by its bare name. It is found through the asset folder set
        // below, and the scene has to name it with its full path.
        WriteBytes(web + L"\\\u706f.ies", "IESNA");
        const wchar_t* dirs[] = {web.c_str()};
        KovStandin_SetAssetDirs(3, dirs, 1);

        red = KovStandin_AddProceduralMap(L"Red", kNoise, 1, kRed);
        Mtl* wood = KovStandin_AddMaterial(L"Wood", kStandard);
        KovStandin_SetSubTexmap(wood, 1, L"Diffuse Color", red, true);
        KovStandin_SetSubTexmap(wood, 8, L"Bump", KovStandin_AddBitmapTex(L"Grain", grain.c_str(), 1), true);
        // Shares its name with the first material but has a green map, so the two want the same
        // file name and the second gets "Wood_diffuse_2.png".
        Mtl* otherWood = KovStandin_AddMaterial(L"Wood", kStandard);
        KovStandin_SetSubTexmap(otherWood, 1, L"Diffuse Color",
                                KovStandin_AddProceduralMap(L"Green", kNoise, 1, kGreen), true);

        // The low bytes of U+4E2D and U+592D are both 2D, the code of '-', which is also the name
        // of the third mesh. Names cut to single bytes would make the three the same.
        KovStandin_SetNodeMaterial(AddMesh(L"\u4e2d"), wood);
        KovStandin_SetNodeMaterial(AddMesh(L"\u592d"), otherWood);
        AddMesh(L"-");
        Object* moving = nullptr;
        // Wears the first Wood too, so the red map is met by two nodes and still has to be
        // rendered only once per export.
        KovStandin_SetNodeMaterial(AddMesh(L"\u53d8", &moving), wood);
        KovStandin_SetMeshDeformable(moving, true);
        // A second mesh at time 80, inside the animation range, beside the one that AddMesh sets
        // at time 0.
        KovStandin_SetMesh(moving, 80, MappedTriangle());

        LightscapeLight* lamp = KovStandin_AddLight(Class_ID(0x30331006, 0x02454BD3), 532);
        KovStandin_SetLightDistribution(lamp, 3);
        IParamBlock2* block = KovStandin_NewLightParamBlock(3);
        KovStandin_SetLightParamStr(block, 0, L"\u706f.ies");
        KovStandin_SetLightParamBlock(lamp, block);
        INode* light = KovStandin_AddNode(L"\u706f");
        KovStandin_SetNodeObject(light, lamp);
    }
    void TearDown() override
    {
        // The base clears the materials; the scene, mesh objects and lights added for these tests
        // are cleared here so that later tests start without them.
        MaterialTest::TearDown();
        KovStandin_ClearScene();
        KovStandin_ClearMeshObjects();
        KovStandin_ClearLights();
    }

    // The node and its object get the same name. The node has no material until the caller sets
    // one, and the object is handed back only to a caller that wants to change it further.
    INode* AddMesh(const wchar_t* name, Object** object = nullptr)
    {
        INode* mesh = KovStandin_AddNode(name);
        Object* obj = KovStandin_AddMeshObject(name);
        KovStandin_SetMesh(obj, 0, MappedTriangle());
        KovStandin_SetNodeObject(mesh, obj);
        if (object) *object = obj;
        return mesh;
    }

    // One "Export" into a file of the scratch folder; its text, after which
    // every texture path that it names is on disk.
    std::string Export()
    {
        const std::string path = Narrow(resources.path()) + "\\scene.zev";
        // A new exporter for each call, so every call is an export of its own that bakes its maps
        // afresh. The path stays the same, and a second export replaces the first one's file.
        SceneExporter(GetCOREInterface(), KovStandin_RootNode(), options, std::set<INode*>())
            .Export(path, false, true, false);
        const std::string text = ReadBytes(std::wstring(path.begin(), path.end()));
        EXPECT_FALSE(text.empty());
        ExpectTexturesExist(text);
        return text;
    }

    std::shared_ptr<Kov::Options> options;
    std::wstring grain;
    std::wstring web;
    Texmap* red = nullptr;
};

TEST_F(SmallSceneExport, NamesStayDistinctAndEveryFileNamedIsThere)
{
    const std::string first = Export();
    // The names as the scene writes them: the UTF-8 bytes in hexadecimal for the CJK nodes, and
    // plain quotes for "-".
    for (const char* group : {"group xXe4b8ad {\n", "group xXe5a4ad {\n", "group \"-\" {\n",
                              "group xXe58f98 {\n", "group xXe781af {\n", "object xXe781af {\n"})
        EXPECT_NE(first.find(group), std::string::npos) << group;
    EXPECT_EQ(first.find("#error"), std::string::npos) << kovtest::Escaped(first);
    // A set, because several nodes name the same texture. LongPath turns short forms back, so the
    // CJK folder and file can be compared by their real names.
    std::set<std::wstring> named;
    for (const std::string& path : TexturePaths(first)) named.insert(LongPath(path));
    EXPECT_EQ(named, (std::set<std::wstring>{TexturesFolder() + L"Wood_diffuse.png",
                                             TexturesFolder() + L"Wood_diffuse_2.png", grain,
                                             web + L"\\\u706f.ies"}));
    EXPECT_EQ(BakedColor(TexturesFolder() + L"Wood_diffuse.png"), "ff0000ff 1024x1024");
    EXPECT_EQ(BakedColor(TexturesFolder() + L"Wood_diffuse_2.png"), "00ff00ff 1024x1024");

    // The edited map is baked again, once, in the next export.
    KovStandin_SetProceduralColor(red, BMM_Color_64{0, 0, 0xFFFF, 0xFFFF});
    KovStandin_ClearCalls();
    // The text stays the same, since the edited map goes into a file of the same name; only the
    // pixels change from red to blue, as the last check shows.
    EXPECT_EQ(Export(), first);
    EXPECT_EQ(
        KovStandin_Calls(L"RenderBitmap"),
        (std::vector<std::wstring>{L"RenderBitmap(\"Red\", 0, 1, 0)", L"RenderBitmap(\"Green\", 0, 1, 0)"}));
    EXPECT_EQ(BakedColor(TexturesFolder() + L"Wood_diffuse.png"), "0000ffff 1024x1024");
}

// Without a texture folder nothing is baked: each mesh and deformable mesh
// whose material lost a map says so in one line before its object.
TEST_F(SmallSceneExport, MapsNotBakedAreToldInTheScene)
{
    // Lies over the registry that SetUp filled and names no resource folder, so both procedural
    // maps fail while the rest of the scene is exported as usual.
    const kovtest::RegistrySandbox bare;
    const std::string text = Export();
    const std::string reason =
        " map of material Wood is left out: no texture folder: the registry names no "
        "resource folder\"\n";
    // The message holds the node's name as raw UTF-8, while the object name after it is in
    // hexadecimal. For the two plain meshes the line stands right before the object; for the
    // deformable one a blank line and its group follow.
    for (const std::string line : {"#error \"\xe4\xb8\xad: the diffuse" + reason + "object xXe4b8ad {\n",
                                   "#error \"\xe5\xa4\xad: the diffuse" + reason + "object xXe5a4ad {\n",
                                   "#error \"\xe5\x8f\x98: the diffuse" + reason + "\ngroup xXe58f98 {\n"})
        EXPECT_NE(text.find(line), std::string::npos) << kovtest::Escaped(line) << "\n"
                                                      << kovtest::Escaped(text);
    std::set<std::wstring> named;
    for (const std::string& path : TexturePaths(text)) named.insert(LongPath(path));
    // Only baked maps are lost. The bitmap of the bump slot and the web file exist on disk and
    // stay in the scene.
    EXPECT_EQ(named, (std::set<std::wstring>{grain, web + L"\\\u706f.ies"}));
}

// --- The texture folder ------------------------------------------------------------

struct FolderCase {
    const char* what;
    DWORD type;  // 0: no value at all
    // The raw bytes of the value, so that a case can leave out the terminator or give half a
    // character.
    std::vector<BYTE> data;
    std::wstring expected;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.what; }

std::vector<BYTE> Utf16(const std::wstring& text, bool terminated)
{
    std::vector<BYTE> bytes;
    for (wchar_t c : text) {
        // The registry stores text as UTF-16 with the low byte first: 'C' becomes 43 00. The
        // terminator is two zero bytes.
        bytes.push_back(BYTE(c & 0xFF));
        bytes.push_back(BYTE(c >> 8));
    }
    if (terminated) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

class TexturesFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(TexturesFolder, ComesFromTheVersion10ResourceFolder)
{
    const FolderCase& c = GetParam();
    // This suite does not use MaterialTest, so the registry starts empty and holds only what is
    // set here.
    kovtest::RegistrySandbox registry;
    // Two values that must not be used: one of another version, and one of version 10 but under
    // the current user. In the case NoValue they are all there is, and the result still has no
    // folder in front.
    registry.setText(HKEY_LOCAL_MACHINE, L"Tessaro 11", L"ResourceFolder", L"C:\\eleven");
    registry.setText(HKEY_CURRENT_USER, L"Tessaro 10", L"ResourceFolder", L"C:\\user");
    // Written as raw bytes, because a call that sets text could not store a wrong type, an odd
    // length or an unterminated value.
    if (c.type != 0) registry.setBinary(HKEY_LOCAL_MACHINE, L"Tessaro 10", L"ResourceFolder", c.type, c.data);
    EXPECT_EQ(std::wstring(GetTexturesFolder().data()), c.expected);
}

// Only whole characters up to the first zero count. The five bytes of OddByteCount hold 'E' and
// ':' and half a character, which gives "E:". The single byte of OneByte holds no character at
// all. An expandable text is not accepted, so it gives the same result as no value.
INSTANTIATE_TEST_SUITE_P(
    Values, TexturesFolder,
    testing::Values(FolderCase{"Text", REG_SZ, Utf16(L"C:\\Res", true), L"C:\\Res/textures/"},
                    FolderCase{"NoValue", 0, {}, L"/textures/"},
                    FolderCase{"ExpandableText", REG_EXPAND_SZ, Utf16(L"C:\\Res", true), L"/textures/"},
                    FolderCase{"OneByte", REG_SZ, {'C'}, L"/textures/"},
                    FolderCase{"Unterminated", REG_SZ, Utf16(L"D:\\R", false), L"D:\\R/textures/"},
                    FolderCase{"OddByteCount", REG_SZ, {'E', 0, ':', 0, 'x'}, L"E:/textures/"},
                    FolderCase{"EndsAtFirstZero", REG_SZ, Utf16(std::wstring(L"C:\\A\0B", 6), true),
                               L"C:\\A/textures/"}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.what); });

TEST(TexturesFolderKey, MissingKeyGivesTheBareFolder)
{
    // Here no key has been set, whereas NoValue above still has keys of another version and of the
    // user. Both give the suffix alone, without a resource folder in front.
    kovtest::RegistrySandbox registry;
    EXPECT_EQ(std::wstring(GetTexturesFolder().data()), L"/textures/");
}

}  // namespace
