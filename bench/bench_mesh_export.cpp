// How long the mesh export of one large host mesh takes: a grid of about
// 100,000 triangles in one smoothing group, with a texture channel that
// splits a seam down the middle, on a node with a two-slot multi-material,
// exported with SceneExporter::ExportMesh into a Zev file against the
// stand-in host. The conversion is timed alone first (vertex normals and the
// vertex split, output to a file); the median and the best of several rounds
// are printed with the emitted sizes.
//
//   bench_mesh_export [folder] [rounds]     (default: the current folder, 5)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LightFactory.h"
#include "Options.h"
#include "SceneExporter.h"
#include "kovSceneapi_oo.h"
#include "kov_standin_host.h"
#include "kov_standin_material.h"
#include "kov_standin_mesh.h"
#include "kov_standin_scene.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSide = 224;  // 224 x 224 quads: 100,352 triangles

Mesh Grid()
{
    Mesh mesh;
    const int n = kSide + 1;
    mesh.setNumVerts(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            mesh.verts[y * n + x] = Point3(float(x), float(y), float((x * y) % 7) * 0.1f);
    mesh.setNumFaces(kSide * kSide * 2);
    mesh.setMapSupport(1);
    // One texture vertex per vertex, and a second column at the seam.
    mesh.setNumMapVerts(1, n * n + n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x)
            mesh.mapVerts(1)[y * n + x] = Point3(x / float(kSide), y / float(kSide), 0.0f);
        mesh.mapVerts(1)[n * n + y] = Point3(0.0f, y / float(kSide), 0.0f);
    }
    int f = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int a = y * n + x, b = a + 1, c = a + n + 1, d = a + n;
            const bool seam = x == kSide / 2;
            const int ta = seam ? n * n + y : a, td = seam ? n * n + y + 1 : d;
            for (int k = 0; k < 2; ++k, ++f) {
                Face& face = mesh.faces[f];
                face.setSmGroup(1);
                face.setMatID(MtlID(y < kSide / 2 ? 0 : 1));
                if (k == 0) {
                    face.setVerts(a, b, c);
                    mesh.mapFaces(1)[f] = TVFace(DWORD(ta), DWORD(b), DWORD(c));
                } else {
                    face.setVerts(a, c, d);
                    mesh.mapFaces(1)[f] = TVFace(DWORD(ta), DWORD(c), DWORD(td));
                }
            }
        }
    }
    return mesh;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    KovStandin_Reset();
    KovStandin_ClearScene();
    INode* node = KovStandin_AddNode(L"Grid");
    Object* obj = KovStandin_AddMeshObject(L"Grid");
    KovStandin_SetMesh(obj, 0, Grid());
    KovStandin_SetNodeObject(node, obj);
    Mtl* multi = KovStandin_AddMaterial(L"Multi", Class_ID(0x200, 0));
    KovStandin_SetSubMaterialCount(multi, 2);
    for (int i = 0; i < 2; ++i) {
        Mtl* sub = KovStandin_AddMaterial(i ? L"Second" : L"First", Class_ID(2, 0));
        KovStandin_SetSubTexmap(sub, 0, L"Diffuse Color",
                                KovStandin_AddBitmapTex(L"Map", L"C:\\maps\\grid.png", 1), true);
        KovStandin_SetSubMaterial(multi, i, sub);
    }
    KovStandin_SetNodeMaterial(node, multi);

    auto options = std::make_shared<Kov::Options>(GetCOREInterface());
    const std::string path = folder + "/bench_mesh_export.zev";
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        SceneExporter exporter(GetCOREInterface(), KovStandin_RootNode(), options, std::set<INode*>());
        kov::LightFileFactory factory(path);
        kov::kovSceneapi_oo writer(&factory);
        exporter.sceneApi = &writer;
        const auto start = Clock::now();
        exporter.ExportMesh(node);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        exporter.sceneApi = nullptr;
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "mesh export of %d triangles (%d vertices), 2 parts, texture seam: median %.1f ms, best %.1f ms\n",
        kSide * kSide * 2, (kSide + 1) * (kSide + 1), ms[ms.size() / 2], ms.front());
    return 0;
}
