// The Python script that "Export Animation " writes beside its frame files:
// run inside Tessaro, it asks for the image format, size and quality, then
// imports the frame files base0001.zev to base<frames>.zev one after the
// other and renders each to an image.
#pragma once

#include <string>

// base: the chosen path less a trailing ".zev", UTF-8. The script is
// written to base + ".py" (created, or emptied when it exists), as UTF-8 with
// a coding line and CR LF line ends; inside it the base, with every "\"
// turned into "/", is a Python string literal, so no character of the path
// can change what the script does. False when the script file could not be
// opened or written, with the system's reason (UTF-8) in `reason`.
bool WriteRenderScript(std::string base, int frames, std::string& reason);

// text (UTF-8) as a Python unicode literal: u"...". Printable ASCII and
// well-formed UTF-8 stand as they are; the quote and the backslash are
// escaped, control characters and bytes that are no well-formed UTF-8 are
// written as \xNN.
std::string PythonStringLiteral(const std::string& text);
