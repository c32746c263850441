// The director's interpolated camera move: how long it lasts and the frame at a point of it.
//
// A move goes from a start frame to a target frame (row-vector matrices: the third row the camera's back
// axis, the fourth its position) and from a start to a target field of view. The point the camera looks at
// on the pivot plane (z = pivot height) travels in a straight line while the rotation turns through
// quaternions. Application thread only.
#pragma once

#include "base/e_types.h"
#include "math/e_matrix.h"

// Seconds a move lasts: `value` itself when `byDuration`, else the largest of the translation distance, the
// rotation distance (the length of the difference of the two rotations as quaternions) and the field-of-view
// difference, each divided by `value` as a speed. A speed of 0 or less gives 0: the move arrives at once.
f32 CameraMoveDuration(const EMatrix4& start, const EMatrix4& target, f32 startFov, f32 targetFov, f32 value,
                       bool byDuration);

// The frame at t (0..1) of a move; at t >= 1 (or a duration of 0 or less, which the caller passes as t = 1)
// the target itself.
void CameraMoveFrame(EMatrix4& out, const EMatrix4& start, const EMatrix4& target, f32 pivotHeight, f32 t);
