// Builders of numbered shaders, used by SmartMaterial. Each writes one or
// more numbered shaders through the object-level writer and returns the id of
// the last one it defined; the ids come from the writer's shader counter, so
// they are unique within one output.
#pragma once

#include "Material.h"

#include <cstdint>
#include <string>

namespace kov {

class kovSceneapi_oo;

// One "texture2_rgb" colour texture.
std::uint32_t writeColorTextureShader(kovSceneapi_oo& writer, std::string texture, const Color3& defaultColor,
                                      bool blend, float uScale, float vScale);

// "kov_diffuse", fed by a colour texture when the path is not empty.
std::uint32_t writeDiffuseShader(kovSceneapi_oo& writer, const Color3& color, std::string texture, bool blend,
                                 float uScale, float vScale);

// "kov_plastic_simple", fed by a diffuse and a specular colour texture when
// their paths are not empty. Both textures default to the diffuse colour.
std::uint32_t writePlasticShader(kovSceneapi_oo& writer, const Color3& diffuse, const Color3& specular,
                                 std::string diffuseTexture, std::string specularTexture, float roughness,
                                 float diffuseUScale, float diffuseVScale, float specularUScale,
                                 float specularVScale);

// "kov_bumpmap" over the shader `wrapped`, with a "texture2_rgb" height map.
std::uint32_t writeBumpShader(kovSceneapi_oo& writer, std::uint32_t wrapped, std::string texture,
                              float strength, float uScale, float vScale);

// "kov_composite" of the shader `wrapped` and a "kov_advanced" shader whose
// alpha comes from a "texture2_rgba" texture.
std::uint32_t writeOpacityShader(kovSceneapi_oo& writer, std::uint32_t wrapped, std::string texture,
                                 float uScale, float vScale, std::int32_t opacityMode);

}  // namespace kov
