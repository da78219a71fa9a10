/*
 * Writes materials into the scene description, either as a named definition that later uses refer
 * to or as a full block in place. Material opens and closes the block and keeps the defined flag
 * that decides between the two; the derived classes fill the block through writeShader(). Each
 * writeShader() first emits its shaders, then names one of them as the surface shader and sets the
 * flags, so the reference comes after the shader it points to.
 */
#include "Material.h"

#include "kovScene_api.h"
#include "kovSceneapi_oo.h"

#include <utility>

namespace kov {

namespace {

constexpr std::uint32_t kMaterialFlags = 4096;

// The surface reference and the flags that end every material's shaders.
void endShaders(kovScene_api* api, ShaderBlock* surface)
{
    api->shaderRef(kovSurfaceShader, surface);
    api->flags(kMaterialFlags);
}

}  // namespace

float clampUnit(float value)
{
    if (value < 0.0f) return 0.0f;
    if (value > 1.0f) return 1.0f;
    return value;
}

Material::Material(std::string materialName) : defined(false), name(std::move(materialName)) {}

// Pure virtual in the header, but the body is still required because the destructor of each
// derived class calls it.
Material::~Material() = default;

bool Material::isDefined() const { return defined; }

const std::string& Material::shaderType() const { return shaderType_; }

void Material::setShaderType(std::string type) { shaderType_ = std::move(type); }

void Material::write(kovSceneapi_oo& writer)
{
    kovScene_api* api = writer.api();
    if (isDefined()) {
        api->materialRef(name.c_str());
        return;
    }
    // The defined flag is not set here, so a material that was never passed through define() is
    // written in full at each use. The second argument, true here and false in define(), tells the
    // two kinds of block apart.
    api->beginMaterial(name.c_str(), true);
    writeShader(writer);
    api->endMaterial();
}

void Material::define(kovSceneapi_oo& writer)
{
    kovScene_api* api = writer.api();
    api->beginMaterial(name.c_str(), false);
    writeShader(writer);
    api->endMaterial();
    // Set only after the block is closed; from here on write() emits just the name, so the
    // definition has to precede those uses in the output.
    defined = true;
}

Diffuse::Diffuse(std::string materialName)
    : Material(std::move(materialName)), color{0.75f, 0.5f, 0.5f}, useVertexColor(false)
{
    setShaderType("kov_diffuse");
}

Diffuse::~Diffuse() = default;

void Diffuse::setColor(float r, float g, float b) { color = {clampUnit(r), clampUnit(g), clampUnit(b)}; }

void Diffuse::setUseVertexColor(bool use) { useVertexColor = use; }

void Diffuse::writeShader(kovSceneapi_oo& writer)
{
    kovScene_api* api = writer.api();
    if (!useVertexColor) {
        api->beginShader(nullptr, shaderType().c_str());
        api->param("diffuse", kovFloat3, color.data());
        // The pointer is fetched while the shader is still open and kept for the surface reference
        // after endShader().
        ShaderBlock* diffuse = api->currentShader();
        api->endShader();
        endShaders(api, diffuse);
        return;
    }

    // The vertex-colour shader is nested in the diffuse one. The first push is
    // never popped: the renderer receives exactly this sequence.
    api->pushShader();
    api->beginShader(nullptr, shaderType().c_str());

    api->pushShader();
    api->beginShader(nullptr, "vertex_color");
    const float defaultColor[3] = {0.8f, 0.8f, 0.8f};
    api->param("default_color", kovFloat3, defaultColor);
    api->endShader();
    // Fetched before the pop, since the pointer is needed afterwards to link this shader into the
    // diffuse one.
    ShaderBlock* vertexColor = api->currentShader();
    api->popShader();

    api->param("diffuse", kovFloat3, color.data());
    // The same parameter is given twice, first the plain colour and then the link to the
    // vertex-colour shader; the order is part of the sequence.
    api->paramShader("diffuse", vertexColor);
    api->endShader();
    endShaders(api, api->currentShader());
}

CurveMaterial::CurveMaterial(std::string materialName)
    : Material(std::move(materialName)), color{0.75f, 0.5f, 0.5f}, useVertexColor(false), value(0.1f), hue(0.1f)
{
    setShaderType("kov_diffuse");
}

CurveMaterial::~CurveMaterial() = default;

void CurveMaterial::setUseVertexColor(bool use) { useVertexColor = use; }

void CurveMaterial::setHue(float newHue) { hue = newHue; }

void CurveMaterial::setValue(float newValue) { value = newValue; }

// Three numbered shaders, defined inside the open material block.
void CurveMaterial::writeShader(kovSceneapi_oo& writer)
{
    kovScene_api* api = writer.api();
    // The shaders are chained by the ids that defineShader() returns, so each is defined before
    // the one that uses it: vertex_color feeds "map" of the randomiser, which feeds "diffuse" of
    // the last shader, which becomes the surface. vertex_color is written even when useVertexColor
    // is false.
    const std::int32_t vertexColor = writer.defineShader("vertex_color");
    writer.endShader();

    const std::int32_t randomize = writer.defineShader("kov_curve_randomize");
    if (useVertexColor)
        api->paramShaderId("map", vertexColor);
    else
        api->param("map", kovFloat3, color.data());
    writer.param("hue", hue);
    writer.param("value", value);
    writer.endShader();

    const std::int32_t diffuse = writer.defineShader("kov_diffuse");
    api->paramShaderId("diffuse", randomize);
    writer.endShader();

    api->shaderRefById(kovSurfaceShader, diffuse);
    api->flags(kMaterialFlags);
}

AreaLightMaterial::AreaLightMaterial(std::string materialName)
    : Material(std::move(materialName)), color{1.0f, 1.0f, 1.0f}, power(100.0f), lumen(false)
{
    setShaderType("kov_mesh_light");
}

AreaLightMaterial::~AreaLightMaterial() = default;

void AreaLightMaterial::setColor(float r, float g, float b) { color = {r, g, b}; }

void AreaLightMaterial::setLumen(float lumenPower)
{
    // Replaces the default power of 100 and switches the unit flag with it, so the two reach the
    // renderer together.
    power = lumenPower;
    lumen = true;
}

void AreaLightMaterial::writeShader(kovSceneapi_oo& writer)
{
    kovScene_api* api = writer.api();
    api->beginShader(nullptr, "kov_mesh_light");
    api->param("color", kovFloat3, color.data());
    // The parameter is passed by address as a 32-bit integer, so the bool is widened first instead
    // of handing over the address of the member.
    const std::int32_t lumenFlag = lumen ? 1 : 0;
    api->param("lumen", kovBool, &lumenFlag);
    api->param("power", kovFloat, &power);
    api->endShader();
    endShaders(api, api->currentShader());
}

}  // namespace kov
