// Colour of a colour temperature: the chromaticity of a blackbody radiator
// at that temperature, brought to a luminance of 0.5 and encoded as sRGB.
// Pure arithmetic, in single precision as the light conversion needs it.
#pragma once

#include <array>

// x, y, z chromaticity of a blackbody at `kelvin`, from Planck's law over
// 380 to 770 nm in 10 nm steps weighted with the CIE 1931 2-degree observer.
// A temperature at which no wavelength radiates (0 K) gives (0, 0, 0).
void BlackbodyChromaticity(float kelvin, float& x, float& y, float& z);

// The sRGB transfer function (IEC 61966-2-1) of one linear component.
float SrgbEncode(float linear);

// sRGB colour (r, g, b) of a blackbody at `kelvin`, luminance 0.5 with D65
// white and Rec. 709 primaries. Each component is clamped to 0 to 1. A
// chromaticity with y of 0 or less (at or near 0 K, below 0 K) or with any
// value that is not finite on the way gives white (1, 1, 1).
std::array<float, 3> TemperatureToRgb(float kelvin);
