/*
 * Turns object-level calls into calls on the scene interface that the factory supplies. The
 * constructor takes that interface, lets the factory write its preamble and then adds the banner
 * and the version line, ahead of the objects and shaders. Parameters are passed on at once by
 * address with a type code, and vectors go through passArray as a pointer and a count. Two
 * separate counters number objects and shaders, and setApi restarts both.
 */
#include "kovSceneapi_oo.h"

#include "LightFactory.h"
#include "LightNode.h"
#include "kovScene_api.h"

#include <stdexcept>

namespace kov {

namespace {

// The library version and build stamp written in the banner of every output.
constexpr int kVersionMajor = 10;
constexpr int kVersionMinor = 2;
constexpr int kVersionBuild = 101;
constexpr const char* kBuildTime = "Wed Apr 21 06:34:08 2021";
// The version directive of the scene description.
constexpr std::uint32_t kDescriptionVersion = 9;

template <typename T>
void passArray(kovScene_api* api, const std::string& name, std::uint32_t elementType,
               const std::vector<T>& values, std::size_t count)
{
    // The descriptor lives on the stack and points into the caller's vector, so the interface must
    // finish reading both before param returns. The count is separate from the vector's size
    // because paramPoints counts triples.
    const kovArrayValue array{values.data(), static_cast<std::uint32_t>(count)};
    api->param(name.c_str(), kovArray + elementType, &array);
}

}  // namespace

kovSceneapi_oo::kovSceneapi_oo(LightFactory* lightFactory) : factory(lightFactory)
{
    setApi(factory->api());
    // Without an interface the object still comes into being, but the writing methods use sceneApi
    // without a test, so a caller must check api() first.
    if (sceneApi == nullptr) return;
    factory->begin(this);
    const std::string banner = "Tessaro SceneApi oo " + std::to_string(kVersionMajor) + "." +
                               std::to_string(kVersionMinor) + "." + std::to_string(kVersionBuild) +
                               "  (built " + kBuildTime + ")";
    sceneApi->print(banner.c_str());
    sceneApi->version(kDescriptionVersion);
}

kovSceneapi_oo::~kovSceneapi_oo() = default;

void kovSceneapi_oo::setApi(kovScene_api* api)
{
    sceneApi = api;
    shaderCounter = 0;
    objectIdCounter = 0;
}

std::int32_t kovSceneapi_oo::newId()
{
    // Counting before use makes the first id 1 and leaves the last one in the counter.
    ++objectIdCounter;
    sceneApi->id(static_cast<std::uint32_t>(objectIdCounter));
    return objectIdCounter;
}

void kovSceneapi_oo::add(LightNode& node) { node.write(*this); }

void kovSceneapi_oo::progress(const std::string& text, float fraction)
{
    sceneApi->progress(text.c_str(), fraction);
}

void kovSceneapi_oo::beginGroup(const std::string& name) { sceneApi->beginGroup(name.c_str(), true); }

void kovSceneapi_oo::endGroup() { sceneApi->endGroup(); }

std::int32_t kovSceneapi_oo::defineShader(const std::string& type)
{
    ++shaderCounter;
    sceneApi->beginShaderWithId(type.c_str(), shaderCounter);
    return shaderCounter;
}

void kovSceneapi_oo::endShader() { sceneApi->endShader(); }

// Without this overload a string literal would pick the bool one, since pointer to bool is a
// built-in conversion and ranks ahead of the one to std::string, and the text would be written as
// a flag.
void kovSceneapi_oo::param(const std::string&, const char*)
{
    throw std::invalid_argument("const char * are deprecated");
}

void kovSceneapi_oo::param(const std::string& name, const std::string& value)
{
    sceneApi->param(name.c_str(), kovText, value.c_str());
}

void kovSceneapi_oo::param(const std::string& name, const std::array<float, 3>& value)
{
    sceneApi->param(name.c_str(), kovFloat3, value.data());
}

void kovSceneapi_oo::param(const std::string& name, const std::array<double, 3>& value)
{
    sceneApi->param(name.c_str(), kovDouble3, value.data());
}

void kovSceneapi_oo::param(const std::string& name, double value)
{
    sceneApi->param(name.c_str(), kovDouble, &value);
}

void kovSceneapi_oo::param(const std::string& name, float value)
{
    sceneApi->param(name.c_str(), kovFloat, &value);
}

void kovSceneapi_oo::param(const std::string& name, std::int32_t value)
{
    sceneApi->param(name.c_str(), kovInt, &value);
}

void kovSceneapi_oo::param(const std::string& name, bool value)
{
    // Widened to 32 bits because kovBool is read as a 32-bit integer; the address of the bool
    // itself would let the reader run past its end.
    const std::int32_t flag = value ? 1 : 0;
    sceneApi->param(name.c_str(), kovBool, &flag);
}

void kovSceneapi_oo::param(const std::string& name, const std::vector<std::array<double, 16>>& value)
{
    passArray(sceneApi, name, kovMatrix, value, value.size());
}

void kovSceneapi_oo::param(const std::string& name, const std::vector<std::int32_t>& value)
{
    passArray(sceneApi, name, kovInt, value, value.size());
}

void kovSceneapi_oo::param(const std::string& name, const std::vector<float>& value)
{
    passArray(sceneApi, name, kovFloat, value, value.size());
}

void kovSceneapi_oo::param(const std::string& name, const std::vector<double>& value)
{
    passArray(sceneApi, name, kovDouble, value, value.size());
}

void kovSceneapi_oo::paramPoints(const std::string& name, const std::vector<float>& value)
{
    // Seven floats give 7 / 3 = 2 points, and the seventh is left out.
    passArray(sceneApi, name, kovFloat3, value, value.size() / 3);
}

void kovSceneapi_oo::transform(const double* matrix) { transform(matrix, false); }

void kovSceneapi_oo::transform(const double* matrix, bool set)
{
    if (set) {
        sceneApi->setTransform(matrix);
    } else {
        sceneApi->transform(matrix);
    }
}

void kovSceneapi_oo::flags(std::uint32_t flags) { sceneApi->flags(flags); }

kovScene_api* kovSceneapi_oo::api() { return sceneApi; }

void kovSceneapi_oo::error(std::string text) { sceneApi->error(text.c_str()); }

}  // namespace kov
