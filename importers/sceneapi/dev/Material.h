// Materials: how the renderer shades one object. A material is written by the
// object that uses it, inside that object's block. The base class owns the
// material block and the define-or-reference protocol; each concrete material
// writes its own shaders in writeShader.
#pragma once

#include "LightNode.h"

#include <array>
#include <string>

namespace kov {

// 0 below 0, 1 above 1, else the value itself (a NaN passes unchanged).
float clampUnit(float value);

class Material : public LightNode {
public:
    // Without a definition: the whole block in place. After define: only a
    // reference to the definition.
    void write(kovSceneapi_oo& writer) override;
    // Writes the named definition once; later writes refer to it.
    void define(kovSceneapi_oo& writer) override;
    bool isDefined() const override;
    ~Material() override = 0;

    // The material's surface shader, its reference (kind 0) and flags 4096.
    /* 5 */ virtual void writeShader(kovSceneapi_oo& writer) = 0;

    const std::string& shaderType() const;
    void setShaderType(std::string type);

protected:
    explicit Material(std::string materialName);

    bool defined;
    std::string name;

private:
    std::string shaderType_;  // the renderer's shader type of the material
};

using Color3 = std::array<float, 3>;

// Plain diffuse colour, optionally driven by the mesh's vertex colours.
class Diffuse : public Material {
public:
    explicit Diffuse(std::string materialName);
    ~Diffuse() override;

    void writeShader(kovSceneapi_oo& writer) override;

    // Each component is clamped to [0, 1].
    void setColor(float r, float g, float b);
    void setUseVertexColor(bool use);

private:
    Color3 color;
    bool useVertexColor;
};

// Hair curves: a diffuse shader fed by the curve randomisation shader.
class CurveMaterial : public Material {
public:
    explicit CurveMaterial(std::string materialName);
    ~CurveMaterial() override;

    void writeShader(kovSceneapi_oo& writer) override;

    void setUseVertexColor(bool use);
    void setHue(float hue);
    void setValue(float value);

private:
    Color3 color;
    bool useVertexColor;
    float value;
    float hue;
};

// Emitting material of the meshes that stand for area lights.
class AreaLightMaterial : public Material {
public:
    explicit AreaLightMaterial(std::string materialName);
    ~AreaLightMaterial() override;

    void writeShader(kovSceneapi_oo& writer) override;

    // Not clamped: emitters may be brighter than 1.
    void setColor(float r, float g, float b);
    // Power in lumen from now on.
    void setLumen(float lumen);

private:
    Color3 color;
    float power;
    bool lumen;
};

}  // namespace kov
