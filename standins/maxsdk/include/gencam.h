// The host's general cameras (free and target cameras).
#pragma once

#include "object.h"

#define SIMPLE_CAM_CLASS_ID 0x00001001
#define LOOKAT_CAM_CLASS_ID 0x00001002

class GenCamera : public CameraObject {
protected:
    ~GenCamera() override {}
};
