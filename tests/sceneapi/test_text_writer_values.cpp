// Text writer: value texts of every type code, arrays in text and binary
// form, lists, and the three parameter operations.
#include "WriterCapture.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace std::string_literals;
using kovtest::Captured;
using kovtest::SameBytes;

namespace {

// As in the block tests, with the binary array setting added, because the same value can have a
// text and a binary form.
struct Case {
    const char* what;
    bool binaryArrays;
    std::function<void(kovScene_api&)> write;
    std::string expected;
};

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new writer for every row, set up with that row's array form.
        Captured out(c.binaryArrays);
        c.write(out.api());
        EXPECT_TRUE(SameBytes(c.expected, out.bytes()));
    }
}

// param("v", type, value) at the top level, in dictionary style.
template <typename T>
std::function<void(kovScene_api&)> Param(std::uint32_t type, std::vector<T> values)
{
    // The values are captured by copy, so they are still there when the table runs the function,
    // long after the temporary list that made them is gone.
    return [type, values](kovScene_api& api) { EXPECT_TRUE(api.param("v", type, values.data())); };
}

// An array parameter "v" of the element type t, whose elements are each
// `width` scalars.
template <typename T>
std::function<void(kovScene_api&)> ArrayParam(std::uint32_t t, std::vector<T> scalars, std::size_t width = 1)
{
    return [t, scalars, width](kovScene_api& api) {
        // The count is in elements, not scalars: six scalars of width 3 make 2 elements. An empty
        // list gives a null pointer with count 0. The width must not be zero, and it should divide
        // the number of scalars evenly.
        const kovArrayValue array = {scalars.empty() ? nullptr : scalars.data(),
                                     static_cast<std::uint32_t>(scalars.size() / width)};
        // An array type is the element's code added to kovArray, and the value passed is the
        // address of the descriptor.
        api.param("v", kovArray + t, &array);
    };
}

// A list "l" of values of one type, each of `width` scalars.
template <typename T>
std::function<void(kovScene_api&)> List(std::uint32_t type, std::vector<T> scalars, std::size_t width)
{
    return [type, scalars, width](kovScene_api& api) {
        EXPECT_TRUE(api.beginList("l"));
        // Passes the address of the first scalar of each value and steps by the width: with width
        // 3, six scalars give two calls, at indexes 0 and 3.
        for (std::size_t i = 0; i < scalars.size(); i += width) api.listValue(type, &scalars[i]);
        api.endList();
    };
}

// Not-a-number and infinity have no plain number text; the tables below pin down what is written
// in their place.
const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(TextWriterValues, ScalarTexts)
{
    // These pointers are captured by reference in the rows below. That works because RunCases
    // calls every row before the test returns.
    const char* spaced = "a b";
    const char* quoted = "a\"b";
    const char* percent = "x%s";
    // A single float that is NaN, infinite or exactly plus or minus FLT_MAX becomes -1, while the
    // next float below the maximum is still written. A single double has 16 decimals, but three
    // doubles use the short form. A single matrix is narrowed to float, so 1e39 gives inf and not
    // -1. Plain text is passed as the characters themselves, a text pointer as the address of a
    // pointer. The %s in a text comes out unchanged.
    RunCases({
        {"three floats", false, Param<float>(kovFloat3, {0.8f, 0.8f, 0.8f}), "\"v\" 0.8 0.8 0.8,\n"},
        {"four floats", false, Param<float>(kovFloat4, {1, 2, 3, 4.5f}), "\"v\" 1 2 3 4.5,\n"},
        {"colour", false, Param<float>(kovColor4, {0, 0.25f, 1e-7f, 1e20f}), "\"v\" 0 0.25 1e-07 1e+20,\n"},
        {"float 0.5", false, Param<float>(kovFloat, {0.5f}), "\"v\" 0.5,\n"},
        {"float NaN", false, Param<float>(kovFloat, {kNan}), "\"v\" -1,\n"},
        {"float infinity", false, Param<float>(kovFloat, {kInf}), "\"v\" -1,\n"},
        {"float -infinity", false, Param<float>(kovFloat, {-kInf}), "\"v\" -1,\n"},
        {"float max", false, Param<float>(kovFloat, {FLT_MAX}), "\"v\" -1,\n"},
        {"float -max", false, Param<float>(kovFloat, {-FLT_MAX}), "\"v\" -1,\n"},
        {"float below max", false, Param<float>(kovFloat, {std::nextafter(FLT_MAX, 0.0f)}),
         "\"v\" 3.40282e+38,\n"},
        {"double 0.5", false, Param<double>(kovDouble, {0.5}), "\"v\" 0.5000000000000000,\n"},
        {"double -2", false, Param<double>(kovDouble, {-2}), "\"v\" -2.0000000000000000,\n"},
        {"three doubles", false, Param<double>(kovDouble3, {1.5, -2, 1e-50}), "\"v\" 1.5 -2 1e-50,\n"},
        {"int", false, Param<std::int32_t>(kovInt, {-7}), "\"v\" -7,\n"},
        {"int32", false, Param<std::int32_t>(kovInt32, {2147483647}), "\"v\" 2147483647,\n"},
        {"bool 2", false, Param<std::int32_t>(kovBool, {2}), "\"v\" on,\n"},
        {"bool -1", false, Param<std::int32_t>(kovBool, {-1}), "\"v\" on,\n"},
        {"bool 0", false, Param<std::int32_t>(kovBool, {0}), "\"v\" off,\n"},
        {"matrix narrowed to floats", false,
         Param<double>(kovMatrix, {1e39, 1e-50, 0.1, 123.456, 0, 1, 0, 0, 0, 0, 1, 0, -1e39, 2, 3, 1}),
         "\"v\" inf 0 0.1 123.456 0 1 0 0 0 0 1 0 -inf 2 3 1,\n"},
        {"text", false, [](kovScene_api& api) { api.param("v", kovText, "a b"); }, "\"v\" \"a b\",\n"},
        {"text in hex", false, [](kovScene_api& api) { api.param("v", kovText, "a\"b"); },
         "\"v\" xX612262,\n"},
        {"text pointer", false, [&](kovScene_api& api) { api.param("v", kovTextPtr, &percent); },
         "\"v\" \"x%s\",\n"},
        {"text pointer in hex", false, [&](kovScene_api& api) { api.param("v", kovTextPtr, &quoted); },
         "\"v\" xX612262,\n"},
        {"text pointer spaced", false, [&](kovScene_api& api) { api.param("v", kovTextPtr, &spaced); },
         "\"v\" \"a b\",\n"},
        {"two floats", false, Param<float>(kovFloat2, {0.25f, -1}), "\"v\" 0.25 -1,\n"},
        {"two ints", false, Param<std::int32_t>(kovInt2, {1, -2}), "\"v\" 1 -2,\n"},
        {"three ints", false, Param<std::int32_t>(kovInt3, {1, 2, 3}), "\"v\" 1 2 3,\n"},
        {"four ints", false, Param<std::int32_t>(kovInt4, {1, 2, 3, -4}), "\"v\" 1 2 3 -4,\n"},
    });
}

TEST(TextWriterValues, UndefinedCodesWriteNoValue)
{
    // Readable data behind the pointer, so a value written by mistake would show up in the output
    // as a number.
    const std::int32_t words[16] = {1, 2, 3, 4};
    for (std::uint32_t code : {0u, 8u, 11u, 12u, 19u, 20u, 21u, 22u, 24u, 0x2000u, 0x8000u, 0x8008u, 0x800Eu,
                               0x8011u, 0x18000u, 0x18003u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(code);
        // Binary arrays are on, so a code wrongly taken for an array would be caught in its binary
        // form too.
        Captured out(true);
        // The call still reports success, and the key and closing comma are written with nothing
        // between them.
        EXPECT_TRUE(out->param("v", code, words));
        EXPECT_TRUE(SameBytes("\"v\" ,\n", out.bytes()));
    }
}

TEST(TextWriterArrays, BinaryBlocks)
{
    // A binary block is the three marker bytes, a letter for the element type, a 32-bit count with
    // its low byte first, and the raw values. The letters are f for floats, c for three floats, r
    // for doubles, and i for both integer types. The count is in scalars, so one three-float
    // element gives 3. An empty array keeps its header with count 0. Bools stay text, and 5 is
    // written as 1.
    RunCases({
        {"floats 1 and 2", true, ArrayParam<float>(kovFloat, {1, 2}),
         "\"v\" \x5B\x20\x01\x02\x03\x66\x02\x00\x00\x00\x00\x00\x80\x3F\x00\x00\x00\x40\x5D\x20,\n"s},
        {"three floats: count per scalar", true, ArrayParam<float>(kovFloat3, {1, 2, 3}, 3),
         "\"v\" [ \x01\x02\x03"
         "c\x03\x00\x00\x00"
         "\x00\x00\x80\x3f\x00\x00\x00\x40\x00\x00\x40\x40] ,\n"s},
        {"doubles", true, ArrayParam<double>(kovDouble, {0.5}),
         "\"v\" [ \x01\x02\x03"
         "r\x01\x00\x00\x00"
         "\x00\x00\x00\x00\x00\x00\xe0\x3f] ,\n"s},
        {"ints", true, ArrayParam<std::int32_t>(kovInt, {3, -1}),
         "\"v\" [ \x01\x02\x03"
         "i\x02\x00\x00\x00"
         "\x03\x00\x00\x00\xff\xff\xff\xff] ,\n"s},
        {"int32s", true, ArrayParam<std::int32_t>(kovInt32, {7}),
         "\"v\" [ \x01\x02\x03"
         "i\x01\x00\x00\x00"
         "\x07\x00\x00\x00] ,\n"s},
        {"empty floats", true, ArrayParam<float>(kovFloat, {}),
         "\"v\" [ \x01\x02\x03"
         "f\x00\x00\x00\x00] ,\n"s},
        // These element types stay text with binary arrays on.
        {"four floats", true, ArrayParam<float>(kovFloat4, {1, 2, 3, 4}, 4), "\"v\" [ 1 2 3 4 ] ,\n"},
        {"three doubles", true, ArrayParam<double>(kovDouble3, {1, 2, 3, 4, 5, 6}, 3),
         "\"v\" [ 1 2 3,4 5 6 ] ,\n"},
        {"bools", true, ArrayParam<std::int32_t>(kovBool, {1, 0, 5}), "\"v\" [ 1,0,1 ] ,\n"},
    });
}

// An array descriptor is a pointer and a 32-bit count, 12 bytes with
// nothing after them to read.
TEST(TextWriterArrays, DescriptorOfTwelveBytes)
{
    const std::int32_t values[] = {3, 4};
    const void* data = values;
    const std::uint32_t count = 2;
    // Exactly 12 bytes on the heap, so a memory checker can report a read beyond the count. A
    // kovArrayValue variable could hide such a read behind padding.
    std::unique_ptr<unsigned char[]> descriptor(new unsigned char[12]);
    // The pointer takes the first 8 bytes, which assumes a 64-bit build, and the count follows at
    // offset 8.
    std::memcpy(descriptor.get(), &data, 8);
    std::memcpy(descriptor.get() + 8, &count, 4);
    Captured out(true);
    EXPECT_TRUE(out->param("v", kovArray + kovInt, descriptor.get()));
    EXPECT_TRUE(
        SameBytes("\"v\" [ \x01\x02\x03"
                  "i\x02\x00\x00\x00"
                  "\x03\x00\x00\x00\x04\x00\x00\x00] ,\n"s,
                  out.bytes()));
}

TEST(TextWriterArrays, TextForm)
{
    // FLT_MAX written as a double. Its negative lies exactly on the limit and must already turn
    // into -1, as it does for floats.
    const double dmax = 3.4028234663852886e38;
    // The first line takes nine elements and later lines eight, so 18 integers break after the 9th
    // and the 17th. When a break falls after the last element, the closing bracket moves to the
    // next line and no comma is written. Elements of several floats have blanks inside and commas
    // between them. Out-of-range doubles become -1 here, written with 16 decimals.
    RunCases({
        {"ten floats: nine on the first line", false,
         ArrayParam<float>(kovFloat, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         "\"v\" [ 1,2,3,4,5,6,7,8,9,\n10 ] ,\n"},
        {"eighteen ints: then eight per line", false,
         ArrayParam<std::int32_t>(kovInt, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}),
         "\"v\" [ 1,2,3,4,5,6,7,8,9,\n10,11,12,13,14,15,16,17,\n18 ] ,\n"},
        {"nine floats: the break follows the last", false,
         ArrayParam<float>(kovFloat, {1, 2, 3, 4, 5, 6, 7, 8, 9}), "\"v\" [ 1,2,3,4,5,6,7,8,9 \n] ,\n"},
        {"bools", false, ArrayParam<std::int32_t>(kovBool, {1, 0, 5}), "\"v\" [ 1,0,1 ] ,\n"},
        {"empty floats", false, ArrayParam<float>(kovFloat, {}), "\"v\" [ ] ,\n"},
        {"floats out of range", false, ArrayParam<float>(kovFloat, {kNan, kInf, -FLT_MAX, 0.5f}),
         "\"v\" [ -1,-1,-1,0.5 ] ,\n"},
        {"doubles out of range", false, ArrayParam<double>(kovDouble, {0.5, 1e39, -dmax, kNan}),
         "\"v\" [ 0.5000000000000000,-1.0000000000000000,-1.0000000000000000,-1.0000000000000000 ] ,\n"},
        {"three floats", false, ArrayParam<float>(kovFloat3, {1, 2, 3, 4, 5, 6}, 3),
         "\"v\" [ 1 2 3,4 5 6 ] ,\n"},
        {"int32s", false, ArrayParam<std::int32_t>(kovInt32, {-5}), "\"v\" [ -5 ] ,\n"},
    });
}

TEST(TextWriterArrays, MatricesAndTexts)
{
    // The fifth text holds a quote, so it alone takes the hex form while its neighbours stay
    // quoted.
    const char* ten[] = {"t0", "t1", "t2", "t3", "a\"b", "t5", "t6", "t7", "t8", "t9"};
    const char* one[] = {"only"};
    // In an array, matrices keep double precision: 1e39 and 1e-50 survive, whereas a single matrix
    // parameter narrows them to inf and 0. Both matrices and texts go one to a line, as text even
    // with binary arrays on, and the last is followed by a line end before the bracket. Elements
    // of both text codes are pointers to characters.
    RunCases({
        {"two matrices keep their doubles", true,
         ArrayParam<double>(kovMatrix, {1,    0,     0,   0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                        1e39, 1e-50, 0.1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                            16),
         "\"v\" [ 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 ,\n1e+39 1e-50 0.1 0 0 0 0 0 0 0 0 0 0 0 0 0 \n] ,\n"},
        {"texts one per line", true,
         ArrayParam<const char*>(kovText, std::vector<const char*>(ten, ten + 10)),
         "\"v\" [ \"t0\",\n\"t1\",\n\"t2\",\n\"t3\",\nxX612262,\n\"t5\",\n\"t6\",\n\"t7\",\n\"t8\",\n\"t9\" \n] ,\n"},
        {"text pointers", false, ArrayParam<const char*>(kovTextPtr, std::vector<const char*>(one, one + 1)),
         "\"v\" [ \"only\" \n] ,\n"},
        {"empty texts", false, ArrayParam<const char*>(kovText, {}), "\"v\" [ ] ,\n"},
    });
}

TEST(TextWriterLists, Layouts)
{
    // List values of the text pointer type are passed as the address of these variables. The quote
    // in the second one forces the hex form: 62 and 22.
    const char* a = "a";
    const char* b = "b\"";
    // Lists differ from arrays. The bracket is followed by a line end, and only ints, floats and
    // three-float values go binary here, while doubles and int32s stay text. An empty list writes
    // no binary header. The text form holds six scalars per line, so two three-float values fill
    // one. The binary count is in scalars again: two three-float values give 6.
    RunCases({
        {"binary ints", true, List<std::int32_t>(kovInt, {3, 4}, 1),
         "\"l\" [\n\x01\x02\x03"
         "i\x02\x00\x00\x00\x03\x00\x00\x00\x04\x00\x00\x00 ],\n"s},
        {"binary floats", true, List<float>(kovFloat, {1, 2}, 1),
         "\"l\" [\n\x01\x02\x03"
         "f\x02\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x00\x40 ],\n"s},
        {"binary three floats", true, List<float>(kovFloat3, {1, 2, 3, 0, 0, 1}, 3),
         "\"l\" [\n\x01\x02\x03"
         "c\x06\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x00\x40\x00\x00\x40\x40"
         "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3f ],\n"s},
        {"empty list", true, List<std::int32_t>(kovInt, {}, 1), "\"l\" [\n ],\n"},
        {"eight floats: six per line", false, List<float>(kovFloat, {1, 2, 3, 4, 5, 6, 7, 8}, 1),
         "\"l\" [\n1, 2, 3, 4, 5, 6,\n7, 8 ],\n"},
        {"thirteen ints", false, List<std::int32_t>(kovInt, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 1),
         "\"l\" [\n1, 2, 3, 4, 5, 6,\n7, 8, 9, 10, 11, 12,\n13 ],\n"},
        {"three-float values: two per line", false, List<float>(kovFloat3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 3),
         "\"l\" [\n1 2 3, 4 5 6,\n7 8 9 ],\n"},
        {"doubles stay text", true, List<double>(kovDouble, {0.5, 0.25}, 1),
         "\"l\" [\n0.5000000000000000, 0.2500000000000000 ],\n"},
        {"int32s stay text", true, List<std::int32_t>(kovInt32, {1, 2}, 1), "\"l\" [\n1, 2 ],\n"},
        {"text pointers", true,
         [&](kovScene_api& api) {
             api.beginList("l");
             api.listValue(kovTextPtr, &a);
             api.listValue(kovTextPtr, &b);
             api.endList();
         },
         "\"l\" [\n\"a\", xX6222 ],\n"},
    });
}

TEST(TextWriterLists, LargeBinaryListIsWholeAndInOrder)
{
    // Enough values to make the collected words grow several times.
    constexpr std::int32_t kCount = 300000;
    // Binary form, so the whole list is a single block whose count precedes the data.
    Captured out(true);
    out->beginList("indices");
    // The same variable is passed on every turn, so the writer has to take over the value during
    // the call; keeping the address would lose the earlier ones.
    for (std::int32_t i = 0; i < kCount; ++i) out->listValue(kovInt, &i);
    out->endList();
    std::string expected = "\"indices\" [\n\x01\x02\x03i"s;
    const std::uint32_t n = kCount;
    // Builds the count with its low byte first whatever the machine's byte order: 300000 is
    // 0x493E0, so the bytes are E0 93 04 00.
    for (int k = 0; k < 4; ++k) expected += static_cast<char>((n >> (8 * k)) & 0xFF);
    for (std::uint32_t i = 0; i < n; ++i) {
        // The values count up from 0, so a lost, repeated or moved word changes the bytes at that
        // position.
        for (int k = 0; k < 4; ++k) expected += static_cast<char>((i >> (8 * k)) & 0xFF);
    }
    expected += " ],\n";
    EXPECT_TRUE(SameBytes(expected, out.bytes()));
}

TEST(TextWriterParams, BothStyles)
{
    Captured out;
    const float grey[] = {0.8f, 0.8f, 0.8f};
    out->param("diffuse", kovFloat3, grey);
    // A shader reference by number looks the same in both styles, as the repeat inside the group
    // shows.
    EXPECT_TRUE(out->paramShaderId("s", 3));
    out->beginGroup("g", true);
    // Discards the top-level text and the group's opening line, so the next comparison starts
    // inside the group.
    out.taken();
    out->param("diffuse", kovFloat3, grey);
    out->param("a\"b %s", kovText, "t");  // statement keys are written unchanged
    EXPECT_TRUE(out->paramShaderId("s", 3));
    // A list also keeps its quoted key and trailing comma inside a group, although plain
    // parameters there have neither.
    EXPECT_TRUE(out->beginList("l"));
    const std::int32_t seven = 7;
    out->listValue(kovInt, &seven);
    out->endList();
    EXPECT_TRUE(SameBytes("diffuse 0.8 0.8 0.8\na\"b %s \"t\"\n\"s\" ! 3,\n\"l\" [\n7 ],\n", out.taken()));
    out->endGroup();
    out->param("diffuse", kovFloat3, grey);
    // Reads the file from its beginning, unaffected by the earlier partial reads, and so checks
    // the joined text along with the return to dictionary style after the group.
    EXPECT_TRUE(SameBytes(
        "\"diffuse\" 0.8 0.8 0.8,\n\"s\" ! 3,\n\ngroup \"g\" {\n"
        "diffuse 0.8 0.8 0.8\na\"b %s \"t\"\n\"s\" ! 3,\n\"l\" [\n7 ],\n}\n\"diffuse\" 0.8 0.8 0.8,\n",
        out.bytes()));
}

TEST(TextWriterParams, ShaderBlocksAsValues)
{
    // A block holding a binary array is copied byte for byte, NUL included,
    // by every operation that embeds a block.
    Captured out(true);
    out->beginShader(nullptr, "kov_tex");
    // A zero float adds four NUL bytes to the block, on top of those in the count, so copying up
    // to the first NUL would cut the text short.
    const float uv[] = {0.0f};
    const kovArrayValue array = {uv, 1};
    out->param("uv", kovArray + kovFloat, &array);
    out->endShader();
    ShaderBlock* block = out->currentShader();
    // The block ends at its closing brace with no line end; whoever embeds it adds the separator,
    // as the comparisons below show.
    const std::string body =
        "\"kov_tex\" {\n\"uv\" [ \x01\x02\x03"
        "f\x01\x00\x00\x00\x00\x00\x00\x00] ,\n}"s;

    // Embedding does not use the block up: the same one is written by the following calls as well.
    EXPECT_TRUE(out->paramShader("a", block));
    EXPECT_TRUE(SameBytes("\"a\" ! " + body + ",\n", out.taken()));
    // The general parameter call takes the address of the block pointer and leaves out the
    // exclamation mark that paramShader writes.
    EXPECT_TRUE(out->param("b", kovShader, &block));
    EXPECT_TRUE(SameBytes("\"b\" " + body + ",\n", out.taken()));
    out->beginList("c");
    // Two blocks in one list are joined by a comma and a blank, with no line break and no count.
    out->listValue(kovShader, &block);
    out->listValue(kovShader, &block);
    out->endList();
    EXPECT_TRUE(SameBytes("\"c\" [\n" + body + ", " + body + " ],\n", out.taken()));
    // A null block is accepted: the key, the exclamation mark and the comma are written with no
    // body, and the call returns true.
    EXPECT_TRUE(out->paramShader("d", nullptr));
    EXPECT_TRUE(SameBytes("\"d\" ! ,\n", out.taken()));
}

}  // namespace
