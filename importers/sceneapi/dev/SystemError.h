// The system's own words for a failed file operation, for the messages that
// tell a user why a file could not be written.
#pragma once

#include <string>

namespace kov {

// Forgets what the runtime's file functions recorded of earlier failures,
// so that lastFileError speaks of what follows.
void clearFileErrors();

// The reason of the last failure of the runtime's file functions (opening,
// writing, closing, renaming). On Windows the text of the operating
// system's error that the runtime kept, else the runtime's text for errno.
// UTF-8, without a line break.
std::string lastFileError();

#ifdef _WIN32
// The text of a Windows error code (GetLastError), UTF-8, without a line
// break.
std::string systemErrorText(unsigned long code);
#endif

}  // namespace kov
