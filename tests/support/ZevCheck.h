// A structure check of a written Zev file, for tests that export scenes
// which could break it: it reads the file back and lists what is wrong.
#pragma once

#include <string>
#include <vector>

namespace kovtest {

// The faults found in the bytes of a Zev file, each with its line; empty
// for a sound file. Checked: every block and array closes, and nothing
// closes that is not open; a binary block holds the bytes its count
// declares, a count of three-float vectors is a multiple of 3, and no
// binary float or double is NaN or infinite; no number outside binary data
// is a "nan" or "inf" token; in a triangle geometry the vertices are whole
// points, the triangle indices whole triangles below the vertex count, and
// normals and texture coordinates (without index arrays of their own) one
// per vertex; a deformable animation declares as many timestamps as its
// group holds frame meshes.
std::vector<std::string> CheckZev(const std::string& bytes);

// The values of every array of that name in the bytes of a Zev file, in
// file order, read from text or binary blocks alike.
std::vector<std::vector<double>> ZevArrays(const std::string& bytes, const std::string& name);

}  // namespace kovtest
