// Shapes and custom attributes of the stand-in host, for tests. Not part of
// the host SDK: product code never includes this header.
//
// A shape made here is a scene-owned ShapeObject (super class 0x40) of the
// given class, with no splines, renderable, thickness 1, able to make its
// Bezier form, empty boxes. It converts to the spline-shape class (0xa, 0):
// a shape of that class gives itself, any other class a new spline shape
// with a copy of its splines, thickness and renderable state, which the
// caller frees with DeleteMe; KovStandin_SetShapeConversion changes that.
// Its boxes are given only to a caller that passes a viewport (an empty box
// otherwise).
//
// Recorded in the call log (kov_standin_host.h):
//   ConvertToType(t, partA, partB) = self|new <handle>|null
//   GetWorldBoundBox(t, viewport|null)
//   GetLocalBoundBox(t, viewport|null)
//   GetThickness(t, validStart, validEnd)
//   MakeBezier(t)
//   GetValue("<attribute name>", id, t) = 0|1       (custom attribute reads)
// and DeleteMe(<handle>) (ref.h) when the plug-in frees an object.
#pragma once

#include "animtbl.h"
#include "box3.h"
#include "custattrib.h"
#include "iparamb2.h"
#include "kov_standin_export.h"
#include "object.h"
#include "point3.h"

extern "C" {

KOV_MAXSDK_API Object* KovStandin_AddShape(Class_ID classId);

// How the shape converts to the spline-shape class: 0 it cannot, 1 it gives
// itself, 2 it gives a new object, 3 it answers that it can but gives null.
KOV_MAXSDK_API void KovStandin_SetShapeConversion(Object* shape, int mode);
KOV_MAXSDK_API void KovStandin_SetShapeRenderable(Object* shape, bool renderable);
KOV_MAXSDK_API void KovStandin_SetShapeThickness(Object* shape, float thickness);
KOV_MAXSDK_API void KovStandin_SetShapeCanMakeBezier(Object* shape, bool can);
KOV_MAXSDK_API void KovStandin_SetShapeBoxes(Object* shape, const Box3& local, const Box3& world);

// A new spline at the end of the shape; its index.
KOV_MAXSDK_API int KovStandin_AddSpline(Object* shape, bool closed);
// A Bezier knot at the end of a spline: the in handle, the knot, the out
// handle, all absolute positions.
KOV_MAXSDK_API void KovStandin_AddKnot(Object* shape, int spline, const Point3& in, const Point3& knot,
                                       const Point3& out);

// Spline shapes made by conversion that are not freed yet.
KOV_MAXSDK_API int KovStandin_LiveConvertedShapes();

// A custom attribute at the end of the animatable's container (made on the
// first attribute), with one parameter block when withBlock is true.
KOV_MAXSDK_API CustAttrib* KovStandin_AddCustAttrib(Animatable* owner, const wchar_t* name, bool withBlock);
// Values of the attribute's block, the same at every time. A parameter that
// was not set cannot be read, nor one read as another type.
KOV_MAXSDK_API void KovStandin_SetCustAttribFloat(CustAttrib* attrib, ParamID id, float value);
KOV_MAXSDK_API void KovStandin_SetCustAttribPoint3(CustAttrib* attrib, ParamID id, const Point3& value);

}  // extern "C"
