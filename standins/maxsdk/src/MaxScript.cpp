// The stand-in script engine runs nothing: it records each text it is given.
#include "StandinHost.h"
#include "maxscript/maxscript.h"

namespace {

// The record shows only whether the caller passed somewhere to put a result, since the value
// behind fpv is not read.
std::wstring Value(FPValue* fpv) { return fpv ? L"value" : L"null"; }

}  // namespace

using kovstandin::Num;
using kovstandin::Record;
using kovstandin::Text;

#if MAX_VERSION_MAJOR >= 24
BOOL ExecuteMAXScriptScript(const MCHAR* s, MAXScript::ScriptSource scriptSource, BOOL quietErrors,
                            FPValue* fpv, BOOL logQuietErrors)
{
    Record(L"ExecuteMAXScriptScript(" + Text(s) + L", " + Num(static_cast<int>(scriptSource)) + L", " +
           Num(quietErrors) + L", " + Value(fpv) + L", " + Num(logQuietErrors) + L")");
    // Success is reported for any text, and fpv keeps whatever the caller had in it.
    return TRUE;
}
#else
BOOL ExecuteMAXScriptScript(const MCHAR* s, BOOL quietErrors, FPValue* fpv, BOOL logQuietErrors)
{
    // This form takes no script source, so its record has four fields where the other form writes
    // five.
    Record(L"ExecuteMAXScriptScript(" + Text(s) + L", " + Num(quietErrors) + L", " + Value(fpv) + L", " +
           Num(logQuietErrors) + L")");
    return TRUE;
}
#endif
