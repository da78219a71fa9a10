// Scene text writer: blocks, sections, transforms, material and shader
// references, shaders and their stack, directives and the reserved slots.
#include "kovScene_api_file.h"

namespace {

// Values of the section field.
constexpr std::int32_t kNoSection = 0;
constexpr std::int32_t kOptionsSection = 1;
constexpr std::int32_t kCameraSection = 2;
constexpr std::int32_t kImageSection = 3;
// Set by beginObject itself and not through openSection. While it is in force openSection refuses
// options, camera and image sections, because it accepts only kNoSection.
constexpr std::int32_t kObjectSection = 4;

}  // namespace

// --- blocks ----------------------------------------------------------------

void kovScene_api_file::openBlock(const char* keyword, const char* name)
{
    // Only the keyword gets the indentation of the current level. The name is written with the
    // level at zero, since writeName would otherwise put blanks between keyword and name. A null
    // name comes out as an empty pair of quotes.
    printIndented("%s", keyword);
    nameAtLevelZero(name);
    printRaw(" {\n");
    // Raised only after the header is out, so the contents sit one blank deeper than the keyword.
    // Each openBlock needs one closeBlock.
    ++indentLevel;
}

void kovScene_api_file::closeBlock()
{
    // Lowered before printing, so that the brace stands at the level its keyword had.
    --indentLevel;
    printIndented("}\n");
}

void kovScene_api_file::pushStyle(bool statement)
{
    // The style in force outside is kept on a stack, so nested blocks get it back from popStyle in
    // reverse order. A pop without a matching push yields false.
    styleStack.push(statementStyle);
    statementStyle = statement;
}

void kovScene_api_file::popStyle() { statementStyle = styleStack.pop(); }

bool kovScene_api_file::beginGroup(const char* name, bool inPlace)
{
    printRaw("\n");
    if (!inPlace) printIndented("#define ");
    openBlock("group ", name);
    pushStyle(true);
    return true;
}

void kovScene_api_file::endGroup()
{
    closeBlock();
    popStyle();
}

bool kovScene_api_file::beginObject(const char* name, bool inPlace)
{
    openBlock(inPlace ? "object " : "#define object ", name);
    pushStyle(true);
    section = kObjectSection;
    return true;
}

void kovScene_api_file::endObject()
{
    closeBlock();
    popStyle();
    section = kNoSection;
}

bool kovScene_api_file::beginGeometry(const char* type)
{
    openBlock("geometry ", type);
    pushStyle(false);
    return true;
}

void kovScene_api_file::endGeometry()
{
    closeBlock();
    popStyle();
}

bool kovScene_api_file::beginAnimation(const char* type, const char* name)
{
    printIndented("animation ");
    nameAtLevelZero(type);
    openBlock(" ", name);
    pushStyle(false);
    return true;
}

void kovScene_api_file::endAnimation()
{
    closeBlock();
    popStyle();
}

bool kovScene_api_file::beginLoad(const char* module)
{
    openBlock("load ", module);
    return true;
}

void kovScene_api_file::endLoad() { closeBlock(); }

bool kovScene_api_file::beginOutput(const char* a, const char* b, const char* c)
{
    // Outputs set the style directly and do not use the style stack. endOutput sets it to true
    // whatever it was before, which is the value openSection gives a section.
    statementStyle = false;
    printIndented("output ");
    nameAtLevelZero(a);
    printRaw(" ");
    nameAtLevelZero(b);
    printRaw(" ");
    nameAtLevelZero(c);
    printRaw(" {\n");
    ++indentLevel;
    return true;
}

void kovScene_api_file::endOutput()
{
    statementStyle = true;
    closeBlock();
}

bool kovScene_api_file::beginLight(const char* name)
{
    printRaw("\n");
    openBlock("light ", name);
    return true;
}

void kovScene_api_file::endLight() { closeBlock(); }

bool kovScene_api_file::beginAccel(const char* name)
{
    // The leading line feed is part of the indented text, so the blanks are written before it and
    // again after it. At level 2 with indentation on, this gives two blanks, a line feed, two
    // blanks and then the keyword.
    openBlock("\naccel ", name);
    pushStyle(false);
    return true;
}

void kovScene_api_file::endAccel()
{
    closeBlock();
    popStyle();
}

bool kovScene_api_file::beginMatrix(const char* name)
{
    openBlock("#define matrix ", name);
    return true;
}

void kovScene_api_file::endMatrix() { closeBlock(); }

bool kovScene_api_file::beginMaterial(const char* name, bool inPlace)
{
    if (!inPlace) printIndented("\n#define ");
    openBlock("material ", name);
    return true;
}

void kovScene_api_file::endMaterial() { closeBlock(); }

// --- sections --------------------------------------------------------------

bool kovScene_api_file::openSection(std::int32_t which, const char* name)
{
    // Sections do not nest. A refused call returns before any output or state change, so the
    // caller must check the result before writing the contents.
    if (section != kNoSection) return false;
    // Section text belongs on the stream, even if a shader was being collected in memory until
    // now.
    memoryMode = false;
    statementStyle = true;
    section = which;
    switch (which) {
        case kOptionsSection:
            printIndented("\noptions {\n");
            ++indentLevel;
            break;
        case kImageSection:
            printIndented("\nimage {\n");
            ++indentLevel;
            break;
        default:
            // Only a camera reaches this branch. A null name leaves the name out altogether,
            // whereas openBlock would write empty quotes for it.
            if (name == nullptr) {
                printIndented("\ncamera {\n");
                ++indentLevel;
            } else {
                openBlock("\ncamera ", name);
            }
            break;
    }
    return true;
}

void kovScene_api_file::closeSection(std::int32_t which)
{
    // The brace is written only if this very section is open, but the style and section fields are
    // reset in either case. Call the end function only after its begin function returned true.
    if (section == which) closeBlock();
    statementStyle = false;
    section = kNoSection;
}

bool kovScene_api_file::beginOptions() { return openSection(kOptionsSection, nullptr); }

void kovScene_api_file::endOptions() { closeSection(kOptionsSection); }

bool kovScene_api_file::beginCamera(const char* name) { return openSection(kCameraSection, name); }

void kovScene_api_file::endCamera() { closeSection(kCameraSection); }

bool kovScene_api_file::beginImage() { return openSection(kImageSection, nullptr); }

void kovScene_api_file::endImage() { closeSection(kImageSection); }

bool kovScene_api_file::modifyCamera(const char* name)
{
    // The camera text starts with a line feed of its own, so the directive ends up on the line
    // above the camera keyword.
    printIndented("#modify ");
    return beginCamera(name);
}

// --- transforms ------------------------------------------------------------

void kovScene_api_file::writeMatrixLine(const char* keyword, const double* matrix)
{
    if (matrix == nullptr) return;
    double m[16];
    // Matrix entries take float precision and range before they are printed; scale, rotate and
    // translate print their doubles directly. For example, 1e39 is printed as inf in a matrix but
    // as 1e+39 in a translate line.
    for (int i = 0; i < 16; ++i) m[i] = narrowToFloat(matrix[i]);
    printIndented("%s %g %g %g %g %g %g %g %g %g %g %g %g %g %g %g %g\n", keyword, m[0], m[1], m[2], m[3],
                  m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
}

void kovScene_api_file::transform(const double* matrix) { writeMatrixLine("transform", matrix); }

void kovScene_api_file::setTransform(const double* matrix) { writeMatrixLine("set transform", matrix); }

void kovScene_api_file::scale(const double& x, const double& y, const double& z)
{
    printIndented("scale %g %g %g\n", x, y, z);
}

void kovScene_api_file::rotate(const double& x, const double& y, const double& z)
{
    printIndented("rotate %g %g %g\n", x, y, z);
}

void kovScene_api_file::translate(const double& x, const double& y, const double& z)
{
    printIndented("translate %g %g %g\n", x, y, z);
}

// --- material and shader references ----------------------------------------

bool kovScene_api_file::materialRef(const char* name)
{
    printIndented("material ");
    nameAtLevelZero(name);
    printRaw("\n");
    return true;
}

// With trailingBlank the word is ready for the block text that shaderRef appends. shaderRefById
// asks for it without, because its own format begins with a blank. An unknown kind is written as a
// surface shader, preceded by a comment line in the scene text.
void kovScene_api_file::writeKindWord(std::int32_t kind, bool trailingBlank)
{
    switch (kind) {
        case kovSurfaceShader:
            printIndented(trailingBlank ? "surface " : "surface");
            break;
        case kovShadowShader:
            printIndented(trailingBlank ? "shadow " : "shadow");
            break;
        case kovVolumeShader:
            printIndented(trailingBlank ? "volume " : "volume");
            break;
        case kovReflectionMapShader:
            printIndented(trailingBlank ? "reflection map " : "reflection map");
            break;
        default:
            printIndented("// assuming surface shader\n");
            printIndented(trailingBlank ? "surface " : "surface");
            break;
    }
}

void kovScene_api_file::shaderRef(std::int32_t kind, ShaderBlock* block)
{
    // Tested before the kind word goes out, so a null block leaves no keyword without a shader
    // behind it.
    if (block == nullptr) return;
    writeKindWord(kind, true);
    writeBlockText(block);
    // Ends the line here because the text of an anonymous shader stops right after its closing
    // brace.
    printIndented("\n");
}

void kovScene_api_file::shaderRefById(std::int32_t kind, std::int32_t id)
{
    writeKindWord(kind, false);
    printRaw(" %d\n", static_cast<int>(id));
}

// --- shaders ---------------------------------------------------------------

void kovScene_api_file::saveShaderState()
{
    memoryModeStack.push(memoryMode);
    savedBlocks.push(currentBlock);
    pushStyle(false);
}

bool kovScene_api_file::beginShader(const char* name, const char* type)
{
    saveShaderState();
    if (name != nullptr) {
        memoryMode = false;
        printIndented("#define shader ");
        nameAtLevelZero(name);
        printRaw(" ");
        nameAtLevelZero(type);
        printRaw(" {\n");
    } else {
        // The block is allocated on its own, so pointers handed out by currentShader stay valid
        // when the vector grows. With a null stream the block exists but stays empty, since the
        // print functions return early.
        allBlocks.push_back(std::unique_ptr<ShaderBlock>(new ShaderBlock));
        currentBlock = allBlocks.back().get();
        memoryMode = true;
        // Collected text starts at level zero, independent of where it will be embedded. Only
        // anonymous shaders push here, and endShader pops only in memory mode, so the two stay
        // matched.
        indentStack.push(indentLevel);
        indentLevel = 0;
        nameAtLevelZero(type);
        printRaw(" {\n");
    }
    ++indentLevel;
    return true;
}

bool kovScene_api_file::beginShaderWithId(const char* type, std::int32_t id)
{
    saveShaderState();
    memoryMode = false;
    // The type goes out plainly through %s here, without the quotes or the hex form that
    // beginShader gets from writeName.
    printIndented("#define shader %d %s {\n", static_cast<int>(id), type != nullptr ? type : "");
    ++indentLevel;
    return true;
}

void kovScene_api_file::endShader()
{
    --indentLevel;
    if (memoryMode) {
        printIndented("}");
        indentLevel = indentStack.pop();
    } else {
        printIndented("}\n");
    }
    popStyle();
    // The saved block is dropped and not restored, so currentShader still returns the shader just
    // finished and the caller can embed it. To continue an outer anonymous shader A after a nested
    // B, call pushShader before B begins, fetch B with currentShader after its end, then call
    // popShader to make A current again.
    savedBlocks.pop();
    // Restored last, because the branch above and the closing brace depend on the mode of the
    // shader being ended.
    memoryMode = memoryModeStack.pop();
}

// Null until the first anonymous shader has begun. The writer keeps ownership of the block.
ShaderBlock* kovScene_api_file::currentShader() { return currentBlock; }

// Shares its stack with the begin and end of shaders, so each push and its pop must lie at the
// same shader nesting depth.
void kovScene_api_file::pushShader() { savedBlocks.push(currentBlock); }

void kovScene_api_file::popShader() { currentBlock = savedBlocks.pop(); }

// --- directives and messages -----------------------------------------------

void kovScene_api_file::attribute(const char* name, const char* value)
{
    printIndented("attribute ");
    nameAtLevelZero(name);
    printRaw(" ");
    // The value follows the rules for names: quoted as it is, or in hex if it holds a line break,
    // a quote or a byte from 0x80 up. The three characters a, quote, b become xX612262.
    nameAtLevelZero(value);
    printRaw("\n");
}

void kovScene_api_file::writeText(const char* text)
{
    // Passed as an argument and not as the format, so percent signs in the text stay as they are.
    // Text beyond 1048574 bytes is cut by the format buffer.
    if (text != nullptr) printIndented("%s", text);
}

void kovScene_api_file::setFlags(std::uint32_t flags)
{
    // Replaces the whole option word and writes nothing. A call with 0x2 turns binary arrays on
    // and, because bit 22 is then clear, indentation as well.
    optionFlags = flags;
    binaryArrays = (flags & 0x2) != 0;
}

void kovScene_api_file::version(std::uint32_t version)
{
    // The all-ones value, which is what -1 becomes as an unsigned argument, selects version 8.
    printIndented("version %d\n\n", static_cast<int>(version == 0xFFFFFFFFu ? 8u : version));
}

void kovScene_api_file::progress(const char* text, float fraction)
{
    printIndented("progress ");
    nameAtLevelZero(text);
    printRaw(" %.3f\n\n", static_cast<double>(fraction));
}

void kovScene_api_file::icon(const void* bytes, std::int32_t size)
{
    printIndented("icon ");
    // Two bytes 0x0F and 0xA0 come out as bX0fa0. A null pointer or a size of zero or less leaves
    // just the prefix bX.
    writeHexData(bytes, size);
    printIndented("\n");
}

void kovScene_api_file::binaryData(const char* keyword, const void* bytes, std::int32_t size)
{
    printIndented("%s ", keyword != nullptr ? keyword : "");
    writeHexData(bytes, size);
    printIndented("\n");
}

void kovScene_api_file::id(std::uint32_t id) { printIndented("id %u\n", static_cast<unsigned>(id)); }

void kovScene_api_file::flags(std::uint32_t flags)
{
    // Writes a directive into the scene only; the writer's own options change through setFlags.
    printIndented("flags %u\n", static_cast<unsigned>(flags));
}

bool kovScene_api_file::render()
{
    // Nothing is rendered here: the directive is written and the result is true even with a null
    // stream.
    printIndented("\nrender\n");
    return true;
}

void kovScene_api_file::print(const char* text)
{
    printIndented("#print \"");
    printIndented("%s", text != nullptr ? text : "");
    printRaw("\"\n");
}

void kovScene_api_file::error(const char* text)
{
    // Only puts the message into the scene text. The writer's state is unchanged and later calls
    // go on writing.
    printIndented("#error \"");
    printIndented("%s", text != nullptr ? text : "");
    printRaw("\"\n");
}

// --- reserved and live-only slots ------------------------------------------

void kovScene_api_file::reservedVoid1() {}

// This writer has no connection to open, so the arguments are ignored and the answer is false.
bool kovScene_api_file::connect(const char*, std::int32_t, std::int32_t) { return false; }

bool kovScene_api_file::disconnect() { return false; }

bool kovScene_api_file::reservedBool4() { return false; }

std::int32_t kovScene_api_file::reservedTen51() { return 10; }

std::int32_t kovScene_api_file::reservedTen52() { return 10; }

std::int32_t kovScene_api_file::reservedZero53() { return 0; }

void kovScene_api_file::reservedVoid58() {}

bool kovScene_api_file::reservedBool64() { return false; }
