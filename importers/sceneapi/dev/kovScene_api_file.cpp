// Scene text writer: construction, formatting with a decimal point in any
// locale, and the output primitives every operation rests on.
#include "kovScene_api_file.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// Bytes that a number's text holds besides its decimal separator: digits,
// signs, padding blanks, the letters of exponents, infinities and NaNs, and
// the parentheses of some NaNs.
bool partOfNumberText(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' ||
           c == '-' || c == ' ' || c == '(' || c == ')';
}

// A floating-point text with a point in place of whatever separator the
// numeric locale in force put there (one byte or several).
std::size_t withPoint(char* text, std::size_t length)
{
    std::size_t out = 0;
    for (std::size_t i = 0; i < length;) {
        if (partOfNumberText(text[i])) {
            text[out++] = text[i++];
            continue;
        }
        text[out++] = '.';
        while (i < length && !partOfNumberText(text[i])) ++i;
    }
    return out;
}

// One conversion by the standard function, with the values of its stars.
template <typename T>
int formatOne(char* out, std::size_t size, const char* spec, const int* stars, int starCount, T value)
{
    switch (starCount) {
        case 0:
            return std::snprintf(out, size, spec, value);
        case 1:
            return std::snprintf(out, size, spec, stars[0], value);
        default:
            return std::snprintf(out, size, spec, stars[0], stars[1], value);
    }
}

// Formats a format of the writer piece by piece into sink(bytes, count), so
// that numbers get a point as decimal separator whatever numeric locale the
// process or the thread has, and nothing of that state is touched: literal
// text and the texts of plain %s go out as they are, every other conversion
// is formatted on its own by the standard function, and a floating-point one
// gets its point back. Conversions: d i o u x X c s p e E f F g G a A and %,
// with flags, width, precision (also *) and the modifiers hh h l ll z j t L.
template <typename Sink>
void formatWithPoint(const char* format, std::va_list* args, Sink&& sink)
{
    const char* p = format;
    while (*p != '\0') {
        const char* text = p;
        while (*p != '\0' && *p != '%') ++p;
        if (p > text) sink(text, static_cast<std::size_t>(p - text));
        if (*p == '\0') break;
        const char* start = p++;
        if (*p == '%') {
            sink("%", 1);
            ++p;
            continue;
        }
        int stars[2] = {0, 0};
        int starCount = 0;
        bool widthOrPrecision = false;
        while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
        auto number = [&]() {
            if (*p == '*') {
                stars[starCount++] = va_arg(*args, int);
                ++p;
                widthOrPrecision = true;
            }
            while (*p >= '0' && *p <= '9') {
                ++p;
                widthOrPrecision = true;
            }
        };
        number();
        if (*p == '.') {
            ++p;
            widthOrPrecision = true;
            number();
        }
        char length = ' ';  // h: hh or h; l: l; q: ll; z, j, t, L as they are
        if (*p == 'h') {
            length = 'h';
            p += p[1] == 'h' ? 2 : 1;
        } else if (*p == 'l') {
            length = p[1] == 'l' ? 'q' : 'l';
            p += p[1] == 'l' ? 2 : 1;
        } else if (*p == 'z' || *p == 'j' || *p == 't' || *p == 'L') {
            length = *p++;
        }
        const char conversion = *p;
        if (conversion == '\0') {
            sink(start, static_cast<std::size_t>(p - start));
            break;
        }
        ++p;
        char spec[40];
        const std::size_t specLength = static_cast<std::size_t>(p - start);
        if (specLength >= sizeof spec) {
            sink(start, specLength);  // no format of the writer comes near
            continue;
        }
        std::memcpy(spec, start, specLength);
        spec[specLength] = '\0';

        char piece[512];
        std::vector<char> large;
        char* out = piece;
        int n = -1;
        // Formats again into a buffer of the size the first attempt asked for.
        auto formatted = [&](auto value) {
            n = formatOne(piece, sizeof piece, spec, stars, starCount, value);
            if (n >= static_cast<int>(sizeof piece)) {
                large.resize(static_cast<std::size_t>(n) + 1);
                out = large.data();
                n = formatOne(out, large.size(), spec, stars, starCount, value);
            }
        };
        bool floating = false;
        switch (conversion) {
            case 'd':
            case 'i':
                if (length == 'l')
                    formatted(va_arg(*args, long));
                else if (length == 'q')
                    formatted(va_arg(*args, long long));
                else if (length == 'z' || length == 't')
                    formatted(va_arg(*args, std::ptrdiff_t));
                else if (length == 'j')
                    formatted(va_arg(*args, std::intmax_t));
                else
                    formatted(va_arg(*args, int));
                break;
            case 'o':
            case 'u':
            case 'x':
            case 'X':
                if (length == 'l')
                    formatted(va_arg(*args, unsigned long));
                else if (length == 'q')
                    formatted(va_arg(*args, unsigned long long));
                else if (length == 'z' || length == 't')
                    formatted(va_arg(*args, std::size_t));
                else if (length == 'j')
                    formatted(va_arg(*args, std::uintmax_t));
                else
                    formatted(va_arg(*args, unsigned));
                break;
            case 'c':
                formatted(va_arg(*args, int));
                break;
            case 'p':
                formatted(va_arg(*args, void*));
                break;
            case 's': {
                const char* value = va_arg(*args, const char*);
                if (!widthOrPrecision && value != nullptr) {
                    sink(value, std::strlen(value));
                    continue;
                }
                formatted(value);
                break;
            }
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                floating = true;
                if (length == 'L')
                    formatted(va_arg(*args, long double));
                else
                    formatted(va_arg(*args, double));
                break;
            default:
                sink(start, specLength);  // not a conversion: as it stands
                continue;
        }
        if (n <= 0) continue;
        std::size_t count = static_cast<std::size_t>(n);
        if (floating) count = withPoint(out, count);
        sink(out, count);
    }
}

// vsnprintf bound: at most this many characters minus one, then a NUL.
constexpr std::size_t kFormatBound = kovScene_api_file::kScratchSize - 1;

// Bit 22 of the option flags switches indentation off.
constexpr std::uint32_t kNoIndentation = 0x400000;

}  // namespace

ShaderBlock::~ShaderBlock() { delete[] data; }

void ShaderBlock::append(const void* bytes, std::size_t count)
{
    if (bytes == nullptr) return;
    const char* source = static_cast<const char*>(bytes);
    if (count > 0) {
        binary = 1;
    } else {
        count = std::strlen(source);
    }
    const std::size_t used = static_cast<std::size_t>(length);
    const std::size_t maxLength = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if (count > maxLength - used - 1) throw std::bad_alloc();
    if (capacity < 0 || used + 1 + count >= static_cast<std::size_t>(capacity)) {
        // Grow geometrically. A new buffer is taken before the old one goes, so
        // the source may lie inside this block's own data.
        std::size_t grown = count + static_cast<std::size_t>(2 * (static_cast<std::int64_t>(capacity) + 256));
        if (grown > maxLength) grown = maxLength;
        char* fresh = new char[grown];
        if (used > 0) std::memcpy(fresh, data, used);
        std::memcpy(fresh + used, source, count);
        delete[] data;
        data = fresh;
        capacity = static_cast<std::int32_t>(grown);
    } else {
        std::memmove(data + used, source, count);
    }
    length = static_cast<std::int32_t>(used + count);
    data[length] = '\0';
}

kovScene_api_file::kovScene_api_file(std::FILE* out, bool binary)
    : stream(out),
      binaryArrays(binary),
      optionFlags(0x400001),
      indentLevel(0),
      statementStyle(false),
      section(0),
      memoryMode(false),
      currentBlock(nullptr),
      listCount(0),
      listLetter('f')
{
    formatBuffer.reset(new char[kScratchSize]);
    outputBuffer.reset(new char[kScratchSize]);
    formatBuffer[0] = '\0';
    outputBuffer[0] = '\0';
}

kovScene_api_file::~kovScene_api_file()
{
    formatBuffer.reset();
    outputBuffer.reset();
}

std::size_t kovScene_api_file::formatBounded(const char* format, std::va_list args)
{
    char* buffer = formatBuffer.get();
    std::size_t length = 0;
    std::va_list copy;
    va_copy(copy, args);
    formatWithPoint(format, &copy, [&](const char* bytes, std::size_t count) {
        const std::size_t room = kFormatBound - 1 - length;
        if (count > room) count = room;
        std::memcpy(buffer + length, bytes, count);
        length += count;
    });
    va_end(copy);
    buffer[length] = '\0';
    return length;
}

void kovScene_api_file::emitText(const char* text, std::size_t length)
{
    if (memoryMode) {
        if (currentBlock != nullptr) currentBlock->append(text, 0);
    } else if (length > 0) {
        std::fwrite(text, 1, length, stream);
    }
}

void kovScene_api_file::printIndented(const char* format, ...)
{
    if (stream == nullptr) return;
    std::va_list args;
    va_start(args, format);
    std::size_t length = formatBounded(format, args);
    va_end(args);
    const char* text = formatBuffer.get();
    if ((optionFlags & kNoIndentation) == 0 && indentLevel > 0) {
        // Indentation before the first character and after every line feed that
        // is followed by more text; the copy is cut where outputBuffer ends.
        const std::size_t indent = static_cast<std::size_t>(indentLevel);
        const std::size_t limit = kScratchSize - 1;
        char* out = outputBuffer.get();
        std::size_t n = 0;
        for (std::size_t k = 0; k < indent && n < limit; ++k) out[n++] = ' ';
        for (std::size_t i = 0; i < length && n < limit; ++i) {
            out[n++] = text[i];
            if (text[i] == '\n' && i + 1 < length) {
                for (std::size_t k = 0; k < indent && n < limit; ++k) out[n++] = ' ';
            }
        }
        out[n] = '\0';
        text = out;
        length = n;
    }
    emitText(text, length);
}

void kovScene_api_file::printRaw(const char* format, ...)
{
    if (stream == nullptr) return;
    std::va_list args;
    va_start(args, format);
    if (memoryMode) {
        const std::size_t length = formatBounded(format, args);
        emitText(formatBuffer.get(), length);
    } else {
        formatWithPoint(format, &args, [this](const char* bytes, std::size_t count) {
            std::fwrite(bytes, 1, count, stream);
        });
    }
    va_end(args);
}

void kovScene_api_file::writeBytes(const void* bytes, std::size_t count)
{
    if (stream == nullptr || count == 0 || bytes == nullptr) return;
    if (memoryMode) {
        if (currentBlock != nullptr) currentBlock->append(bytes, count);
    } else {
        std::fwrite(bytes, 1, count, stream);
    }
}

void kovScene_api_file::writeHexWithPrefix(char first, char second, const unsigned char* bytes,
                                           std::size_t count)
{
    if (stream == nullptr) return;
    static const char digits[] = "0123456789abcdef";
    char* out = outputBuffer.get();
    std::size_t n = 0;
    out[n++] = first;
    out[n++] = second;
    for (std::size_t i = 0; i < count; ++i) {
        if (n + 2 > kScratchSize) {
            writeBytes(out, n);
            n = 0;
        }
        out[n++] = digits[bytes[i] >> 4];
        out[n++] = digits[bytes[i] & 0x0F];
    }
    writeBytes(out, n);
}

void kovScene_api_file::writeName(const char* name)
{
    if (name == nullptr) name = "";
    bool needsHex = false;
    std::size_t length = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p, ++length) {
        if (*p == 0x0A || *p == 0x0D || *p == 0x22 || *p >= 0x80) needsHex = true;
    }
    if (needsHex) {
        writeHexWithPrefix('x', 'X', reinterpret_cast<const unsigned char*>(name), length);
        return;
    }
    // The quotes and the bytes go out as they are, so that a name longer than
    // the format bound keeps its closing quote.
    if (stream == nullptr) return;
    if ((optionFlags & kNoIndentation) == 0 && indentLevel > 0) printIndented("%s", "");
    emitText("\"", 1);
    if (length > 0) emitText(name, length);
    emitText("\"", 1);
}

void kovScene_api_file::writeHexData(const void* bytes, std::int32_t count)
{
    const std::size_t n = (bytes == nullptr || count <= 0) ? 0 : static_cast<std::size_t>(count);
    writeHexWithPrefix('b', 'X', static_cast<const unsigned char*>(bytes), n);
}

void kovScene_api_file::writeBlockText(const ShaderBlock* block)
{
    // Every block is copied byte for byte: a print of its text would cut a
    // block longer than the format bound and leave its shader unclosed.
    if (block == nullptr || stream == nullptr || block->length <= 0) return;
    if (memoryMode) {
        if (currentBlock == nullptr) return;
        if (block->binary != 0) {
            currentBlock->append(block->data, static_cast<std::size_t>(block->length));
        } else {
            currentBlock->append(block->data, 0);
        }
    } else {
        std::fwrite(block->data, 1, static_cast<std::size_t>(block->length), stream);
    }
}

double kovScene_api_file::narrowToFloat(double value)
{
    // Converting a double beyond the float range is undefined; give the result
    // of round-to-nearest instead: the largest float up to half a unit in the
    // last place above it, an infinity beyond.
    constexpr double kFloatMax = 3.4028234663852886e38;
    constexpr double kRoundsToInfinity = 0x1.ffffffp127;
    if (std::isnan(value)) return value;
    if (value >= kRoundsToInfinity) return std::numeric_limits<double>::infinity();
    if (value <= -kRoundsToInfinity) return -std::numeric_limits<double>::infinity();
    if (value > kFloatMax) return kFloatMax;
    if (value < -kFloatMax) return -kFloatMax;
    return static_cast<double>(static_cast<float>(value));
}

void kovScene_api_file::nameAtLevelZero(const char* name)
{
    const std::int32_t saved = indentLevel;
    indentLevel = 0;
    writeName(name);
    indentLevel = saved;
}
