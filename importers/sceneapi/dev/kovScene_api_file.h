// The scene text writer: turns the calls of the scene description interface
// into the Zev scene description text on a stdio stream (see ZEV_FORMAT.md).
#pragma once

#include "kovScene_api.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#if defined(__MINGW32__)
#define KOV_PRINTF_FORMAT(f, a) __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#elif defined(__GNUC__)
#define KOV_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define KOV_PRINTF_FORMAT(f, a)
#endif

// Text of one anonymous shader, collected in memory until it is embedded.
// Owned by the writer that created it; the handle stays valid for the
// writer's whole life.
struct ShaderBlock {
    char* data = nullptr;        // collected bytes followed by a NUL; null while empty
    std::int32_t length = 0;     // bytes collected
    std::int32_t capacity = -1;  // bytes available; -1 for a new block
    std::uint32_t binary = 0;    // set once bytes with an explicit count were added

    ShaderBlock() = default;
    ShaderBlock(const ShaderBlock&) = delete;
    ShaderBlock& operator=(const ShaderBlock&) = delete;
    ~ShaderBlock();

    // Adds count bytes (which marks the block binary), or, with a count of 0,
    // the text up to its NUL. The bytes may lie inside this block's own data.
    void append(const void* bytes, std::size_t count);
};

class kovScene_api_file : public kovScene_api {
public:
    // The stream stays the caller's; a null stream writes nothing at all.
    kovScene_api_file(std::FILE* out, bool binary);
    ~kovScene_api_file() override;

    void reservedVoid1() override;
    bool connect(const char* host, std::int32_t port, std::int32_t mode) override;
    bool disconnect() override;
    bool reservedBool4() override;
    bool beginGroup(const char* name, bool inPlace) override;
    void endGroup() override;
    bool beginObject(const char* name, bool inPlace) override;
    void endObject() override;
    bool beginGeometry(const char* type) override;
    void endGeometry() override;
    bool beginAnimation(const char* type, const char* name) override;
    void endAnimation() override;
    bool beginLoad(const char* module) override;
    void endLoad() override;
    bool beginOptions() override;
    void endOptions() override;
    bool beginCamera(const char* name) override;
    void endCamera() override;
    bool beginImage() override;
    void endImage() override;
    bool beginOutput(const char* a, const char* b, const char* c) override;
    void endOutput() override;
    bool beginLight(const char* name) override;
    void endLight() override;
    bool beginAccel(const char* name) override;
    void endAccel() override;
    void transform(const double* matrix) override;
    void setTransform(const double* matrix) override;
    void scale(const double& x, const double& y, const double& z) override;
    void rotate(const double& x, const double& y, const double& z) override;
    void translate(const double& x, const double& y, const double& z) override;
    bool beginMatrix(const char* name) override;
    void endMatrix() override;
    bool beginMaterial(const char* name, bool inPlace) override;
    bool materialRef(const char* name) override;
    void endMaterial() override;
    void shaderRef(std::int32_t kind, ShaderBlock* block) override;
    void shaderRefById(std::int32_t kind, std::int32_t id) override;
    bool beginShader(const char* name, const char* type) override;
    bool beginShaderWithId(const char* type, std::int32_t id) override;
    void endShader() override;
    ShaderBlock* currentShader() override;
    void pushShader() override;
    void popShader() override;
    bool param(const char* name, std::uint32_t type, const void* value) override;
    bool paramShaderId(const char* name, std::int32_t id) override;
    bool paramShader(const char* name, ShaderBlock* block) override;
    bool beginList(const char* name) override;
    void endList() override;
    void listValue(std::uint32_t type, const void* value) override;
    std::int32_t reservedTen51() override;
    std::int32_t reservedTen52() override;
    std::int32_t reservedZero53() override;
    void attribute(const char* name, const char* value) override;
    void writeText(const char* text) override;
    void setFlags(std::uint32_t flags) override;
    void version(std::uint32_t version) override;
    void reservedVoid58() override;
    void progress(const char* text, float fraction) override;
    void icon(const void* bytes, std::int32_t size) override;
    void binaryData(const char* keyword, const void* bytes, std::int32_t size) override;
    void id(std::uint32_t id) override;
    void flags(std::uint32_t flags) override;
    bool reservedBool64() override;
    bool render() override;
    void print(const char* text) override;
    void error(const char* text) override;

    // Not part of the interface: "#modify " followed by a camera section.
    virtual bool modifyCamera(const char* name);

    // Size of each of the two scratch buffers.
    static constexpr std::size_t kScratchSize = 1048576;

private:
    // A growable stack whose pop of an empty stack yields T{}.
    template <typename T>
    class Stack {
    public:
        Stack() { items.reserve(32); }
        void push(T value) { items.push_back(value); }
        T pop()
        {
            if (items.empty()) return T{};
            T top = items.back();
            items.pop_back();
            return top;
        }

    private:
        std::vector<T> items;
    };

    void printIndented(const char* format, ...) KOV_PRINTF_FORMAT(2, 3);
    void printRaw(const char* format, ...) KOV_PRINTF_FORMAT(2, 3);
    void writeBytes(const void* bytes, std::size_t count);
    void writeName(const char* name);
    void writeHexData(const void* bytes, std::int32_t count);
    void writeBlockText(const ShaderBlock* block);

    // A double narrowed to a 32-bit float (as the conversion would round it,
    // infinities beyond the float range), widened back for a "%g".
    static double narrowToFloat(double value);

    void writeValue(std::uint32_t type, const void* value);
    void writeScalar(std::uint32_t type, const void* value);
    void writeArray(std::uint32_t elementType, const kovArrayValue& array);
    void writeBinaryArray(char letter, std::uint32_t count, const void* data, std::size_t scalarSize);
    void writeHexWithPrefix(char first, char second, const unsigned char* bytes, std::size_t count);
    std::size_t formatBounded(const char* format, std::va_list args);
    void emitText(const char* text, std::size_t length);
    void nameAtLevelZero(const char* name);
    void writeKindWord(std::int32_t kind, bool trailingBlank);
    void writeMatrixLine(const char* keyword, const double* matrix);
    void openBlock(const char* keyword, const char* name);
    void closeBlock();
    void pushStyle(bool statement);
    void popStyle();
    void saveShaderState();
    bool openSection(std::int32_t which, const char* name);
    void closeSection(std::int32_t which);

    std::FILE* stream;
    bool binaryArrays;
    std::uint32_t optionFlags;
    std::int32_t indentLevel;
    bool statementStyle;
    std::int32_t section;
    bool memoryMode;
    ShaderBlock* currentBlock;
    Stack<std::int32_t> indentStack;
    Stack<bool> memoryModeStack;
    Stack<bool> styleStack;
    Stack<ShaderBlock*> savedBlocks;
    std::vector<std::unique_ptr<ShaderBlock>> allBlocks;
    std::int32_t listCount;
    char listLetter;
    std::vector<std::uint32_t> listWords;
    std::unique_ptr<char[]> formatBuffer;
    std::unique_ptr<char[]> outputBuffer;
};
