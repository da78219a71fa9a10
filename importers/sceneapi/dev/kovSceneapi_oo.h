// The object-level writer of one output (a scene file, one frame file or one
// live connection): takes the scene interface from a factory, starts the
// output with the library's banner and version line, numbers objects and
// numbered shaders from 1, and turns typed parameters into interface calls.
//
// The virtual operations are declared in their slot order; keep it when
// editing. The writer owns neither its factory nor its interface, and must not
// be used once its factory was closed or deleted.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class kovScene_api;

namespace kov {

class LightFactory;
class LightNode;

class kovSceneapi_oo {
public:
    // Takes the factory's interface at once; an exception of the factory (no
    // renderer reachable, for instance) leaves this constructor. Over a
    // non-null interface the factory writes its preamble, then the banner and
    // the version line follow.
    explicit kovSceneapi_oo(LightFactory* lightFactory);
    kovSceneapi_oo(const kovSceneapi_oo&) = delete;
    kovSceneapi_oo& operator=(const kovSceneapi_oo&) = delete;

    /*  0 */ virtual ~kovSceneapi_oo();
    // Stores the interface and restarts both numberings.
    /*  1 */ virtual void setApi(kovScene_api* api);
    // Writes the id directive of the next object id and returns it.
    /*  2 */ virtual std::int32_t newId();
    // Same as node.write(*this).
    /*  3 */ virtual void add(LightNode& node);
    /*  4 */ virtual void progress(const std::string& text, float fraction);
    // Opens a group in place.
    /*  5 */ virtual void beginGroup(const std::string& name);
    /*  6 */ virtual void endGroup();
    // Opens the numbered shader definition of the next shader id and returns
    // the id; fill it with parameters and close it with endShader.
    /*  7 */ virtual std::int32_t defineShader(const std::string& type);
    /*  8 */ virtual void endShader();
    // Refused with std::invalid_argument, nothing written: a string literal
    // picks this overload, not the std::string one, so literals must be
    // wrapped in std::string.
    /*  9 */ virtual void param(const std::string& name, const char* value);
    /* 10 */ virtual void param(const std::string& name, const std::string& value);
    /* 11 */ virtual void param(const std::string& name, const std::array<float, 3>& value);
    /* 12 */ virtual void param(const std::string& name, const std::array<double, 3>& value);
    /* 13 */ virtual void param(const std::string& name, double value);
    /* 14 */ virtual void param(const std::string& name, float value);
    /* 15 */ virtual void param(const std::string& name, std::int32_t value);
    /* 16 */ virtual void param(const std::string& name, bool value);
    // Matrices are 16 doubles each, row-major, row vectors.
    /* 17 */ virtual void param(const std::string& name, const std::vector<std::array<double, 16>>& value);
    /* 18 */ virtual void param(const std::string& name, const std::vector<std::int32_t>& value);
    /* 19 */ virtual void param(const std::string& name, const std::vector<float>& value);
    /* 20 */ virtual void param(const std::string& name, const std::vector<double>& value);
    // An array of float triples; a trailing incomplete triple is not written.
    /* 21 */ virtual void paramPoints(const std::string& name, const std::vector<float>& value);
    // matrix: 16 doubles, row-major, row vectors. The one-argument form writes
    // a "transform", never a "set transform".
    /* 22 */ virtual void transform(const double* matrix);
    /* 23 */ virtual void transform(const double* matrix, bool set);
    /* 24 */ virtual void flags(std::uint32_t flags);
    /* 25 */ virtual kovScene_api* api();

    // An error line in the output: inconsistent data that was left out.
    void error(std::string text);

private:
    kovScene_api* sceneApi = nullptr;                  // borrowed
    [[maybe_unused]] LightFactory* factory = nullptr;  // borrowed: the output this writer was made for
    std::int32_t shaderCounter = 0;                    // last shader id handed out
    std::int32_t objectIdCounter = 0;                  // last object id handed out
};

}  // namespace kov
