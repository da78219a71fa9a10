// The scene description interface: every operation the exporter sends to the
// renderer goes through these 68 virtual slots. The renderer's live library is
// built against the same layout, so the slot order, the argument types and the
// value type codes are a binary contract: never reorder, insert or remove a
// virtual function here.
#pragma once

#include <cstdint>

// Text of one anonymous shader, collected by the text writer. Callers only
// hold pointers to it (the "shader block" handle).
struct ShaderBlock;

// Type codes of a parameter or list value.
enum ValueType : std::uint32_t {
    kovFloat3 = 1,        // three 32-bit floats
    kovFloat4 = 2,        // four 32-bit floats
    kovFloat = 3,         // one 32-bit float
    kovDouble = 4,        // one double
    kovDouble3 = 5,       // three doubles
    kovInt = 6,           // one signed 32-bit integer
    kovBool = 7,          // 32-bit integer, non-zero is on
    kovMatrix = 9,        // sixteen doubles, row-major, row vectors
    kovText = 10,         // the value pointer is the text itself
    kovTextPtr = 13,      // the value pointer points to a text pointer
    kovFloat2 = 14,       // two 32-bit floats
    kovColor4 = 15,       // four 32-bit floats (written like kovFloat4)
    kovInt2 = 16,         // two signed 32-bit integers
    kovInt3 = 17,         // three signed 32-bit integers
    kovInt4 = 18,         // four signed 32-bit integers
    kovInt32 = 23,        // one signed 32-bit integer (written like kovInt)
    kovArray = 0x8000,    // added to 1..7, 9, 10, 13 or 23: an array of that type
    kovShader = 0x10000,  // the value pointer points to a ShaderBlock handle
};

// What the value pointer of an array type (kovArray + t) points to. For
// t = kovText and t = kovTextPtr each element is a text pointer.
struct kovArrayValue {
    const void* data;     // first element, a 64-bit pointer
    std::uint32_t count;  // number of elements
};

// Shader kinds of shaderRef / shaderRefById. Any other value is a surface.
enum ShaderKind : std::int32_t {
    kovSurfaceShader = 0,
    kovShadowShader = 1,
    kovVolumeShader = 2,
    kovReflectionMapShader = 3,
};

class kovScene_api {
public:
    kovScene_api() = default;
    kovScene_api(const kovScene_api&) = delete;
    kovScene_api& operator=(const kovScene_api&) = delete;

    /*  0 */ virtual ~kovScene_api();
    /*  1 */ virtual void reservedVoid1() = 0;
    /*  2 */ virtual bool connect(const char* host, std::int32_t port, std::int32_t mode);
    /*  3 */ virtual bool disconnect();
    /*  4 */ virtual bool reservedBool4();
    /*  5 */ virtual bool beginGroup(const char* name, bool inPlace) = 0;
    /*  6 */ virtual void endGroup() = 0;
    /*  7 */ virtual bool beginObject(const char* name, bool inPlace) = 0;
    /*  8 */ virtual void endObject() = 0;
    /*  9 */ virtual bool beginGeometry(const char* type) = 0;
    /* 10 */ virtual void endGeometry() = 0;
    /* 11 */ virtual bool beginAnimation(const char* type, const char* name) = 0;
    /* 12 */ virtual void endAnimation() = 0;
    /* 13 */ virtual bool beginLoad(const char* module) = 0;
    /* 14 */ virtual void endLoad() = 0;
    /* 15 */ virtual bool beginOptions() = 0;
    /* 16 */ virtual void endOptions() = 0;
    /* 17 */ virtual bool beginCamera(const char* name) = 0;
    /* 18 */ virtual void endCamera() = 0;
    /* 19 */ virtual bool beginImage() = 0;
    /* 20 */ virtual void endImage() = 0;
    /* 21 */ virtual bool beginOutput(const char* a, const char* b, const char* c) = 0;
    /* 22 */ virtual void endOutput() = 0;
    /* 23 */ virtual bool beginLight(const char* name) = 0;
    /* 24 */ virtual void endLight() = 0;
    /* 25 */ virtual bool beginAccel(const char* name) = 0;
    /* 26 */ virtual void endAccel() = 0;
    /* 27 */ virtual void transform(const double* matrix) = 0;
    /* 28 */ virtual void setTransform(const double* matrix) = 0;
    /* 29 */ virtual void scale(const double& x, const double& y, const double& z) = 0;
    /* 30 */ virtual void rotate(const double& x, const double& y, const double& z) = 0;
    /* 31 */ virtual void translate(const double& x, const double& y, const double& z) = 0;
    /* 32 */ virtual bool beginMatrix(const char* name) = 0;
    /* 33 */ virtual void endMatrix() = 0;
    /* 34 */ virtual bool beginMaterial(const char* name, bool inPlace) = 0;
    /* 35 */ virtual bool materialRef(const char* name) = 0;
    /* 36 */ virtual void endMaterial() = 0;
    /* 37 */ virtual void shaderRef(std::int32_t kind, ShaderBlock* block) = 0;
    /* 38 */ virtual void shaderRefById(std::int32_t kind, std::int32_t id) = 0;
    /* 39 */ virtual bool beginShader(const char* name, const char* type) = 0;
    /* 40 */ virtual bool beginShaderWithId(const char* type, std::int32_t id) = 0;
    /* 41 */ virtual void endShader() = 0;
    /* 42 */ virtual ShaderBlock* currentShader() = 0;
    /* 43 */ virtual void pushShader() = 0;
    /* 44 */ virtual void popShader() = 0;
    /* 45 */ virtual bool param(const char* name, std::uint32_t type, const void* value) = 0;
    /* 46 */ virtual bool paramShaderId(const char* name, std::int32_t id) = 0;
    /* 47 */ virtual bool paramShader(const char* name, ShaderBlock* block) = 0;
    /* 48 */ virtual bool beginList(const char* name) = 0;
    /* 49 */ virtual void endList() = 0;
    /* 50 */ virtual void listValue(std::uint32_t type, const void* value) = 0;
    /* 51 */ virtual std::int32_t reservedTen51() = 0;
    /* 52 */ virtual std::int32_t reservedTen52() = 0;
    /* 53 */ virtual std::int32_t reservedZero53() = 0;
    /* 54 */ virtual void attribute(const char* name, const char* value) = 0;
    /* 55 */ virtual void writeText(const char* text) = 0;
    /* 56 */ virtual void setFlags(std::uint32_t flags) = 0;
    /* 57 */ virtual void version(std::uint32_t version) = 0;
    /* 58 */ virtual void reservedVoid58() = 0;
    /* 59 */ virtual void progress(const char* text, float fraction) = 0;
    /* 60 */ virtual void icon(const void* bytes, std::int32_t size) = 0;
    /* 61 */ virtual void binaryData(const char* keyword, const void* bytes, std::int32_t size) = 0;
    /* 62 */ virtual void id(std::uint32_t id) = 0;
    /* 63 */ virtual void flags(std::uint32_t flags) = 0;
    /* 64 */ virtual bool reservedBool64() = 0;
    /* 65 */ virtual bool render() = 0;
    /* 66 */ virtual void print(const char* text) = 0;
    /* 67 */ virtual void error(const char* text) = 0;
};
