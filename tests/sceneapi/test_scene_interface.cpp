// The slot order of kovScene_api is a binary contract with the renderer's
// live library: each operation must stay in its virtual-table slot.
#include "kovScene_api.h"

#include <gtest/gtest.h>

#include "VtableProbe.h"

#include <cstddef>

namespace {

using kovtest::VtableEntry;

// The virtual destructor takes two entries of the table, so operation k >= 1
// sits in entry k + 1.
constexpr std::ptrdiff_t kDestructorEntries = 2;

// Turns a slot number counted from 1 into an entry index counted from 0 and compares it with the
// entry VtableEntry reports for the operation. Slot 5, for example, must be entry 5 - 1 + 2 = 6.
// The argument has to name a single function: with two overloads of one name, &kovScene_api::op
// would be ambiguous and the macro would not compile.
#define SLOT(n, op) \
    EXPECT_EQ(VtableEntry(&kovScene_api::op), (n)-1 + kDestructorEntries) << #op " must sit in slot " #n

// These are expectations, not assertions, so a mismatch does not stop the list. An operation
// inserted between endGroup and beginObject would report slots 7 to 67 together, and the first
// failure shows where the shift begins.
TEST(SceneInterface, EveryOperationSitsInItsSlot)
{
    // A reserved operation holds its entry just as a named one does. Dropping this one would move
    // connect from entry 3 to entry 2 and shift the operations behind it.
    SLOT(1, reservedVoid1);
    SLOT(2, connect);
    SLOT(3, disconnect);
    SLOT(4, reservedBool4);
    SLOT(5, beginGroup);
    SLOT(6, endGroup);
    SLOT(7, beginObject);
    SLOT(8, endObject);
    SLOT(9, beginGeometry);
    SLOT(10, endGeometry);
    SLOT(11, beginAnimation);
    SLOT(12, endAnimation);
    SLOT(13, beginLoad);
    SLOT(14, endLoad);
    SLOT(15, beginOptions);
    SLOT(16, endOptions);
    SLOT(17, beginCamera);
    SLOT(18, endCamera);
    SLOT(19, beginImage);
    SLOT(20, endImage);
    SLOT(21, beginOutput);
    SLOT(22, endOutput);
    SLOT(23, beginLight);
    SLOT(24, endLight);
    SLOT(25, beginAccel);
    SLOT(26, endAccel);
    SLOT(27, transform);
    SLOT(28, setTransform);
    SLOT(29, scale);
    SLOT(30, rotate);
    SLOT(31, translate);
    SLOT(32, beginMatrix);
    SLOT(33, endMatrix);
    SLOT(34, beginMaterial);
    SLOT(35, materialRef);
    SLOT(36, endMaterial);
    SLOT(37, shaderRef);
    SLOT(38, shaderRefById);
    SLOT(39, beginShader);
    SLOT(40, beginShaderWithId);
    SLOT(41, endShader);
    SLOT(42, currentShader);
    SLOT(43, pushShader);
    SLOT(44, popShader);
    SLOT(45, param);
    SLOT(46, paramShaderId);
    SLOT(47, paramShader);
    SLOT(48, beginList);
    SLOT(49, endList);
    SLOT(50, listValue);
    SLOT(51, reservedTen51);
    SLOT(52, reservedTen52);
    SLOT(53, reservedZero53);
    SLOT(54, attribute);
    SLOT(55, writeText);
    SLOT(56, setFlags);
    SLOT(57, version);
    SLOT(58, reservedVoid58);
    SLOT(59, progress);
    SLOT(60, icon);
    SLOT(61, binaryData);
    SLOT(62, id);
    SLOT(63, flags);
    SLOT(64, reservedBool64);
    SLOT(65, render);
    SLOT(66, print);
    // Slot 67 is entry 68. An operation declared after this one leaves the listed entries in
    // place, while one declared further up moves those behind it.
    SLOT(67, error);
}

// The interface's own bodies answer false.
struct Bare : kovScene_api {
    // The stub overrides 64 of the 67 operations and leaves out connect, disconnect and
    // reservedBool4, so calls to those three reach the interface's own bodies. Adding an override
    // for one of them would make the test below check the stub instead. The override keyword turns
    // a changed signature in the interface into a compile error here.
    void reservedVoid1() override {}
    bool beginGroup(const char*, bool) override { return true; }
    void endGroup() override {}
    bool beginObject(const char*, bool) override { return true; }
    void endObject() override {}
    bool beginGeometry(const char*) override { return true; }
    void endGeometry() override {}
    bool beginAnimation(const char*, const char*) override { return true; }
    void endAnimation() override {}
    bool beginLoad(const char*) override { return true; }
    void endLoad() override {}
    bool beginOptions() override { return true; }
    void endOptions() override {}
    bool beginCamera(const char*) override { return true; }
    void endCamera() override {}
    bool beginImage() override { return true; }
    void endImage() override {}
    bool beginOutput(const char*, const char*, const char*) override { return true; }
    void endOutput() override {}
    bool beginLight(const char*) override { return true; }
    void endLight() override {}
    bool beginAccel(const char*) override { return true; }
    void endAccel() override {}
    void transform(const double*) override {}
    void setTransform(const double*) override {}
    void scale(const double&, const double&, const double&) override {}
    void rotate(const double&, const double&, const double&) override {}
    void translate(const double&, const double&, const double&) override {}
    bool beginMatrix(const char*) override { return true; }
    void endMatrix() override {}
    bool beginMaterial(const char*, bool) override { return true; }
    bool materialRef(const char*) override { return true; }
    void endMaterial() override {}
    void shaderRef(std::int32_t, ShaderBlock*) override {}
    void shaderRefById(std::int32_t, std::int32_t) override {}
    bool beginShader(const char*, const char*) override { return true; }
    bool beginShaderWithId(const char*, std::int32_t) override { return true; }
    void endShader() override {}
    ShaderBlock* currentShader() override { return nullptr; }
    void pushShader() override {}
    void popShader() override {}
    bool param(const char*, std::uint32_t, const void*) override { return true; }
    bool paramShaderId(const char*, std::int32_t) override { return true; }
    bool paramShader(const char*, ShaderBlock*) override { return true; }
    bool beginList(const char*) override { return true; }
    void endList() override {}
    void listValue(std::uint32_t, const void*) override {}
    std::int32_t reservedTen51() override { return 10; }
    std::int32_t reservedTen52() override { return 10; }
    std::int32_t reservedZero53() override { return 0; }
    void attribute(const char*, const char*) override {}
    void writeText(const char*) override {}
    void setFlags(std::uint32_t) override {}
    void version(std::uint32_t) override {}
    void reservedVoid58() override {}
    void progress(const char*, float) override {}
    void icon(const void*, std::int32_t) override {}
    void binaryData(const char*, const void*, std::int32_t) override {}
    void id(std::uint32_t) override {}
    void flags(std::uint32_t) override {}
    bool reservedBool64() override { return false; }
    bool render() override { return true; }
    void print(const char*) override {}
    void error(const char*) override {}
};

TEST(SceneInterface, OwnBodiesAnswerFalse)
{
    Bare bare;
    // The calls go through the interface type, as a user of the interface would make them, and
    // virtual dispatch finds no override in Bare.
    kovScene_api& api = bare;
    // Most bool operations of Bare answer true, so a false here comes from the interface's body
    // and not from a stub.
    EXPECT_FALSE(api.connect("127.0.0.1", 1, 1));
    EXPECT_FALSE(api.disconnect());
    EXPECT_FALSE(api.reservedBool4());
}

// The numbers are spelled out because an enumerator inserted or reordered in the header would
// still compile while changing what is sent.
TEST(SceneInterface, ValueTypeCodes)
{
    // The codes travel to the live library unchanged.
    EXPECT_EQ(kovFloat3, 1u);
    EXPECT_EQ(kovFloat4, 2u);
    EXPECT_EQ(kovFloat, 3u);
    EXPECT_EQ(kovDouble, 4u);
    EXPECT_EQ(kovDouble3, 5u);
    EXPECT_EQ(kovInt, 6u);
    EXPECT_EQ(kovBool, 7u);
    // The codes are not consecutive: 7 is followed by 9, 10 by 13 and 18 by 23. The gaps have to
    // stay, since closing one would renumber the codes behind it.
    EXPECT_EQ(kovMatrix, 9u);
    EXPECT_EQ(kovText, 10u);
    EXPECT_EQ(kovTextPtr, 13u);
    EXPECT_EQ(kovFloat2, 14u);
    EXPECT_EQ(kovColor4, 15u);
    EXPECT_EQ(kovInt2, 16u);
    EXPECT_EQ(kovInt3, 17u);
    EXPECT_EQ(kovInt4, 18u);
    EXPECT_EQ(kovInt32, 23u);
    // The array code is added to an element code, as in kovArray + kovFloat3 = 0x8001. Its bit
    // lies above the element codes checked here, which end at 23, so the sum keeps both parts
    // readable.
    EXPECT_EQ(kovArray, 0x8000u);
    EXPECT_EQ(kovShader, 0x10000u);
    // Array descriptor: a 64-bit pointer followed by a 32-bit count.
    EXPECT_EQ(offsetof(kovArrayValue, count), 8u);
}

}  // namespace
