#include "ColorTemperature.h"

#include <cmath>

namespace {

// CIE 1931 2-degree colour-matching functions x, y and z at 380, 390, ...,
// 770 nm, to four decimal places.
const float kObserver[40][3] = {
    {0.0014f, 0.0000f, 0.0065f}, {0.0042f, 0.0001f, 0.0201f}, {0.0143f, 0.0004f, 0.0679f},
    {0.0435f, 0.0012f, 0.2074f}, {0.1344f, 0.0040f, 0.6456f}, {0.2839f, 0.0116f, 1.3856f},
    {0.3483f, 0.0230f, 1.7471f}, {0.3362f, 0.0380f, 1.7721f}, {0.2908f, 0.0600f, 1.6692f},
    {0.1954f, 0.0910f, 1.2876f}, {0.0956f, 0.1390f, 0.8130f}, {0.0320f, 0.2080f, 0.4652f},
    {0.0049f, 0.3230f, 0.2720f}, {0.0093f, 0.5030f, 0.1582f}, {0.0633f, 0.7100f, 0.0782f},
    {0.1655f, 0.8620f, 0.0422f}, {0.2904f, 0.9540f, 0.0203f}, {0.4334f, 0.9950f, 0.0087f},
    {0.5945f, 0.9950f, 0.0039f}, {0.7621f, 0.9520f, 0.0021f}, {0.9163f, 0.8700f, 0.0017f},
    {1.0263f, 0.7570f, 0.0011f}, {1.0622f, 0.6310f, 0.0008f}, {1.0026f, 0.5030f, 0.0003f},
    {0.8544f, 0.3810f, 0.0002f}, {0.6424f, 0.2650f, 0.0000f}, {0.4479f, 0.1750f, 0.0000f},
    {0.2835f, 0.1070f, 0.0000f}, {0.1649f, 0.0610f, 0.0000f}, {0.0874f, 0.0320f, 0.0000f},
    {0.0468f, 0.0170f, 0.0000f}, {0.0227f, 0.0082f, 0.0000f}, {0.0114f, 0.0041f, 0.0000f},
    {0.0058f, 0.0021f, 0.0000f}, {0.0029f, 0.0010f, 0.0000f}, {0.0014f, 0.0005f, 0.0000f},
    {0.0007f, 0.0002f, 0.0000f}, {0.0003f, 0.0001f, 0.0000f}, {0.0002f, 0.0001f, 0.0000f},
    {0.0001f, 0.0000f, 0.0000f},
};

const double kC1 = 3.741832e-16;  // W m^2
const double kC2 = 0.01438786;    // m K

}  // namespace

void BlackbodyChromaticity(float kelvin, float& x, float& y, float& z)
{
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    for (int i = 0; i < 40; ++i) {
        const float lambda = float((380 + 10 * i) / 1e9);
        const float lambdaT = lambda * kelvin;
        const double exitance =
            kC1 * std::pow(double(lambda), -5.0) / (std::exp(kC2 / double(lambdaT)) - 1.0);
        const float m = float(exitance);
        X += m * kObserver[i][0];
        Y += m * kObserver[i][1];
        Z += m * kObserver[i][2];
    }
    const float sum = (Y + X) + Z;
    if (sum > 0.0f) {
        const float scale = 1.0f / sum;
        X *= scale;
        Y *= scale;
        Z *= scale;
    }
    x = X;
    y = Y;
    z = Z;
}

float SrgbEncode(float linear)
{
    if (linear > 0.0031308f) return 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return 12.92f * linear;
}

std::array<float, 3> TemperatureToRgb(float kelvin)
{
    const std::array<float, 3> white = {1.0f, 1.0f, 1.0f};
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    BlackbodyChromaticity(kelvin, x, y, z);
    // No luminance can be had from a chromaticity without a positive y, nor
    // from one that is not finite (a sum too small to invert).
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !(y > 0.0f)) return white;

    const float X = x * 50.0f / y / 100.0f;
    const float Z = (1.0f - x - y) * 50.0f / y / 100.0f;
    // The middle column of the XYZ to linear RGB matrix times Y = 0.5.
    const float linear[3] = {
        3.240479f * X - 0.768575f - 0.498535f * Z,
        0.937996f - 0.969256f * X + 0.041556f * Z,
        0.055648f * X - 0.1020215f + 1.057311f * Z,
    };
    std::array<float, 3> rgb{};
    for (int i = 0; i < 3; ++i) {
        const float c = SrgbEncode(linear[i]);
        if (!std::isfinite(c)) return white;
        // Out of gamut on either side: the nearest channel value.
        rgb[size_t(i)] = c > 1.0f ? 1.0f : (c < 0.0f ? 0.0f : c);
    }
    return rgb;
}
