// Particle emission: the per-update emitter step and the birth of particles on the emission shapes.
#include <cmath>

#include "effects/e_particlesystem.h"
#include "math/e_vector.h"
#include "math/e_angles.h"

namespace {
using EMath::kPi;
using EMath::kTwoPi;


// A float truncated towards zero, held to the range of s32 (a stored rate or cap can be anything).
s32 Truncate(f32 value)
{
    // NaN fails every comparison, so it enters this branch and becomes 0, while values at or below
    // the minimum give the minimum. The range tests come first because converting an out-of-range
    // float is undefined.
    if (!(value > -2147483648.0f))
        return value != value ? 0 : -2147483647 - 1;
    if (value >= 2147483648.0f)
        return 2147483647;
    return s32(value);
}

// A direction around local +y: the cone whose half-angle has tangent spread / 10.
void SpreadDirection(f32 angle, f32 offset, bool keepX, bool keepZ, f32* direction)
{
    // The offset is measured against the fixed 10 along y: an offset of 10 leans the direction 45
    // degrees. Dropping one axis flattens the cone into a fan.
    direction[0] = keepX ? offset * std::cos(angle) : 0.0f;
    direction[1] = 10.0f;
    direction[2] = keepZ ? offset * std::sin(angle) : 0.0f;
    direction[3] = 1.0f;
    EVector3::NormalizeOrKeep(direction);
}

// v times the 3x3 part of a row-major matrix (row vectors, no translation).
void Turn(const f32* matrix, const f32* v, f32* out)
{
    for (u32 c = 0; c < 3; ++c)
        out[c] = v[0] * matrix[c] + v[1] * matrix[4 + c] + v[2] * matrix[8 + c];
}

} // namespace

// One step of an emitter: age and stop conditions first, then gravity, then emission, and the
// turbulence counter last.
void EParticleSystem::UpdateEmitter(ELocalEmitter* e, f32 dt)
{
    if (!e || !(e->flags & ELocalEmitter::kActive))
        return;
    const RParticleData& desc = e->desc;
    const u32 descFlags = desc.Flags();
    e->age += dt;
    // A negative duration never ends the emission.
    if (descFlags & ELocalEmitter::kEmitDuration && e->emitDuration >= 0.0f && e->age > e->emitDuration)
        e->flags |= ELocalEmitter::kFinished | ELocalEmitter::kEmissionStopped;
    if (descFlags & ELocalEmitter::kStopTime && e->age > desc.StopTime()) {
        // Only the next update is turned away at the top; the rest of this one still runs,
        // emission included.
        e->flags &= ~ELocalEmitter::kActive;
        if (e->onStop)
            e->onStop(e->stopWord);
    }
    const f32* gravity = GetGravity();
    e->gravity[0] = gravity[0];
    e->gravity[1] = gravity[1];
    e->gravity[2] = gravity[2];

    if (!(e->flags & ELocalEmitter::kEmissionStopped)) {
        // Called before the rate is read, so a change it makes to emitRate already counts in this
        // update.
        if (e->onBeforeSpawn)
            e->onBeforeSpawn(e->spawnWord);
        const f32 n = e->emitRate * dt;
        s32 whole = Truncate(n);
        // The fraction is carried between updates: at rate 30 and a step of 1/60 each update adds
        // 0.5, so every second one emits a particle.
        e->emitRemainder += n - f32(whole);
        if (e->emitRemainder >= 1.0f) {
            whole += whole < 2147483647 ? 1 : 0;
            e->emitRemainder = 0.0f;   // what lies above 1 is dropped, not carried
        }
        // The sum is made in 64 bits so that a huge rate cannot overflow it. With a cap of 100 and
        // 98 alive, a request for 5 becomes 2. If the cap has fallen below the number alive the
        // result is negative, and Emit ignores it.
        const s64 cap = Truncate(e->maxParticles);
        const s64 alive = e->GetParticleCount();
        if (s64(whole) + alive > cap)
            whole = s32(cap - alive < -2147483647 ? -2147483647 : cap - alive);
        if (whole != 0)
            Emit(e, whole);
    }

    // The counter is reset before it is raised, so an interval of 3 gives 1, 2, 3, 1 and so on.
    if (e->turbulenceCounter >= desc.TurbulenceInterval())
        e->turbulenceCounter = 0.0f;
    e->turbulenceCounter += 1.0f;
}

// Takes particles from the pool, shapes and launches them, and links them into the emitter's list.
// The result is 0 on every path, so it does not tell how many were born.
int EParticleSystem::Emit(ELocalEmitter* e, s32 count)
{
    if (!e || !e->particles || count <= 0)
        return 0;
    // The limit is also the size of the local array below.
    if (count > kMaxEmitPerCall)
        count = kMaxEmitPerCall;

    // Every particle is taken before any is set up; a pool that runs dry ends the request quietly.
    EParticle* taken[kMaxEmitPerCall];
    s32 got = 0;
    while (got < count) {
        EParticle* p = static_cast<EParticle*>(LLPool::Alloc(GetParticlePool()));
        if (!p)
            break;
        taken[got++] = p;
    }

    const RParticleData& desc = e->desc;
    const u32 descFlags = desc.Flags();
    for (s32 i = 0; i < got; ++i) {
        EParticle* p = taken[i];
        // One draw sets the frame, the speed, the spin and the life.
        const f32 r = Random();
        // The same r also drives speed, spin and life, so these are correlated: with ordinary
        // ranges a fast particle is also a long-lived one. Without weights, r = 0.7 and 4 frames
        // give frame 2.
        if (descFlags & ELocalEmitter::kRandomFrame) {
            if (descFlags & ELocalEmitter::kWeightedModels)
                PickWeightedFrame(p, desc, r);
            else
                p->frame = std::trunc(r * f32(desc.FrameCount()));
        } else {
            p->frame = 0.0f;
        }
        f32 position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        f32 direction[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        p->life = 0.0f;
        switch (desc.ShapeKind()) {
        case 0: ShapePlane(e, position, direction); break;
        case 1: ShapeEllipsoid(e, position, direction); break;
        case 2: ShapeCone(e, position, direction); break;
        case 3: ShapeCylinder(e, position, direction); break;
        default:
            // A shape the runtime does not know needs the owner's; without it the particle is not born.
            if (!e->onShape) {
                // The particle is not linked into the list yet, so returning it to the pool is
                // enough.
                LLPool::Free(GetParticlePool(), p);
                continue;
            }
            e->onShape(e, position, direction);
            break;
        }
        const f32 speed = desc.SpeedMin() + r * (desc.SpeedMax() - desc.SpeedMin());
        const f32 velocity[3] = {direction[0] * speed, direction[1] * speed, direction[2] * speed};
        Turn(e->matrix, velocity, p->velocity);
        p->age = 0.0f;
        // Maps r from 0..1 to plus or minus the range: with a range of 4, r = 0.25 gives -2.
        p->spin = r * 2.0f * desc.SpinRange() - desc.SpinRange();
        p->life = desc.LifeMin() + r * (desc.LifeMax() - desc.LifeMin());
        if (p->life <= 0.0f)
            p->life = desc.LifeMax() * 0.5f;
        Turn(e->matrix, position, p->position);
        // Rotation and scale of the matrix were applied either way; a local-space emitter only
        // leaves out the translation, so its particles stay relative to its origin.
        if (!(e->flags & ELocalEmitter::kLocalSpace)) {
            p->position[0] += e->matrix[12];
            p->position[1] += e->matrix[13];
            p->position[2] += e->matrix[14];
        }
        LL::LinkAtHead(e->particles, &p->link);
        // Both earlier positions start at the birth point, so the particle begins with no apparent
        // movement behind it.
        for (u32 c = 0; c < 3; ++c)
            p->previous[c] = p->previous2[c] = p->position[c];
    }
    return 0;
}

// A flat rectangle centred on the origin at y = 0: with sizeA 4, a draw of 0.25 gives x = -1.
void EParticleSystem::ShapePlane(ELocalEmitter* e, f32* position, f32* direction)
{
    const RParticleData& desc = e->desc;
    const f32 a = Random(), b = Random(), c = Random(), d = Random();
    const f32 sizeA = desc.ShapeSizeA(), sizeB = desc.ShapeSizeB();
    position[0] = a * sizeA - sizeA * 0.5f;
    position[1] = 0.0f;
    position[2] = b * sizeB - sizeB * 0.5f;
    const u32 flags = desc.Flags();
    SpreadDirection(c * kTwoPi, d * desc.Spread(), !(flags & ELocalEmitter::kNoSpreadX),
                    !(flags & ELocalEmitter::kNoSpreadZ), direction);
}

// Points lie on the surface, with radius A along x and B along y and z. The direction runs from
// the centre through the point, and the spread is not used.
void EParticleSystem::ShapeEllipsoid(ELocalEmitter* e, f32* position, f32* direction)
{
    const RParticleData& desc = e->desc;
    const f32 a = Random(), b = Random();
    const f32 u = a * kPi, t = b * kTwoPi;
    position[0] = desc.ShapeSizeA() * std::sin(t) * std::cos(u);
    position[1] = desc.ShapeSizeB() * std::cos(t);
    position[2] = desc.ShapeSizeB() * std::sin(t) * std::sin(u);
    for (u32 i = 0; i < 3; ++i)
        direction[i] = position[i];
    direction[3] = 1.0f;
    EVector3::NormalizeOrKeep(direction);
}

// The side of a cone with base radius A at y = 0 and its tip at height B. With A = 2, B = 6 and a
// draw of 0.25, the height is 1.5 and the radius 1.5.
void EParticleSystem::ShapeCone(ELocalEmitter* e, f32* position, f32* direction)
{
    const RParticleData& desc = e->desc;
    const f32 sizeA = desc.ShapeSizeA(), sizeB = desc.ShapeSizeB();
    const f32 a = Random(), b = Random();
    const f32 h = a * sizeB, t = b * kTwoPi;
    // h / B is a itself; written as the ratio it would divide by a zero height.
    const f32 radius = sizeA - sizeA * (sizeB != 0.0f ? h / sizeB : a);
    position[0] = radius * std::cos(t);
    position[1] = h;
    position[2] = radius * std::sin(t);
    const f32 c = Random(), d = Random();
    // Both axes are kept here; the no-spread flags act only on the plane shape.
    SpreadDirection(c * kTwoPi, d * desc.Spread(), true, true, direction);
}

// Points lie on the wall, and the direction runs from the centre of the base, so it leans upwards
// with height: level at the bottom, 45 degrees where the height equals the radius.
void EParticleSystem::ShapeCylinder(ELocalEmitter* e, f32* position, f32* direction)
{
    const RParticleData& desc = e->desc;
    const f32 a = Random(), b = Random();
    const f32 h = a * desc.ShapeSizeB(), t = b * kTwoPi;
    position[0] = desc.ShapeSizeA() * std::cos(t);
    position[1] = h;
    position[2] = desc.ShapeSizeA() * std::sin(t);
    for (u32 i = 0; i < 3; ++i)
        direction[i] = position[i];
    direction[3] = 1.0f;
    EVector3::NormalizeOrKeep(direction);
}

// Walks the running sum of the percent weights. With 50, 30 and 20, r = 0.6 looks for 60, passes
// 50 and stops at 80, entry 1. If the weights add up to less than the target, frame 0 is used.
void EParticleSystem::PickWeightedFrame(EParticle* p, const RParticleData& desc, f32 r)
{
    const f32 target = r * 100.0f;
    f32 sum = 0.0f;
    for (u32 i = 0; i < desc.EntryCount(); ++i) {
        sum += desc.EntryWeight(i);
        // The comparison is strict so that an entry of weight 0 is not picked, even when r is 0.
        if (target < sum) {
            p->frame = f32(i);
            return;
        }
    }
    p->frame = 0.0f;
}
