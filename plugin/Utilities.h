// Conversions of host texts, matrices and units into the scene library's
// forms; every conversion of the plug-in goes through these.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "MaxIncludes.h"

// The low byte of each UTF-16 unit, for at most 1023 units; the result ends
// at the first zero byte. `text` must not be null.
std::string WideToNarrow(const wchar_t* text);

// The export path as the scene library takes it (UTF-8), from the host's
// wide path; what the action handler hands to SceneExporter::Export.
std::string PathToUtf8(const wchar_t* path);

// UTF-8 as UTF-16; text that is no UTF-8 is read in the system's code page.
std::wstring Widen(const std::string& text);

// The host matrix as 16 doubles, row-major for row vectors: rows 0 to 3 are
// the matrix's axes and translation, the last column is 0, 0, 0, 1.
std::array<double, 16> Matrix3ToRowMajor(const Matrix3& m);

// The identity matrix, made in the form of the SDK release built against.
Matrix3 IdentityMatrix3();

// The length in seconds of an animation sampled at every frame from start to
// end: a frame lasts 33 milliseconds in the scene, whatever the host's rate.
float AnimationDuration(TimeValue start, TimeValue end, int ticksPerFrame);
// The key time in milliseconds of the frame at t.
std::int32_t AnimationKeyTime(TimeValue t, TimeValue start, int ticksPerFrame);

// Host units per metre for the unit type of the host's system unit setting
// (its scale factor is not applied); 1 for an unknown type.
float GetMeterScale();
