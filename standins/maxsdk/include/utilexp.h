#pragma once
#include "kov_standin_export.h"
#define UtilExport KOV_MAXSDK_API
