// A simple motion integrator that moves a point toward a target, one step a frame: the selection marker and
// the character cursor move their points with it.
//
// `PhysicsMove` damps the velocity, adds the acceleration, clamps the speed, then steps the position by the
// velocity times the engine's frame time (ESystem::sFrameTime). With a target, a step that would pass it
// lands on it when the target lies within 0.1 of the step's line, and a position that ends within 0.1 of it
// snaps onto it; either answers 1. `PhysicsGravitate` first turns the pull strength into an acceleration
// toward the target. Neither allocates; the record is plain data, twelve floats in a fixed order.
#pragma once

#include "base/e_types.h"

struct MotionBody {
    f32 position[3];
    f32 velocity[3];
    f32 acceleration[3];
    f32 damping;        // fraction of the velocity removed each step
    f32 maxSpeed;
    f32 pull;           // acceleration toward the target (PhysicsGravitate)

    void Clear();       // all twelve to 0
};
static_assert(sizeof(MotionBody) == 48, "the motion record is twelve floats");

// Distance below which a point counts as on its target, squared.
inline constexpr f32 kLandingDistanceSquared = 0.01f;

// 1 when the body landed on the target (none: null), else 0.
u32 PhysicsMove(MotionBody& body, const f32* target);
// Accelerates toward the target with the body's pull strength, then moves.
u32 PhysicsGravitate(MotionBody& body, const f32* target);
