// Text writer: names, hexadecimal data, raw and bounded prints, shader blocks
// in memory, the numeric locale and a null stream.
#include "WriterCapture.h"

#include <clocale>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace std::string_literals;
using kovtest::Captured;
using kovtest::SameBytes;

namespace {

// One byte less than the scratch buffer holds, minus the NUL.
constexpr std::size_t kPrintBound = 1048574;

// A name is written in quotes unless it holds a quote, a line break or a byte outside ASCII. One
// such byte turns the whole name into xX followed by two lower-case digits per byte.
TEST(TextWriterNames, QuotedOrHexadecimal)
{
    struct Case {
        const char* name;
        std::string expected;
    };
    // For a"b the bytes 61, 22 and 62 give xX612262. Percent signs, braces and backslashes stay as
    // they are, without escaping, and an empty name is still written as two quotes.
    const Case cases[] = {
        {"", "material \"\"\n"},
        {"my object", "material \"my object\"\n"},
        {"a\"b", "material xX612262\n"},
        {"\xe9", "material xXe9\n"},
        {"a\nb", "material xX610a62\n"},
        {"a\rb", "material xX610d62\n"},
        {"caf\xc3\xa9", "material xX636166c3a9\n"},
        {"100%d %s %n", "material \"100%d %s %n\"\n"},
        {"{ } , ! # \\ '", "material \"{ } , ! # \\ '\"\n"},
    };
    for (const Case& c : cases) {
        // Names the failing case in escaped form, since several of the names would garble the test
        // log.
        SCOPED_TRACE(kovtest::Escaped(c.name));
        Captured out;
        EXPECT_TRUE(out->materialRef(c.name));
        EXPECT_TRUE(SameBytes(c.expected, out.bytes()));
    }
}

// A name or text value past the print bound is written whole, closing quote
// included, so the rest of the file stays out of it.
TEST(TextWriterNames, LongerThanThePrintBoundKeepTheirQuotes)
{
    // Ten bytes over the bound are enough for a bounded print to lose the end of the name together
    // with the closing quote and line break.
    const std::string name(kPrintBound + 10, 'n');
    Captured out;
    EXPECT_TRUE(out->materialRef(name.c_str()));
    // taken() yields just what was written since the last take, so the next check sees the
    // parameter alone.
    EXPECT_TRUE(SameBytes("material \"" + name + "\"\n", out.taken()));
    EXPECT_TRUE(out->param("v", kovText, name.c_str()));
    EXPECT_TRUE(SameBytes("\"v\" \"" + name + "\",\n", out.taken()));
}

TEST(TextWriterHexData, IconAndBinaryData)
{
    const unsigned char bytes[] = {0x00, 0xAB, 0x0A, 0xFF};
    Captured out;
    out->icon(bytes, 2);
    EXPECT_TRUE(SameBytes("icon bX00ab\n", out.taken()));
    // A count of zero, and a negative one below, still writes the keyword and the bX prefix, with
    // no digits behind it.
    out->icon(bytes, 0);
    EXPECT_TRUE(SameBytes("icon bX\n", out.taken()));
    out->icon(bytes, -5);
    EXPECT_TRUE(SameBytes("icon bX\n", out.taken()));
    out->binaryData("blob\"%s", bytes, 4);  // the keyword is written unchanged
    EXPECT_TRUE(SameBytes("blob\"%s bX00ab0aff\n", out.taken()));
}

TEST(TextWriterHexData, LongerThanTheScratchBuffer)
{
    // Two hex digits per byte: 700,000 bytes need 1.4 MB of text.
    std::vector<unsigned char> bytes(700000);
    std::string expected = "icon bX";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The cast keeps the value modulo 256. As 7 is odd, 256 neighbouring bytes run through all
        // byte values once, so every pair of digits is covered.
        bytes[i] = static_cast<unsigned char>(i * 7);
        static const char digits[] = "0123456789abcdef";
        // High half first: 0xAB gives a and then b.
        expected += digits[bytes[i] >> 4];
        expected += digits[bytes[i] & 0x0F];
    }
    expected += "\n";
    Captured out;
    out->icon(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_TRUE(SameBytes(expected, out.bytes()));
}

TEST(TextWriterText, WrittenUnchangedNeverAsFormat)
{
    Captured out;
    // Used as a format, %s and %d would read arguments that were not passed, and %n would write
    // through one.
    out->writeText("# header %s %d %n\n\"quoted\"\n");
    // print and error add their own quotes and line break but leave quotes and line breaks inside
    // the text untouched.
    out->print("50% \"done\"\nnext");
    out->error("bad %s");
    out->writeText("");
    EXPECT_TRUE(
        SameBytes("# header %s %d %n\n\"quoted\"\n"
                  "#print \"50% \"done\"\nnext\"\n"
                  "#error \"bad %s\"\n",
                  out.bytes()));
}

TEST(TextWriterText, FormattedTextIsCutAtTheBound)
{
    std::string longText(kPrintBound + 5000, 'a');
    // Marks the last byte that fits, at index kPrintBound - 1. Cutting one byte earlier or later
    // would leave an a at the end.
    longText[kPrintBound - 1] = 'z';
    Captured out;
    out->writeText(longText.c_str());
    const std::string written = out.taken();
    // An assertion, because back() below needs a string that is not empty.
    ASSERT_EQ(written.size(), kPrintBound);
    EXPECT_EQ(written.back(), 'z');
    out->print(longText.c_str());
    const std::string printed = out.taken();
    // The bound applies to the text alone: 8 bytes of #print, space and quote go before it, and
    // the closing quote and line break follow.
    ASSERT_EQ(printed.size(), 8 + kPrintBound + 2);
    EXPECT_EQ(printed.substr(0, 8), "#print \"");
    EXPECT_EQ(printed.substr(printed.size() - 3), "z\"\n");
}

TEST(TextWriterShaderBlock, AppendKeepsNulAndMarksExplicitCounts)
{
    ShaderBlock block;
    EXPECT_EQ(block.data, nullptr);
    // A new block owns no memory, and its capacity is -1 and not 0. The growth rule counts with
    // that -1.
    EXPECT_EQ(block.capacity, -1);
    // A count of 0 means that the text is measured up to its NUL.
    block.append("abc", 0);
    EXPECT_EQ(block.length, 3);
    // The growth rule with its numbers: 3 + 2 * (-1 + 256) = 513.
    EXPECT_EQ(block.capacity, 3 + 510);
    EXPECT_EQ(block.binary, 0u);
    EXPECT_STREQ(block.data, "abc");
    // An explicit count takes the NUL along and sets the binary mark, which stays unset after a
    // measured append.
    block.append("\0x", 2);
    EXPECT_EQ(block.length, 5);
    EXPECT_NE(block.binary, 0u);
    // Reads six bytes for a length of five: the block keeps a closing NUL that length does not
    // count.
    EXPECT_EQ(std::string(block.data, 6), "abc\0x\0"s);
    // Growth to count + 2 * (capacity + 256) once the bytes no longer fit.
    const std::string big(600, 'b');
    block.append(big.c_str(), 0);
    EXPECT_EQ(block.length, 605);
    // 605 bytes do not fit into 513, so the block grows to 600 + 2 * 769 = 2138. The first term is
    // the size of the appended piece, not the new length.
    EXPECT_EQ(block.capacity, 600 + 2 * (513 + 256));
    // A block may take its own bytes, also when that makes it grow.
    ShaderBlock self;
    self.append(big.c_str(), 0);
    // The capacity is 1110 and 1200 bytes are needed, so the memory moves while it is also the
    // source. The next append doubles to 2400 within the new capacity of 3332; there the length
    // must be measured before the closing NUL is overwritten.
    self.append(self.data, static_cast<std::size_t>(self.length));
    self.append(self.data, 0);
    EXPECT_EQ(std::string(self.data, static_cast<std::size_t>(self.length)), big + big + big + big);
}

TEST(TextWriterShaderBlock, CollectedUntilEmbedded)
{
    Captured out;
    // A null first argument makes the shader anonymous: its text is gathered in a block and not
    // sent to the stream.
    EXPECT_TRUE(out->beginShader(nullptr, "kov_diffuse"));
    const float diffuse[] = {0.75f, 0.5f, 0.5f};
    out->param("diffuse", kovFloat3, diffuse);
    out->endShader();
    EXPECT_TRUE(SameBytes("", out.bytes()));
    // The block is still the current shader after endShader, which is how a caller gets hold of
    // it.
    ShaderBlock* block = out->currentShader();
    ASSERT_NE(block, nullptr);
    // The block ends at the closing brace. shaderRef adds the leading keyword and the final line
    // break.
    EXPECT_TRUE(SameBytes("\"kov_diffuse\" {\n\"diffuse\" 0.75 0.5 0.5,\n}",
                          std::string(block->data, static_cast<std::size_t>(block->length))));
    out->shaderRef(kovSurfaceShader, block);
    EXPECT_TRUE(SameBytes("surface \"kov_diffuse\" {\n\"diffuse\" 0.75 0.5 0.5,\n}\n", out.taken()));
    // The block stays valid and can be embedded again.
    out->shaderRef(kovShadowShader, block);
    EXPECT_TRUE(SameBytes("shadow \"kov_diffuse\" {\n\"diffuse\" 0.75 0.5 0.5,\n}\n", out.taken()));
}

TEST(TextWriterShaderBlock, BlocksLongerThanThePrintBoundAreWrittenWhole)
{
    // 200,000 parameters of 7 bytes: 1.4 MB of shader text, over the bound of
    // a formatted print. Embedded to the stream and into another block.
    constexpr int kParams = 200000;
    Captured out;
    out->beginShader(nullptr, "big");
    const std::int32_t one = 1;
    for (int i = 0; i < kParams; ++i) out->param("p", kovInt, &one);
    out->endShader();
    ShaderBlock* big = out->currentShader();
    std::string body = "\"big\" {\n";
    for (int i = 0; i < kParams; ++i) body += "\"p\" 1,\n";
    body += "}";
    // Makes sure the text really exceeds the bound; otherwise the test would pass without reaching
    // the long path.
    ASSERT_GT(body.size(), kPrintBound);

    out->shaderRef(kovSurfaceShader, big);
    EXPECT_TRUE(SameBytes("surface " + body + "\n", out.taken()));

    out->beginShader(nullptr, "outer");
    // The pointer taken before the second beginShader must still be valid here, with its text
    // unchanged.
    out->paramShader("inner", big);
    out->endShader();
    out->shaderRef(kovVolumeShader, out->currentShader());
    EXPECT_TRUE(SameBytes("volume \"outer\" {\n\"inner\" ! " + body + ",\n}\n", out.taken()));
}

TEST(TextWriterShaderBlock, EmbeddingABlockIntoItself)
{
    // Enough text that the copy of the block into itself makes it grow.
    Captured out;
    out->beginShader(nullptr, "t");
    const std::int32_t one = 1;
    // The text before the copy is 6 + 40 * 7 + 9 = 295 bytes, so 590 afterwards. The first
    // allocation leaves little more than 510, which forces the growth.
    for (int i = 0; i < 40; ++i) out->param("p", kovInt, &one);
    std::string prefix = "\"t\" {\n";
    for (int i = 0; i < 40; ++i) prefix += "\"p\" 1,\n";
    // Copies the block as it stands at this moment, with "self" ! already in it but without a
    // closing brace. Hence head appears twice and the brace once.
    out->paramShader("self", out->currentShader());
    out->endShader();
    ShaderBlock* block = out->currentShader();
    const std::string head = prefix + "\"self\" ! ";
    EXPECT_TRUE(
        SameBytes(head + head + ",\n}", std::string(block->data, static_cast<std::size_t>(block->length))));
}

TEST(TextWriterNullStream, WholeSceneWritesNothingAndFailsNothing)
{
    kovScene_api_file writer(nullptr, true);
    // The calls use the interface where they can; modifyCamera goes through the writer because it
    // is not among the interface's operations.
    kovScene_api& api = writer;
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float rgb[] = {1, 2, 3};
    const std::int32_t ints[] = {1, 2, 3};
    const kovArrayValue floats = {rgb, 3};
    const double x = 1, y = 2, z = 3;
    const char* text = "t";
    const unsigned char bytes[] = {1, 2};
    api.writeText("# header\n");
    api.version(9);
    api.print("banner");
    EXPECT_TRUE(api.beginLoad("module"));
    api.param("import_adjust_camera", kovBool, &ints[0]);
    api.endLoad();
    EXPECT_TRUE(api.beginGroup("object", true));
    api.flags(0x8400);
    EXPECT_TRUE(api.beginObject("teapot", true));
    api.id(1);
    api.transform(identity);
    api.setTransform(identity);
    api.scale(x, y, z);
    api.rotate(x, y, z);
    api.translate(x, y, z);
    EXPECT_TRUE(api.beginGeometry("triangles"));
    api.param("points", kovArray + kovFloat3, &floats);
    EXPECT_TRUE(api.beginList("indices"));
    api.listValue(kovInt, &ints[1]);
    // kovTextPtr expects the address of a char pointer, while kovText below is given the text
    // itself.
    api.listValue(kovTextPtr, &text);
    api.endList();
    api.endGeometry();
    EXPECT_TRUE(api.beginMaterial("m", true));
    EXPECT_TRUE(api.beginShader(nullptr, "kov_diffuse"));
    // Sets the outer shader aside, so that the nested beginShader does not replace it for good.
    api.pushShader();
    EXPECT_TRUE(api.beginShader(nullptr, "kov_texture"));
    api.param("file", kovText, "a.png");
    api.endShader();
    // Must be fetched before popShader, which makes the outer shader current again.
    ShaderBlock* inner = api.currentShader();
    api.popShader();
    EXPECT_TRUE(api.paramShader("diffuse", inner));
    api.endShader();
    ShaderBlock* outer = api.currentShader();
    ASSERT_NE(outer, nullptr);
    // The blocks exist, so callers get usable pointers, but no text is collected in them.
    EXPECT_EQ(outer->length, 0);
    EXPECT_EQ(inner->length, 0);
    api.shaderRef(kovSurfaceShader, outer);
    api.shaderRefById(kovShadowShader, 2);
    api.endMaterial();
    api.endObject();
    api.endGroup();
    EXPECT_TRUE(api.beginCamera(nullptr));
    api.endCamera();
    EXPECT_TRUE(writer.modifyCamera("cam"));
    api.endCamera();
    api.progress("Export", 0.5f);
    api.icon(bytes, 2);
    api.binaryData("data", bytes, 2);
    api.attribute("a", "b");
    api.error("left out");
    EXPECT_TRUE(api.render());
}

// A locale other than "C" that this system offers, one with a decimal comma
// first, set for the process; null when there is none.
const char* OtherNumericLocale()
{
    // Names differ between systems, hence several spellings. A decimal comma comes first because
    // it makes a wrong separator visible; the others still differ from C by name.
    static const char* const candidates[] = {
        "de_DE.UTF-8", "fr_FR.UTF-8", "German_Germany.1252",        "German", "C.UTF-8",
        "C.utf8",      "en_US.UTF-8", "English_United States.1252", "English"};
    for (const char* name : candidates) {
        const char* set = std::setlocale(LC_NUMERIC, name);
        // On success the locale stays set as a side effect, and the returned string may be
        // overwritten by the next setlocale call.
        if (set != nullptr && std::strcmp(set, "C") != 0) return set;
    }
    return nullptr;
}

// The writer's "C" holds on its own thread only: another thread keeps the
// locale the process had, one that switches the process's locale meanwhile
// changes nothing in the file, and the process's locale is left as it was.
TEST(TextWriterLocale, OnlyTheWritersThreadWritesPoints)
{
    const char* other = OtherNumericLocale();
    if (other == nullptr) GTEST_SKIP() << "no numeric locale besides C on this system";
    // A copy is needed because the setlocale calls below may reuse the memory behind the pointer.
    const std::string otherName = other;
    // Runs a new thread that may first switch the process's locale, and returns the name seen
    // there. The join guarantees that seen is filled in before it is read.
    auto elsewhere = [](const char* switchTo) {
        std::string seen;
        std::thread([&seen, switchTo] {
            if (switchTo != nullptr) std::setlocale(LC_NUMERIC, switchTo);
            seen = std::setlocale(LC_NUMERIC, nullptr);
        }).join();
        return seen;
    };
    const float half = 0.5f;
    const double quarter = 0.25;
    {
        Captured out;
        EXPECT_EQ(elsewhere(nullptr), otherName);
        out->param("v", kovFloat, &half);
        {
            // A second writer on the same thread begins and ends while the first is still in use.
            // Its end must not take the decimal point away from the first.
            kovScene_api_file second(nullptr, true);
            EXPECT_EQ(elsewhere("C"), "C");
        }
        EXPECT_EQ(elsewhere(otherName.c_str()), otherName);
        out->param("w", kovDouble, &quarter);
        // The second value was written after the process's locale had been set back to the other
        // one. A comma in either number would mean that the writer followed the process.
        EXPECT_TRUE(SameBytes("\"v\" 0.5,\n\"w\" 0.2500000000000000,\n", out.bytes()));
    }
    // Checked after the block, when the writers are gone.
    EXPECT_EQ(otherName, std::setlocale(LC_NUMERIC, nullptr));
    // Later tests in this process should find the numeric locale C again.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(TextWriterUnbalanced, EndsAndPopsWithoutBeginsDoNotCrash)
{
    Captured out;
    // Calls without a begin still write their closing text, a brace or the end of a list;
    // popShader writes nothing.
    out->endShader();
    out->popShader();
    out->endList();
    out->endObject();
    out->endGroup();
    out->endOptions();
    EXPECT_EQ(out->currentShader(), nullptr);
    // An anonymous shader whose block was popped away: its text goes nowhere.
    out->beginShader(nullptr, "lost");
    out->popShader();
    // One pop more than there are shaders, which must leave the state usable for the calls that
    // follow.
    out->popShader();
    const std::int32_t one = 1;
    out->param("p", kovInt, &one);
    // A null block is accepted as well.
    out->paramShader("q", nullptr);
    out->endShader();
    out->endShader();
    // The text comes from the first five end calls. The two endShader calls after the lost shader
    // add no brace.
    EXPECT_TRUE(SameBytes("}\n ],\n}\n}\n}\n", out.bytes()));
}

}  // namespace
