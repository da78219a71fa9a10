/*
 * Writes shader networks from the bottom up: each builder first defines and closes the shaders it
 * depends on, then refers to them by numeric id in the shader that uses them. NumberedShader
 * carries this, opening and closing through the writer and sending parameters straight to the
 * writer's interface. The bump and opacity builders take the id of a finished shader and return
 * the id of a new one around it, so calls can be chained and the last id stands for the whole
 * network. Definitions follow one another and are not nested.
 */
#include "ShaderBuilders.h"

#include "kovScene_api.h"
#include "kovSceneapi_oo.h"

namespace kov {

namespace {

// uv_projection of every texture the builders write.
const std::int32_t kUvProjection = 4;

// One numbered shader: opened on construction, parameters in call order,
// closed by end(). Values go straight to the scene interface with the type
// codes the renderer expects.
class NumberedShader {
public:
    // Defining the shader here takes its id at once, but destruction closes nothing: a shader
    // whose end() is not called stays open, and end() has to come before the next NumberedShader
    // is constructed on the same writer.
    NumberedShader(kovSceneapi_oo& writer, const char* type)
        : writer_(writer), api_(writer.api()), id_(static_cast<std::uint32_t>(writer.defineShader(type)))
    {
    }

    // kovText takes the characters themselves as the value pointer, whereas the number types take
    // the address of the value.
    void text(const char* name, const std::string& value) { api_->param(name, kovText, value.c_str()); }
    void color(const char* name, const Color3& value) { api_->param(name, kovFloat3, value.data()); }
    void real(const char* name, float value) { api_->param(name, kovFloat, &value); }
    void integer(const char* name, std::int32_t value, ValueType type = kovInt)
    {
        api_->param(name, type, &value);
    }
    void boolean(const char* name, bool value)
    {
        // kovBool is a 32-bit integer to the receiver, so the bool is widened first; passing its
        // own address would expose bytes beyond it.
        const std::int32_t word = value ? 1 : 0;
        api_->param(name, kovBool, &word);
    }
    void shader(const char* name, std::uint32_t id)
    {
        api_->paramShaderId(name, static_cast<std::int32_t>(id));
    }
    // A list of numbered shader ids, as plain integers.
    void shaderList(const char* name, std::uint32_t first, std::uint32_t second)
    {
        api_->beginList(name);
        for (std::uint32_t id : {first, second}) {
            const std::int32_t value = static_cast<std::int32_t>(id);
            api_->listValue(kovInt, &value);
        }
        api_->endList();
    }

    std::uint32_t end()
    {
        writer_.endShader();
        return id_;
    }

private:
    kovSceneapi_oo& writer_;
    kovScene_api* api_;
    std::uint32_t id_;
};

// The image and its placement, as colour and opacity textures start.
void writeImagePlacement(NumberedShader& shader, const std::string& texture, float uScale, float vScale)
{
    shader.integer("uv_projection", kUvProjection);
    shader.text("texture", texture);
    shader.real("uv_scale_u", uScale);
    shader.real("uv_scale_v", vScale);
}

}  // namespace

std::uint32_t writeColorTextureShader(kovSceneapi_oo& writer, std::string texture, const Color3& defaultColor,
                                      bool blend, float uScale, float vScale)
{
    NumberedShader shader(writer, "texture2_rgb");
    writeImagePlacement(shader, texture, uScale, vScale);
    shader.boolean("blend_color", blend);
    shader.color("default_color", defaultColor);
    return shader.end();
}

std::uint32_t writeDiffuseShader(kovSceneapi_oo& writer, const Color3& color, std::string texture, bool blend,
                                 float uScale, float vScale)
{
    const bool textured = !texture.empty();
    std::uint32_t map = 0;
    // The map is finished before kov_diffuse is opened. The colour serves twice: as the map's
    // default_color and, below, as the plain diffuse value.
    if (textured) map = writeColorTextureShader(writer, texture, color, blend, uScale, vScale);
    NumberedShader shader(writer, "kov_diffuse");
    if (textured) shader.shader("diffuse", map);
    shader.color("diffuse", color);
    return shader.end();
}

std::uint32_t writePlasticShader(kovSceneapi_oo& writer, const Color3& diffuse, const Color3& specular,
                                 std::string diffuseTexture, std::string specularTexture, float roughness,
                                 float diffuseUScale, float diffuseVScale, float specularUScale,
                                 float specularVScale)
{
    std::uint32_t diffuseMap = 0;
    std::uint32_t specularMap = 0;
    if (!diffuseTexture.empty()) {
        diffuseMap =
            writeColorTextureShader(writer, diffuseTexture, diffuse, false, diffuseUScale, diffuseVScale);
    }
    if (!specularTexture.empty()) {
        // The specular map defaults to the diffuse colour as well.
        specularMap =
            writeColorTextureShader(writer, specularTexture, diffuse, false, specularUScale, specularVScale);
    }
    NumberedShader shader(writer, "kov_plastic_simple");
    // The ids are used only under the same conditions that set them, so the initial 0 is not
    // written as a reference.
    if (!diffuseTexture.empty()) shader.shader("diffuse", diffuseMap);
    if (!specularTexture.empty()) shader.shader("specular", specularMap);
    shader.color("diffuse", diffuse);
    shader.color("specular", specular);
    shader.real("roughness", roughness);
    return shader.end();
}

std::uint32_t writeBumpShader(kovSceneapi_oo& writer, std::uint32_t wrapped, std::string texture,
                              float strength, float uScale, float vScale)
{
    NumberedShader height(writer, "texture2_rgb");
    // The texture precedes uv_projection here, unlike in writeImagePlacement, so switching to that
    // helper would change the order of the output.
    height.text("texture", texture);
    height.integer("uv_projection", kUvProjection);
    height.real("bump_height", strength);
    height.real("uv_scale_u", uScale);
    height.real("uv_scale_v", vScale);
    height.integer("bump_mode", 0);
    const std::uint32_t map = height.end();

    // kov_bumpmap takes the height map and the wrapped shader as integer ids
    // (type 23), not as shader references.
    NumberedShader bump(writer, "kov_bumpmap");
    bump.integer("bumpmap", static_cast<std::int32_t>(map), kovInt32);
    bump.integer("shader", static_cast<std::int32_t>(wrapped), kovInt32);
    return bump.end();
}

std::uint32_t writeOpacityShader(kovSceneapi_oo& writer, std::uint32_t wrapped, std::string texture,
                                 float uScale, float vScale, std::int32_t opacityMode)
{
    NumberedShader alphaMap(writer, "texture2_rgba");
    writeImagePlacement(alphaMap, texture, uScale, vScale);
    const std::uint32_t map = alphaMap.end();

    NumberedShader advanced(writer, "kov_advanced");
    // The RGBA map is bound as the diffuse input so that use_diffuse_map_alpha can take opacity
    // from its alpha channel; the alpha parameter itself stays at 1.
    advanced.shader("diffuse", map);
    advanced.real("alpha", 1.0f);
    advanced.integer("opacity_mode", opacityMode);
    advanced.boolean("use_diffuse_map_alpha", true);
    const std::uint32_t cutout = advanced.end();

    NumberedShader composite(writer, "kov_composite");
    // The list order is the cutout, then the wrapped shader. If the counter hands out 7 next, the
    // map is 7, kov_advanced 8 and the composite 9; the list holds 8 and wrapped, and 9 is
    // returned.
    composite.shaderList("shaders", cutout, wrapped);
    composite.boolean("opacity_map", true);
    return composite.end();
}

}  // namespace kov
