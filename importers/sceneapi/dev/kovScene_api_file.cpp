// Scene text writer: construction, the numeric locale, and the output
// primitives every operation rests on.
#include "kovScene_api_file.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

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
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    if (current != nullptr) {
        const std::size_t size = std::strlen(current) + 1;
        savedLocale.reset(new char[size]);
        std::memcpy(savedLocale.get(), current, size);
    }
    std::setlocale(LC_NUMERIC, "C");
    try {
        formatBuffer.reset(new char[kScratchSize]);
        outputBuffer.reset(new char[kScratchSize]);
    } catch (...) {
        if (savedLocale) std::setlocale(LC_NUMERIC, savedLocale.get());
        throw;
    }
    formatBuffer[0] = '\0';
    outputBuffer[0] = '\0';
}

kovScene_api_file::~kovScene_api_file()
{
    formatBuffer.reset();
    outputBuffer.reset();
    if (savedLocale) {
        std::setlocale(LC_NUMERIC, savedLocale.get());
        savedLocale.reset();
    }
}

std::size_t kovScene_api_file::formatBounded(const char* format, std::va_list args)
{
    char* buffer = formatBuffer.get();
    buffer[0] = '\0';
    buffer[kFormatBound - 1] = '\0';
    const int written = std::vsnprintf(buffer, kFormatBound, format, args);
    std::size_t length;
    if (written < 0) {
        length = std::strlen(buffer);
    } else {
        length = static_cast<std::size_t>(written);
        if (length > kFormatBound - 1) length = kFormatBound - 1;
    }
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
        std::vfprintf(stream, format, args);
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
    } else {
        printIndented("\"%s\"", name);
    }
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
