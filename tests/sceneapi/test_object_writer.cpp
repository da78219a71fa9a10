// The object-level writer: the start of every output, the numbering of
// objects and shaders, and the text each typed operation produces.
#include "LightFactory.h"
#include "LightNode.h"
#include "kovScene_api_file.h"
#include "kovSceneapi_oo.h"
#include "VtableProbe.h"
#include "ZevOutput.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using kov::kovSceneapi_oo;
using kov::LightFileFactory;
using kovtest::kZevStart;

using Matrix = std::array<double, 16>;
const Matrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The identity except for elements 12 to 14, which hold the translation 1, 2.5, -3. An integer, a
// fraction and a negative number show how each is printed.
const Matrix kMoved{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2.5, -3, 1};

// One scene file written through a file factory and a writer over it.
class SceneFile {
public:
    // Members are initialised in the order they are declared, and the writer needs the factory,
    // which needs the path. Keep that declaration order.
    explicit SceneFile(const std::string& suffix)
        : path_(kovtest::scratchPath(suffix)),
          factory_(new LightFileFactory(path_)),
          writer_(new kovSceneapi_oo(factory_.get()))
    {
    }
    // Removes the scratch file however the test ends, including an early return after a fatal
    // failure.
    ~SceneFile() { std::remove(path_.c_str()); }

    // Valid only until bytes() is called, which destroys the writer; after that there is nothing
    // to dereference.
    kovSceneapi_oo& writer() { return *writer_; }

    // Closes the output the way the export driver does (factory first) and
    // returns everything written.
    std::string bytes()
    {
        // Resetting both before reading makes sure that buffered output has reached the file. Call
        // this last in a test.
        factory_.reset();
        writer_.reset();
        return kovtest::readFile(path_);
    }

private:
    std::string path_;
    std::unique_ptr<LightFileFactory> factory_;
    std::unique_ptr<kovSceneapi_oo> writer_;
};

// Slot k >= 1 of a class whose slot 0 is its destructor sits in entry k + 1.
TEST(ObjectWriterSlots, OperationsSitInTheirSlots)
{
    using kovtest::VtableEntry;
    using W = kovSceneapi_oo;
    using Name = const std::string&;
    // The order of this list is the expected slot order. Overloaded operations need a cast to pick
    // one signature, and a new overload belongs at its true position in the table.
    const std::ptrdiff_t writerSlots[] = {
        VtableEntry(&W::setApi),
        VtableEntry(&W::newId),
        VtableEntry(&W::add),
        VtableEntry(&W::progress),
        VtableEntry(&W::beginGroup),
        VtableEntry(&W::endGroup),
        VtableEntry(&W::defineShader),
        VtableEntry(&W::endShader),
        VtableEntry(static_cast<void (W::*)(Name, const char*)>(&W::param)),
        VtableEntry(static_cast<void (W::*)(Name, const std::string&)>(&W::param)),
        VtableEntry(static_cast<void (W::*)(Name, const std::array<float, 3>&)>(&W::param)),
        VtableEntry(static_cast<void (W::*)(Name, const std::array<double, 3>&)>(&W::param)),
        VtableEntry(static_cast<void (W::*)(Name, double)>(&W::param)),
        VtableEntry(static_cast<void (W::*)(Name, float)>(&W::param)),
        VtableEntry(static_cast<void (W::*)(Name, std::int32_t)>(&W::param)),
        VtableEntry(static_cast<void (W::*)(Name, bool)>(&W::param)),
        VtableEntry(static_cast<void (W::*)(Name, const std::vector<Matrix>&)>(&W::param)),
        VtableEntry(static_cast<void (W::*)(Name, const std::vector<std::int32_t>&)>(&W::param)),
        VtableEntry(static_cast<void (W::*)(Name, const std::vector<float>&)>(&W::param)),
        VtableEntry(static_cast<void (W::*)(Name, const std::vector<double>&)>(&W::param)),
        VtableEntry(&W::paramPoints),
        VtableEntry(static_cast<void (W::*)(const double*)>(&W::transform)),
        VtableEntry(static_cast<void (W::*)(const double*, bool)>(&W::transform)),
        VtableEntry(&W::flags),
        VtableEntry(&W::api),
    };
    // The destructor fills entries 0 and 1, so index i must be found at entry i + 2. For example
    // newId, at index 1, is writer slot 2 and sits in entry 3.
    for (std::size_t i = 0; i < sizeof writerSlots / sizeof writerSlots[0]; ++i)
        EXPECT_EQ(writerSlots[i], static_cast<std::ptrdiff_t>(i + 2)) << "writer slot " << i + 1;

    // The factory has its destructor in front as well, so its first operation is entry 2.
    EXPECT_EQ(VtableEntry(&kov::LightFactory::api), 2);
    EXPECT_EQ(VtableEntry(&kov::LightFactory::begin), 3);
    EXPECT_EQ(VtableEntry(&kov::LightFactory::close), 4);
}

TEST(ObjectWriter, StartsWithHeaderBannerAndVersion)
{
    SceneFile file(".zev");
    EXPECT_BYTES(kZevStart, file.bytes());
}

// Object ids and shader ids are two separate counts. The calls are interleaved so that a shared
// counter would show: the second newId gives 2 even though a shader was defined in between.
TEST(ObjectWriter, NumbersObjectsAndShadersFromOneForEachWriter)
{
    SceneFile first("_1.zev");
    kovSceneapi_oo& w = first.writer();
    EXPECT_EQ(w.newId(), 1);
    EXPECT_EQ(w.defineShader("kov_diffuse"), 1);
    w.endShader();
    EXPECT_EQ(w.newId(), 2);
    EXPECT_EQ(w.defineShader("kov_plastic"), 2);
    w.endShader();
    EXPECT_EQ(w.defineShader("kov_bump"), 3);
    w.endShader();

    // The second writer is opened while the first is still in use, so a count kept globally would
    // continue at 4 instead of starting at 1.
    SceneFile second("_2.zev");
    EXPECT_EQ(second.writer().defineShader("kov_diffuse"), 1);
    second.writer().endShader();
    EXPECT_EQ(second.writer().newId(), 1);

    // A writer handed its interface again starts both counts anew.
    w.setApi(w.api());
    EXPECT_EQ(w.newId(), 1);
    EXPECT_EQ(w.defineShader("kov_diffuse"), 1);
    w.endShader();

    // The start of the file appears once: handing the interface back resets the counts but writes
    // no second header, so ids 1 occur twice in one output.
    EXPECT_BYTES(kZevStart +
                     "id 1\n"
                     "#define shader 1 kov_diffuse {\n}\n"
                     "id 2\n"
                     "#define shader 2 kov_plastic {\n}\n"
                     "#define shader 3 kov_bump {\n}\n"
                     "id 1\n"
                     "#define shader 1 kov_diffuse {\n}\n"s,
                 first.bytes());
    EXPECT_BYTES(kZevStart +
                     "#define shader 1 kov_diffuse {\n}\n"
                     "id 1\n"s,
                 second.bytes());
}

// The expected text is a std::string because binary blocks contain zero bytes. Cases with such
// bytes need the s suffix on the literal; a plain literal would be cut at the first zero.
struct OperationCase {
    const char* name;
    std::function<void(kovSceneapi_oo&)> write;
    std::string expected;  // what follows the start of the file
};

// Parameters at the top level are written in dictionary style (quoted name,
// value, comma); inside a group in statement style. Binary blocks: 01 02 03,
// the type letter, a little-endian count of scalars, the scalars.
const OperationCase kOperations[] = {
    {"progress", [](kovSceneapi_oo& w) { w.progress("Export", 0.5f); }, "progress \"Export\" 0.500\n\n"},
    {"group in place",
     [](kovSceneapi_oo& w) {
         w.beginGroup("my group");
         // The explicit std::string matters: a bare literal would choose the const char* overload,
         // which throws.
         w.param("name", std::string("a b"));
         w.endGroup();
     },
     "\ngroup \"my group\" {\nname \"a b\"\n}\n"},
    {"string", [](kovSceneapi_oo& w) { w.param("texture", std::string("c:/t.png")); },
     "\"texture\" \"c:/t.png\",\n"},
    {"three floats",
     [](kovSceneapi_oo& w) {
         w.param("diffuse", std::array<float, 3>{0.75f, 0.5f, 0.25f});
     },
     "\"diffuse\" 0.75 0.5 0.25,\n"},
    {"three doubles",
     [](kovSceneapi_oo& w) {
         // Triples use the short number format, so 1e-7 becomes 1e-07. A single double, in the
         // next case, is written with sixteen decimals instead.
         w.param("position", std::array<double, 3>{1.5, -2, 1e-7});
     },
     "\"position\" 1.5 -2 1e-07,\n"},
    {"double", [](kovSceneapi_oo& w) { w.param("scale", 0.5); }, "\"scale\" 0.5000000000000000,\n"},
    {"float", [](kovSceneapi_oo& w) { w.param("radius", 0.25f); }, "\"radius\" 0.25,\n"},
    {"int", [](kovSceneapi_oo& w) { w.param("order", std::int32_t{-7}); }, "\"order\" -7,\n"},
    {"bool true", [](kovSceneapi_oo& w) { w.param("interpolate", true); }, "\"interpolate\" on,\n"},
    {"bool false", [](kovSceneapi_oo& w) { w.param("interpolate", false); }, "\"interpolate\" off,\n"},
    {"matrices",
     [](kovSceneapi_oo& w) {
         // Matrices are written as text, not as a binary block. Each has sixteen numbers on a
         // line, with a comma between matrices and none after the last.
         w.param("matrices", std::vector<Matrix>{kIdentity, kMoved});
     },
     "\"matrices\" [ 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 ,\n"
     "1 0 0 0 0 1 0 0 0 0 1 0 1 2.5 -3 1 \n"
     "] ,\n"},
    {"ints",
     [](kovSceneapi_oo& w) {
         // The count is 2, then 3 is stored as 03 00 00 00 and -1 as ff ff ff ff.
         w.param("triangles", std::vector<std::int32_t>{3, -1});
     },
     "\"triangles\" [ \x01\x02\x03"
     "i\x02\0\0\0\x03\0\0\0\xff\xff\xff\xff] ,\n"s},
    {"floats",
     [](kovSceneapi_oo& w) {
         // The literal is split before the type letter because f is a hex digit and would
         // otherwise be read as part of the escape \x03; the same goes for c below. 1.0f is stored
         // as 00 00 80 3f.
         w.param("uv_tex", std::vector<float>{1.0f, 2.0f});
     },
     "\"uv_tex\" [ \x01\x02\x03"
     "f\x02\0\0\0\0\0\x80\x3f\0\0\0\x40] ,\n"s},
    {"no floats", [](kovSceneapi_oo& w) { w.param("pr", std::vector<float>{}); },
     "\"pr\" [ \x01\x02\x03"
     "f\0\0\0\0] ,\n"s},
    {"doubles", [](kovSceneapi_oo& w) { w.param("weights", std::vector<double>{1.0}); },
     "\"weights\" [ \x01\x02\x03"
     "r\x01\0\0\0\0\0\0\0\0\0\xf0\x3f] ,\n"s},
    {"points drop an incomplete triple",
     [](kovSceneapi_oo& w) {
         // Seven values hold two whole points, so the seventh is dropped. The count is 6, as it
         // counts scalars and not points, and each scalar takes four bytes.
         w.paramPoints("vertices", {1, 2, 3, 4, 5, 6, 7});
     },
     "\"vertices\" [ \x01\x02\x03"
     "c\x06\0\0\0"
     "\0\0\x80\x3f\0\0\0\x40\0\0\x40\x40\0\0\x80\x40\0\0\xa0\x40\0\0\xc0\x40] ,\n"s},
    {"no complete point",
     [](kovSceneapi_oo& w) {
         // Two values make no point, yet the parameter is still written, with a count of 0.
         w.paramPoints("p", {1, 2});
     },
     "\"p\" [ \x01\x02\x03"
     "c\0\0\0\0] ,\n"s},
    {"transform", [](kovSceneapi_oo& w) { w.transform(kMoved.data()); },
     "transform 1 0 0 0 0 1 0 0 0 0 1 0 1 2.5 -3 1\n"},
    {"transform not set", [](kovSceneapi_oo& w) { w.transform(kIdentity.data(), false); },
     "transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"},
    {"set transform", [](kovSceneapi_oo& w) { w.transform(kMoved.data(), true); },
     "set transform 1 0 0 0 0 1 0 0 0 0 1 0 1 2.5 -3 1\n"},
    {"flags", [](kovSceneapi_oo& w) { w.flags(0x8400); }, "flags 33792\n"},
    {"error", [](kovSceneapi_oo& w) { w.error("Number of timestamps(3) does not match"); },
     "#error \"Number of timestamps(3) does not match\"\n"},
};

TEST(ObjectWriter, EachOperationWritesItsText)
{
    // Every case gets a file and writer of its own, so group nesting or ids from one case cannot
    // affect the next. The trace adds the case name to a failure.
    for (const OperationCase& c : kOperations) {
        SCOPED_TRACE(c.name);
        SceneFile file(".zev");
        c.write(file.writer());
        EXPECT_BYTES(kZevStart + c.expected, file.bytes());
    }
}

// The overload must throw before it writes anything. The final check finds just the start of the
// file, without a half-written parameter.
TEST(ObjectWriter, PlainCharacterPointerIsRefusedAndWritesNothing)
{
    SceneFile file(".zev");
    // A literal picks the character pointer overload, not the string one.
    try {
        file.writer().param("texture", "c:/t.png");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "const char * are deprecated");
    }
    EXPECT_BYTES(kZevStart, file.bytes());
}

// Records which writer it was given and also leaves a visible line, so the test can check both the
// call and the output.
class WritesAnId : public kov::LightNode {
public:
    void write(kovSceneapi_oo& writer) override
    {
        written = &writer;
        writer.newId();
    }
    void define(kovSceneapi_oo&) override {}
    bool isDefined() const override { return false; }
    kovSceneapi_oo* written = nullptr;
};

TEST(ObjectWriter, AddWritesTheNodeWithThisWriter)
{
    SceneFile file(".zev");
    WritesAnId node;
    file.writer().add(node);
    EXPECT_EQ(node.written, &file.writer());
    EXPECT_BYTES(kZevStart + "id 1\n"s, file.bytes());
}

// A factory that hands out a given interface, or throws, and records begin.
class FakeFactory : public kov::LightFactory {
public:
    // The interface pointer is borrowed and never deleted here, so whatever is passed must outlive
    // the factory.
    explicit FakeFactory(kovScene_api* api, bool throws = false) : api_(api), throws_(throws) {}
    kovScene_api* api() override
    {
        if (throws_) throw std::runtime_error("no renderer");
        return api_;
    }
    // Keeps every call in order, so a test can tell one call from none or several.
    void begin(kovSceneapi_oo* writer) override { begun.push_back(writer); }
    void close() override {}
    std::vector<kovSceneapi_oo*> begun;

private:
    kovScene_api* api_;
    bool throws_;
};

TEST(ObjectWriter, ConstructionFollowsTheFactory)
{
    // The factory's preamble is asked for once, with the writer itself.
    kovScene_api_file silent(nullptr, true);
    // The interface is declared before the factory and the writer, so it is destroyed after them.
    FakeFactory live(&silent);
    kovSceneapi_oo writer(&live);
    EXPECT_EQ(writer.api(), &silent);
    // Comparing with a one-element vector checks two things at once: begin ran exactly once, and
    // it received the address of the writer being constructed.
    EXPECT_EQ(live.begun, std::vector<kovSceneapi_oo*>{&writer});

    // A null interface: no preamble, nothing written, nothing fails.
    FakeFactory closed(nullptr);
    // With no interface the constructor still completes, but begin must not be called, as there is
    // nothing to write a preamble to.
    kovSceneapi_oo idle(&closed);
    EXPECT_EQ(idle.api(), nullptr);
    EXPECT_TRUE(closed.begun.empty());

    // The factory's exception leaves the constructor unchanged.
    FakeFactory unreachable(nullptr, true);
    // Here api() throws during construction. Catching the exact type and comparing its message
    // shows that the exception is neither swallowed nor replaced.
    try {
        kovSceneapi_oo never(&unreachable);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no renderer");
    }
}

}  // namespace
