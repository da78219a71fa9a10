// Large meshes shared out among workers: the team itself (every worker once
// per run, failures, the work aside, sleeping between runs), and the mesh and
// deformable export giving the same scene with any number of workers, on a
// mesh that has every kind of trouble at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ExportDeformable.h"
#include "MeshNormalSpec.h"
#include "MeshTestSupport.h"
#include "ParallelWork.h"
#include "kov_standin_material.h"

namespace {

using kovtest::AddChannel;
using kovtest::MakeMesh;
using kovtest::MeshExportTest;
using kovtest::SharedOutAmong;

TEST(WorkTeam, EveryWorkerRunsOncePerRun)
{
    for (unsigned size : {1u, 3u, 8u}) {
        WorkTeam team(size);
        ASSERT_EQ(team.Size(), size);
        std::vector<std::atomic<int>> runs(size);
        for (int round = 0; round < 200; ++round) team.Run([&](unsigned w) { ++runs[w]; });
        for (unsigned w = 0; w < size; ++w)
            EXPECT_EQ(runs[w].load(), 200) << size << " workers, worker " << w;
    }
}

TEST(WorkTeam, RunsAgainAfterItsWorkersFellAsleep)
{
    WorkTeam team(4);
    std::atomic<int> runs(0);
    team.Run([&](unsigned) { ++runs; });
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    team.Run([&](unsigned) { ++runs; });
    EXPECT_EQ(runs.load(), 8);
}

TEST(WorkTeam, TheLowestWorkersFailureIsThrownOnceAllHaveEnded)
{
    WorkTeam team(6);
    std::atomic<int> ended(0);
    try {
        team.Run([&](unsigned w) {
            if (w == 4) throw std::runtime_error("four");
            if (w == 2) throw std::runtime_error("two");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++ended;
        });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "two");
    }
    EXPECT_EQ(ended.load(), 4);
    // The team is whole afterwards.
    std::atomic<int> runs(0);
    team.Run([&](unsigned) { ++runs; });
    EXPECT_EQ(runs.load(), 6);
}

TEST(WorkTeam, WorkAsideOfTheStartGoesOnBesideTheRunsAndTellsItsFailure)
{
    std::atomic<bool> asideDone(false);
    WorkTeam team(3, [&]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        asideDone = true;
    });
    // A run that needs it waits for it, worker by worker.
    std::atomic<int> sawItDone(0);
    team.Run([&](unsigned) {
        team.AwaitAsideDone();
        sawItDone += asideDone ? 1 : 0;
    });
    EXPECT_EQ(sawItDone.load(), 3);
    EXPECT_NO_THROW(team.AwaitAside());

    // A run begun at once goes on while the caller does something else.
    std::atomic<bool> slowDone(false);
    WorkTeam slow(4, [&]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        slowDone = true;
    });
    std::atomic<int> ran(0);
    const std::function<void(unsigned)> count = [&](unsigned) { ++ran; };
    slow.Begin(count);
    slow.Finish();
    EXPECT_EQ(ran.load(), 4);
    slow.AwaitAside();
    EXPECT_TRUE(slowDone.load());

    for (unsigned size : {1u, 4u}) {
        WorkTeam failing(size, []() { throw std::bad_alloc(); });
        EXPECT_THROW(failing.AwaitAside(), std::bad_alloc) << size;
        EXPECT_NO_THROW(failing.AwaitAside()) << "told once";
    }
}

TEST(WorkTeam, WorkHandedAsideLaterIsDoneBeforeTheNextRunAndTheEnd)
{
    for (unsigned size : {1u, 3u}) {
        std::atomic<int> order(0), asideAt(-1), runAt(-1), endAt(-1);
        {
            WorkTeam team(size);
            team.Aside([&]() {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                asideAt = order++;
            });
            team.Run([&](unsigned w) {
                if (w == 0) runAt = order++;
            });
            team.Aside([&]() {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                endAt = order++;
            });
        }
        EXPECT_EQ(asideAt.load(), 0) << size;
        EXPECT_EQ(runAt.load(), 1) << size;
        EXPECT_EQ(endAt.load(), 2) << size << ": the team's end waits for it";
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
    const SharedOutAmong shared(4);
    EXPECT_BYTES(alone, run());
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
