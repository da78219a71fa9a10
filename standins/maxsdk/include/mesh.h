// The host's triangle mesh: vertices, faces with smoothing groups and
// material ids, texture map channels and the normals the user specified.
//
// Stand-in: every member lives in the stand-in host library, so copies and
// resizes allocate there. Map channels 0 to MAX_MESHMAPS - 1 only. A copy
// does not carry the specified normals along (the host may not either).
#pragma once

#include <windows.h>

#include <vector>

#include "geomexp.h"
#include "point3.h"

#define MAX_MESHMAPS 100

typedef unsigned short MtlID;
typedef Point3 UVVert;

class MeshNormalSpec;
class TVFace;

// One triangle: three vertex indices, its smoothing-group bits and a flags
// word whose high 16 bits are the material id. As in the SDK, getSmGroup and
// getMatID are not const members.
class Face {
public:
    DWORD v[3];
    DWORD smGroup;
    DWORD flags;

    Face() : v{0, 0, 0}, smGroup(0), flags(0) {}

    void setVerts(int a, int b, int c)
    {
        v[0] = DWORD(a);
        v[1] = DWORD(b);
        v[2] = DWORD(c);
    }
    DWORD getVert(int corner) const { return v[corner]; }
    DWORD getSmGroup() { return smGroup; }
    void setSmGroup(DWORD bits) { smGroup = bits; }
    MtlID getMatID() { return MtlID((flags >> 16) & 0xFFFF); }
    void setMatID(MtlID id) { flags = (flags & 0xFFFF) | (DWORD(id) << 16); }
};

// The three texture-vertex indices of a face in one map channel.
class TVFace {
public:
    DWORD t[3];

    TVFace() : t{0, 0, 0} {}
    TVFace(DWORD a, DWORD b, DWORD c) : t{a, b, c} {}
    void setTVerts(int a, int b, int c)
    {
        t[0] = DWORD(a);
        t[1] = DWORD(b);
        t[2] = DWORD(c);
    }
    DWORD getTVert(int corner) const { return t[corner]; }
};

// One map channel of a mesh: its texture vertices and texture faces.
// Stand-in: the data members are the stand-in's own, not the SDK's layout.
class GEOMEXPORT MeshMap {
public:
    int getNumVerts() const;
    int getNumFaces() const;

    bool supported = false;
    std::vector<Point3> verts;
    std::vector<TVFace> faces;
};

class GEOMEXPORT Mesh {
public:
    int numVerts;
    int numFaces;
    Point3* verts;  // numVerts positions
    Face* faces;    // numFaces faces

    Mesh();
    // Deep copies of the vertices, faces and map channels; the copy has no
    // specified normals.
    Mesh(const Mesh& from);
    Mesh& operator=(const Mesh& from);
    ~Mesh();

    int getNumVerts() const;
    int getNumFaces() const;
    // New entries are zero; keep keeps the old ones.
    BOOL setNumVerts(int ct, BOOL keep = FALSE);
    BOOL setNumFaces(int ct, BOOL keep = FALSE);
    Point3& getVert(int i);
    void setVert(int i, const Point3& p);

    // Map channels: a supported channel has one texture face per face (kept
    // in step with setNumFaces) and its own texture vertices.
    BOOL mapSupport(int mp) const;
    void setMapSupport(int mp, BOOL support = TRUE);
    int getNumMapVerts(int mp) const;
    void setNumMapVerts(int mp, int ct, BOOL keep = FALSE);
    // Null for an unsupported channel, and for a channel without texture
    // vertices.
    UVVert* mapVerts(int mp) const;
    TVFace* mapFaces(int mp) const;

    // The channel itself (mp must be a channel number), and the number of
    // its texture faces, which may differ from the mesh's face count.
    MeshMap& Map(int mp);
    void setNumMapFaces(int mp, int fct, BOOL keep = FALSE, int oldCt = 0);

    // The specified normals; null until SpecifyNormals.
    MeshNormalSpec* GetSpecifiedNormals();
    void SpecifyNormals();
    void ClearSpecifiedNormals();

private:
    MeshMap* maps;  // MAX_MESHMAPS channels
    MeshNormalSpec* normalSpec;
};
