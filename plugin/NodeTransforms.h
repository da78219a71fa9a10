// A node's transforms as the scene can carry them: the transform a node's
// group writes when the host's has no inverse, and the matrix that takes a
// node's mesh into the node's own space without inverting one that has none.
#pragma once

#include "MaxIncludes.h"

// The matrix nearest to m that has an inverse (IsInvertible): m itself when
// it has one. Otherwise each axis whose part outside the other axes is
// shorter than 2^-20 of the longest axis (or of 1, when that is shorter) is
// given a part that long, in its own direction or, where it has none, at a
// right angle to the others; the translation is kept. So a node scaled to 0
// keeps its place, with its axes 2^-20 long, and one flattened along z gets
// a z axis 2^-20 long, at a right angle to x and y. m must be finite; the
// result may still have no inverse when m's values are near the float
// range's end.
Matrix3 NearestInvertible(const Matrix3& m);

// The node's world transform at t (nodeTM, its GetNodeTM(t)) as the node's
// group writes it: nodeTM itself, or, when nodeTM is finite but has no
// inverse and one is needed, NearestInvertible(nodeTM), which sets replaced.
// One is needed for the keys of a transform animation (keyed), and for a
// mesh that the host gives outside the node's space (the world space of a
// space-warped object), which only the inverse takes into it.
Matrix3 WrittenNodeTM(INode* node, TimeValue t, const Matrix3& nodeTM, bool keyed, bool& replaced);

// The node's object offset: the place of its object in the node's own
// space, as the host keeps it (scaled, rotated, then moved).
Matrix3 ObjectOffsetTM(INode* node);

// M, from the space of the object that EvalWorldState(t) gives into the
// node's own space: (the node's object transform at t) x the inverse of its
// transform at t. Without that inverse: a space-warped object's vertices,
// which are in world space, go through the inverse of the transform that
// the node writes instead (WrittenNodeTM), and any other object's through
// the node's object offset, so that they keep their shape.
Matrix3 ObjectToNodeMatrix(INode* node, TimeValue t);
