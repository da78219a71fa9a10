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
// white and Rec. 709 primaries. Each component is at most 1; a component
// outside the gamut on the low side stays negative. A chromaticity with
// y = 0 (at or near 0 K) gives black.
std::array<float, 3> TemperatureToRgb(float kelvin);
