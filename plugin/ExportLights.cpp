// Lights: the export of a light node, which hands it to the light converter
// of the current output (LightConverter.cpp, AreaLights.cpp). The driver
// makes a new converter for every output, so that the light counter and the
// sky light's environment map start afresh in every frame file.
#include "LightConverter.h"
#include "SceneExporter.h"

bool SceneExporter::ExportLight(INode* node)
{
    if (updateMode && changedNodes.count(node) == 0) return false;
    if (lightConverter && sceneApi) lightConverter->ConvertLight(node, *sceneApi, currentTime);
    return true;
}

void SceneExporter::NewLightConverter() { lightConverter.reset(new LightConverter(options, ip)); }
