// Particle update: moving, ageing and killing particles, the per-particle callback, the system update and
// the release of finished emitters.
#include "effects/e_particlesystem.h"

#include <initializer_list>

namespace {

constexpr f32 kDegreesToRadians = 0.0174532f;

enum class Rotation { kSpin, kFixed };

bool TurbulenceOn(const RParticleData& desc, f32 step)
{
    return step > 0.0f && desc.Turbulence(0) + desc.Turbulence(1) + desc.Turbulence(2) != 0.0f;
}

// A kick from the random direction table, scaled per axis by the description's turbulence.
void AddTurbulence(const RParticleData& desc, f32* velocity)
{
    const f32* direction = EParticleSystem::GetDirection(u32(EParticleSystem::Random() * 64.0f));
    for (u32 c = 0; c < 3; ++c)
        velocity[c] += direction[c] * desc.Turbulence(c);
}

// One Euler step of length h; the turbulence kick, when asked, lands after gravity and before the move.
void EulerStep(const ELocalEmitter* e, EParticle* p, f32 h, bool kick)
{
    const RParticleData& desc = e->desc;
    for (u32 c = 0; c < 3; ++c) {
        p->previous2[c] = p->previous[c];
        p->previous[c] = p->position[c];
    }
    const f32 gravityFactor = desc.GravityScale() * h;
    const f32 dragFactor = desc.Drag() * h;
    f32 move[3];
    for (u32 c = 0; c < 3; ++c) {
        p->velocity[c] += p->velocity[c] * dragFactor;
        move[c] = p->velocity[c] * h;
        p->velocity[c] += e->gravity[c] * gravityFactor;
    }
    if (kick)
        AddTurbulence(desc, p->velocity);
    for (u32 c = 0; c < 3; ++c)
        p->position[c] += move[c];
}

// The closed-form position from the birth state at the particle's age.
void BallisticPosition(const ELocalEmitter* e, const EParticle* p, f32* out)
{
    const f32 fall = e->desc.GravityScale() * p->age * p->age * 0.5f;
    for (u32 c = 0; c < 3; ++c)
        out[c] = p->position[c] + p->velocity[c] * p->age + e->gravity[c] * fall;
}

void CallParticle(ELocalEmitter* e, EParticle* p, const f32* position, Rotation rotation)
{
    if (!(e->flags & ELocalEmitter::kVisible) || e->culled != 0 || !e->onParticle)
        return;
    const RParticleData& desc = e->desc;
    const f32 t = p->age / p->life;
    f32 colour[4];
    EParticleSystem::ParticleColour(desc, t, colour);
    const f32 size = EParticleSystem::ParticleSize(desc, t);
    const f32 angle = rotation == Rotation::kFixed ? desc.BaseRotation() * kDegreesToRadians
                                                   : p->spin * p->age + p->spin + desc.BaseRotation();
    const f32 drawn[3] = {position[0], position[1], position[2]};
    e->onParticle(p, drawn, colour, e->userWord, angle, size);
}

// Walks the emitter's particles: ages each, returns those whose life has run out to the pool (no callback
// for them), moves the others with `move` and hands them to the per-particle callback.
template <typename Move> void WalkParticles(ELocalEmitter* e, f32 step, Rotation rotation, Move move)
{
    LL* list = e->particles;
    if (!list)
        return;
    list->SetCursor(list->GetHead());
    while (LLNode* node = list->GetCursor()) {
        list->SetCursor(node->next);
        EParticle* p = reinterpret_cast<EParticle*>(node);   // a particle starts with its link header
        p->age += step;
        if (p->age >= p->life) {
            LL::Unlink(list, node);
            LLPool::Free(EParticleSystem::GetParticlePool(), p);
            continue;
        }
        f32 drawn[3];
        move(p, drawn);
        CallParticle(e, p, drawn, rotation);
    }
}

} // namespace

void EParticleSystem::ParticleColour(const RParticleData& desc, f32 t, f32* colour)
{
    const f32 stop1 = desc.ColourStop1Time(), stop2 = desc.ColourStop2Time();
    u32 segment;
    f32 along;
    if (t <= stop1) {
        segment = 0;
        along = t * desc.ColourSegmentScale(0);
    } else if (t <= stop2) {
        segment = 1;
        along = (t - stop1) * desc.ColourSegmentScale(1);
    } else {
        segment = 2;
        along = (t - stop2) * desc.ColourSegmentScale(2);
    }
    for (u32 c = 0; c < 4; ++c) {
        const f32 from = desc.ColourStop(segment, c);
        colour[c] = from + (desc.ColourStop(segment + 1, c) - from) * along;
    }
}

f32 EParticleSystem::ParticleSize(const RParticleData& desc, f32 t)
{
    const f32 stop1 = desc.SizeStop1Time();
    // Stop 0 is the size at age 0. The original opened the second segment already at its start time, so a
    // description whose stop 1 lies at time 0 never showed stop 0, not even at birth; and its first segment
    // would scale 0 by a scale made for a length of 0.
    if (t <= 0.0f)
        return desc.SizeStop(0);
    if (t < stop1)
        return desc.SizeStop(0) + (desc.SizeStop(1) - desc.SizeStop(0)) * (t * desc.SizeSegmentScale(0));
    return desc.SizeStop(1) + (desc.SizeStop(2) - desc.SizeStop(1)) * ((t - stop1) * desc.SizeSegmentScale(1));
}

void EParticleSystem::UpdateStepped(ELocalEmitter* e, f32 step)
{
    const RParticleData& desc = e->desc;
    const bool kick = TurbulenceOn(desc, step) && e->turbulenceCounter >= desc.TurbulenceInterval();
    const f32 cap = step <= kSingleStepLimit ? step : kSubStep;
    WalkParticles(e, step, Rotation::kSpin, [&](EParticle* p, f32* drawn) {
        f32 remaining = step;
        bool stepped = false;
        for (;;) {
            if (remaining >= kSubStep) {
                EulerStep(e, p, cap, false);
            } else if (remaining > kDroppedRest) {
                EulerStep(e, p, remaining, false);
                break;
            } else if (remaining < 0.0f) {
                EulerStep(e, p, cap + remaining, false);
                break;
            } else {
                if (!stepped)
                    EulerStep(e, p, cap, false);
                break;
            }
            stepped = true;
            // A step so long (or infinite) that a sub-step no longer shortens it ends here.
            const f32 left = remaining - cap;
            if (!(left < remaining))
                break;
            remaining = left;
        }
        if (kick)
            AddTurbulence(desc, p->velocity);
        for (u32 c = 0; c < 3; ++c)
            drawn[c] = p->position[c];
    });
}

void EParticleSystem::UpdateSingleStep(ELocalEmitter* e, f32 step)
{
    const RParticleData& desc = e->desc;
    const bool kick = TurbulenceOn(desc, step) && e->turbulenceCounter >= desc.TurbulenceInterval();
    WalkParticles(e, step, Rotation::kSpin, [&](EParticle* p, f32* drawn) {
        EulerStep(e, p, step, kick);
        for (u32 c = 0; c < 3; ++c)
            drawn[c] = p->position[c];
    });
}

void EParticleSystem::UpdateBallistic(ELocalEmitter* e, f32 step)
{
    WalkParticles(e, step, Rotation::kSpin, [&](EParticle* p, f32* drawn) { BallisticPosition(e, p, drawn); });
}

void EParticleSystem::UpdateBallisticFixed(ELocalEmitter* e, f32 step)
{
    WalkParticles(e, step, Rotation::kFixed, [&](EParticle* p, f32* drawn) { BallisticPosition(e, p, drawn); });
}

void EParticleSystem::UpdateEmitterParticles(ELocalEmitter* e, f32 dt)
{
    if (!e)
        return;
    const f32 step = e->flags & ELocalEmitter::kPaused ? 0.0f : dt;
    EParticleSystem* system = e->system;
    if (e->onBeforeUpdate)
        e->onBeforeUpdate(e->userWord);
    const u32 descFlags = e->desc.Flags();
    if (descFlags & ELocalEmitter::kBallistic)
        UpdateBallistic(e, step);
    else if (descFlags & ELocalEmitter::kBallisticFixed)
        UpdateBallisticFixed(e, dt);   // these particles age even while the emitter is paused
    else if (descFlags & (ELocalEmitter::kOneModel | ELocalEmitter::kWeightedModels))
        UpdateSingleStep(e, step);
    else
        UpdateStepped(e, step);
    if (e->onAfterUpdate)
        e->onAfterUpdate(e->userWord);

    if (!(e->flags & ELocalEmitter::kFinished) || e->GetParticleCount() != 0)
        return;
    if (--e->graceUpdates > 0)
        return;
    if (e->onEnd)
        e->onEnd(e->endWord);
    DetachEmitter(system, e);
    DestroyEmitter(&e);
}

void EParticleSystem::Update(EParticleSystem* system, bool updateAll, f32 dt)
{
    EParticleSystem* s = system ? system : globalpsys;
    if (!s || !s->emitters)
        return;
    LL* list = s->emitters;
    list->SetCursor(list->GetHead());
    while (LLNode* node = list->GetCursor()) {
        list->SetCursor(node->next);
        ELocalEmitter* e = reinterpret_cast<ELocalEmitter*>(node->data);
        if (e && !(e->flags & ELocalEmitter::kPaused))
            UpdateEmitter(e, dt);
    }
    list->SetCursor(list->GetHead());
    while (LLNode* node = list->GetCursor()) {
        list->SetCursor(node->next);
        ELocalEmitter* e = reinterpret_cast<ELocalEmitter*>(node->data);
        if (e && (updateAll || e->flags & (ELocalEmitter::kFinished | ELocalEmitter::kAlwaysUpdate)))
            UpdateEmitterParticles(e, dt);
    }
}

void EParticleSystem::UpdateFrameSystems(f32 dt)
{
    for (EParticleSystem* s : {modelspsys, weatherpsys, globalpsys})
        if (s)
            Update(s, false, dt);
}
