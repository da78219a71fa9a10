// The plug-in's string table, read into one shared buffer.
#pragma once

#include "MaxIncludes.h"

// Loads string `id` of the plug-in module into the one 256-character buffer
// and returns the buffer; null when the module handle is not known yet or
// the id has no string. Every call overwrites the buffer, so a text is valid
// only until the next call.
const MCHAR* GetString(int id);
