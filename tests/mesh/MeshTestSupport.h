// Scaffolding of the mesh, normal and deformable export tests: small host
// meshes, a fixture over the stand-in host with an exporter that writes into
// an in-memory scene, and a reader for the vertex count of written meshes.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MeshNormalSpec.h"
#include "NodeCapture.h"
#include "Options.h"
#include "ParallelWork.h"
#include "SceneExporter.h"
#include "kov_standin_host.h"
#include "kov_standin_material.h"
#include "kov_standin_mesh.h"
#include "kov_standin_scene.h"
#include "ZevOutput.h"

namespace kovtest {

struct TestFace {
    int a, b, c;
    DWORD smGroup;
    MtlID matId;
};

inline Mesh MakeMesh(const std::vector<Point3>& verts, const std::vector<TestFace>& faces)
{
    Mesh mesh;
    mesh.setNumVerts(int(verts.size()));
    for (size_t i = 0; i < verts.size(); ++i) mesh.verts[i] = verts[i];
    mesh.setNumFaces(int(faces.size()));
    for (size_t i = 0; i < faces.size(); ++i) {
        mesh.faces[i].setVerts(faces[i].a, faces[i].b, faces[i].c);
        mesh.faces[i].setSmGroup(faces[i].smGroup);
        mesh.faces[i].setMatID(faces[i].matId);
    }
    return mesh;
}

// Map channel `channel` with these texture vertices and one texture face
// per face.
inline void AddChannel(Mesh& mesh, int channel, const std::vector<Point3>& tverts,
                       const std::vector<TVFace>& tfaces)
{
    mesh.setMapSupport(channel);
    mesh.setNumMapVerts(channel, int(tverts.size()));
    for (size_t i = 0; i < tverts.size(); ++i) mesh.mapVerts(channel)[i] = tverts[i];
    for (size_t i = 0; i < tfaces.size(); ++i) mesh.mapFaces(channel)[i] = tfaces[i];
}

// Specified normals for every face of the mesh with these normals; their
// explicit flags and the corners' normal indices are the caller's.
inline MeshNormalSpec* SpecifyNormals(Mesh& mesh, const std::vector<Point3>& normals)
{
    mesh.SpecifyNormals();
    MeshNormalSpec* spec = mesh.GetSpecifiedNormals();
    spec->SetNumFaces(mesh.getNumFaces());
    spec->SetNumNormals(int(normals.size()));
    for (size_t i = 0; i < normals.size(); ++i) spec->Normal(int(i)) = normals[i];
    return spec;
}

// The unit square in z = 0 as two triangles of one smoothing group.
inline Mesh Quad(DWORD smGroup = 1)
{
    return MakeMesh({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
                    {{0, 1, 2, smGroup, 0}, {0, 2, 3, smGroup, 0}});
}

// The unit cube, two triangles per side; side s (0 to 5) gets the smoothing
// bits sideGroups[s].
inline Mesh Cube(const std::vector<DWORD>& sideGroups)
{
    const std::vector<Point3> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int sides[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    std::vector<TestFace> faces;
    for (int s = 0; s < 6; ++s) {
        const int* q = sides[s];
        faces.push_back({q[0], q[1], q[2], sideGroups[size_t(s)], 0});
        faces.push_back({q[0], q[2], q[3], sideGroups[size_t(s)], 0});
    }
    return MakeMesh(v, faces);
}

inline Matrix3 Translation(float x, float y, float z)
{
    return Matrix3(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(x, y, z));
}

// The number of vertex triples in each "vertices" array of a scene text, in
// order.
inline std::vector<int> VertexCounts(const std::string& text)
{
    std::vector<int> counts;
    const std::string key = "\"vertices\" [ ";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const size_t end = text.find(" ]", at);
        const std::string list = text.substr(at + key.size(), end - at - key.size());
        counts.push_back(list.empty() ? 0 : int(std::count(list.begin(), list.end(), ',')) + 1);
    }
    return counts;
}

// A standard material with a bitmap in its diffuse slot.
inline Mtl* TexturedMaterial(const wchar_t* name)
{
    Mtl* mtl = KovStandin_AddMaterial(name, Class_ID(2, 0));
    KovStandin_SetSubTexmap(mtl, 0, L"Diffuse Color",
                            KovStandin_AddBitmapTex(L"Map", L"C:\\maps\\grid.png", 1), true);
    return mtl;
}

// While it lives, meshes of every size are shared out among `workers`
// workers; then the defaults hold again.
struct SharedOutAmong {
    explicit SharedOutAmong(unsigned workers) { SetMeshWorkLimits(workers, 0); }
    ~SharedOutAmong() { SetMeshWorkLimits(0, kMeshWorkMinimumFaces); }
    SharedOutAmong(const SharedOutAmong&) = delete;
    SharedOutAmong& operator=(const SharedOutAmong&) = delete;
};

// A fresh stand-in host and scene (time 0, range 0 to 480 at 160 ticks per
// frame) and an exporter whose output is `out`.
class MeshExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        KovStandin_Reset();
        KovStandin_ClearScene();
        KovStandin_ClearMeshObjects();
        KovStandin_ClearMaterials();
        KovStandin_SetAnimRange(0, 480);
        options = std::make_shared<Kov::Options>(GetCOREInterface());
        options->bones = false;
        exporter = std::make_unique<SceneExporter>(GetCOREInterface(), KovStandin_RootNode(), options,
                                                   std::set<INode*>());
        exporter->sceneApi = &out.writer;
    }
    void TearDown() override { exporter->sceneApi = nullptr; }

    // A node showing a triangle-mesh object that holds mesh at every time.
    INode* AddMeshNode(const wchar_t* name, const Mesh& mesh, Object** object = nullptr)
    {
        INode* node = KovStandin_AddNode(name);
        Object* obj = KovStandin_AddMeshObject(name);
        KovStandin_SetMesh(obj, 0, mesh);
        KovStandin_SetNodeObject(node, obj);
        if (object) *object = obj;
        return node;
    }

    std::shared_ptr<Kov::Options> options;
    kovtest::Capture out;
    std::unique_ptr<SceneExporter> exporter;
};

}  // namespace kovtest
