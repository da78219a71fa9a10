// The host SDK's main header: the Windows API and the core of the SDK.
#pragma once

#include <windows.h>

#include "maxversion.h"
#include "maxtypes.h"
#include "strbasic.h"
#include "strclass.h"
#include "point3.h"
#include "matrix3.h"
#include "box3.h"
#include "interval.h"
#include "units.h"
#include "winutil.h"
#include "maxapi.h"
#include "plugapi.h"
