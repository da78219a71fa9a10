// The host's system unit setting.
#pragma once

#include "coreexp.h"
#include "maxversion.h"

#define UNITS_INCHES 0
#define UNITS_FEET 1
#define UNITS_MILES 2
#define UNITS_MILLIMETERS 3
#define UNITS_CENTIMETERS 4
#define UNITS_METERS 5
#define UNITS_KILOMETERS 6

// The unit type (UNITS_*) and the scale of the system unit. Up to 2021 the
// query is GetMasterUnitInfo; the 2022 SDK has GetSystemUnitInfo in its
// place (stand-in: each variant declares only its own).
#if MAX_VERSION_MAJOR >= 24
CoreExport int GetSystemUnitInfo(int* type, float* scale);
#else
CoreExport int GetMasterUnitInfo(int* type, float* scale);
#endif
