// The host's rotations as a quaternion and as an angle about an axis,
// global names of the SDK that its headers bring in.
//
// Stand-in: no members (the plug-in does not use them); they are defined,
// not only declared, so that a plug-in type of the same name clashes here as
// it does against the SDK.
#pragma once

class Quat {
};

class AngAxis {
};
