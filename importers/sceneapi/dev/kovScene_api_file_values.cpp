// Scene text writer: typed values, arrays in text and binary form, lists and
// the parameter operations.
#include "kovScene_api_file.h"

#include <cmath>
#include <cstring>

namespace {

// The largest finite 32-bit float, as a double.
constexpr double kFloatMax = 3.4028234663852886e38;

// Values are read by copy, so an odd address of the caller's data is harmless.
template <typename T>
T load(const void* base, std::size_t index)
{
    // Copying the bytes avoids a misaligned read; index counts whole elements of T, so index 2 of
    // a float array starts at byte 8.
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(base) + index * sizeof(T), sizeof(T));
    return value;
}

// NaN and everything not strictly inside the finite float range.
bool outsideFloatRange(double v) { return std::isnan(v) || !(v > -kFloatMax && v < kFloatMax); }

// NaN, both infinities and the extreme finite values themselves become -1, because the range test
// is strict. Without it %g would print words such as nan or inf where a number belongs.
double floatOrMinusOne(float v) { return outsideFloatRange(v) ? -1.0 : static_cast<double>(v); }

// Decides which element types writeArray accepts. A refused type produces no output at all, not
// even the brackets. A new array type needs an entry here and a branch there, or the default
// branch would print it as integers.
bool isArrayElementType(std::uint32_t t)
{
    switch (t) {
        case kovFloat3:
        case kovFloat4:
        case kovFloat:
        case kovDouble:
        case kovDouble3:
        case kovInt:
        case kovBool:
        case kovMatrix:
        case kovText:
        case kovTextPtr:
        case kovInt32:
            return true;
        default:
            return false;
    }
}

}  // namespace

void kovScene_api_file::writeValue(std::uint32_t type, const void* value)
{
    if (value == nullptr) return;
    // An array type is its element type plus kovArray, so subtracting kovArray gives the element
    // type that writeArray expects. The bounds are strict, since kovArray alone carries no element
    // type.
    if (type > kovArray && type < 2 * static_cast<std::uint32_t>(kovArray)) {
        // The descriptor is a pointer and a 32-bit count, 12 bytes: the padding
        // of kovArrayValue is not the caller's to provide.
        kovArrayValue array;
        array.data = load<const void*>(value, 0);
        std::memcpy(&array.count, static_cast<const unsigned char*>(value) + sizeof array.data,
                    sizeof array.count);
        writeArray(type - kovArray, array);
        return;
    }
    writeScalar(type, value);
}

// Expects value to point at the data itself: for text at the first character, for a shader at the
// block. Callers holding the address of a pointer must take one step through it first, as param
// and listValue do. An unknown type writes nothing.
void kovScene_api_file::writeScalar(std::uint32_t type, const void* value)
{
    if (value == nullptr) return;
    switch (type) {
        case kovFloat3:
            printRaw("%g %g %g", static_cast<double>(load<float>(value, 0)),
                     static_cast<double>(load<float>(value, 1)), static_cast<double>(load<float>(value, 2)));
            break;
        case kovFloat4:
        case kovColor4:
            printRaw("%g %g %g %g", static_cast<double>(load<float>(value, 0)),
                     static_cast<double>(load<float>(value, 1)), static_cast<double>(load<float>(value, 2)),
                     static_cast<double>(load<float>(value, 3)));
            break;
        case kovFloat:
            printRaw("%g", floatOrMinusOne(load<float>(value, 0)));
            break;
        case kovDouble:
            // Fixed notation with 16 decimals, so 0.5 becomes 0.5000000000000000, while the %g of
            // the other floating types keeps six significant digits and turns 1234567 into
            // 1.23457e+06.
            printRaw("%16.16f", load<double>(value, 0));
            break;
        case kovDouble3:
            printRaw("%g %g %g", load<double>(value, 0), load<double>(value, 1), load<double>(value, 2));
            break;
        case kovInt:
        case kovInt32:
            printRaw("%d", static_cast<int>(load<std::int32_t>(value, 0)));
            break;
        case kovBool:
            // The flag is read as a 32-bit integer, so value must point at four bytes, not at a
            // C++ bool. A nonzero number counts as on; array elements are written as 1 and 0
            // instead.
            printRaw(load<std::int32_t>(value, 0) != 0 ? "on" : "off");
            break;
        case kovMatrix: {
            double m[16];
            for (std::size_t i = 0; i < 16; ++i) m[i] = narrowToFloat(load<double>(value, i));
            printRaw("%g %g %g %g %g %g %g %g %g %g %g %g %g %g %g %g", m[0], m[1], m[2], m[3], m[4], m[5],
                     m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
            break;
        }
        case kovText:
        case kovTextPtr:
            nameAtLevelZero(static_cast<const char*>(value));
            break;
        case kovFloat2:
            printRaw("%g %g", static_cast<double>(load<float>(value, 0)),
                     static_cast<double>(load<float>(value, 1)));
            break;
        case kovInt2:
            printRaw("%d %d", static_cast<int>(load<std::int32_t>(value, 0)),
                     static_cast<int>(load<std::int32_t>(value, 1)));
            break;
        case kovInt3:
            printRaw("%d %d %d", static_cast<int>(load<std::int32_t>(value, 0)),
                     static_cast<int>(load<std::int32_t>(value, 1)),
                     static_cast<int>(load<std::int32_t>(value, 2)));
            break;
        case kovInt4:
            printRaw("%d %d %d %d", static_cast<int>(load<std::int32_t>(value, 0)),
                     static_cast<int>(load<std::int32_t>(value, 1)),
                     static_cast<int>(load<std::int32_t>(value, 2)),
                     static_cast<int>(load<std::int32_t>(value, 3)));
            break;
        case kovShader: {
            // The block is written at level 2 however deep the caller is, and the caller's level
            // is put back afterwards so that the lines that follow keep their indentation.
            const std::int32_t saved = indentLevel;
            indentLevel = 2;
            writeBlockText(static_cast<const ShaderBlock*>(value));
            indentLevel = saved;
            break;
        }
        default:
            break;
    }
}

// Writes an eight-byte header and then the raw memory of the data. The count is stored low byte
// first, so 300 becomes 44, 1, 0, 0, and it counts scalars, not elements: two points have count 6
// and 24 bytes of data. The data itself keeps the byte order of the machine.
void kovScene_api_file::writeBinaryArray(char letter, std::uint32_t count, const void* data,
                                         std::size_t scalarSize)
{
    const unsigned char header[8] = {1,
                                     2,
                                     3,
                                     static_cast<unsigned char>(letter),
                                     static_cast<unsigned char>(count & 0xFF),
                                     static_cast<unsigned char>((count >> 8) & 0xFF),
                                     static_cast<unsigned char>((count >> 16) & 0xFF),
                                     static_cast<unsigned char>((count >> 24) & 0xFF)};
    writeBytes(header, sizeof header);
    writeBytes(data, static_cast<std::size_t>(count) * scalarSize);
}

void kovScene_api_file::writeArray(std::uint32_t t, const kovArrayValue& array)
{
    if (!isArrayElementType(t)) return;
    const void* data = array.data;
    // A null pointer makes the array empty whatever its count says, so the loops below do not run
    // and the text form leaves just the brackets.
    const std::size_t n = data == nullptr ? 0 : array.count;
    printRaw("[ ");
    if (binaryArrays && (t == kovFloat3 || t == kovFloat || t == kovDouble || t == kovInt || t == kovInt32)) {
        switch (t) {
            case kovFloat3:
                writeBinaryArray('c', static_cast<std::uint32_t>(3 * n), data, sizeof(float));
                break;
            case kovFloat:
                writeBinaryArray('f', static_cast<std::uint32_t>(n), data, sizeof(float));
                break;
            case kovDouble:
                writeBinaryArray('r', static_cast<std::uint32_t>(n), data, sizeof(double));
                break;
            default:
                writeBinaryArray('i', static_cast<std::uint32_t>(n), data, sizeof(std::int32_t));
                break;
        }
    } else if (t == kovMatrix) {
        for (std::size_t i = 0; i < n; ++i) {
            printIndented("%s", "");
            for (std::size_t k = 0; k < 16; ++k) printRaw("%g ", load<double>(data, 16 * i + k));
            printRaw(i + 1 < n ? ",\n" : "\n");
        }
    } else if (t == kovText || t == kovTextPtr) {
        for (std::size_t i = 0; i < n; ++i) {
            nameAtLevelZero(load<const char*>(data, i));
            printRaw(i + 1 < n ? "," : " ");
            if (i > 0 && i % 8 == 0) printIndented("%s", "");
            printRaw("\n");
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const char* separator = i + 1 < n ? "," : " ";
            switch (t) {
                case kovFloat3:
                    printRaw("%g %g %g%s", static_cast<double>(load<float>(data, 3 * i)),
                             static_cast<double>(load<float>(data, 3 * i + 1)),
                             static_cast<double>(load<float>(data, 3 * i + 2)), separator);
                    break;
                case kovFloat4:
                    printRaw("%g %g %g %g%s", static_cast<double>(load<float>(data, 4 * i)),
                             static_cast<double>(load<float>(data, 4 * i + 1)),
                             static_cast<double>(load<float>(data, 4 * i + 2)),
                             static_cast<double>(load<float>(data, 4 * i + 3)), separator);
                    break;
                case kovFloat:
                    printRaw("%g%s", floatOrMinusOne(load<float>(data, i)), separator);
                    break;
                case kovDouble: {
                    const double v = load<double>(data, i);
                    printRaw("%16.16f%s", outsideFloatRange(v) ? -1.0 : v, separator);
                    break;
                }
                case kovDouble3:
                    printRaw("%g %g %g%s", load<double>(data, 3 * i), load<double>(data, 3 * i + 1),
                             load<double>(data, 3 * i + 2), separator);
                    break;
                case kovBool:
                    printRaw("%d%s", load<std::int32_t>(data, i) != 0 ? 1 : 0, separator);
                    break;
                default:  // kovInt, kovInt32
                    printRaw("%d%s", static_cast<int>(load<std::int32_t>(data, i)), separator);
                    break;
            }
            // Breaks the line after elements 8, 16, 24 and so on, counted from 0, so the first
            // line holds up to nine elements and the later ones up to eight.
            if (i > 0 && i % 8 == 0) {
                printRaw("\n");
                printIndented("%s", "");
            }
        }
    }
    printRaw("] ");
}

bool kovScene_api_file::param(const char* name, std::uint32_t type, const void* value)
{
    const void* passed = value;
    // For these two types the caller passes the address of a pointer, and writeValue wants the
    // pointer itself. Arrays of text pointers are not touched, because their type has kovArray
    // added and does not compare equal.
    if (value != nullptr && (type == kovShader || type == kovTextPtr)) passed = load<const void*>(value, 0);
    if (statementStyle) {
        printIndented("%s ", name != nullptr ? name : "");
        writeValue(type, passed);
        printRaw("\n");
    } else {
        writeName(name);
        printRaw(" ");
        writeValue(type, passed);
        printRaw(",\n");
    }
    return true;
}

bool kovScene_api_file::paramShaderId(const char* name, std::int32_t id)
{
    writeName(name);
    printRaw(" ! %d,\n", static_cast<int>(id));
    return true;
}

bool kovScene_api_file::paramShader(const char* name, ShaderBlock* block)
{
    writeName(name);
    printRaw(" ! ");
    writeBlockText(block);
    printIndented(",\n");
    return true;
}

// Starts a list that listValue fills and endList closes. The count, the collected words and the
// letter are single members, so lists cannot be nested: a second beginList would drop what the
// first has collected.
bool kovScene_api_file::beginList(const char* name)
{
    listCount = 0;
    writeName(name);
    printRaw(" [\n");
    ++indentLevel;
    printIndented("%s", "");
    listWords.clear();
    return true;
}

void kovScene_api_file::listValue(std::uint32_t type, const void* value)
{
    if (value == nullptr) return;
    // The header of a binary array holds the total count, which is known only at the end, so
    // values of these types are collected as 32-bit words and reach the output in endList. Other
    // types are written at once as text.
    if (binaryArrays && (type == kovFloat3 || type == kovFloat || type == kovInt)) {
        const std::size_t words = type == kovFloat3 ? 3 : 1;
        // Growing in large steps keeps copying rare. A list of floats asks for 65,536 words at the
        // first value and, if it got exactly that, for 262,144 when those are full.
        if (listWords.size() + words > listWords.capacity()) {
            // Full: room for its size plus its capacity plus 65,536 more words.
            listWords.reserve(listWords.capacity() + listWords.size() + listWords.capacity() + 65536);
        }
        for (std::size_t i = 0; i < words; ++i) listWords.push_back(load<std::uint32_t>(value, i));
        // The letter is set again by each value and describes the whole list, so a binary list
        // must hold values of one type.
        listLetter = type == kovFloat3 ? 'c' : (type == kovFloat ? 'f' : 'i');
        return;
    }
    const void* passed = value;
    if (type == kovShader || type == kovTextPtr) passed = load<const void*>(value, 0);
    if (listCount > 0) {
        // Points go two to a line and other values six. The separator is written before a value,
        // not after it, so the last one has no trailing comma.
        const bool newLine = type == kovFloat3 ? listCount % 2 == 0 : listCount % 6 == 0;
        if (newLine) {
            printRaw(",\n");
            printIndented("%s", "");
        } else {
            printRaw(", ");
        }
    }
    writeScalar(type, passed);
    ++listCount;
}

void kovScene_api_file::endList()
{
    // In text form listWords is empty and the values are already written. The count passed is in
    // words, so ten points give 30.
    if (binaryArrays && !listWords.empty()) {
        writeBinaryArray(listLetter, static_cast<std::uint32_t>(listWords.size()), listWords.data(),
                         sizeof(std::uint32_t));
        listWords.clear();
    }
    printRaw(" ],\n");
    --indentLevel;
}
