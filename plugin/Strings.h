// The plug-in's string table, read into one shared buffer, and the texts
// shown to the user.
#pragma once

#include <string>

#include "MaxIncludes.h"

// Loads string `id` of the plug-in module into the one 256-character buffer
// and returns the buffer; null when the module handle is not known yet or
// the id has no string. Every call overwrites the buffer, so a text is valid
// only until the next call.
const MCHAR* GetString(int id);

// UTF-8 as UTF-16, for the texts shown to the user; text that is no UTF-8
// is read in the system's code page.
std::wstring Utf8ToWide(const std::string& text);
