// Vertex normals: corner weights, smoothing-group records and their merging,
// flat faces, explicit specified normals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <MeshNormalSpec.h>

#include "MeshTestSupport.h"
#include "VertexNormals.h"

namespace {

using kovtest::MakeMesh;
using kovtest::Quad;

void ExpectNear(const Point3& actual, const Point3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

// A triangle with the given angle (degrees) at corner 0, legs of length 1.
Mesh Corner(double degrees)
{
    const double r = degrees * 3.14159265358979 / 180.0;
    return MakeMesh({{0, 0, 0}, {1, 0, 0}, {float(std::cos(r)), float(std::sin(r)), 0.0f}},
                    {{0, 1, 2, 1, 0}});
}

TEST(CornerAngle, IsTheTurnBetweenTheEdgesAtTheCorner)
{
    const struct {
        double degrees;
        float weight;
    } cases[] = {{90, 1.5707964f}, {10, 2.9670596f}, {170, 0.17453292f}, {60, 2.0943952f}};
    for (const auto& c : cases) {
        const Mesh mesh = Corner(c.degrees);
        EXPECT_NEAR(CornerAngle(mesh, 0, 0), c.weight, 2e-6f) << c.degrees << " degrees";
    }
}

TEST(CornerAngle, ZeroLengthEdgeWeighsNothing)
{
    // Vertices 0 and 1 coincide: corners 0 and 1 touch the zero edge.
    const Mesh mesh = MakeMesh({{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 1, 0}});
    EXPECT_EQ(CornerAngle(mesh, 0, 0), 0.0f);  // leaving edge
    EXPECT_EQ(CornerAngle(mesh, 0, 1), 0.0f);  // entering edge
    EXPECT_GT(CornerAngle(mesh, 0, 2), 0.0f);
}

TEST(ComputeVertexNormals, FlatQuadInOneGroupHasTheUnitNormalEverywhere)
{
    Mesh mesh = Quad();
    const std::vector<VertexNormal> normals = ComputeVertexNormals(mesh);
    ASSERT_EQ(normals.size(), 4u);
    for (const VertexNormal& n : normals) {
        EXPECT_EQ(n.GetNormalForFace(0, 1), Point3(0, 0, 1));
        EXPECT_EQ(n.next, nullptr);
    }
}

TEST(VertexNormal, WideningRecordMergesTheGroupsItJoins)
{
    VertexNormal head;
    head.AddNormal(Point3(1, 0, 0), 1);
    head.AddNormal(Point3(0, 1, 0), 2);
    ASSERT_NE(head.next, nullptr) << "groups 1 and 2 keep records of their own";
    head.AddNormal(Point3(0, 0, 1), 3);  // goes to the first record, now 1|2
    EXPECT_EQ(head.smoothing, 3u);
    EXPECT_EQ(head.normal, Point3(1, 0, 1));

    head.Normalize();
    EXPECT_EQ(head.next, nullptr) << "the group-2 record was merged";
    const float k = 1.0f / std::sqrt(3.0f);
    for (DWORD bits : {1u, 2u, 3u}) ExpectNear(head.GetNormal(bits), Point3(k, k, k));
}

TEST(VertexNormal, LookupFallsBackToTheLastRecord)
{
    VertexNormal head;
    head.AddNormal(Point3(0, 0, 2), 0);  // fills the empty head
    head.AddNormal(Point3(0, 3, 0), 0);  // bits 0 never share: a new record
    head.AddNormal(Point3(4, 0, 0), 1);  // shares nothing with bits 0: another
    head.Normalize();
    EXPECT_EQ(head.GetNormal(1), Point3(1, 0, 0));
    EXPECT_EQ(head.GetNormal(0), Point3(1, 0, 0));
    EXPECT_EQ(head.GetNormal(4), Point3(1, 0, 0));
    EXPECT_EQ(head.normal, Point3(0, 0, 1));
}

TEST(VertexNormal, ZeroWeightStillTakesTheRecord)
{
    VertexNormal head;
    head.AddNormal(Point3(0, 0, 0), 4);
    EXPECT_TRUE(head.initialised);
    EXPECT_EQ(head.smoothing, 4u);
    head.AddNormal(Point3(0, 2, 0), 4);
    EXPECT_EQ(head.next, nullptr);
    head.Normalize();
    EXPECT_EQ(head.GetNormal(4), Point3(0, 1, 0));
}

TEST(ComputeVertexNormals, GroupNormalIsTheAngleWeightedSum)
{
    // Two faces at vertex 0 in one group: a 90-degree corner in z = 0 and a
    // 90-degree corner in x = 0; equal weights give the diagonal.
    Mesh mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2, 1, 0}, {0, 2, 3, 1, 0}});
    const std::vector<VertexNormal> normals = ComputeVertexNormals(mesh);
    const float k = 1.0f / std::sqrt(2.0f);
    ExpectNear(normals[0].GetNormalForFace(0, 1), Point3(k, 0.0f, k));
    ExpectNear(normals[0].GetNormalForFace(1, 1), Point3(k, 0.0f, k));

    // The same areas, but the second face turns by 135 degrees at vertex 0
    // (its corner is 45 degrees): (0, 0, 1) * pi/2 + (1, 0, 0) * 3pi/4,
    // that is (3, 0, 2) / sqrt(13).
    Mesh unequal = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}}, {{0, 1, 2, 1, 0}, {0, 2, 3, 1, 0}});
    ExpectNear(ComputeVertexNormals(unequal)[0].GetNormalForFace(1, 1), Point3(0.8320503f, 0.0f, 0.5547002f));
}

TEST(VertexNormal, MergingDoesNotWidenTheRecordsBits)
{
    VertexNormal head;
    head.AddNormal(Point3(1, 0, 0), 1);
    head.AddNormal(Point3(0, 1, 0), 2);
    head.AddNormal(Point3(0, 0, 1), 4);
    head.AddNormal(Point3(0, 1, 0), 6);  // to the group-2 record, now 2|4
    head.AddNormal(Point3(1, 0, 0), 3);  // to the head, now 1|2
    head.Normalize();
    // The 2|4 record joins the head, whose bits stay 1|2: the group-4 record
    // shares none of them and keeps its own normal.
    EXPECT_EQ(head.smoothing, 3u);
    ASSERT_NE(head.next, nullptr);
    EXPECT_EQ(head.next->next, nullptr);
    const float k = 1.0f / std::sqrt(2.0f);
    ExpectNear(head.GetNormal(2), Point3(k, k, 0.0f));
    EXPECT_EQ(head.GetNormal(4), Point3(0, 0, 1));
}

TEST(ComputeVertexNormals, FacesWithoutGroupsAreFlat)
{
    // Two faces without smoothing groups and one in group 1 meet at vertex
    // 0; each flat face keeps its own normal, whichever came last.
    Mesh mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}},
                         {{0, 1, 2, 0, 0}, {0, 2, 3, 0, 0}, {0, 3, 4, 1, 0}});
    const std::vector<VertexNormal> normals = ComputeVertexNormals(mesh);
    EXPECT_EQ(normals[0].GetNormalForFace(0, 0), Point3(0, 0, 1));
    EXPECT_EQ(normals[0].GetNormalForFace(1, 0), Point3(1, 0, 0));
    EXPECT_EQ(normals[0].GetNormalForFace(2, 1), Point3(1, 0, 0));
    EXPECT_EQ(normals[1].GetNormalForFace(0, 0), Point3(0, 0, 1));
}

TEST(ComputeVertexNormals, ExplicitSpecifiedNormalsOnly)
{
    Mesh mesh = Quad();
    // Normal 0 is explicit and kept unnormalised, 1 is not explicit and
    // ignored, 2 lies beyond the explicit flags.
    MeshNormalSpec* spec = kovtest::SpecifyNormals(mesh, {Point3(0, 0, 2), Point3(1, 0, 0), Point3(0, 1, 0)});
    spec->SetNormalExplicit(0, true);
    spec->SetNormalExplicit(1, false);
    spec->SetNormalIndex(0, 0, 0);  // face 0 at vertex 0
    spec->SetNormalIndex(1, 0, 1);  // face 1 at vertex 0
    spec->SetNormalIndex(1, 1, 2);  // face 1 at vertex 2
    spec->SetNormalIndex(0, 1, 0);  // face 0 at vertex 1, its only corner
    ASSERT_EQ(spec->GetNumExplicitFlags(), 2);

    const std::vector<VertexNormal> normals = ComputeVertexNormals(mesh);
    EXPECT_EQ(normals[0].GetNormalForFace(0, 1), Point3(0, 0, 2));
    EXPECT_EQ(normals[0].GetNormalForFace(1, 1), Point3(0, 0, 1)) << "smoothed like any corner";
    EXPECT_EQ(normals[2].GetNormalForFace(1, 1), Point3(0, 0, 1));
    EXPECT_EQ(normals[0].specified.size(), 1u);
    EXPECT_FALSE(normals[1].initialised) << "an explicit corner adds nothing to the smoothing records";
}

TEST(ComputeVertexNormals, NormalIndexBeyondTheSpecsNormalsIsNotExplicit)
{
    Mesh mesh = Quad();
    MeshNormalSpec* spec = kovtest::SpecifyNormals(mesh, {Point3(0, 0, 0)});
    spec->SetNormalExplicit(5, true);  // a flag for a normal the spec lacks
    spec->SetNormalIndex(0, 0, 5);
    const std::vector<VertexNormal> normals = ComputeVertexNormals(mesh);
    EXPECT_EQ(normals[0].GetNormalForFace(0, 1), Point3(0, 0, 1));
    EXPECT_TRUE(normals[0].specified.empty());
}

TEST(ComputeVertexNormals, FacesOutsideTheMeshAndUnusedVertices)
{
    Mesh mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2, 1, 0}, {0, 1, 9, 1, 0}});
    const std::vector<VertexNormal> normals = ComputeVertexNormals(mesh);
    ASSERT_EQ(normals.size(), 4u);
    EXPECT_EQ(normals[0].GetNormalForFace(0, 1), Point3(0, 0, 1)) << "the broken face adds nothing";
    EXPECT_FALSE(normals[3].initialised);
    EXPECT_EQ(normals[3].normal, Point3(0, 0, 0));
}

}  // namespace
