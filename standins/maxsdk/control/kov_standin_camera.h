// Cameras of the stand-in host, for tests. Not part of the host SDK: product
// code never includes this header.
//
// A camera made here is a scene-owned GenCamera (super class 0x20, class
// (0x1001, 0)). Its state at time t is that of the last key at or before t
// (of the first key before all keys); without keys: fov pi/4, no manual
// clipping, near 0, far 0. EvalCameraState narrows its interval to the
// times between the keys around t, and fills nothing (REF_FAIL) when the
// record's size field is not sizeof(CameraState).
//
// Recorded in the call log (kov_standin_host.h):
//   EvalCameraState(t, sizeOk 0|1, zeroed 0|1)
// zeroed: every field but the size was 0 when the camera was asked.
#pragma once

#include "kov_standin_export.h"
#include "maxtypes.h"
#include "object.h"

extern "C" {

KOV_MAXSDK_API Object* KovStandin_AddCamera();
KOV_MAXSDK_API void KovStandin_SetCameraState(Object* camera, TimeValue t, float fov, int manualClip,
                                              float nearClip, float farClip);

}  // extern "C"
