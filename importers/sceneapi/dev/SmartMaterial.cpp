/*
 * Collects colours, textures and a bump strength through setters and turns them into a chain of
 * numbered shaders on writing. Setters that touch the specular side also refresh the shader type,
 * and writeShader picks the base builder from it. Each wrapper then takes the current id and
 * replaces it, and the final id becomes the material's surface shader.
 */
#include "SmartMaterial.h"

#include "ShaderBuilders.h"
#include "kovScene_api.h"
#include "kovSceneapi_oo.h"

#include <utility>

namespace kov {

namespace {
const char kDiffuseType[] = "kov_diffuse";
const char kPlasticType[] = "kov_plastic_simple";
const std::uint32_t kMaterialFlags = 4096;
}  // namespace

SmartMaterial::SmartMaterial(std::string materialName)
    : Material(std::move(materialName)),
      diffuseColor{0.75f, 0.5f, 0.5f},
      specularColor{0.0f, 0.0f, 0.0f},
      hasSpecularColor(false),
      blendColor(false),
      uvScale{},
      bumpStrength(0.1f),
      roughness(0.0f),
      opacityMode(2)
{
    // The initialiser above zeroes the scales, so each slot is set to 1 in u and v here.
    for (auto& pair : uvScale) pair = {1.0f, 1.0f};
    updateShaderType();
}

SmartMaterial::~SmartMaterial() = default;

void SmartMaterial::setDiffuseColor(float r, float g, float b)
{
    diffuseColor = {clampUnit(r), clampUnit(g), clampUnit(b)};
}

void SmartMaterial::setSpecularColor(float r, float g, float b)
{
    specularColor = {clampUnit(r), clampUnit(g), clampUnit(b)};
    hasSpecularColor = true;
    updateShaderType();
}

void SmartMaterial::setDiffuseTexture(std::string path) { diffuseTexture = std::move(path); }

void SmartMaterial::setSpecularTexture(std::string path)
{
    specularTexture = std::move(path);
    // The type depends on the stored path, so it is refreshed after the assignment; an empty path
    // takes the material back to kov_diffuse unless a specular colour was set.
    updateShaderType();
}

void SmartMaterial::setBumpTexture(std::string path) { bumpTexture = std::move(path); }

void SmartMaterial::setOpacityTexture(std::string path) { opacityTexture = std::move(path); }

void SmartMaterial::setBumpStrength(float strength) { bumpStrength = strength; }

void SmartMaterial::updateShaderType()
{
    setShaderType(hasSpecularColor || !specularTexture.empty() ? kPlasticType : kDiffuseType);
}

void SmartMaterial::writeShader(kovSceneapi_oo& writer)
{
    const auto& diffuseScale = uvScale[kDiffuseSlot];
    std::uint32_t id;
    if (shaderType() == kDiffuseType) {
        id = writeDiffuseShader(writer, diffuseColor, diffuseTexture, blendColor, diffuseScale[0],
                                diffuseScale[1]);
    } else {
        const auto& specularScale = uvScale[kSpecularSlot];
        id = writePlasticShader(writer, diffuseColor, specularColor, diffuseTexture, specularTexture,
                                roughness, diffuseScale[0], diffuseScale[1], specularScale[0],
                                specularScale[1]);
    }
    // Opacity comes after bump and so encloses it: with a base id of 4 and consecutive ids, bump
    // writes height map 5 and kov_bumpmap 6, and opacity then wraps 6.
    if (!bumpTexture.empty()) {
        const auto& scale = uvScale[kBumpSlot];
        id = writeBumpShader(writer, id, bumpTexture, bumpStrength, scale[0], scale[1]);
    }
    if (!opacityTexture.empty()) {
        const auto& scale = uvScale[kOpacitySlot];
        id = writeOpacityShader(writer, id, opacityTexture, scale[0], scale[1], opacityMode);
    }
    kovScene_api* api = writer.api();
    api->shaderRefById(kovSurfaceShader, static_cast<std::int32_t>(id));
    api->flags(kMaterialFlags);
}

}  // namespace kov
