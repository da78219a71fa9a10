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
#include "LightCamera.h"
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

// A viewset camera's block from its start to its environment's radius line:
// the camera of that name and field of view over the image, with that
// radius.
inline std::string ViewsetStart(const std::string& name, float fov, const std::string& texture,
                                std::int32_t radius)
{
    kov::LightViewset viewset(name, texture, radius);
    viewset.setFov(fov);
    const std::string text = WrittenText(viewset);
    const std::string radiusLine = "\"radius\" " + std::to_string(radius) + ",\n";
    const size_t at = text.find(radiusLine);
    return at == std::string::npos ? text : text.substr(0, at + radiusLine.size());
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

// The scene text with every material block cut down to its first line and
// "...}": for the tests of a geometry conversion, which say which material
// each part wears, while what a material holds is the material conversion's
// and the scene library's tests' matter.
inline std::string MaterialsByName(const std::string& text)
{
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        at = end;
        if (line.compare(0, 10, "material \"") != 0 || line.size() < 3 ||
            line.compare(line.size() - 3, 3, " {\n") != 0) {
            out += line;
            continue;
        }
        out += line.substr(0, line.size() - 1) + "...}\n";
        // Skip to the line that closes the block.
        int depth = 1;
        while (depth > 0 && at < text.size()) {
            end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            const std::string inner = text.substr(at, end - at);
            at = end;
            if (inner == "}\n") {
                --depth;
            } else if (inner.size() >= 3 && inner.compare(inner.size() - 3, 3, " {\n") == 0) {
                ++depth;
            }
        }
    }
    return out;
}

}  // namespace kovtest
