// What differs between the host releases the plug-in is built for, in one
// place: every test of the SDK's release number is in this header, inside a
// small function named for what it does, and the rest of the plug-in calls
// these instead of testing a release itself. It tests the SDK's own
// MAX_RELEASE (plugapi.h), so it builds against the real SDK and the
// stand-in alike. A new release that changes a declaration the plug-in uses
// gets its KOV_MAX_<year>_OR_LATER here and its form in the function that
// wraps that declaration.
#pragma once

#include "MaxIncludes.h"

// Whether the SDK is that of the 2022 host or a later one.
#define KOV_MAX_2022_OR_LATER (MAX_RELEASE >= 24000)

// A class descriptor with the members that later releases add to ClassDesc
// answered from those every release has: the non-localised class name
// (2022) is the class name, which the plug-in does not translate.
class ClassDescOfRelease : public ClassDesc {
public:
#if KOV_MAX_2022_OR_LATER
    const MCHAR* NonLocalizedClassName() override { return ClassName(); }
#endif
};

// The identity matrix. Up to 2021 a default Matrix3 is unset; from 2022 on
// it is the identity, and IdentityMatrix is gone.
inline Matrix3 IdentityMatrix3()
{
#if KOV_MAX_2022_OR_LATER
    return Matrix3();
#else
    Matrix3 m;
    m.IdentityMatrix();
    return m;
#endif
}

// Row i (0 to 3) of the matrix: through operator[] up to 2021, GetRow from
// 2022 on, when the rows became private.
inline Point3 MatrixRow(const Matrix3& m, int i)
{
#if KOV_MAX_2022_OR_LATER
    return m.GetRow(i);
#else
    return m[i];
#endif
}

// The system unit's type (UNITS_*) and scale: GetMasterUnitInfo up to 2021,
// GetSystemUnitInfo from 2022 on.
inline void SystemUnitInfo(int* type, float* scale)
{
#if KOV_MAX_2022_OR_LATER
    GetSystemUnitInfo(type, scale);
#else
    GetMasterUnitInfo(type, scale);
#endif
}

// The name of sub-map slot i of owner in English, whatever the user's
// language. From 2022 on the host answers the localised name unless asked
// for the other; up to 2021 it has only the one name.
inline MSTR NonLocalizedSlotName(MtlBase* owner, int i)
{
#if KOV_MAX_2022_OR_LATER
    return owner->GetSubTexmapSlotName(i, false);
#else
    return owner->GetSubTexmapSlotName(i);
#endif
}

// The custom attribute's name as its definition gives it, not translated;
// from 2022 on the query takes whether to translate it.
inline const MCHAR* NonLocalizedName(CustAttrib* attrib)
{
#if KOV_MAX_2022_OR_LATER
    return attrib->GetName(false);
#else
    return attrib->GetName();
#endif
}

// Runs the plug-in's own MAXScript text, errors not kept quiet, quiet ones
// logged; whether it ran. From 2022 on the call says which kind of source
// the text is: ours, not a script embedded in a scene file.
inline BOOL RunOwnScript(const MCHAR* text)
{
#if KOV_MAX_2022_OR_LATER
    return ExecuteMAXScriptScript(text, MAXScript::ScriptSource::NonEmbedded, FALSE, nullptr, TRUE);
#else
    return ExecuteMAXScriptScript(text, FALSE, nullptr, TRUE);
#endif
}
