// Fuzz target of the scene text writer and the object-level writer over it:
// the input is read as a sequence of operations whose names, type codes,
// values, array sizes and nesting all come from its bytes. The output goes
// to the null device; AddressSanitizer and UndefinedBehaviorSanitizer judge.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "LightFactory.h"
#include "kovScene_api_file.h"
#include "kovSceneapi_oo.h"

namespace {

// The bytes of one input, read front to back; zeros once they are used up.
class Input {
public:
    // Keeps the pointer and copies nothing, so the bytes must outlive this object. They do here,
    // because it lives inside one call of the fuzz target.
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool done() const { return at_ >= size_; }
    // An operation that starts on the last bytes can still finish, because the position stops at
    // the end and each further read yields 0. Later choices then fall on their first case:
    // number() gives 0.0 and flag() gives false.
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t word()
    {
        std::uint32_t value = 0;
        // The byte read first ends up highest, so 01 02 03 04 gives 0x01020304 on every machine
        // and a saved input replays the same way.
        for (int i = 0; i < 4; ++i) value = value << 8 | byte();
        return value;
    }
    bool flag() { return (byte() & 1) != 0; }
    // Whether this input may still have a large array (one per input).
    bool largeArray()
    {
        // Asking uses up the allowance, so makeArray asks last, after both marker bytes have
        // matched.
        if (largeArrayMade_) return false;
        largeArrayMade_ = true;
        return true;
    }

    // A double: a value that the writer treats specially, or raw bytes.
    double number()
    {
        // Several of these sit at the edge of float: 3.4028234663852886e38 is its largest value,
        // 0x1.ffffffp127 lies halfway between that and 2^128, 1e39 is beyond its range, and 1e-300
        // is nonzero as a double but too small for a float.
        static const double special[] = {0.0,
                                         -0.0,
                                         0.5,
                                         1e39,
                                         -1e39,
                                         3.4028234663852886e38,
                                         -3.4028234663852886e38,
                                         0x1.ffffffp127,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::denorm_min(),
                                         std::numeric_limits<double>::max(),
                                         1e-300};
        const std::uint8_t pick = byte();
        // There are 14 special values with two picks each, so picks 0 to 27 choose one (5 gives
        // special[2], which is 0.5). From 28 on, eight more bytes are read as raw bits, which may
        // form any double, NaNs included.
        if (pick < 2 * sizeof special / sizeof special[0]) return special[pick / 2];
        std::uint64_t bits = static_cast<std::uint64_t>(word()) << 32 | word();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // A text without NUL: short ones from the input, or a long run of one
    // byte (past the writer's print bound).
    std::string text()
    {
        const std::uint8_t length = byte();
        // The second byte is read only when the first is 0xFF. If it differs, or the long text has
        // already been made, the length stays 255 and the short path below makes at most 255 % 48
        // = 15 characters.
        if (length == 0xFF && byte() == 0xFF && !longTextMade_) {
            longTextMade_ = true;  // one per input keeps the runs fast
            // Lengths run from 1048574 to 1052669, so they fall on both sides of 2^20 = 1048576.
            // Setting the lowest bit keeps the repeated byte from being NUL.
            return std::string(1048574 + (word() % 4096), static_cast<char>(byte() | 1));
        }
        std::string out;
        // Unlike byte(), this stops at the end of the input instead of padding, so a text cut off
        // there is just shorter. The limit is at most 47 characters.
        for (std::uint8_t i = 0; i < length % 48 && !done(); ++i) {
            const char c = static_cast<char>(byte());
            // The texts are mostly passed on as C strings, where a NUL would cut off the rest.
            out.push_back(c == '\0' ? ' ' : c);
        }
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool longTextMade_ = false;
    bool largeArrayMade_ = false;
};

// Bytes per element of an array of element type t; 0 for types that are no
// array element (the writer writes nothing for them).
std::size_t elementSize(std::uint32_t t)
{
    switch (t) {
        case kovFloat3:
            return 12;
        case kovFloat4:
            return 16;
        case kovFloat:
        case kovInt:
        case kovBool:
        case kovInt32:
            return 4;
        case kovDouble:
            return 8;
        case kovDouble3:
            return 24;
        case kovMatrix:
            return 128;
        case kovText:
        case kovTextPtr:
            return sizeof(const char*);
        default:
            return 0;
    }
}

// One of the collected shader blocks, or none. A block past 1 MiB is not
// embedded again: embedding a block into the one being collected doubles it,
// and a few dozen such steps would only measure the allocator.
ShaderBlock* pickBlock(Input& in, const std::vector<ShaderBlock*>& blocks)
{
    // The flag is read only once a block has been collected, so the same bytes can decode
    // differently before and after that point.
    if (blocks.empty() || in.flag()) return nullptr;
    ShaderBlock* block = blocks[in.byte() % blocks.size()];
    // Reads the length through the collected pointer, so every block in the list must still be
    // alive here. A block of exactly 1 MiB may still be embedded.
    return block != nullptr && block->length > (1 << 20) ? nullptr : block;
}

// A value of a type code, in storage that the writer may read as that type.
class Value {
public:
    // Whatever the type, pointer_ ends up aimed at storage this object owns, so the Value must
    // live until the writer's call returns. A kovText value points at the characters themselves,
    // while kovTextPtr and kovShader point at a variable that holds the pointer.
    Value(Input& in, std::uint32_t type, const std::vector<ShaderBlock*>& blocks)
    {
        if (type == kovShader) {
            block_ = pickBlock(in, blocks);
            pointer_ = &block_;
        } else if (type == kovText) {
            texts_.push_back(in.text());
            pointer_ = texts_.back().c_str();
        } else if (type == kovTextPtr) {
            texts_.push_back(in.text());
            textPointer_ = texts_.back().c_str();
            pointer_ = &textPointer_;
        } else if (type > kovArray && type < 2u * kovArray) {
            // Subtracting kovArray leaves the element type. The range is open at both ends, so a
            // code equal to kovArray itself is not treated as an array.
            makeArray(in, type - kovArray);
        } else {
            // Sixteen doubles hold every scalar type.
            for (double& d : scalar_) d = in.number();
            if (in.flag()) {
                // Copies the same 128 bytes into 32-bit storage: double i fills ints_[2 * i] and
                // the one after it, so the last one fills 30 and 31.
                for (int i = 0; i < 16; ++i) std::memcpy(ints_ + 2 * i, &scalar_[i], 8);
                pointer_ = ints_;
            } else {
                pointer_ = scalar_;
            }
        }
    }
    // A copy would still point into the members of the original and dangle once that is gone.
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    const void* get() const { return pointer_; }

private:
    // Builds the elements first and then the descriptor that points at them. The buffer must not
    // be resized after its address has been stored.
    void makeArray(Input& in, std::uint32_t t)
    {
        std::uint32_t count = in.byte();
        // One byte gives 0 to 255 elements. Two 0xFF bytes and the unused allowance give up to
        // 69999; if either condition fails, the count stays 255.
        if (count == 0xFF && in.byte() == 0xFF && in.largeArray()) count = in.word() % 70000;
        const std::size_t size = elementSize(t);
        if (t == kovText || t == kovTextPtr) {
            for (std::uint32_t i = 0; i < count; ++i) texts_.push_back(in.text());
            // A separate loop, because adding to texts_ can move the strings and leave earlier
            // c_str() pointers dangling. All texts must be in place before the first address is
            // taken.
            for (const std::string& text : texts_) pointers_.push_back(text.c_str());
            // The extra byte keeps the buffer non-empty at count 0, so an empty array of a known
            // type still has a non-null data pointer.
            elements_.resize(pointers_.size() * size + 1);
            // memcpy must not be given a null pointer even for zero bytes, and an empty vector may
            // return one.
            if (!pointers_.empty()) std::memcpy(elements_.data(), pointers_.data(), pointers_.size() * size);
        } else if (size > 0) {
            elements_.resize(static_cast<std::size_t>(count) * size + 1);
            // Fills whole groups of eight bytes and leaves the tail zero. Three floats make 3 * 4
            // + 1 = 13 bytes: one double covers bytes 0 to 7, and 8 to 12 stay 0.
            for (std::size_t i = 0; i + 8 <= elements_.size(); i += 8) {
                const double d = in.number();
                std::memcpy(&elements_[i], &d, 8);
            }
        } else {
            // The buffer stays empty here, so the descriptor pairs a null pointer with an
            // arbitrary count. The writer has to reject the type before it uses either.
            count = in.word();  // never read: the type is no array element
        }
        // The descriptor exactly as large as it is: a pointer and a count.
        descriptor_.reset(new unsigned char[12]);
        const void* data = elements_.empty() ? nullptr : elements_.data();
        // The pointer takes bytes 0 to 7 and the count bytes 8 to 11, which assumes 64-bit
        // pointers. A struct would be padded to 16 bytes, and a read past the count would then go
        // unnoticed; with 12 bytes on the heap, AddressSanitizer reports it.
        std::memcpy(descriptor_.get(), &data, 8);
        std::memcpy(descriptor_.get() + 8, &count, 4);
        pointer_ = descriptor_.get();
    }

    // Borrowed: it points into one of the members below or at the heap memory they own, and stays
    // null for no type.
    const void* pointer_ = nullptr;
    double scalar_[16] = {};
    std::uint32_t ints_[32] = {};
    std::vector<std::string> texts_;
    std::vector<const char*> pointers_;
    const char* textPointer_ = nullptr;
    ShaderBlock* block_ = nullptr;
    std::vector<unsigned char> elements_;
    std::unique_ptr<unsigned char[]> descriptor_;
};

// Weights the choice towards codes in the table while still letting arbitrary ones through, so the
// writer also meets types it does not know.
std::uint32_t typeCode(Input& in)
{
    static const std::uint32_t codes[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 13, 14, 15, 16, 17, 18, 23, 0x10000};
    const std::uint8_t pick = in.byte();
    // The table has 17 codes with three picks each, so picks 0 to 50 choose directly. Picks 51 to
    // 239 make an array type: 60 % 16 = 12 gives kovArray + 16. The last 16 picks read a raw code.
    if (pick < 3 * sizeof codes / sizeof codes[0]) return codes[pick / 3];
    if (pick < 0xF0) return kovArray + codes[pick % 16];  // the 16 codes before the shader
    return in.word();
}

void matrix(Input& in, double (&m)[16])
{
    for (double& d : m) d = in.number();
}

// The object-level writer over the text writer of one input.
class OneWriterFactory : public kov::LightFactory {
public:
    // Does not own the writer. The fuzz target also calls that same writer directly, so both
    // layers' operations mix in one output and share its state.
    explicit OneWriterFactory(kovScene_api* api) : api_(api) {}
    kovScene_api* api() override { return api_; }
    void begin(kov::kovSceneapi_oo*) override {}
    void close() override {}

private:
    kovScene_api* api_;
};

// Runs one call chosen by the next byte. Nothing pairs begins with ends, so the writer also gets
// ends without a begin and parts left open. Temporary texts live only until the call returns, so a
// writer that kept such a pointer would be caught reading freed memory.
void textWriterOperation(Input& in, kovScene_api_file& api, std::vector<ShaderBlock*>& blocks)
{
    double m[16];
    switch (in.byte() % 60) {
        case 0:
            api.beginGroup(in.text().c_str(), in.flag());
            break;
        case 1:
            api.endGroup();
            break;
        case 2:
            api.beginObject(in.text().c_str(), in.flag());
            break;
        case 3:
            api.endObject();
            break;
        case 4:
            api.beginGeometry(in.text().c_str());
            break;
        case 5:
            api.endGeometry();
            break;
        case 6:
            api.beginAnimation(in.text().c_str(), in.text().c_str());
            break;
        case 7:
            api.endAnimation();
            break;
        case 8:
            api.beginLoad(in.text().c_str());
            break;
        case 9:
            api.endLoad();
            break;
        case 10:
            api.beginOptions();
            break;
        case 11:
            api.endOptions();
            break;
        case 12:
            api.beginCamera(in.text().c_str());
            break;
        case 13:
            api.endCamera();
            break;
        case 14:
            api.beginImage();
            break;
        case 15:
            api.endImage();
            break;
        case 16:
            api.beginOutput(in.text().c_str(), in.text().c_str(), in.text().c_str());
            break;
        case 17:
            api.endOutput();
            break;
        case 18:
            api.beginLight(in.text().c_str());
            break;
        case 19:
            api.endLight();
            break;
        case 20:
            api.beginAccel(in.text().c_str());
            break;
        case 21:
            api.endAccel();
            break;
        case 22:
            matrix(in, m);
            api.transform(m);
            break;
        case 23:
            matrix(in, m);
            api.setTransform(m);
            break;
        case 24:
            api.scale(in.number(), in.number(), in.number());
            break;
        case 25:
            api.rotate(in.number(), in.number(), in.number());
            break;
        case 26:
            api.translate(in.number(), in.number(), in.number());
            break;
        case 27:
            api.beginMatrix(in.text().c_str());
            break;
        case 28:
            api.endMatrix();
            break;
        case 29:
            api.beginMaterial(in.text().c_str(), in.flag());
            break;
        case 30:
            api.materialRef(in.text().c_str());
            break;
        case 31:
            api.endMaterial();
            break;
        case 32: {
            ShaderBlock* block = pickBlock(in, blocks);
            api.shaderRef(static_cast<std::int32_t>(in.byte() % 5), block);
            break;
        }
        case 33:
            api.shaderRefById(static_cast<std::int32_t>(in.byte() % 5), static_cast<std::int32_t>(in.word()));
            break;
        case 34: {
            // Read into a variable first, so the type's bytes come before the flag and the
            // optional name.
            const std::string type = in.text();
            if (in.flag()) {
                api.beginShader(nullptr, type.c_str());
            } else {
                api.beginShader(in.text().c_str(), type.c_str());
            }
            break;
        }
        case 35:
            api.beginShaderWithId(in.text().c_str(), static_cast<std::int32_t>(in.word()));
            break;
        case 36:
            api.endShader();
            break;
        case 37:
            // The pointer stays in the list for the rest of the input, even after the shader has
            // ended, so the block must remain valid as long as the writer does. The same block may
            // be added several times.
            if (ShaderBlock* block = api.currentShader()) blocks.push_back(block);
            break;
        case 38:
            api.pushShader();
            break;
        case 39:
            api.popShader();
            break;
        // Three of the 60 choices lead here, which gives typed parameters more weight than
        // single-case calls.
        case 40:
        case 41:
        case 42: {
            const std::string name = in.text();
            const std::uint32_t type = typeCode(in);
            // A named object, so that its storage outlives the call below; its bytes are read
            // after the name and the type.
            const Value value(in, type, blocks);
            api.param(name.c_str(), type, value.get());
            break;
        }
        case 43:
            api.paramShaderId(in.text().c_str(), static_cast<std::int32_t>(in.word()));
            break;
        case 44: {
            ShaderBlock* block = pickBlock(in, blocks);
            api.paramShader(in.text().c_str(), block);
            break;
        }
        case 45:
            api.beginList(in.text().c_str());
            break;
        case 46:
            api.endList();
            break;
        case 47:
        case 48: {
            const std::uint32_t type = typeCode(in);
            const Value value(in, type, blocks);
            api.listValue(type, value.get());
            break;
        }
        case 49:
            api.attribute(in.text().c_str(), in.text().c_str());
            break;
        case 50:
            api.writeText(in.text().c_str());
            break;
        case 51:
            api.setFlags(in.word());
            break;
        case 52:
            api.version(in.word());
            break;
        case 53:
            api.progress(in.text().c_str(), static_cast<float>(in.number()));
            break;
        case 54:
        case 55: {
            const std::string bytes = in.text();
            // Ranges from -1 to the text's real length, never past it. Five bytes give word % 7 -
            // 1, so -1 to 5; an empty text gives -1 or 0. The writer must therefore cope with a
            // negative size.
            const std::int32_t size = static_cast<std::int32_t>(in.word() % (bytes.size() + 2)) - 1;
            if (in.flag()) {
                api.icon(bytes.data(), size);
            } else {
                api.binaryData(in.text().c_str(), bytes.data(), size);
            }
            break;
        }
        case 56:
            api.id(in.word());
            api.flags(in.word());
            break;
        case 57:
            api.render();
            api.reservedTen51();
            api.reservedTen52();
            api.reservedZero53();
            break;
        case 58:
            in.flag() ? api.print(in.text().c_str()) : api.error(in.text().c_str());
            break;
        default:
            api.modifyCamera(in.text().c_str());
            break;
    }
}

// Runs one call of the object-level writer. The name is read before the choice and for every
// operation, so even calls that take no name use up its bytes.
void objectWriterOperation(Input& in, kov::kovSceneapi_oo& writer)
{
    double m[16];
    const std::string name = in.text();
    switch (in.byte() % 18) {
        case 0:
            writer.newId();
            break;
        case 1:
            writer.beginGroup(name);
            break;
        case 2:
            writer.endGroup();
            break;
        case 3:
            writer.defineShader(name);
            break;
        case 4:
            writer.endShader();
            break;
        case 5:
            // An invalid_argument from this overload counts as a proper answer, and the input goes
            // on with its next operation. The fuzz target itself catches only bad_alloc, so
            // without this handler the exception would end the run.
            try {
                writer.param(name, name.c_str());
            } catch (const std::invalid_argument&) {
            }
            break;
        case 6:
            writer.param(name, in.text());
            break;
        case 7:
            writer.param(name,
                         std::array<float, 3>{float(in.number()), float(in.number()), float(in.number())});
            break;
        case 8:
            // A braced list is evaluated from left to right, so the three numbers are taken in the
            // order of the input.
            writer.param(name, std::array<double, 3>{in.number(), in.number(), in.number()});
            break;
        case 9:
            writer.param(name, in.number());
            break;
        case 10:
            writer.param(name, static_cast<float>(in.number()));
            break;
        case 11:
            writer.param(name, static_cast<std::int32_t>(in.word()));
            break;
        case 12:
            writer.param(name, in.flag());
            break;
        case 13: {
            // Zero to three matrices, so the empty list is covered too.
            std::vector<std::array<double, 16>> matrices(in.byte() % 4);
            for (auto& each : matrices)
                for (double& d : each) d = in.number();
            writer.param(name, matrices);
            break;
        }
        case 14: {
            std::vector<std::int32_t> ints(in.byte());
            for (std::int32_t& v : ints) v = static_cast<std::int32_t>(in.word());
            writer.param(name, ints);
            break;
        }
        case 15: {
            std::vector<float> floats(in.byte());
            for (float& v : floats) v = static_cast<float>(in.number());
            // The count is used as read, not rounded to a multiple, so both calls also get odd and
            // empty lists.
            in.flag() ? writer.param(name, floats) : writer.paramPoints(name, floats);
            break;
        }
        case 16: {
            std::vector<double> doubles(in.byte());
            for (double& v : doubles) v = in.number();
            writer.param(name, doubles);
            break;
        }
        default:
            matrix(in, m);
            // One flag picks the overload; the second flag is read only for the overload that
            // takes it. The four calls from here on all run for this one choice.
            if (in.flag()) {
                writer.transform(m);
            } else {
                writer.transform(m, in.flag());
            }
            writer.flags(in.word());
            writer.error(in.text());
            writer.progress(in.text(), static_cast<float>(in.number()));
            break;
    }
}

std::FILE* nullDevice()
{
    // Opened once per process and shared by all inputs, because opening it anew for each one would
    // use up file handles. If it cannot be opened it stays null, and the writer then runs as in
    // the case without a stream.
    static std::FILE* device = std::fopen("/dev/null", "wb");
    return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    kovScene_api_file api(in.flag() ? nullDevice() : nullptr, in.flag());
    // The order of these declarations matters: writer uses factory and factory uses api, and since
    // destruction runs in reverse, each goes before what it depends on.
    OneWriterFactory factory(&api);
    kov::kovSceneapi_oo writer(&factory);
    std::vector<ShaderBlock*> blocks;
    try {
        // Each round reads at least one byte, so the loop ends by itself; the cap bounds the time
        // spent on a long input.
        for (int operations = 0; operations < 4000 && !in.done(); ++operations) {
            // The top bit alone picks the layer: 0x80 to 0xFF the object-level writer, the rest
            // the text writer. The operation is then chosen from later bytes.
            if (in.byte() & 0x80) {
                objectWriterOperation(in, writer);
            } else {
                textWriterOperation(in, api, blocks);
            }
        }
    } catch (const std::bad_alloc&) {
        // A shader block embedded into the one being collected, again and
        // again, doubles it each time: past the 2 GiB bound the writer refuses
        // to grow it with bad_alloc, which is its answer, not a fault.
    }
    // The result carries no verdict. A failure shows as a sanitizer report or an exception that
    // escapes, and the replay program ignores this value.
    return 0;
}
