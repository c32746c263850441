// The level's effect emitters: once a frame, at the end of view 0, the particle manager is stepped and its
// drawn emitters are queued with the transparent geometry, each as one order-table record.
//
// A record takes its place from the emitter's four placement words: sort priority (upper half of the
// first), position source (a pointer to three floats), sorted-list request and own-position flag. With the
// sorted-list request it goes to the level's sorted list under key 16384, otherwise to the order table;
// its point is the position source unless there is none or the own-position flag is set (then the
// emitter's own position). Its draw calls the emitter's Draw with the context's device and forgets the
// shader last applied. Application thread.
#pragma once

#include "base/e_types.h"
#include "effects/e_particleemitter.h"

class ERLevel;
struct ERenderContext;
struct EOrderRecord;

class ESortedEmitterVisitor : public EEmitterVisitor {
public:
    static constexpr u32 kSortedKey = 16384;

    explicit ESortedEmitterVisitor(ERLevel* level) : mLevel(level) {}
    int Visit(EParticleEmitter* emitter) override;   // 0 without a level

    static void FillRecord(EParticleEmitter* emitter, EOrderRecord& record);
    static void DrawEmitter(ERenderContext* context, EOrderRecord* record);

private:
    ERLevel* mLevel;
};

// The level's particle step (ERLevel::sUpdateParticles): the manager's update, then the sorted-emitter walk.
void EUpdateLevelEmitters(ERLevel* level, f32 timeStep, ERenderContext* context);
