// The material table of a node against the stand-in host: slots and
// entries, the conversion of each material class (checked through the Zev
// text of the converted material), bitmap textures, baked procedural maps
// and the texture folder from the registry.
//
// The baked-file set lives as long as the process, so every test that bakes
// uses material names of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "LightFactory.h"
#include "NodeMaterials.h"
#include "SmartMaterial.h"
#include "Utilities.h"
#include "kovScene_api_file.h"
#include "kovSceneapi_oo.h"
#include "kov_standin_host.h"
#include "kov_standin_material.h"
#include "kov_standin_scene.h"
#include "LiveFixtures.h"
#include "SceneText.h"

namespace {

const Class_ID kStandard(DMTL_CLASS_ID, 0);
const Class_ID kMulti(MULTI_MATERIAL_CLASS_ID, 0);
const Class_ID kGeneric(0x12345678, 0x9ABCDEF0);
const Class_ID kFirstParam(0x37BF3F2F, 0x7034695C);
const Class_ID kNamedParam(0x3F2C5FAA, 0x750008BC);
const Class_ID kNoise(0x234, 0);

const BMM_Color_64 kRed = {0xFFFF, 0, 0, 0xFFFF};

// A mesh of one triangle per material id given, with the map channels given.
Mesh MakeMesh(const std::vector<int>& materialIds, const std::vector<int>& channels = {1})
{
    Mesh mesh;
    mesh.setNumVerts(3);
    mesh.setNumFaces(int(materialIds.size()));
    for (size_t i = 0; i < materialIds.size(); ++i) {
        mesh.faces[i].setVerts(0, 1, 2);
        mesh.faces[i].setMatID(MtlID(materialIds[i]));
    }
    for (int ch : channels) mesh.setMapSupport(ch);
    return mesh;
}

Matrix3 UVTransform()
{
    return Matrix3(Point3(2, 0, 0), Point3(0, 3, 0), Point3(0, 0, 1), Point3(0.5f, 0.25f, 0.0f));
}

// The Zev text of a converted material.
std::string MaterialText(const MaterialEntry& entry) { return kovtest::WrittenText(*entry.material); }

// The Zev text of the smart material the conversion should have made: the
// material of that name with the values setup gives it.
std::string Expected(const std::string& name, const std::function<void(kov::SmartMaterial&)>& setup)
{
    return kovtest::SmartMaterialText(name, setup);
}

// Both colours of a standard material that has none set.
void BlackColors(kov::SmartMaterial& m)
{
    m.setDiffuseColor(0, 0, 0);
    m.setSpecularColor(0, 0, 0);
}

std::string Narrow(const std::wstring& text) { return WideToNarrow(text.c_str()); }

std::string CurrentFolder()
{
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    return Narrow(folder);
}

class MaterialTest : public testing::Test {
protected:
    void SetUp() override
    {
        KovStandin_Reset();
        KovStandin_ClearScene();
        KovStandin_ClearMaterials();
        node = KovStandin_AddNode(L"Box001");
        KovStandin_SetWireColor(node, 0x00E19058);  // 88, 144, 225
        registry.install(HKEY_LOCAL_MACHINE, 10, L"tessaro.exe", resources.path());
        CreateDirectoryW((resources.path() + L"\\textures").c_str(), nullptr);
    }
    void TearDown() override { KovStandin_ClearMaterials(); }

    std::unique_ptr<NodeMaterials> Table(const Mesh& mesh, TimeValue t = 0)
    {
        return NodeMaterials::Create(mesh, node, t);
    }
    // The one entry of a node that wears mtl on a one-face mesh.
    std::unique_ptr<NodeMaterials> Convert(Mtl* mtl, const std::vector<int>& channels = {1}, TimeValue t = 0)
    {
        KovStandin_SetNodeMaterial(node, mtl);
        auto table = Table(MakeMesh({0}, channels), t);
        EXPECT_NE(table->entries[0].get(), nullptr);
        EXPECT_EQ(table->entries[1].get(), nullptr);
        return table;
    }
    std::wstring TexturesFolder() const { return resources.path() + L"/textures/"; }

    kovtest::RegistrySandbox registry;
    kovtest::ScratchFolder resources;
    INode* node = nullptr;
};

// --- The table: slots and entries -------------------------------------------

TEST_F(MaterialTest, NodeWithoutMaterialGetsOneEmptyMaterialInItsWireColor)
{
    auto table = Table(MakeMesh({0, 7, 3}));
    EXPECT_EQ(table->slotCount, 1u);
    EXPECT_EQ(table->slotToEntry[0], 0);
    EXPECT_EQ(table->slotToEntry[1], -1);
    ASSERT_NE(table->entries[0].get(), nullptr);
    EXPECT_EQ(table->entries[1].get(), nullptr);
    const MaterialEntry& e = *table->entries[0];
    EXPECT_EQ(e.source, nullptr);
    EXPECT_STREQ(e.name, "Box001 - EmptyMaterial#0 : 88:144:225");
    for (int ch : e.uvChannel) EXPECT_EQ(ch, -1);
    EXPECT_EQ(MaterialText(e), Expected("Box001 - EmptyMaterial#0 : 88:144:225", [](kov::SmartMaterial& m) {
                  m.setDiffuseColor(88 / 255.0f, 144 / 255.0f, 225 / 255.0f);
              }));
}

// How faces reach slots and entries for multi-materials: subs lists the
// sub-material of each slot by a letter ('-' empty), faces the material id of
// each face; entries are named by the letter of their source ('-' none).
struct SlotCase {
    const char* what;
    const char* subs;
    std::vector<int> faces;
    unsigned slotCount;
    std::vector<int> slotToEntry;  // of the first slots
    std::string entries;
};

void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.what; }

class SlotMapping : public MaterialTest, public testing::WithParamInterface<SlotCase> {};

TEST_P(SlotMapping, FacesShareSlotsAndSlotsShareEntries)
{
    const SlotCase& c = GetParam();
    Mtl* multi = KovStandin_AddMaterial(L"Multi", kMulti);
    const int count = int(std::strlen(c.subs));
    KovStandin_SetSubMaterialCount(multi, count);
    std::vector<Mtl*> byLetter(26, nullptr);
    for (int i = 0; i < count; ++i) {
        const char letter = c.subs[i];
        if (letter == '-') continue;
        Mtl*& sub = byLetter[size_t(letter - 'A')];
        if (!sub) sub = KovStandin_AddMaterial(std::wstring(1, wchar_t(letter)).c_str(), kGeneric);
        KovStandin_SetSubMaterial(multi, i, sub);
    }
    KovStandin_SetNodeMaterial(node, multi);

    auto table = Table(MakeMesh(c.faces));
    EXPECT_EQ(table->slotCount, c.slotCount);
    for (size_t s = 0; s < c.slotToEntry.size(); ++s)
        EXPECT_EQ(table->slotToEntry[s], c.slotToEntry[s]) << "slot " << s;
    std::string entries;
    for (const auto& e : table->entries) {
        if (!e) break;
        entries += e->source ? Narrow(e->source->GetName().data()) : "-";
    }
    EXPECT_EQ(entries, c.entries);
    for (size_t i = entries.size(); i < table->entries.size(); ++i)
        EXPECT_EQ(table->entries[i].get(), nullptr);
}

std::string Subs200()
{
    std::string subs;
    for (int i = 0; i < 200; ++i) subs += char('A' + i % 26);
    return subs;
}
const std::string kSubs200 = Subs200();

INSTANTIATE_TEST_SUITE_P(
    Multi, SlotMapping,
    testing::Values(SlotCase{"IdsWrapAroundTheSlotCount", "ABC", {0, 1, 2, 3, 4, 5}, 3, {0, 1, 2}, "ABC"},
                    SlotCase{"EntriesInOrderOfFirstFace", "ABC", {2, 2, 0, 4}, 3, {1, 2, 0}, "CAB"},
                    SlotCase{"SameSubMaterialInTwoSlots", "ABA", {0, 1, 2}, 3, {0, 1, 0}, "AB"},
                    SlotCase{"EmptySlotsShareOneEmptyMaterial", "A--", {2, 0, 1}, 3, {1, 0, 0}, "-A"},
                    SlotCase{"OneSubMaterialServesEveryId", "B", {0, 1, 5}, 1, {0, -1}, "B"},
                    SlotCase{"AtMost128Slots", kSubs200.c_str(), {130}, 128, {-1, -1, 0}, "C"},
                    SlotCase{"SlotsWithoutFacesStayUnmet", "ABCD", {3}, 4, {-1, -1, -1, 0}, "D"}),
    [](const testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.what); });

TEST_F(MaterialTest, EmptySlotsAreNamedAfterTheSlotWhoseFaceCameFirst)
{
    Mtl* multi = KovStandin_AddMaterial(L"Multi", kMulti);
    KovStandin_SetSubMaterialCount(multi, 3);
    KovStandin_SetSubMaterial(multi, 0, KovStandin_AddMaterial(L"A", kGeneric));
    KovStandin_SetNodeMaterial(node, multi);
    auto table = Table(MakeMesh({2, 1}));
    ASSERT_NE(table->entries[0].get(), nullptr);
    EXPECT_STREQ(table->entries[0]->name, "Box001 - EmptyMaterial#2 : 88:144:225");
    EXPECT_EQ(table->entries[1].get(), nullptr);
}

TEST_F(MaterialTest, PlainMaterialServesEveryFace)
{
    Mtl* mtl = KovStandin_AddMaterial(L"Plain", kGeneric);
    KovStandin_SetNodeMaterial(node, mtl);
    auto table = Table(MakeMesh({0, 4, 9}), 480);
    EXPECT_EQ(table->slotCount, 1u);
    ASSERT_NE(table->entries[0].get(), nullptr);
    EXPECT_EQ(table->entries[0]->source, mtl);
    EXPECT_EQ(table->entries[0]->time, 480);
    EXPECT_EQ(table->entries[0]->uvTransform, IdentityMatrix3());
    EXPECT_EQ(table->entries[1].get(), nullptr);
}

TEST_F(MaterialTest, EmptyMaterialNameIsCutTo255Characters)
{
    INode* longName = KovStandin_AddNode(std::wstring(300, L'n').c_str());
    auto table = NodeMaterials::Create(MakeMesh({0}), longName, 0);
    EXPECT_EQ(std::string(table->entries[0]->name), std::string(255, 'n'));
}

TEST_F(MaterialTest, EmptyMaterialNameShowsInexpressibleCharactersAsQuestionMarks)
{
    INode* greek = KovStandin_AddNode(L"Kiste\u03A9x");
    auto table = NodeMaterials::Create(MakeMesh({0}), greek, 0);
    EXPECT_STREQ(table->entries[0]->name, "Kiste?x - EmptyMaterial#0 : 0:0:0");
}

// --- Material classes ----------------------------------------------------------

TEST_F(MaterialTest, StandardMaterialTakesItsColorsAtTheTableTime)
{
    Mtl* mtl = KovStandin_AddMaterial(L"Std", kStandard);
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
    Texmap* map = KovStandin_AddBitmapTex(L"WoodMap", L"maps\\wood.png", 2);
    KovStandin_SetUVTransform(map, UVTransform());
    KovStandin_SetSubTexmap(mtl, 1, L"Diffuse Color", map, true);
    auto table = Convert(mtl, {1, 2});
    const MaterialEntry& e = *table->entries[0];
    EXPECT_EQ(e.uvChannel[DiffuseChannel], 2);
    EXPECT_EQ(e.uvChannel[OpacityChannel], -1);
    EXPECT_EQ(e.uvTransform, UVTransform());
    EXPECT_EQ(MaterialText(e), Expected("Wood", [](kov::SmartMaterial& m) {
                  BlackColors(m);
                  m.setDiffuseTexture(CurrentFolder() + "\\maps\\wood.png");
              }));
}

// A bitmap map in the diffuse slot of a standard material, in states that
// give no texture; the channel and the transform say how far it got.
struct BitmapCase {
    const char* what;
    int state;       // KovStandin_SetBitmapState
    bool enabled;    // the slot's map is enabled
    bool meshHas2;   // the mesh has the map's channel 2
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
    KovStandin_SetColors(mtl, 0, Color(0.5f, 0.5f, 0.25f), Color(1.0f, 0.5f, 0.0f), 0.5f);
    IParamBlock2* block = KovStandin_AddParamBlock(mtl, 3);
    KovStandin_AddParam(block, 7, L"bump_map_amt", L"Bump Amount", TYPE_FLOAT);
    KovStandin_SetParamFloat(block, 7, 0, 0.3f);
    KovStandin_AddParam(block, 9, L"bump_map", L"Bump Map", TYPE_TEXMAP);
    KovStandin_SetParamTexmap(block, 9, KovStandin_AddBitmapTex(L"B", L"C:\\m\\bump.png", 1));
    KovStandin_SetSubTexmap(mtl, 0, L"Diffuse Color Map", KovStandin_AddBitmapTex(L"D", L"C:\\m\\d.png", 1),
                            true);
    KovStandin_SetSubTexmap(mtl, 1, L"Specular", KovStandin_AddBitmapTex(L"S", L"C:\\m\\off.png", 1), false);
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
        KovStandin_SetSubTexmap(mtl, 2, L"Bump", KovStandin_AddBitmapTex(L"B", L"C:\\m\\b.png", 1), true);
        KovStandin_ClearCalls();
        auto table = Convert(mtl);
        EXPECT_EQ(KovStandin_Calls(L"SubTexmapOutOfRange"), std::vector<std::wstring>{});
        EXPECT_EQ(table->entries[0]->uvChannel[BumpChannel], 1);
    }
}

// The 2022 host answers both name queries in the localised form only when
// asked for it; the stand-in records a request for the other form.
TEST_F(MaterialTest, SlotAndParameterNamesAreAskedForInTheLocalisedForm)
{
    Mtl* standard = KovStandin_AddMaterial(L"Std", kStandard);
    KovStandin_SetSubTexmap(standard, 0, L"Diffuse Color", KovStandin_AddBitmapTex(L"D", L"C:\\m\\d.png", 1),
                            true);
    Mtl* generic = KovStandin_AddMaterial(L"Gen", kGeneric);
    KovStandin_SetSubTexmap(generic, 0, L"Bump", KovStandin_AddBitmapTex(L"B", L"C:\\m\\b.png", 1), true);
    Mtl* named = KovStandin_AddMaterial(L"Named", kNamedParam);
    IParamBlock2* block = KovStandin_AddParamBlock(named, 0);
    KovStandin_AddParam(block, 0, L"internal", L"texmap_bump", TYPE_TEXMAP);
    KovStandin_SetParamTexmap(block, 0, KovStandin_AddBitmapTex(L"N", L"C:\\m\\n.png", 1));
    for (Mtl* mtl : {standard, generic, named}) {
        KovStandin_ClearCalls();
        auto table = Convert(mtl);
        EXPECT_EQ(KovStandin_Calls(L"NonLocalised"), std::vector<std::wstring>{})
            << Narrow(mtl->GetName().data());
        EXPECT_NE(table->entries[0]->uvChannel[mtl == standard ? DiffuseChannel : BumpChannel], -1);
    }
}

TEST_F(MaterialTest, NamedParameterClassTakesMapsByDisplayNameAndScalesBump)
{
    Mtl* mtl = KovStandin_AddMaterial(L"Named", kNamedParam);
    KovStandin_SetColors(mtl, 0, Color(1, 1, 1), Color(1, 1, 1), 1.0f);  // not read
    IParamBlock2* block = KovStandin_AddParamBlock(mtl, 0);
    const wchar_t* names[] = {L"a", L"texmap_diffuse_color", L"b", L"texmap_bump", L"c", L"bump"};
    for (short i = 0; i < 6; ++i)
        KovStandin_AddParam(block, i, L"internal", names[i], i == 5 ? TYPE_FLOAT : TYPE_TEXMAP);
    KovStandin_AddParam(block, 6, L"internal", L"texmap_specular_glossiness", TYPE_TEXMAP);
    KovStandin_SetParamTexmap(block, 1, KovStandin_AddBitmapTex(L"D", L"C:\\m\\d.png", 1));
    KovStandin_SetParamTexmap(block, 3, KovStandin_AddBitmapTex(L"B", L"C:\\m\\b.png", 1));
    KovStandin_SetParamTexmap(block, 6, KovStandin_AddBitmapTex(L"S", L"C:\\m\\s.png", 1));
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
    auto table = Convert(KovStandin_AddMaterial(L"Bare", kNamedParam));
    EXPECT_EQ(MaterialText(*table->entries[0]), Expected("Bare", [](kov::SmartMaterial&) {}));
}

// The class (0x37BF3F2F, 0x7034695C): block 1 holds the colour, block 4 the
// switches 150 and 153 of the maps 100 and 103.
struct IdCase {
    const char* what;
    bool colorBlock;
    bool mapBlock;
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
    if (f == INVALID_HANDLE_VALUE) return bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(f);
    return bytes;
}

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TEST_F(MaterialTest, ProceduralMapIsBakedOnceAndReferredToByEveryExport)
{
    Mtl* mtl = KovStandin_AddMaterial(L"Brick", kStandard);
    KovStandin_SetSubTexmap(mtl, 1, L"Diffuse Color", KovStandin_AddProceduralMap(L"Noise", kNoise, 3, kRed),
                            true);
    KovStandin_SetNodeMaterial(node, mtl);
    const std::wstring file = TexturesFolder() + L"Brick_diffuse.png";
    const std::wstring f = L"\"" + file + L"\"";

    KovStandin_ClearCalls();
    auto first = Table(MakeMesh({0}, {3}), 320);
    EXPECT_EQ(KovStandin_Calls(L"B"), (std::vector<std::wstring>{
                                          L"BitmapManager::Create(" + f + L", 1024, 1024, 6)",
                                          L"Bitmap::OpenOutput(" + f + L")",
                                          L"Bitmap::Write(" + f + L", -2000000)",
                                          L"Bitmap::Close(" + f + L", 0)",
                                          L"Bitmap::DeleteThis()",
                                      }));
    EXPECT_EQ(KovStandin_Calls(L"RenderBitmap"),
              (std::vector<std::wstring>{L"RenderBitmap(\"Noise\", 0, 1, 0)"}));
    EXPECT_EQ(KovStandin_LiveBitmaps(), 0);

    const std::string png = ReadBytes(file);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 29), std::string("\x89PNG\r\n\x1a\n"
                                             "\x00\x00\x00\x0dIHDR"
                                             "\x00\x00\x04\x00\x00\x00\x04\x00"
                                             "\x08\x06\x00\x00\x00",
                                             29));

    KovStandin_ClearCalls();
    auto second = Table(MakeMesh({0}, {3}), 640);
    EXPECT_EQ(KovStandin_Calls(L"B"), std::vector<std::wstring>{});
    EXPECT_EQ(KovStandin_Calls(L"RenderBitmap"), std::vector<std::wstring>{});

    const std::string expected = Expected("Brick", [&file](kov::SmartMaterial& m) {
        BlackColors(m);
        m.setDiffuseTexture(Narrow(file));
    });
    for (auto* table : {first.get(), second.get()}) {
        EXPECT_EQ(table->entries[0]->uvChannel[DiffuseChannel], 3);
        EXPECT_EQ(table->entries[0]->uvTransform, IdentityMatrix3());
        EXPECT_EQ(MaterialText(*table->entries[0]), expected);
    }
}

TEST_F(MaterialTest, MaterialsOfOneNameShareTheFileOfTheFirstBake)
{
    Mtl* multi = KovStandin_AddMaterial(L"Multi", kMulti);
    KovStandin_SetSubMaterialCount(multi, 2);
    for (int i = 0; i < 2; ++i) {
        Mtl* twin = KovStandin_AddMaterial(L"Twin", kStandard);
        const wchar_t* mapName = i == 0 ? L"FirstBump" : L"SecondBump";
        KovStandin_SetSubTexmap(twin, 8, L"Bump", KovStandin_AddProceduralMap(mapName, kNoise, 1, kRed),
                                true);
        KovStandin_SetSubMaterial(multi, i, twin);
    }
    KovStandin_SetNodeMaterial(node, multi);
    KovStandin_ClearCalls();
    auto table = Table(MakeMesh({0, 1}));
    ASSERT_NE(table->entries[1].get(), nullptr);
    EXPECT_EQ(KovStandin_Calls(L"RenderBitmap"),
              (std::vector<std::wstring>{L"RenderBitmap(\"FirstBump\", 0, 1, 0)"}));
    const std::wstring file = TexturesFolder() + L"Twin_bump.png";
    EXPECT_TRUE(kovtest::fileExists(file));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(table->entries[i]->uvChannel[BumpChannel], 1);
        EXPECT_EQ(MaterialText(*table->entries[i]), Expected("Twin", [&file](kov::SmartMaterial& m) {
                      BlackColors(m);
                      m.setBumpTexture(Narrow(file));
                  }));
    }
}

TEST_F(MaterialTest, BitmapThatCannotBeMadeIsNotRetriedAndTheTextureStands)
{
    Mtl* mtl = KovStandin_AddMaterial(L"NoMemory", kGeneric);
    KovStandin_SetSubTexmap(mtl, 0, L"Opacity", KovStandin_AddProceduralMap(L"Cells", kNoise, 1, kRed), true);
    KovStandin_SetBitmapCreateFails(true);
    KovStandin_ClearCalls();
    auto first = Convert(mtl);
    KovStandin_SetBitmapCreateFails(false);
    auto second = Convert(mtl);
    const std::wstring file = TexturesFolder() + L"NoMemory_opacity.png";
    EXPECT_EQ(KovStandin_Calls(L"B"),
              std::vector<std::wstring>{L"BitmapManager::Create(\"" + file + L"\", 1024, 1024, 6)"});
    EXPECT_EQ(KovStandin_Calls(L"RenderBitmap"), std::vector<std::wstring>{});
    EXPECT_FALSE(kovtest::fileExists(file));
    for (auto* table : {first.get(), second.get()}) {
        EXPECT_EQ(table->entries[0]->uvChannel[OpacityChannel], 1);
        EXPECT_NE(MaterialText(*table->entries[0]).find("\"texture\" \"" + Narrow(file) + "\""),
                  std::string::npos);
    }
}

TEST_F(MaterialTest, BakedFileStaysInTheTextureFolderWhateverTheMaterialName)
{
    Mtl* mtl = KovStandin_AddMaterial(L"..\\up/a:b*c?d\"e<f>g|h\x01i #2", kStandard);
    KovStandin_SetSubTexmap(mtl, 1, L"Diffuse Color", KovStandin_AddProceduralMap(L"Noise", kNoise, 1, kRed),
                            true);
    KovStandin_ClearCalls();
    auto table = Convert(mtl);
    const std::wstring file = TexturesFolder() + L".._up_a_b_c_d_e_f_g_h_i #2_diffuse.png";
    ASSERT_FALSE(KovStandin_Calls(L"BitmapManager").empty());
    EXPECT_EQ(KovStandin_Calls(L"BitmapManager")[0],
              L"BitmapManager::Create(\"" + file + L"\", 1024, 1024, 6)");
    EXPECT_TRUE(kovtest::fileExists(file));
    EXPECT_NE(MaterialText(*table->entries[0]).find("\"texture\" \"" + Narrow(file) + "\""),
              std::string::npos);
}

TEST_F(MaterialTest, ProceduralMapOnAMissingChannelIsNotBaked)
{
    Mtl* mtl = KovStandin_AddMaterial(L"Elsewhere", kStandard);
    KovStandin_SetSubTexmap(mtl, 1, L"Diffuse Color", KovStandin_AddProceduralMap(L"Noise", kNoise, 7, kRed),
                            true);
    KovStandin_ClearCalls();
    auto table = Convert(mtl, {1});
    EXPECT_EQ(KovStandin_Calls(L"B"), std::vector<std::wstring>{});
    EXPECT_EQ(table->entries[0]->uvChannel[DiffuseChannel], -1);
}

// --- The texture folder ------------------------------------------------------------

struct FolderCase {
    const char* what;
    DWORD type;  // 0: no value at all
    std::vector<BYTE> data;
    std::wstring expected;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.what; }

std::vector<BYTE> Utf16(const std::wstring& text, bool terminated)
{
    std::vector<BYTE> bytes;
    for (wchar_t c : text) {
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
    kovtest::RegistrySandbox registry;
    registry.setText(HKEY_LOCAL_MACHINE, L"Tessaro 11", L"ResourceFolder", L"C:\\eleven");
    registry.setText(HKEY_CURRENT_USER, L"Tessaro 10", L"ResourceFolder", L"C:\\user");
    if (c.type != 0) registry.setBinary(HKEY_LOCAL_MACHINE, L"Tessaro 10", L"ResourceFolder", c.type, c.data);
    EXPECT_EQ(std::wstring(GetTexturesFolder().data()), c.expected);
}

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
    kovtest::RegistrySandbox registry;
    EXPECT_EQ(std::wstring(GetTexturesFolder().data()), L"/textures/");
}

}  // namespace
