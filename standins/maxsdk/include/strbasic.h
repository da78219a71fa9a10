// Host character type: the host's text is UTF-16 (wchar_t on Windows).
#pragma once

typedef wchar_t MCHAR;

#define _M(x) L##x
