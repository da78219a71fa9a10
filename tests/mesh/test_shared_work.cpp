// Large meshes shared out over a thread pool: the parallel for itself (every
// share once per run, failures, threads that cannot be started), the mesh
// and deformable export giving the same scene with any number of shares, on
// a mesh that has every kind of trouble at once, and the export left by an
// exception while the mesh is prepared.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ExportDeformable.h"
#include "LiveFixtures.h"
#include "MeshNormalSpec.h"
#include "MeshParts.h"
#include "MeshTestSupport.h"
#include "ParallelWork.h"
#include "kov_standin_material.h"

// Array allocations of one size fail once while failArrayOfSize holds it:
// the split table's buckets, one pointer per mesh vertex.
static std::atomic<std::size_t> failArrayOfSize(0);

void* operator new[](std::size_t size)
{
    std::size_t armed = failArrayOfSize.load();
    if (armed != 0 && size == armed && failArrayOfSize.compare_exchange_strong(armed, 0))
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using kovtest::AddChannel;
using kovtest::MakeMesh;
using kovtest::MeshExportTest;
using kovtest::SharedOutAmong;

TEST(ParallelFor, EveryShareRunsOncePerRunAndTheFirstOnTheCaller)
{
    for (unsigned size : {1u, 3u, 8u}) {
        ParallelFor pool(size);
        ASSERT_EQ(pool.Size(), size);
        EXPECT_EQ(pool.Threads(), size - 1);
        std::vector<std::atomic<int>> runs(size);
        std::thread::id first;
        for (int round = 0; round < 200; ++round)
            pool.Run([&](unsigned s) {
                ++runs[s];
                if (s == 0) first = std::this_thread::get_id();
            });
        for (unsigned s = 0; s < size; ++s) EXPECT_EQ(runs[s].load(), 200) << size << " shares, share " << s;
        EXPECT_EQ(first, std::this_thread::get_id());
    }
}

TEST(ParallelFor, TheLowestSharesFailureIsThrownOnceAllHaveEnded)
{
    ParallelFor pool(6);
    std::atomic<int> ended(0);
    try {
        pool.Run([&](unsigned s) {
            if (s == 4) throw std::runtime_error("four");
            if (s == 2) throw std::runtime_error("two");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++ended;
        });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "two");
    }
    EXPECT_EQ(ended.load(), 4);
    // The pool is whole afterwards.
    std::atomic<int> runs(0);
    pool.Run([&](unsigned) { ++runs; });
    EXPECT_EQ(runs.load(), 6);
}

// Thread starts that fail from the third on, one way or another.
int startsLeft = 0;
template <class Failure>
std::thread FailingFromTheThird(std::function<void()> body)
{
    if (startsLeft-- <= 0) throw Failure();
    return std::thread(std::move(body));
}
struct SystemFailure : std::system_error {
    SystemFailure() : std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)) {}
};

// Each item goes to the share whose range holds it, also with fewer items
// than shares (empty ranges) and items outside the ranges.
TEST(Shares, EachItemFallsInTheRangeOfItsShare)
{
    for (unsigned workers : {1u, 2u, 3u, 7u, 16u})
        for (std::size_t length : {1u, 2u, 5u, 16u, 17u, 1000u, 65537u}) {
            const std::size_t first = 40;
            const Shares shares(workers, first + length, first);
            for (std::size_t item = first; item < first + length; ++item) {
                const unsigned w = shares.Of(item);
                ASSERT_TRUE(shares.Begin(w) <= item && item < shares.End(w))
                    << workers << " shares, " << length << " items, item " << item;
            }
            EXPECT_EQ(shares.Of(first - 1), 0u);
            EXPECT_EQ(shares.Of(first + length), workers - 1);
        }
    const Shares three(3, 10);
    EXPECT_EQ((std::vector<unsigned>{three.Of(2), three.Of(3), three.Of(5), three.Of(6), three.Of(9)}),
              (std::vector<unsigned>{0, 1, 1, 2, 2}));
}

// The lists hold, per share, the items whose set has its bit, in order, and
// stay right when made again for fewer items.
TEST(ShareLists, EachShareListsItsItemsInOrder)
{
    ParallelFor pool(3);
    const std::vector<WorkerSet> sets = {1, 6, 0, 7, 2, 4, 5, 1};
    ShareLists lists;
    lists.Make(pool, sets.data(), sets.size());
    const auto list = [&](unsigned s) { return std::vector<std::uint32_t>(lists.Begin(s), lists.End(s)); };
    EXPECT_EQ(list(0), (std::vector<std::uint32_t>{0, 3, 6, 7}));
    EXPECT_EQ(list(1), (std::vector<std::uint32_t>{1, 3, 4}));
    EXPECT_EQ(list(2), (std::vector<std::uint32_t>{1, 3, 5, 6}));
    lists.Make(pool, sets.data() + 4, 3);
    EXPECT_EQ(list(0), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(list(1), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(list(2), (std::vector<std::uint32_t>{1, 2}));
}

TEST(ParallelFor, SharesWhoseThreadCannotStartRunOnTheCaller)
{
    for (ThreadStart start : {&FailingFromTheThird<std::bad_alloc>, &FailingFromTheThird<SystemFailure>}) {
        startsLeft = 2;
        const ThreadStart plain = SetThreadStart(start);
        {
            ParallelFor pool(5);
            SetThreadStart(plain);
            EXPECT_EQ(pool.Threads(), 2u);
            std::vector<std::thread::id> ranOn(5);
            std::vector<int> runs(5, 0);
            for (int round = 0; round < 3; ++round)
                pool.Run([&](unsigned s) {
                    ++runs[s];
                    ranOn[s] = std::this_thread::get_id();
                });
            EXPECT_EQ(runs, (std::vector<int>{3, 3, 3, 3, 3}));
            for (unsigned s : {0u, 3u, 4u}) EXPECT_EQ(ranOn[s], std::this_thread::get_id()) << s;
            for (unsigned s : {1u, 2u}) EXPECT_NE(ranOn[s], std::this_thread::get_id()) << s;
        }
    }
}

// About 5,000 faces over 1,500 vertices numbered at random, so that the
// corners of most faces belong to different workers: smoothing groups of
// every kind (none, one, several bits, the highest bit), five material ids in
// short runs, faces naming a vertex outside the mesh, a vertex that is not a
// number, texture vertices outside the channel and faces past the channel's
// faces, explicit and plain specified normals, and a centre shared by a
// hundred flat faces, whose bucket gets indexed.
Mesh Hostile()
{
    std::uint32_t seed = 2027;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    const int vertexCount = 1500;
    std::vector<int> order(vertexCount);
    for (int i = 0; i < vertexCount; ++i) order[size_t(i)] = i;
    for (int i = vertexCount - 1; i > 0; --i) std::swap(order[size_t(i)], order[next(std::uint32_t(i + 1))]);

    std::vector<Point3> verts(vertexCount);
    const int side = 38;
    for (int i = 0; i < vertexCount; ++i)
        verts[size_t(order[size_t(i)])] = Point3(float(i % side), float(i / side), float(next(9)) * 0.125f);
    verts[size_t(order[7])].z = std::numeric_limits<float>::quiet_NaN();

    const DWORD groups[] = {0, 1, 2, 4, 3, 6, 0x80000000u, 1};
    std::vector<kovtest::TestFace> faces;
    MtlID id = 0;
    for (int y = 0; y + 1 < vertexCount / side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            if (next(5) == 0) id = MtlID(next(5));
            const int a = order[size_t(y * side + x)], b = order[size_t(y * side + x + 1)];
            const int c = order[size_t((y + 1) * side + x + 1)], d = order[size_t((y + 1) * side + x)];
            const DWORD g = groups[next(8)];
            faces.push_back({a, b, c, g, id});
            faces.push_back({a, c, d, next(3) == 0 ? groups[next(8)] : g, id});
        }
    // The fan: a hundred flat faces around one centre, its last ten the
    // same as its first ten.
    const int centre = order[0];
    for (int f = 0; f < 100; ++f) {
        const int i = f % 90;
        faces.push_back({centre, order[size_t(100 + i)], order[size_t(101 + i)], 0, MtlID(f % 2)});
    }
    faces.push_back({0, vertexCount + 3, 1, 1, 0});
    faces.push_back({2, 3, -1, 0, 2});

    Mesh mesh = MakeMesh(verts, faces);
    const int tvertCount = vertexCount - 20;
    std::vector<Point3> tverts;
    for (int i = 0; i < tvertCount; ++i)
        tverts.push_back(Point3(float(next(1000)) / 999.0f, float(i) / 7.0f, 0.0f));
    std::vector<TVFace> tfaces;
    for (const kovtest::TestFace& f : faces)
        tfaces.push_back(TVFace(DWORD(f.a) % DWORD(vertexCount), DWORD(f.b) % DWORD(vertexCount),
                                DWORD(f.c) % DWORD(vertexCount)));
    AddChannel(mesh, 1, tverts, tfaces);
    mesh.setNumMapFaces(1, int(faces.size()) - 40, TRUE, int(faces.size()));

    // The second normal is not explicit: ignored.
    MeshNormalSpec* spec =
        kovtest::SpecifyNormals(mesh, {Point3(0.0f, 0.6f, 0.8f), Point3(1.0f, 0.0f, 0.0f)});
    spec->SetNormalExplicit(0, true);
    for (int f = 0; f < mesh.getNumFaces(); f += 7) spec->SetNormalIndex(f, f % 3, (f / 7) % 2);
    return mesh;
}

// Three textured sub-materials and a plain one.
void Dress(INode* node)
{
    Mtl* multi = KovStandin_AddMaterial(L"Multi", Class_ID(0x200, 0));
    KovStandin_SetSubMaterialCount(multi, 4);
    KovStandin_SetSubMaterial(multi, 0, kovtest::TexturedMaterial(L"A"));
    KovStandin_SetSubMaterial(multi, 1, kovtest::TexturedMaterial(L"B"));
    KovStandin_SetSubMaterial(multi, 2, kovtest::TexturedMaterial(L"C"));
    KovStandin_SetSubMaterial(multi, 3, KovStandin_AddMaterial(L"Plain", Class_ID(2, 0)));
    KovStandin_SetNodeMaterial(node, multi);
}

class SharedWork : public MeshExportTest {
protected:
    // What export(node) writes of a node of its own, in a fresh scene.
    template <class Export>
    std::string Written(const Export& exportNode)
    {
        SetUp();
        kovtest::Capture capture;
        exporter->sceneApi = &capture.writer;
        INode* node = AddMeshNode(L"Hostile", Hostile());
        Dress(node);
        EXPECT_TRUE(exportNode(node));
        exporter->sceneApi = nullptr;
        return capture.text();
    }
    std::string ExportHostile()
    {
        return Written([this](INode* node) { return exporter->ExportMesh(node); });
    }
};

TEST_F(SharedWork, MeshIsTheSameWithAnyNumberOfWorkers)
{
    const std::string alone = ExportHostile();
    ASSERT_NE(alone.find("#error"), std::string::npos) << "the mesh's troubles are told";
    ASSERT_EQ(kovtest::VertexCounts(alone).size(), 4u);
    for (unsigned workers : {2u, 3u, 11u, 17u}) {
        const SharedOutAmong shared(workers);
        EXPECT_BYTES(alone, ExportHostile()) << workers << " workers";
    }
}

TEST_F(SharedWork, DeformableIsTheSameWithAnyNumberOfWorkers)
{
    const auto run = [this]() {
        return Written([this](INode* node) {
            Object* obj = node->EvalWorldState(0, TRUE).obj;
            for (int frame = 1; frame < 3; ++frame) {
                Mesh moved = Hostile();
                for (int v = 0; v < moved.getNumVerts(); ++v) moved.verts[v].z += 0.5f * float(frame);
                KovStandin_SetMesh(obj, frame * 10, moved);
            }
            exporter->startTime = 0;
            exporter->endTime = 20;
            exporter->ticksPerFrame = 10;
            return exporter->ExportDeformable(node);
        });
    };
    const std::string alone = run();
    for (unsigned workers : {2u, 3u, 11u, 17u}) {
        const SharedOutAmong shared(workers);
        EXPECT_BYTES(alone, run()) << workers << " workers";
    }
}

// Left by an exception with the mesh shared out and a temporary triangle
// object: the object is deleted once, and the error leaves the export.
TEST_F(SharedWork, TemporaryMeshIsDeletedOnceWhenThePreparationFails)
{
    const SharedOutAmong shared(4);
    kovtest::RegistrySandbox registry;
    kovtest::ScratchFolder resources;
    registry.install(HKEY_LOCAL_MACHINE, 10, L"tessaro.exe", resources.path());
    const BakeScope bakes;
    const auto exportFailing = [this](const std::function<void(INode*)>& arm) {
        SetUp();
        Object* obj = nullptr;
        INode* node = AddMeshNode(L"Hostile", Hostile(), &obj);
        KovStandin_SetConversion(obj, KOVSTANDIN_CONVERT_TEMPORARY);
        KovStandin_ClearCalls();
        arm(node);
        std::string error;
        try {
            exporter->ExportMesh(node);
        } catch (const std::exception& e) {
            error = e.what();
        }
        failArrayOfSize = 0;
        KovStandin_ThrowOnCall(nullptr, nullptr);
        EXPECT_EQ(KovStandin_TemporaryObjectsAlive(), 0);
        EXPECT_EQ(KovStandin_Calls(L"DeleteMe(").size(), 1u);
        return error;
    };
    // The host's material code throws, baking a procedural map.
    EXPECT_EQ(exportFailing([](INode* node) {
                  Mtl* mtl = KovStandin_AddMaterial(L"Baked", Class_ID(2, 0));
                  const BMM_Color_64 red = {0xFFFF, 0, 0, 0xFFFF};
                  KovStandin_SetSubTexmap(mtl, 1, L"Diffuse Color",
                                          KovStandin_AddProceduralMap(L"Noise", Class_ID(0x234, 0), 1, red),
                                          true);
                  KovStandin_SetNodeMaterial(node, mtl);
                  KovStandin_ThrowOnCall(L"RenderBitmap(", "the map cannot be rendered");
              }),
              "the map cannot be rendered");
    // The split table cannot be had.
    EXPECT_EQ(exportFailing([](INode* node) {
                  Dress(node);
                  failArrayOfSize = 1500 * sizeof(SplitVertex*);
              }),
              std::bad_alloc().what());
}

TEST_F(SharedWork, TemporaryMeshIsDeletedWhenTheWrittenPartFails)
{
    class FailingWriter : public kov::kovSceneapi_oo {
    public:
        using kov::kovSceneapi_oo::kovSceneapi_oo;
        kovScene_api* api() override { throw std::runtime_error("connection lost"); }
    };
    const SharedOutAmong shared(4);
    Object* obj = nullptr;
    INode* node = AddMeshNode(L"Hostile", Hostile(), &obj);
    KovStandin_SetConversion(obj, KOVSTANDIN_CONVERT_TEMPORARY);
    FailingWriter failing(&out.factory);
    exporter->sceneApi = &failing;

    EXPECT_THROW(exporter->ExportMesh(node), std::runtime_error);
    EXPECT_EQ(KovStandin_TemporaryObjectsAlive(), 0);
}

}  // namespace
