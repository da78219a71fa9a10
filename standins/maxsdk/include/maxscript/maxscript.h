// Running MAXScript text in the host's script engine.
//
// Release variants: from 2022 on the call takes the kind of source of the
// text after the text (stand-in: each variant declares only its own form).
// Stand-in: the text is not run; each call is recorded in the call log as
//   ExecuteMAXScriptScript("<text>", <quietErrors>, null|value, <logQuietErrors>)
// with the source kind as a number after the text in 2022.
#pragma once

#include <windows.h>

#include "../kov_standin_export.h"
#include "../maxversion.h"
#include "../strbasic.h"

#define ScripterExport KOV_MAXSDK_API

class FPValue;

#if MAX_VERSION_MAJOR >= 24
namespace MAXScript {
enum class ScriptSource { NotSpecified, Embedded, NonEmbedded, Dynamic };
}

ScripterExport BOOL ExecuteMAXScriptScript(const MCHAR* s, MAXScript::ScriptSource scriptSource,
                                           BOOL quietErrors = FALSE, FPValue* fpv = nullptr,
                                           BOOL logQuietErrors = TRUE);
#else
ScripterExport BOOL ExecuteMAXScriptScript(const MCHAR* s, BOOL quietErrors = FALSE, FPValue* fpv = nullptr,
                                           BOOL logQuietErrors = TRUE);
#endif
