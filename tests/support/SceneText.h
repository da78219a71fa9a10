// What the scene library writes for one of its objects built here, for the
// tests of a conversion: they state what the conversion hands the library
// (a material's colours and textures, an animation's keys) and compare the
// conversion's output with the text of that object, so that how the library
// writes it is pinned once, in the scene library's own tests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Animation.h"
#include "LightNode.h"
#include "NodeCapture.h"
#include "SmartMaterial.h"

namespace kovtest {

// The block the object writes, arrays as text unless binaryArrays.
inline std::string WrittenText(kov::LightNode& object, bool binaryArrays = false)
{
    Capture out(binaryArrays);
    object.write(out.writer);
    return out.text();
}

// A smart material of that name, given its values by setup.
inline std::string SmartMaterialText(const std::string& name,
                                     const std::function<void(kov::SmartMaterial&)>& setup,
                                     bool binaryArrays = false)
{
    kov::SmartMaterial material(name);
    setup(material);
    return WrittenText(material, binaryArrays);
}

// One key of a transform animation: its time in milliseconds and its matrix
// (row-major for row vectors).
struct AnimationKey {
    std::int32_t time;
    std::array<double, 16> matrix;
};

// The matrix of a translation, row-major for row vectors.
inline std::array<double, 16> Moved(double x, double y, double z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// A transform animation of that name with these keys, arrays binary as in a
// scene file unless binaryArrays is false.
inline std::string AnimationText(const std::string& name, float startTime, float duration,
                                 const std::vector<AnimationKey>& keys, bool binaryArrays = true)
{
    kov::FBXAnimation animation(name, startTime, duration, true);
    for (const AnimationKey& key : keys) animation.addKey(key.time, key.matrix);
    return WrittenText(animation, binaryArrays);
}

}  // namespace kovtest
