// Triangle mesh node: vertex positions, triangles as vertex indices, optional
// texture coordinates, normals and vertex colours, and a material. The mesh
// checks its own consistency when it is written; what fails goes into the
// scene as one "#error" line, never as an exception.
#pragma once

#include "LightNode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kov {

class TriangleObject : public LightGeometry {
public:
    // Starts with a default Diffuse material named "default" of its own.
    explicit TriangleObject(std::string name);
    ~TriangleObject() override;

    // The object in place with geometry and material when the mesh has
    // triangles, then the error line of a failed check, if any.
    void write(kovSceneapi_oo& writer) override;
    // Writes the geometry once as a numbered definition and drops the arrays;
    // later writes refer to it.
    void define(kovSceneapi_oo& writer) override;
    std::uint64_t byteSize() const override;

    // The arrays of positions, triangles, texture coordinates and normals.
    // swapArrays exchanges them with the given ones: a mesh filled in place
    // goes in, and the arrays of a written mesh come out again, so that
    // meshes built one after another can share one set of memory.
    struct Arrays {
        std::vector<float> vertices;
        std::vector<std::int32_t> triangles;
        std::vector<float> uv;
        std::vector<float> normals;
    };
    void swapArrays(Arrays& arrays);
    void addVertex(float x, float y, float z);
    void addTriangle(std::int32_t a, std::int32_t b, std::int32_t c);
    void addUV(float u, float v);
    void addNormal(float x, float y, float z);
    // Per-corner indices into the uv and normal arrays, one triangle at a time,
    // and one colour per vertex.
    void addTriangleUV(std::int32_t a, std::int32_t b, std::int32_t c);
    void addTriangleNormal(std::int32_t a, std::int32_t b, std::int32_t c);
    void addVertexColor(float r, float g, float b);

    // Runs the checks, keeps their text and answers whether the mesh may be
    // written (it has triangles, or it is defined).
    bool validate();
    // The text of the last validation; empty when every check passed.
    const std::string& message() const;

    void writeGeometry(kovSceneapi_oo& writer);

private:
    std::vector<float> vertices_;
    std::vector<std::int32_t> triangles_;
    std::vector<float> uv_;
    std::vector<std::int32_t> uvIndices_;
    std::vector<float> normals_;
    std::vector<std::int32_t> normalIndices_;
    std::vector<float> vertexColors_;
    std::string message_;
};

}  // namespace kov
