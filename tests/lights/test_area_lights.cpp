// Photometric lights with a shape as emitting meshes: the rectangle's
// triangles and power factor, the sphere's rings and normals, the
// cylinder's caps and sides, and where colour and power come from.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "LightTestSupport.h"

namespace kovtest {
namespace {

// The elements of a binary array parameter ("key" [ 01 02 03 kind count
// data ]) in scene text written with binary arrays; empty when absent.
template <typename T>
std::vector<T> BinaryArray(const std::string& text, const std::string& key, char kind)
{
    const std::string start = "\"" + key + "\" [ \x01\x02\x03" + std::string(1, kind);
    const size_t at = text.find(start);
    if (at == std::string::npos) return {};
    std::uint32_t count = 0;
    const size_t data = at + start.size() + 4;
    if (data > text.size()) return {};
    std::memcpy(&count, text.data() + at + start.size(), 4);
    if (data + size_t(count) * sizeof(T) > text.size()) return {};
    std::vector<T> values(count);
    if (count) std::memcpy(values.data(), text.data() + data, count * sizeof(T));
    return values;
}

class AreaLightTest : public LightTest {
protected:
    // A photometric light of the type with the shape points, intensity 250
    // at time 0 and 999 later, 6500 K at time 160 and 3000 K at 0.
    LightscapeLight* Shaped(int type, std::vector<Point3> points)
    {
        LightscapeLight* light = Photometric(type);
        KovStandin_SetLightShape(light, points.data(), int(points.size()));
        KovStandin_SetLightIntensity(light, 0, 250.0f);
        KovStandin_SetLightIntensity(light, 160, 999.0f);
        KovStandin_SetLightKelvin(light, 0, 3000.0f);
        KovStandin_SetLightKelvin(light, 160, 6500.0f);
        return light;
    }

    std::string ConvertBinary(INode* node, TimeValue time)
    {
        Capture out(true);
        converter->ConvertLight(node, out.writer, time);
        return out.text();
    }

    static std::vector<std::int32_t> Triangles(const std::string& text)
    {
        return BinaryArray<std::int32_t>(text, "triangles", 'i');
    }
};

std::string MeshLightMaterial(const std::string& name, const std::string& color, const std::string& power)
{
    return "material \"" + name +
           "\" {\n"
           "surface \"kov_mesh_light\" {\n"
           "\"color\" " +
           color +
           ",\n"
           "\"lumen\" on,\n"
           "\"power\" " +
           power +
           ",\n"
           "}\n"
           "flags 4096\n"
           "}\n";
}

// Four points give two triangles; the diffuse distribution (2) makes the
// power four times the intensity at the export time; both type codes are
// rectangles.
TEST_F(AreaLightTest, Rectangle)
{
    LightscapeLight* panel = Shaped(536, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    KovStandin_SetLightDistribution(panel, 2);
    EXPECT_BYTES(
        "object \"Panel\" {\n"
        "geometry \"triangles\" {\n"
        "\"vertices\" [ -1 -1 0,1 -1 0,1 1 0,-1 1 0 ] ,\n"
        "\"triangles\" [ 0,1,2,0,2,3 ] ,\n"
        "}\n" +
            MeshLightMaterial("Panel0", "0.749327 0.729998 0.746426", "3996") + "}\n",
        Convert(Node(L"Panel", panel), 160));

    LightscapeLight* triangle = Shaped(537, {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}});
    EXPECT_BYTES(
        "object \"Tri\" {\n"
        "geometry \"triangles\" {\n"
        "\"vertices\" [ 0 0 0,2 0 0,0 3 0 ] ,\n"
        "\"triangles\" [ 0,1,2 ] ,\n"
        "}\n" +
            MeshLightMaterial("Tri1", "0.947718 0.681585 0.404217", "250") + "}\n",
        Convert(Node(L"Tri", triangle), 0));
}

// Any other number of points gives a mesh without triangles, which the
// scene library leaves out with its error line.
TEST_F(AreaLightTest, RectangleWithOtherPointCounts)
{
    const Point3 five[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 0}};
    for (int n : {5, 2, 0}) {
        LightscapeLight* light = Shaped(536, std::vector<Point3>(five, five + n));
        EXPECT_BYTES("#error \"No triangles defined\"\n", Convert(Node(L"Odd", light), 0)) << n;
    }
}

// 30 rings of 30 points: 900 vertices and normals, 1682 triangles. Ring 0
// sits on the pole at -r; the last meridian lies next to the first; the
// power is the intensity at the export time without a factor.
TEST_F(AreaLightTest, Sphere)
{
    LightscapeLight* ball = Shaped(541, {});
    KovStandin_SetLightRadius(ball, 2.0f);
    KovStandin_SetLightDistribution(ball, 2);
    const std::string text = ConvertBinary(Node(L"Ball", ball), 160);

    ASSERT_EQ(text.rfind("object \"Ball\" {\ngeometry \"triangles\" {\n", 0), 0u) << kovtest::Escaped(text);
    const std::string material = MeshLightMaterial("Ball0", "0.749327 0.729998 0.746426", "999") + "}\n";
    ASSERT_GE(text.size(), material.size());
    EXPECT_BYTES(material, text.substr(text.size() - material.size()));

    const std::vector<float> vertices = BinaryArray<float>(text, "vertices", 'c');
    const std::vector<float> normals = BinaryArray<float>(text, "normals", 'c');
    const std::vector<std::int32_t> triangles = Triangles(text);
    ASSERT_EQ(vertices.size(), 900u * 3);
    ASSERT_EQ(normals.size(), 900u * 3);
    ASSERT_EQ(triangles.size(), 1682u * 3);
    for (int v = 0; v < 30; ++v) {
        EXPECT_EQ(vertices[size_t(3 * v)], 0.0f) << v;
        EXPECT_EQ(vertices[size_t(3 * v + 1)], -2.0f) << v;
        EXPECT_EQ(vertices[size_t(3 * v + 2)], 0.0f) << v;
        EXPECT_EQ(normals[size_t(3 * v + 1)], -1.0f) << v;
    }
    for (int i = 0; i < 30; ++i) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(vertices[size_t(3 * (30 * i + 29) + c)], vertices[size_t(3 * (30 * i) + c)], 5e-8)
                << "ring " << i;
        }
    }
    // Ring 15 near the equator: meridian 0 at +X, and meridian 29 short of
    // it by 2 pi (1 - 29 s) with s = 1/29 in single precision: z = 2 nz with
    // nz = sin(29 * 2 pi s) sin(15 pi s) = -2.33724e-8.
    EXPECT_NEAR(vertices[3 * 450], 1.997067f, 1e-6);
    EXPECT_NEAR(vertices[3 * 479 + 2], -4.67447e-8f, 1e-12);
    EXPECT_EQ(std::vector<std::int32_t>(triangles.begin(), triangles.begin() + 9),
              (std::vector<std::int32_t>{0, 1, 31, 0, 31, 30, 1, 2, 32}));
    EXPECT_EQ(std::vector<std::int32_t>(triangles.end() - 6, triangles.end()),
              (std::vector<std::int32_t>{868, 869, 899, 868, 899, 898}));
}

// Two rings of h points: the caps as fans, the sides as quads, and the quad
// that closes the side between the last and the first point of each ring.
TEST_F(AreaLightTest, CylinderTriangles)
{
    struct {
        int n;
        std::vector<std::int32_t> triangles;
    } const cases[] = {
        {8, {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 5, 1, 0,
             1, 5, 6, 6, 2, 1, 2, 6, 7, 7, 3, 2, 3, 4, 0, 4, 3, 7}},
        // An odd count: h = 2, the last point closes the second ring's quad.
        {5, {0, 2, 3, 3, 1, 0, 1, 2, 0, 2, 1, 4}},
        {2, {0, 1, 0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        std::vector<Point3> points;
        for (int i = 0; i < c.n; ++i) points.push_back(Point3(float(i), 0.0f, 0.0f));
        const std::string text = ConvertBinary(Node(L"Tube", Shaped(543, points)), 0);
        EXPECT_EQ(Triangles(text), c.triangles) << c.n;
        EXPECT_EQ(BinaryArray<float>(text, "vertices", 'c').size(), size_t(3 * c.n)) << c.n;
    }
    // One point or none: no triangles at all.
    EXPECT_BYTES("#error \"No triangles defined\"\n", Convert(Node(L"Tube", Shaped(543, {{0, 0, 0}})), 0));
}

// The cylinder's material: colour and power (the intensity whatever the
// distribution) at the export time.
TEST_F(AreaLightTest, CylinderMaterial)
{
    std::vector<Point3> points;
    for (int i = 0; i < 8; ++i) points.push_back(Point3(float(i % 4), float(i / 4), 0.0f));
    LightscapeLight* tube = Shaped(543, points);
    KovStandin_SetLightDistribution(tube, 2);
    const std::string text = ConvertBinary(Node(L"Tube", tube), 160);
    const std::string material = MeshLightMaterial("Tube0", "0.749327 0.729998 0.746426", "999") + "}\n";
    ASSERT_GE(text.size(), material.size());
    EXPECT_BYTES(material, text.substr(text.size() - material.size()));
    EXPECT_EQ(KovStandin_Calls(L"Get"),
              (std::vector<std::wstring>{L"GetKelvin(160, 0, 0)", L"GetIntensity(160, 0, 0)"}));
}

}  // namespace
}  // namespace kovtest
