// The host's triangle-mesh object: what other geometry converts to when a
// plug-in asks for a triangle mesh.
#pragma once

#include "mesh.h"
#include "object.h"

#define TRIOBJ_CLASS_ID 0x0009
#define triObjectClassID Class_ID(TRIOBJ_CLASS_ID, 0)

class TriObject : public GeomObject {
public:
    Mesh mesh;

    Mesh& GetMesh() { return mesh; }

protected:
    ~TriObject() override {}
};
