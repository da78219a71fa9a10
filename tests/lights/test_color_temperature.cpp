// Colour of a colour temperature: blackbody chromaticity, the sRGB transfer
// function and the clamped colour. The expected numbers were worked out
// separately from Planck's law, the CIE 1931 2-degree table and the sRGB
// formulas, emulating single precision step by step (a short script, not
// this code); they agree with the published values of about (0.3136,
// 0.3238) at 6500 K.
#include "ColorTemperature.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TemperatureCase {
    float kelvin;
    float x, y, z;  // chromaticity
    float r, g, b;  // sRGB colour
};

const TemperatureCase kTemperatures[] = {
    {6500.0f, 0.313592f, 0.323791f, 0.362616f, 0.749327f, 0.729998f, 0.746426f},
    {3000.0f, 0.43697f, 0.404174f, 0.158857f, 0.947718f, 0.681585f, 0.404217f},
    {4000.0f, 0.380495f, 0.376879f, 0.242627f, 0.857942f, 0.709816f, 0.55299f},
    {10000.0f, 0.280701f, 0.288461f, 0.430839f, 0.691356f, 0.733668f, 0.862183f},
    // Red beyond 1 and blue below the gamut (-0.58 before clamping) are
    // clamped.
    {1000.0f, 0.65286f, 0.344365f, 0.00277463f, 1.0f, 0.149046f, 0.0f},
};

class Temperature : public testing::TestWithParam<TemperatureCase> {};

TEST_P(Temperature, ChromaticityAndColour)
{
    const TemperatureCase& c = GetParam();
    float x = -1, y = -1, z = -1;
    BlackbodyChromaticity(c.kelvin, x, y, z);
    EXPECT_NEAR(x, c.x, 2e-6);
    EXPECT_NEAR(y, c.y, 2e-6);
    EXPECT_NEAR(z, c.z, 2e-6);
    EXPECT_NEAR(x + y + z, 1.0f, 1e-6);

    const std::array<float, 3> rgb = TemperatureToRgb(c.kelvin);
    EXPECT_NEAR(rgb[0], c.r, 5e-6);
    EXPECT_NEAR(rgb[1], c.g, 5e-6);
    EXPECT_NEAR(rgb[2], c.b, 5e-6);
    EXPECT_LE(rgb[0], 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Kelvin, Temperature, testing::ValuesIn(kTemperatures),
                         [](const testing::TestParamInfo<TemperatureCase>& info) {
                             return "K" + std::to_string(int(info.param.kelvin));
                         });

// Where no wavelength radiates the sums stay zero and are not normalised
// (y = 0); between about 144.8 K and 161.5 K the sum is subnormal and its
// reciprocal infinite; below 0 K the sums are negative. None of them has a
// colour, and each gives white rather than black, NaN or a negative
// channel.
TEST(TemperatureEdges, NoChromaticityGivesWhite)
{
    for (float kelvin : {0.0f, 1.0f}) {
        float x = -1, y = -1, z = -1;
        BlackbodyChromaticity(kelvin, x, y, z);
        EXPECT_EQ(x, 0.0f) << kelvin;
        EXPECT_EQ(y, 0.0f) << kelvin;
        EXPECT_EQ(z, 0.0f) << kelvin;
    }
    for (float kelvin : {0.0f, 1.0f, 144.9f, 150.0f, 161.4f, -1.0f}) {
        const std::array<float, 3> rgb = TemperatureToRgb(kelvin);
        EXPECT_EQ(rgb, (std::array<float, 3>{1.0f, 1.0f, 1.0f})) << kelvin;
    }
}

// A candle's 1850 K lies just outside the gamut in blue (-0.064 before
// clamping): blue is 0, the others stay inside.
TEST(TemperatureEdges, WarmBlueClampedAtZero)
{
    const std::array<float, 3> rgb = TemperatureToRgb(1850.0f);
    EXPECT_EQ(rgb[2], 0.0f);
    EXPECT_EQ(rgb[0], 1.0f);
    EXPECT_GT(rgb[1], 0.3f);
    EXPECT_LT(rgb[1], 1.0f);
}

// The linear branch up to and including 0.0031308, the power branch above.
TEST(TemperatureEdges, SrgbTransferBranches)
{
    struct {
        float linear;
        float encoded;
    } const cases[] = {
        {0.0031308f, 0.04044994f},   // 12.92 c, exactly at the threshold
        {0.00313081f, 0.04045004f},  // 1.055 c^(1/2.4) - 0.055 just above it
        {0.5f, 0.735357f},          {1.0f, 0.99999994f}, {0.0f, 0.0f}, {-0.1f, -1.292f},  // no lower bound
    };
    for (const auto& c : cases) EXPECT_NEAR(SrgbEncode(c.linear), c.encoded, 2e-7) << c.linear;
    // At the threshold the power form lies only a few units in the last place
    // away (0.04044991); the exact value tells which branch was taken.
    EXPECT_EQ(SrgbEncode(0.0031308f), 0.0404499359f);
}

}  // namespace
