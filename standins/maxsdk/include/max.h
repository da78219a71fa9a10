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
// Global names of the SDK that its headers bring in, for the plug-in's own
// names to clash with here as they do against the SDK; which of the SDK's
// headers brings each one in is not modelled.
#include "acolor.h"
#include "bitarray.h"
#include "ipoint2.h"
#include "ipoint3.h"
#include "point2.h"
#include "point4.h"
#include "quat.h"
#include "vedge.h"
