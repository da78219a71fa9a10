#pragma once
#include "kov_standin_export.h"
#define GEOMEXPORT KOV_MAXSDK_API
