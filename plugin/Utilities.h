// Conversions of host texts, matrices and units into the scene library's
// forms; every conversion of the plug-in goes through these.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "MaxIncludes.h"

// A host text as the scene's 8-bit text, at most 1023 characters of it. A
// text of Latin-1 characters alone (U+0000 to U+00FF) gives one byte per
// character, the byte the files and the renderer expect; any other text is
// written whole as UTF-8, a surrogate pair as one character, never cut
// inside one. `text` must not be null.
std::string WideToNarrow(const wchar_t* text);

// Whether every unit of the text lies in U+0000 to U+00FF.
bool IsLatin1(const wchar_t* text);

// A file path for the scene. A Latin-1 path is narrowed as WideToNarrow
// does; any other names its file by the file's short form when that is plain
// ASCII, and otherwise stays UTF-8, which sets utf8: the renderer may not
// find that file, and the scene has to say so.
std::string ScenePath(const wchar_t* path, bool& utf8);

// What a scene's "#error" line says of a path that ScenePath left in UTF-8;
// what is the kind of file ("texture").
std::string Utf8PathError(const char* what, const std::string& path);

// The text of a scene "#error" line about a node: its name, ": " and text,
// kept on one line and free of double quotes.
std::string NodeError(const wchar_t* nodeName, const std::string& text);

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
