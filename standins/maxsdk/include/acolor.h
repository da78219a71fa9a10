// The host's colour with alpha, a global name of the SDK that its headers
// bring in.
//
// Stand-in: no members (the plug-in does not use it); it is defined, not
// only declared, so that a plug-in type of the same name clashes here as it
// does against the SDK.
#pragma once

class AColor {
};
