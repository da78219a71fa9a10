// How fast the mesh export turns one host mesh into a Zev file, against the
// stand-in host: SceneExporter::ExportMesh (or ExportDeformable) of one node,
// from the evaluation of the node to the closed file, against one plain
// fwrite of the same bytes measured in the same round. Prints the faces per
// second, both times (median and best of the rounds), the processor time
// of all threads per export (median, and the mean with the part of it spent
// in the kernel; the phases mode gives both per step), the file's size and
// the peak working set of the process (with the working set before the
// first export, which holds the host's own mesh).
//
//   bench_mesh_export <case> <faces> [rounds] [frames] [folder] [workers]
//
//   case    smooth      a grid of quads, two smoothing groups (left and right
//                       half), one texture channel, three sub-materials (bands)
//           flat        the same grid without smoothing groups
//           fan         <faces> flat triangles around one vertex, each with a
//                       normal of its own, one material, no texture channel
//           deformable  the smooth grid moving over <frames> frames (default
//                       10), exported as deformable animation
//           phases      the smooth and then the flat grid, each step of the
//                       export timed on its own, round by round
//   rounds  default 5; folder default the current folder
//   workers how many workers share a mesh of 131,072 faces or more out; default
//           (0) one per core, at most 16 and one per 32,768 faces
//
// Peak memory only makes sense with one case per process, which is why the
// case is chosen on the command line.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LightFactory.h"
#include "MeshParts.h"
#include "Options.h"
#include "SceneExporter.h"
#include "SmartMaterial.h"
#include "TriangleObject.h"
#include "kovSceneapi_oo.h"
#include "kov_standin_host.h"
#include "kov_standin_material.h"
#include "kov_standin_mesh.h"
#include "kov_standin_scene.h"

namespace {

using Clock = std::chrono::steady_clock;

const TimeValue kTicksPerFrame = 160;

double Milliseconds(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Mean(const std::vector<double>& values)
{
    double sum = 0.0;
    for (double v : values) sum += v;
    return sum / double(values.size());
}

double Best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// The processor time the whole process has used so far, on every thread, in
// milliseconds; with kernelMs, the part of it spent in the kernel there.
double CpuMilliseconds(double* kernelMs = nullptr)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
    const auto ticks = [](const FILETIME& f) {
        return double((std::uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime);
    };
    if (kernelMs) *kernelMs = ticks(kernel) / 10000.0;
    return (ticks(kernel) + ticks(user)) / 10000.0;
}

double MiB(SIZE_T bytes) { return double(bytes) / (1024.0 * 1024.0); }

PROCESS_MEMORY_COUNTERS Memory()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

// The first `faces` triangles of a grid of w x h quads (w about h), rising
// and falling a little so that the normals differ; `frame` shifts the
// heights of a deformable grid.
Mesh Grid(int faces, bool smooth, int frame)
{
    const int quads = (faces + 1) / 2;
    const int w = std::max(1, int(std::ceil(std::sqrt(double(quads)))));
    const int h = (quads + w - 1) / w;
    const int n = w + 1;
    Mesh mesh;
    mesh.setNumVerts(n * (h + 1));
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x < n; ++x)
            mesh.verts[y * n + x] = Point3(float(x), float(y), float((x * y + frame) % 7) * 0.1f);
    mesh.setNumFaces(faces);
    mesh.setMapSupport(1);
    mesh.setNumMapVerts(1, n * (h + 1));
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x < n; ++x) mesh.mapVerts(1)[y * n + x] = Point3(x / float(w), y / float(h), 0.0f);
    for (int f = 0; f < faces; ++f) {
        const int q = f / 2, x = q % w, y = q / w;
        const int a = y * n + x, b = a + 1, c = a + n + 1, d = a + n;
        Face& face = mesh.faces[f];
        face.setSmGroup(smooth ? (x < w / 2 ? 1u : 2u) : 0u);
        face.setMatID(MtlID(y * 3 / h));
        if (f % 2 == 0) {
            face.setVerts(a, b, c);
            mesh.mapFaces(1)[f] = TVFace(DWORD(a), DWORD(b), DWORD(c));
        } else {
            face.setVerts(a, c, d);
            mesh.mapFaces(1)[f] = TVFace(DWORD(a), DWORD(c), DWORD(d));
        }
    }
    return mesh;
}

// `faces` flat triangles around vertex 0, closed; the rim vertices lie at
// pseudo-random radii and heights, so that no two faces share a normal.
Mesh Fan(int faces)
{
    Mesh mesh;
    mesh.setNumVerts(faces + 1);
    std::uint32_t seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < faces; ++i) {
        const double angle = 6.283185307179586 * i / faces;
        const float radius = 1.0f + next();
        mesh.verts[i + 1] =
            Point3(float(std::cos(angle)) * radius, float(std::sin(angle)) * radius, next() - 0.5f);
    }
    mesh.setNumFaces(faces);
    for (int f = 0; f < faces; ++f) mesh.faces[f].setVerts(0, f + 1, (f + 1) % faces + 1);
    return mesh;
}

// Three standard sub-materials with a bitmap in the diffuse slot of each.
void GiveMaterials(INode* node)
{
    Mtl* multi = KovStandin_AddMaterial(L"Multi", Class_ID(0x200, 0));
    KovStandin_SetSubMaterialCount(multi, 3);
    const wchar_t* names[] = {L"First", L"Second", L"Third"};
    for (int i = 0; i < 3; ++i) {
        Mtl* sub = KovStandin_AddMaterial(names[i], Class_ID(2, 0));
        KovStandin_SetSubTexmap(sub, 0, L"Diffuse Color",
                                KovStandin_AddBitmapTex(L"Map", L"C:\\maps\\grid.png", 1), true);
        KovStandin_SetSubMaterial(multi, i, sub);
    }
    KovStandin_SetNodeMaterial(node, multi);
}

INode* MeshNode(const Mesh& mesh, bool materials)
{
    INode* node = KovStandin_AddNode(L"Grid");
    Object* obj = KovStandin_AddMeshObject(L"Grid");
    KovStandin_SetMesh(obj, 0, mesh);
    KovStandin_SetNodeObject(node, obj);
    if (materials) GiveMaterials(node);
    return node;
}

std::vector<char> ReadFile(const std::string& path)
{
    std::vector<char> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(file);
    }
    return bytes;
}

double PlainWrite(const std::string& path, const std::vector<char>& bytes)
{
    const auto start = Clock::now();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0.0;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return Milliseconds(start);
}

// Each step of the mesh export on its own, as ExportMesh runs them.
void Phases(int faces, bool smooth)
{
    KovStandin_ClearScene();
    INode* node = MeshNode(Grid(faces, smooth, 0), true);
    Object* obj = node->EvalWorldState(0, TRUE).obj;
    bool temporary = false;
    TriObject* tri = ConvertToTriObject(obj, 0, temporary);

    auto start = Clock::now();
    std::unique_ptr<Mesh> copied(new Mesh(tri->GetMesh()));
    const Mesh& mesh = *copied;
    const double copy = Milliseconds(start);
    start = Clock::now();
    const std::unique_ptr<NodeMaterials> materials = NodeMaterials::Create(mesh, node, 0);
    const double table = Milliseconds(start);
    start = Clock::now();
    const unsigned workers = MeshWorkers(size_t(mesh.getNumFaces()));
    std::unique_ptr<SplitVertexTable> split(
        new SplitVertexTable(std::uint32_t(mesh.getNumVerts()),
                             std::unique_ptr<ParallelFor>(workers > 1 ? new ParallelFor(workers) : nullptr)));
    const double poolMs = Milliseconds(start);
    double k0 = 0.0, k1 = 0.0;
    double c0 = CpuMilliseconds(&k0);
    start = Clock::now();
    std::unique_ptr<std::vector<VertexNormal>> normals(
        new std::vector<VertexNormal>(ComputeVertexNormals(tri->GetMesh(), split->pool.get())));
    const double normalsMs = Milliseconds(start);
    double c1 = CpuMilliseconds(&k1);
    const double normalsCpu = c1 - c0, normalsKernel = k1 - k0;
    double buildCpu = 0.0, buildKernel = 0.0;
    const Matrix3 M = ObjectToNodeMatrix(node, 0);

    double build = 0.0, write = 0.0, clear = 0.0, closed = 0.0;
    {
        kov::LightFileFactory factory("bench_mesh_phases.zev");
        kov::kovSceneapi_oo writer(&factory);
        for (std::uint32_t entry = 0; entry < materials->slotCount; ++entry) {
            std::shared_ptr<kov::TriangleObject> part;
            ReplacedValues replaced;
            start = Clock::now();
            c0 = CpuMilliseconds(&k0);
            const bool mapped =
                BuildMeshPart(mesh, entry, *materials, *split, *normals, M, "Grid", part, replaced);
            build += Milliseconds(start);
            c1 = CpuMilliseconds(&k1);
            buildCpu += c1 - c0;
            buildKernel += k1 - k0;
            start = Clock::now();
            if (part) {
                part->setMaterial(materials->entries[entry]->material);
                part->write(writer);
                part->swapArrays(split->scratch.arrays);
            }
            part.reset();
            write += Milliseconds(start);
            start = Clock::now();
            split->Clear();
            clear += Milliseconds(start);
            if (!mapped) break;
        }
        start = Clock::now();
    }
    closed = Milliseconds(start);
    c0 = CpuMilliseconds(&k0);
    start = Clock::now();
    const unsigned poolSize = SharesOf(split->pool.get());
    normals.reset();
    split.reset();
    copied.reset();
    const double released = Milliseconds(start);
    c1 = CpuMilliseconds(&k1);
    std::printf(
        "  processor time: normals %.0f (kernel %.0f), parts built %.0f (kernel %.0f), released %.0f (kernel %.0f)\n",
        normalsCpu, normalsKernel, buildCpu, buildKernel, c1 - c0, k1 - k0);
    std::printf(
        "%s %d faces: mesh copy %.1f ms, material table %.1f ms, split table and a thread pool of %u %.1f ms, vertex "
        "normals %.1f ms, parts built %.1f ms, parts written %.1f ms, split table cleared %.1f ms, file "
        "closed %.1f ms, tables and copy released %.1f ms\n",
        smooth ? "smooth" : "flat", faces, copy, table, poolSize, poolMs, normalsMs, build, write, clear,
        closed, released);
    if (temporary) tri->DeleteMe();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: bench_mesh_export smooth|flat|fan|deformable|phases <faces> [rounds] "
                     "[frames] [folder] [workers]\n");
        return 2;
    }
    const std::string kind = argv[1];
    const int faces = std::max(1, std::atoi(argv[2]));
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const int frames = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
    const std::string folder = argc > 5 ? argv[5] : ".";
    if (argc > 6) SetMeshWorkLimits(unsigned(std::max(0, std::atoi(argv[6]))), kMeshWorkMinimumFaces);

    KovStandin_Reset();
    KovStandin_ClearScene();
    if (kind == "phases") {
        for (int r = 0; r < rounds; ++r) Phases(faces, true);
        for (int r = 0; r < rounds; ++r) Phases(faces, false);
        std::remove("bench_mesh_phases.zev");
        return 0;
    }

    const bool deformable = kind == "deformable";
    INode* node = nullptr;
    if (kind == "smooth" || kind == "flat") {
        node = MeshNode(Grid(faces, kind == "smooth", 0), true);
    } else if (kind == "fan") {
        node = MeshNode(Fan(faces), false);
    } else if (deformable) {
        KovStandin_SetAnimRange(0, (frames - 1) * kTicksPerFrame);
        node = KovStandin_AddNode(L"Grid");
        Object* obj = KovStandin_AddMeshObject(L"Grid");
        for (int frame = 0; frame < frames; ++frame)
            KovStandin_SetMesh(obj, frame * kTicksPerFrame, Grid(faces, true, frame));
        KovStandin_SetNodeObject(node, obj);
        GiveMaterials(node);
    } else {
        std::fprintf(stderr, "unknown case %s\n", kind.c_str());
        return 2;
    }

    auto options = std::make_shared<Kov::Options>(GetCOREInterface());
    const std::string path = folder + "/bench_mesh_export.zev";
    const std::string plainPath = folder + "/bench_mesh_export.plain";
    const SIZE_T before = Memory().WorkingSetSize;
    std::vector<double> exportMs, cpuMs, kernelMs, plainMs;
    std::vector<char> bytes;
    for (int r = 0; r < rounds; ++r) {
        SceneExporter exporter(GetCOREInterface(), KovStandin_RootNode(), options, std::set<INode*>());
        exporter.startTime = 0;
        exporter.endTime = (frames - 1) * kTicksPerFrame;
        exporter.ticksPerFrame = kTicksPerFrame;
        double kernelStart = 0.0;
        const double cpuStart = CpuMilliseconds(&kernelStart);
        const auto start = Clock::now();
        {
            kov::LightFileFactory factory(path);
            kov::kovSceneapi_oo writer(&factory);
            exporter.sceneApi = &writer;
            if (deformable)
                exporter.ExportDeformable(node);
            else
                exporter.ExportMesh(node);
            exporter.sceneApi = nullptr;
        }
        exportMs.push_back(Milliseconds(start));
        double kernelEnd = 0.0;
        cpuMs.push_back(CpuMilliseconds(&kernelEnd) - cpuStart);
        kernelMs.push_back(kernelEnd - kernelStart);
        if (bytes.empty()) bytes = ReadFile(path);
        plainMs.push_back(PlainWrite(plainPath, bytes));
    }
    std::remove(plainPath.c_str());

    const PROCESS_MEMORY_COUNTERS memory = Memory();
    const double total = double(faces) * (deformable ? frames : 1);
    std::printf(
        "%s %d faces%s: %.2f M faces/s; export median %.1f ms (best %.1f), processor time per export "
        "median %.1f ms, mean %.1f ms (of it in the kernel %.1f), plain write of the same %.1f MiB median %.1f ms (best %.1f), ratio %.1f; peak "
        "working set %.0f MiB (%.0f MiB before the export)\n",
        kind.c_str(), faces, deformable ? (" x " + std::to_string(frames) + " frames").c_str() : "",
        total / Median(exportMs) / 1000.0, Median(exportMs), Best(exportMs), Median(cpuMs), Mean(cpuMs),
        Mean(kernelMs), MiB(bytes.size()), Median(plainMs), Best(plainMs),
        Median(exportMs) / std::max(Median(plainMs), 1e-3), MiB(memory.PeakWorkingSetSize), MiB(before));
    return 0;
}
