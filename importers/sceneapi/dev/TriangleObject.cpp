/*
 * Holds a mesh as flat number arrays and writes it in one of two ways. write() checks the mesh,
 * then sends object, geometry and material in place, followed by any error text. define() sends
 * the geometry once under a new id, without the material, and empties the arrays; from then on
 * writeGeometry sends an instance of that id. Index arrays for texture coordinates and normals are
 * optional: without them, entries are matched to vertices by position.
 */
#include "TriangleObject.h"

#include "Material.h"
#include "kovScene_api.h"
#include "kovSceneapi_oo.h"

#include <memory>
#include <utility>

namespace kov {

TriangleObject::TriangleObject(std::string name) : LightGeometry(std::move(name))
{
    setMaterial(std::make_shared<Diffuse>("default"));
}

TriangleObject::~TriangleObject() = default;

void TriangleObject::swapArrays(Arrays& arrays)
{
    // Only these four change hands, without copying elements; the uv indices, normal indices and
    // vertex colours stay with the mesh.
    vertices_.swap(arrays.vertices);
    triangles_.swap(arrays.triangles);
    uv_.swap(arrays.uv);
    normals_.swap(arrays.normals);
}

void TriangleObject::addVertex(float x, float y, float z)
{
    vertices_.push_back(x);
    vertices_.push_back(y);
    vertices_.push_back(z);
}

void TriangleObject::addTriangle(std::int32_t a, std::int32_t b, std::int32_t c)
{
    triangles_.push_back(a);
    triangles_.push_back(b);
    triangles_.push_back(c);
}

void TriangleObject::addUV(float u, float v)
{
    uv_.push_back(u);
    uv_.push_back(v);
}

void TriangleObject::addNormal(float x, float y, float z)
{
    normals_.push_back(x);
    normals_.push_back(y);
    normals_.push_back(z);
}

void TriangleObject::addTriangleUV(std::int32_t a, std::int32_t b, std::int32_t c)
{
    uvIndices_.insert(uvIndices_.end(), {a, b, c});
}

void TriangleObject::addTriangleNormal(std::int32_t a, std::int32_t b, std::int32_t c)
{
    normalIndices_.insert(normalIndices_.end(), {a, b, c});
}

void TriangleObject::addVertexColor(float r, float g, float b)
{
    vertexColors_.insert(vertexColors_.end(), {r, g, b});
}

const std::string& TriangleObject::message() const { return message_; }

std::uint64_t TriangleObject::byteSize() const
{
    // Counts single numbers, not vertices or triangles, and each is a 4-byte float or integer: one
    // triangle with three vertices has 9 + 3 = 12 entries, so 48 bytes.
    const std::uint64_t entries = vertices_.size() + triangles_.size() + uv_.size() + uvIndices_.size() +
                                  normals_.size() + normalIndices_.size() + vertexColors_.size();
    return 4 * entries;
}

// The texts of the failed checks follow one another without a separator.
bool TriangleObject::validate()
{
    // A defined mesh has given up its arrays, so the checks below would find no triangles.
    if (isDefined()) return true;

    std::string text;
    if (!normals_.empty()) {
        if (!normalIndices_.empty()) {
            // Both index arrays hold three entries per triangle, so their sizes must agree.
            if (normalIndices_.size() != triangles_.size())
                text += "Normals count does not match number of triangles " +
                        std::to_string(normalIndices_.size()) + " vs " + std::to_string(triangles_.size());
        } else if (normals_.size() != vertices_.size()) {
            text += "Number of normals does not equal number of vertices";
        }
    } else if (!normalIndices_.empty()) {
        text += "No normals defined for index";
    }

    if (!uv_.empty()) {
        if (!uvIndices_.empty()) {
            if (triangles_.size() != uvIndices_.size())
                text += "UV index count does not match triangle count";
        } else if (2 * vertices_.size() != 3 * uv_.size()) {
            // Positions take three floats and texture coordinates two: 4 vertices need 12 and 8
            // floats, and 2 * 12 equals 3 * 8.
            text += "Number of uvs(" + std::to_string(uv_.size()) + ")  does not match vertex count(" +
                    std::to_string(vertices_.size()) + ")";
        }
    } else if (!uvIndices_.empty()) {
        text += "No uvs defined for index";
    }

    if (!vertexColors_.empty() && vertexColors_.size() != vertices_.size())
        text += "VetexColor count does not match number of vertices";

    if (triangles_.empty()) text += "No triangles defined";

    message_ = std::move(text);
    // Only missing triangles stop the mesh from being written; after any other failed check it
    // still goes out, and write() adds the message behind it.
    return !triangles_.empty();
}

void TriangleObject::write(kovSceneapi_oo& writer)
{
    if (validate()) {
        kovScene_api* api = writer.api();
        api->beginObject(name().c_str(), true);
        writeGeometry(writer);
        // The material is optional here; a null pointer leaves an object with geometry alone.
        if (std::shared_ptr<Material> shading = material()) shading->write(writer);
        api->endObject();
    }
    if (!message_.empty()) writer.error(message_);
}

void TriangleObject::define(kovSceneapi_oo& writer)
{
    kovScene_api* api = writer.api();
    api->beginObject(name().c_str(), false);
    const std::int32_t id = writer.newId();
    writeGeometry(writer);
    api->endObject();

    // The definition holds the data now; free it rather than just clearing.
    std::vector<float>().swap(vertices_);
    std::vector<std::int32_t>().swap(triangles_);
    std::vector<float>().swap(uv_);
    std::vector<std::int32_t>().swap(uvIndices_);
    std::vector<float>().swap(normals_);
    std::vector<std::int32_t>().swap(normalIndices_);
    std::vector<float>().swap(vertexColors_);

    // Set last: writeGeometry above must still see an undefined mesh, or it would write an
    // instance instead of the arrays.
    setInstanceId(id);
}

void TriangleObject::writeGeometry(kovSceneapi_oo& writer)
{
    kovScene_api* api = writer.api();
    if (isDefined()) {
        api->beginGeometry("instance");
        writer.param("id", static_cast<std::int32_t>(instanceId()));
        api->endGeometry();
        return;
    }

    api->beginGeometry("triangles");
    writer.paramPoints("vertices", vertices_);
    writer.param("triangles", triangles_);
    // Optional arrays are left out when empty rather than sent with a count of zero.
    if (!uvIndices_.empty()) writer.param("triangles_uv", uvIndices_);
    if (!uv_.empty()) writer.param("uv_tex", uv_);
    if (!normalIndices_.empty()) writer.param("triangles_norm", normalIndices_);
    if (!normals_.empty()) writer.paramPoints("normals", normals_);
    if (!vertexColors_.empty()) writer.paramPoints("vcolors", vertexColors_);
    api->endGeometry();
}

}  // namespace kov
