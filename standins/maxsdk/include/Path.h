// File paths of the host (MaxSDK::Util::Path).
//
// Stand-in: an owned copy of the text; resolving makes it absolute against
// the current folder (the host would also search its asset folders) and
// keeps the result with the path until it is resolved again or changed.
#pragma once

#include "strbasic.h"
#include "strclass.h"
#include "utilexp.h"

namespace MaxSDK {
namespace Util {

class UtilExport Path {
public:
    Path();
    explicit Path(const MCHAR* path);
    Path(const Path& other);
    Path& operator=(const Path& other);
    ~Path();

    // The absolute form of the path; an empty path stays empty.
    const Path& GetResolvedAbsolutePath() const;
    // Never null.
    const MCHAR* GetCStr() const;

private:
    MSTR text;
    mutable Path* resolved;  // made by GetResolvedAbsolutePath
};

}  // namespace Util
}  // namespace MaxSDK
