// The light conversion context of one output (one file, one frame file or
// one live connection): turns host light nodes into the renderer's lights.
// Photometric point and IES lights and standard omni lights go straight
// through the scene interface as a tiny emitting triangle; photometric
// rectangle, sphere and cylinder lights become emitting meshes; a sky light
// only records the file of its bitmap for the camera export. The export
// driver makes a new converter for every output, so the counter and the
// environment map start afresh in every frame file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "MaxIncludes.h"
#include "Options.h"

namespace kov {
class kovSceneapi_oo;
}

class LightObject;
class LightscapeLight;

class LightConverter {
public:
    // environmentMap empty, counter 0; host is borrowed.
    LightConverter(std::shared_ptr<Kov::Options> exportOptions, Interface* host);

    // Writes zero or one light for the node, evaluated at time, into writer.
    // Every call takes the next counter number, also when nothing is written.
    // Exceptions of the scene interface pass through.
    void ConvertLight(INode* node, kov::kovSceneapi_oo& writer, TimeValue time);

    // Photometric lights with a shape, as meshes in the light's own space
    // carrying an area light material (AreaLights.cpp), its colour and power
    // taken at time.
    void ConvertAreaLight(LightscapeLight* light, kov::kovSceneapi_oo& writer, TimeValue time,
                          std::string meshName, const std::string& materialName);
    void ConvertSphereLight(LightscapeLight* light, kov::kovSceneapi_oo& writer, TimeValue time,
                            std::string meshName, const std::string& materialName);
    void ConvertCylinderLight(LightscapeLight* light, kov::kovSceneapi_oo& writer, TimeValue time,
                              std::string meshName, const std::string& materialName);

    // What ConvertLight records of a sky light node, and nothing else: for
    // the cameras, which are written before the lights.
    void FindEnvironmentMap(INode* node, TimeValue time);

    // The emitted colour of a photometric light at time, from its colour
    // temperature (ColorTemperature.h).
    std::array<float, 3> KelvinToRgb(LightscapeLight* light, TimeValue time);

    // Absolute path of the bitmap of the last sky light seen; read by the
    // camera export. Empty until a sky light with a loaded bitmap is met.
    std::string environmentMap;
    std::shared_ptr<Kov::Options> options;
    Interface* ip;  // borrowed
    // Running number of the lights converted, the suffix of their material
    // names.
    std::int32_t lightCounter;

private:
    bool IsSkyLight(LightObject* light) const;
    // The sky light's bitmap path into environmentMap, when it has one.
    // An image path that has to stay UTF-8 is told in an "#error" line of
    // writer, when there is one.
    void RecordEnvironmentMap(INode* node, LightObject* light, kov::kovSceneapi_oo* writer, TimeValue time);
};

// The power of a light whose intensity is not finite: the area light
// material's own.
const float kDefaultLightPower = 100.0f;

// The light's photometric intensity at t.
float GetPhotometricIntensity(LightscapeLight* light, TimeValue t);

// name itself when it names an existing file, else the first host search
// directory of the kind that holds it (the directory, "\" and name
// unchanged); empty when it is found nowhere. Network names and ".."
// components are taken as they are, as the host takes them. Files are
// probed by their wide path.
WStr ResolveMapFile(Interface* ip, int kind, WStr name);

// m := m x Rx(ax) x Ry(ay) x Rz(az) for row vectors; m is 16 doubles,
// row-major; the angles in radians.
void EulerToMatrix(std::array<double, 16>& m, const double& ax, const double& ay, const double& az);
