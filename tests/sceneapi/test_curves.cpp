// Bezier curve sets: the "kov_curves" object, its optional parts and its
// material, in the text form and in the binary form of the scene file.
#include "BezierCurves.h"

#include "Material.h"
#include "NodeCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace std::string_literals;

// Little-endian IEEE 754 singles as they stand in a binary array block.
const std::string k0 = "\0\0\0\0"s;
const std::string k1 = "\0\0\x80\x3f"s;
const std::string k2 = "\0\0\0\x40"s;
const std::string k3 = "\0\0\x40\x40"s;
const std::string kHalf = "\0\0\0\x3f"s;
const std::string kQuarter = "\0\0\x80\x3e"s;

TEST(BezierCurves, NewCurveSetWrittenAtOnce)
{
    kovtest::Capture out;
    auto curves = std::make_shared<kov::BezierCurves>("strands");
    EXPECT_FALSE(curves->material());
    curves->write(out.writer);
    EXPECT_EQ(std::string("object \"strands\" {\n"
                          "geometry \"kov_curves\" {\n"
                          "\"radius\" 1,\n"
                          "\"fitToCubic\" off,\n"
                          "\"p\" [ ] ,\n"
                          "\"nvertices\" [ ] ,\n"
                          "}\n"
                          "}\n"),
              out.text());
    EXPECT_EQ(0u, curves->byteSize());
}

// A general spline: two curves, a diffuse material, no radii or colours,
// and an order of 0, which is left out like the initial -1.
TEST(BezierCurves, WithoutColours)
{
    kovtest::Capture out;
    auto curves = std::make_shared<kov::BezierCurves>("spline");
    curves->setRadius(0.5f);
    curves->setOrder(0);
    curves->addPoint(0, 0, 0);
    curves->addPoint(0, 1, 0);
    curves->addCurve(2);
    curves->addPoint(1, 0, 0);
    curves->addPoint(1, 1, 0);
    curves->addPoint(1, 2, 0);
    curves->addCurve(3);
    auto line = std::make_shared<kov::Diffuse>("line");
    line->setColor(0.2f, 0.3f, 0.4f);
    curves->setMaterial(line);
    curves->write(out.writer);
    EXPECT_EQ(std::string("object \"spline\" {\n"
                          "geometry \"kov_curves\" {\n"
                          "\"radius\" 0.5,\n"
                          "\"fitToCubic\" off,\n"
                          "\"p\" [ 0 0 0,0 1 0,1 0 0,1 1 0,1 2 0 ] ,\n"
                          "\"nvertices\" [ 2,3 ] ,\n"
                          "}\n"
                          "material \"line\" {\n"
                          "surface \"kov_diffuse\" {\n"
                          "\"diffuse\" 0.2 0.3 0.4,\n"
                          "}\n"
                          "flags 4096\n"
                          "}\n"
                          "}\n"),
              out.text());
}

// Hair: one curve of four points with radii and colours, order 4 and the
// curve material, written with binary arrays as the scene file has them.
TEST(BezierCurves, WithColoursAndRadiiInBinaryArrays)
{
    kovtest::Capture out(true);
    auto curves = std::make_shared<kov::BezierCurves>("hair");
    curves->setRadius(0.25f);
    curves->setOrder(4);
    for (int i = 0; i < 4; ++i) curves->addPoint(0, 0, static_cast<float>(i));
    curves->addCurve(4);
    curves->addRadius(1.0f);
    curves->addRadius(0.5f);
    curves->addRadius(0.25f);
    curves->addRadius(0.0f);
    curves->addColor(1, 0, 0);
    curves->addColor(1, 0, 0);
    curves->addColor(0, 0, 1);
    curves->addColor(0, 0, 1);
    auto material = std::make_shared<kov::CurveMaterial>("hairmat");
    material->setUseVertexColor(true);
    material->setHue(0.2f);
    material->setValue(0.3f);
    curves->setMaterial(material);
    curves->write(out.writer);

    const std::string expected =
        "object \"hair\" {\n"
        "geometry \"kov_curves\" {\n"
        "\"radius\" 0.25,\n"
        "\"order\" 4,\n"
        "\"fitToCubic\" off,\n"
        "\"p\" [ \x01\x02\x03"s
        "c\x0c\0\0\0"s +
        k0 + k0 + k0 + k0 + k0 + k1 + k0 + k0 + k2 + k0 + k0 + k3 +
        "] ,\n"
        "\"nvertices\" [ \x01\x02\x03"s
        "i\x01\0\0\0\x04\0\0\0"s
        "] ,\n"
        "\"pr\" [ \x01\x02\x03"s
        "f\x04\0\0\0"s +
        k1 + kHalf + kQuarter + k0 +
        "] ,\n"
        "\"pcol\" [ \x01\x02\x03"s
        "c\x0c\0\0\0"s +
        k1 + k0 + k0 + k1 + k0 + k0 + k0 + k0 + k1 + k0 + k0 + k1 +
        "] ,\n"
        "}\n"
        "material \"hairmat\" {\n"
        "#define shader 1 vertex_color {\n"
        "}\n"
        "#define shader 2 kov_curve_randomize {\n"
        "\"map\" ! 1,\n"
        "\"hue\" 0.2,\n"
        "\"value\" 0.3,\n"
        "}\n"
        "#define shader 3 kov_diffuse {\n"
        "\"diffuse\" ! 2,\n"
        "}\n"
        "surface 3\n"
        "flags 4096\n"
        "}\n"
        "}\n";
    EXPECT_EQ(expected, out.text());
    // (12 point entries + 4 radii + 1 count + 12 colour entries) x 4 bytes.
    EXPECT_EQ(116u, curves->byteSize());
    EXPECT_FALSE(curves->isDefined());
}

// Nothing checks that the parts agree: radii and colours for only some
// points, and point counts that do not add up, are written as they stand.
TEST(BezierCurves, PartialRadiiAndColoursAreWrittenAsGiven)
{
    kovtest::Capture out;
    kov::BezierCurves curves("partial");
    curves.addPoint(0, 0, 0);
    curves.addPoint(1, 1, 1);
    curves.addPoint(2, 2, 2);
    curves.addCurve(5);
    curves.addRadius(0.5f);
    curves.addColor(1, 0.5f, 0);
    curves.define(out.writer);
    curves.write(out.writer);
    EXPECT_EQ(std::string("object \"partial\" {\n"
                          "geometry \"kov_curves\" {\n"
                          "\"radius\" 1,\n"
                          "\"fitToCubic\" off,\n"
                          "\"p\" [ 0 0 0,1 1 1,2 2 2 ] ,\n"
                          "\"nvertices\" [ 5 ] ,\n"
                          "\"pr\" [ 0.5 ] ,\n"
                          "\"pcol\" [ 1 0.5 0 ] ,\n"
                          "}\n"
                          "}\n"),
              out.text());
}

}  // namespace
