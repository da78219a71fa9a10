// What every written scene file starts with, for tests that compare scene
// files byte for byte.
#pragma once

#include "Bytes.h"
#include "ScratchFile.h"

namespace kovtest {

// What a Zev file written through a file factory and an object-level writer
// starts with: the four header lines, the banner and the version line.
inline const char kZevStart[] =
    "//---kovane:dal:7---\n"
    "//---import:dal:1---\n"
    "//---id:1---\n"
    "// This is a Tessaro scene file\n"
    "\n"
    "#print \"Tessaro SceneApi oo 10.2.101  (built Wed Apr 21 06:34:08 2021)\"\n"
    "version 9\n"
    "\n";

}  // namespace kovtest
