// The scene of the stand-in host, for tests and the stand-in host program.
// Not part of the host SDK: product code never includes this header.
//
// The scene starts (and KovStandin_ClearScene brings it back to) the root
// node "Scene Root" alone, with no object and the identity transform, and
// the one layer "0". KovStandin_Reset leaves the scene alone.
//
// Recorded in the call log (kov_standin_host.h):
//   EvalWorldState("<node name>", <t>, <evalHidden>)
#pragma once

#include "inode.h"
#include "interval.h"
#include "kov_standin_export.h"
#include "matrix3.h"
#include "object.h"
#include "plugapi.h"

extern "C" {

// Deletes every node, object and layer and makes the start scene.
KOV_MAXSDK_API void KovStandin_ClearScene();
// What Interface::GetRootNode returns.
KOV_MAXSDK_API INode* KovStandin_RootNode();

// A new node, the last child of parent (of the root when parent is null):
// visible, in layer 0, without an object, with the identity transform.
KOV_MAXSDK_API INode* KovStandin_AddNode(const wchar_t* name, INode* parent = nullptr);
KOV_MAXSDK_API void KovStandin_SetHidden(INode* node, bool hidden);
// A key of the node's world transform. At time t the transform is that of
// the last key at or before t (of the first key before all keys); without
// keys it is the identity. GetNodeTM narrows its interval to the times
// between the keys around t, and leaves it alone while a node has at most
// one key.
KOV_MAXSDK_API void KovStandin_SetNodeTM(INode* node, TimeValue t, const Matrix3& tm);
// The object that the node's world-state evaluation gives (null for none).
KOV_MAXSDK_API void KovStandin_SetNodeObject(INode* node, Object* obj);
// The node's material (null for none; materials come from
// kov_standin_material.h) and its wire colour (0x00BBGGRR); a new node has
// neither material nor colour (0).
KOV_MAXSDK_API void KovStandin_SetNodeMaterial(INode* node, Mtl* mtl);
KOV_MAXSDK_API void KovStandin_SetWireColor(INode* node, DWORD color);

// A new object, owned by the scene: valid forever, not deformable.
KOV_MAXSDK_API Object* KovStandin_AddObject(SClass_ID superClass, Class_ID classId = Class_ID(0, 0));
// What ObjectValidity answers at any time.
KOV_MAXSDK_API void KovStandin_SetObjectValidity(Object* obj, Interval validity);
KOV_MAXSDK_API void KovStandin_SetDeformable(Object* obj, bool deformable);

// Layers, in the layer manager's order; the index of the new layer.
KOV_MAXSDK_API int KovStandin_AddLayer(const wchar_t* name);
KOV_MAXSDK_API void KovStandin_SetLayerHidden(int layer, bool hidden);
// Moves the node to the end of the layer's node list.
KOV_MAXSDK_API void KovStandin_SetNodeLayer(INode* node, int layer);

}  // extern "C"
