// The material that the host's material conversion makes: a diffuse and a
// specular colour, up to four texture image files (diffuse, specular, bump,
// opacity) and a bump strength. Its shader network is a base shader
// ("kov_diffuse" or "kov_plastic_simple"), wrapped by a bump shader and by an
// opacity composite when those textures are set (see ShaderBuilders.h).
#pragma once

#include "Material.h"

#include <array>
#include <cstdint>
#include <string>

namespace kov {

class SmartMaterial : public Material {
public:
    explicit SmartMaterial(std::string materialName);
    ~SmartMaterial() override;

    void writeShader(kovSceneapi_oo& writer) override;

    // Each component is clamped to [0, 1].
    void setDiffuseColor(float r, float g, float b);
    // Clamped like the diffuse colour; any specular colour, black included,
    // makes the material "kov_plastic_simple" for good.
    void setSpecularColor(float r, float g, float b);
    // Texture paths are image files as the host resolved them, passed on
    // unchanged; an empty path means no texture in that slot.
    void setDiffuseTexture(std::string path);
    void setSpecularTexture(std::string path);
    void setBumpTexture(std::string path);
    void setOpacityTexture(std::string path);
    // Not clamped.
    void setBumpStrength(float strength);

    // "kov_plastic_simple" while a specular colour or texture is set, else
    // "kov_diffuse".
    void updateShaderType();

private:
    // Index into uvScale.
    enum TextureSlot { kDiffuseSlot = 0, kSpecularSlot = 1, kBumpSlot = 2, kOpacitySlot = 3 };

    Color3 diffuseColor;
    Color3 specularColor;
    bool hasSpecularColor;
    bool blendColor;
    std::string diffuseTexture;
    std::string specularTexture;
    std::string bumpTexture;
    std::string opacityTexture;
    std::array<std::array<float, 2>, 4> uvScale;  // (u, v) per TextureSlot
    float bumpStrength;
    float roughness;
    std::int32_t opacityMode;
};

}  // namespace kov
