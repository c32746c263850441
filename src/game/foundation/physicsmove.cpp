// The motion integrator (see foundation/physicsmove.h). Its trace lines ("PhysicsMove:", "vel=...",
// "overshot, landed", "close enough ... landed", "PhysicsGravitate:", "delta=...") went to a debug print
// that outputs nothing in this build, so they are not formatted at all.
#include "foundation/physicsmove.h"

#include <cmath>

#include "e_system.h"

namespace {

f32 Dot(const f32* a, const f32* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

f32 DistanceSquared(const f32* a, const f32* b)
{
    const f32 d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return Dot(d, d);
}

void Land(MotionBody& body, const f32* target)
{
    for (int i = 0; i < 3; ++i)
        body.position[i] = target[i];
}

} // namespace

void MotionBody::Clear()
{
    for (int i = 0; i < 3; ++i)
        position[i] = velocity[i] = acceleration[i] = 0.0f;
    damping = maxSpeed = pull = 0.0f;
}

u32 PhysicsMove(MotionBody& body, const f32* target)
{
    const f32 dt = ESystem::sFrameTime;
    for (int i = 0; i < 3; ++i)
        body.velocity[i] = body.velocity[i] * (1.0f - body.damping) + body.acceleration[i] * dt;

    const f32 speed = std::sqrt(Dot(body.velocity, body.velocity));
    if (speed > body.maxSpeed) {
        const f32 scale = body.maxSpeed / speed;
        for (int i = 0; i < 3; ++i)
            body.velocity[i] *= scale;
    }

    f32 step[3];
    for (int i = 0; i < 3; ++i)
        step[i] = body.velocity[i] * dt;
    const f32 stepLength = std::sqrt(Dot(step, step));

    // A step longer than the way left would pass the target: land when the target lies close to its line.
    if (target && std::sqrt(DistanceSquared(target, body.position)) < stepLength) {
        f32 direction[3] = {step[0], step[1], step[2]};
        if (stepLength != 0.0f)
            for (int i = 0; i < 3; ++i)
                direction[i] /= stepLength;
        const f32 toTarget[3] = {target[0] - body.position[0], target[1] - body.position[1],
                                 target[2] - body.position[2]};
        const f32 along = Dot(toTarget, direction);
        const f32 closest[3] = {body.position[0] + direction[0] * along, body.position[1] + direction[1] * along,
                                body.position[2] + direction[2] * along};
        if (DistanceSquared(closest, target) < kLandingDistanceSquared) {
            Land(body, target);
            return 1;
        }
    }

    for (int i = 0; i < 3; ++i)
        body.position[i] += step[i];

    if (target && DistanceSquared(body.position, target) < kLandingDistanceSquared) {
        Land(body, target);
        return 1;
    }
    return 0;
}

u32 PhysicsGravitate(MotionBody& body, const f32* target)
{
    f32 delta[3] = {target[0] - body.position[0], target[1] - body.position[1], target[2] - body.position[2]};
    const f32 distance = std::sqrt(Dot(delta, delta));
    // On the target the direction is the (zero) delta itself.
    const f32 scale = distance != 0.0f ? 1.0f / distance : 1.0f;
    for (int i = 0; i < 3; ++i)
        body.acceleration[i] = delta[i] * scale * body.pull;
    return PhysicsMove(body, target);
}
