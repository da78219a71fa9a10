#pragma once
#include "kov_standin_export.h"
#define CoreExport KOV_MAXSDK_API
