// A small scene built in code and written as a Zev file: a group holding one
// textured quad with texture coordinates and normals and a smart material.
// Run it and read the file to see the format.
//
//   zev_sample [path]        (default sample.zev; "-" writes to standard output)
#include "LightFactory.h"
#include "SmartMaterial.h"
#include "TriangleObject.h"
#include "kovSceneapi_oo.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    const std::string path = argc > 1 ? argv[1] : "sample.zev";
    try {
        // The export driver's order: factory, writer over it; the factory is
        // released first (it closes the file), then the writer.
        auto factory = std::make_unique<kov::LightFileFactory>(path);
        auto writer = std::make_unique<kov::kovSceneapi_oo>(factory.get());

        writer->beginGroup("sample");
        const double lifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.5, 1};
        writer->transform(lifted);

        auto quad = std::make_shared<kov::TriangleObject>("quad");
        quad->addVertex(-1, -1, 0);
        quad->addVertex(1, -1, 0);
        quad->addVertex(1, 1, 0);
        quad->addVertex(-1, 1, 0);
        quad->addTriangle(0, 1, 2);
        quad->addTriangle(0, 2, 3);
        quad->addUV(0, 0);
        quad->addUV(1, 0);
        quad->addUV(1, 1);
        quad->addUV(0, 1);
        for (int corner = 0; corner < 4; ++corner) quad->addNormal(0, 0, 1);

        auto material = std::make_shared<kov::SmartMaterial>("checker");
        material->setDiffuseColor(0.8f, 0.8f, 0.8f);
        material->setDiffuseTexture("textures/checker.png");
        quad->setMaterial(material);

        writer->add(*quad);
        writer->endGroup();

        factory.reset();
        writer.reset();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "zev_sample: %s\n", failure.what());
        return 1;
    }
    if (path != "-") std::printf("wrote %s\n", path.c_str());
    return 0;
}
