// The animation controller's geometry and frame rules that need nothing but numbers: the facing of the
// simulation's eight directions, the world place of a fine position, the turn target's reset rule, the speed
// of a frame, the boxes of a posed person and its shadow, the body's direction, and the six shared bone
// masks that restrict overlay tracks to parts of the body.
//
// Units: positions are fine floor units (16 to a tile); angles are radians in (-pi, pi]. The world position
// of the fine pair takes x from positionY and y from positionX (the simulation's pair is stored crosswise).
#pragma once

#include "base/e_types.h"
#include "math/e_bound.h"
#include "math/e_vector.h"

namespace kinpose {

constexpr f32 kNoFacing = -10000.0f;                     // no target facing, no turn start

f32      WrapAngle(f32 angle);                           // into (-pi, pi]
f32      FacingOfDirection(s32 direction);               // (d - 2) x -pi/4, wrapped
EVector3 WorldPosition(f32 positionX, f32 positionY);   // (positionY / 16, positionX / 16, 0)

// A new turn target: when one is set and the wrapped difference to the new one exceeds pi/8, the turn's
// start facing is forgotten. Then the target is the new angle.
void     SetTargetFacing(f32 angle, f32* targetFacing, f32* walkStartFacing);

// What stops a person's animation for a frame: a paused simulation, a half-done object pass, the hold flag,
// or an animation load pending while the person is not walking a route.
struct FrameSpeedInputs {
    bool paused = false;
    bool passPending = false;
    bool held = false;
    u32  pendingLoads = 0;
    bool walking = false;
    f32  multiplier = 1.0f;                              // the simulation's speed multiplier
};
f32      FrameSpeed(const FrameSpeedInputs& in);

// Animation time of a frame in whole-unit terms: frame time x 1000 x speed x the personal factor.
f32      EventAdvance(f32 frameTime, f32 speed, f32 animSpeedFactor);

// The instance's box is the cube around the posed sphere; the shadow's is three radii across and 0..1 high.
void     InstanceBounds(const EBoundSphere& sphere, EBoundBox* out);
void     ShadowBounds(const EBoundSphere& sphere, EBoundBox* out);

// The third axis of the body centre's matrix laid flat and normalised; a zero direction stays zero.
EVector3 BodyDirection(const EVector3& thirdAxis);

// The skeleton bones a controller tracks, by the person's body kind: 0 the bone held objects follow, 1 the
// head, 2 the body centre, 3 the second bone of the head turn. Kinds 2 and 3 have their own skeleton.
void     BoneIndices(s32 bodyKind, s32 out[4]);

// The bone masks: 58 weights each, 0.0 or 1.0, shared by all controllers and filled when live mode starts.
constexpr u32 kBoneCount = 58;
struct BoneMasks {
    f32 carry[kBoneCount];            // 47-54: the carry overlay
    f32 arm[kBoneCount];              // 39-43: the carry controller's prop pose
    f32 twoArmCarry[kBoneCount];      // 39-43, 47-51: the two-armed carry
    f32 mood[kBoneCount];             // 16: the mood overlay
    f32 effect[kBoneCount];           // 57: the fx overlay
    f32 upperBody[kBoneCount];        // 12-16, 39-43, 47-51: gestures, looks and reactions
};
extern BoneMasks gBoneMasks;
void     FillBoneMasks();

} // namespace kinpose
