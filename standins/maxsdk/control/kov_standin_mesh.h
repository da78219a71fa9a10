// Triangle-mesh objects of the stand-in host, for tests: meshes that change
// over time, the conversion to a triangle-mesh object (the object itself, a
// temporary copy, null or none) and the node's object offset.
// Not part of the host SDK: product code never includes this header.
//
// Recorded in the call log (kov_standin_host.h):
//   ConvertToType("<label>", <t>)
//   GetWorldBoundBox("<label>", <t>, "<node name>", active viewport|null|other)
//   DeleteMe(<handle>)                     (see ref.h)
#pragma once

#include "inode.h"
#include "kov_standin_export.h"
#include "matrix3.h"
#include "mesh.h"
#include "object.h"
#include "triobj.h"

// How ConvertToType answers for the triangle-mesh class.
#define KOVSTANDIN_CONVERT_SELF 0       // the object itself, holding the mesh at t
#define KOVSTANDIN_CONVERT_TEMPORARY 1  // a new object with the mesh at t ("<label> copy")
#define KOVSTANDIN_CONVERT_NULL 2       // CanConvertToType says yes, the conversion gives null
#define KOVSTANDIN_CONVERT_NONE 3       // CanConvertToType says no

extern "C" {

// A triangle-mesh object, owned by the stand-in until
// KovStandin_ClearMeshObjects: of the given super class and class id, with
// an empty mesh, converting to itself, not deformable. DeleteMe on it is
// recorded and leaves it alone.
KOV_MAXSDK_API Object* KovStandin_AddMeshObject(const wchar_t* label,
                                                SClass_ID superClass = GEOMOBJECT_CLASS_ID,
                                                Class_ID classId = triObjectClassID);
// The mesh from time t on: at t the object holds the mesh of the last key at
// or before t (of the first key before all keys). ObjectValidity at t is the
// span between the keys around t, forever while there is at most one key.
KOV_MAXSDK_API void KovStandin_SetMesh(Object* obj, TimeValue t, const Mesh& mesh);
KOV_MAXSDK_API void KovStandin_SetConversion(Object* obj, int mode);
KOV_MAXSDK_API void KovStandin_SetMeshDeformable(Object* obj, bool deformable);
// Objects made by KOVSTANDIN_CONVERT_TEMPORARY conversions and not deleted.
KOV_MAXSDK_API int KovStandin_TemporaryObjectsAlive();
// Deletes the stand-in's mesh objects (not the temporary ones).
KOV_MAXSDK_API void KovStandin_ClearMeshObjects();

// GetObjTMAfterWSM(t) of the node is offset * GetNodeTM(t); the identity
// offset at first. GetObjOffsetPos, GetObjOffsetRot and GetObjOffsetScale
// give it in parts: its translation, its axes made unit and their lengths
// (the axes must be orthogonal and not zero).
KOV_MAXSDK_API void KovStandin_SetObjectOffset(INode* node, const Matrix3& offset);
// With spaceWarped, the node's object gives its vertices in world space, as
// one bound to a space warp does: GetObjTMAfterWSM(t) is the identity.
KOV_MAXSDK_API void KovStandin_SetSpaceWarped(INode* node, bool spaceWarped);

}  // extern "C"
