/*
 * Steps the particle manager, then walks its emitters and turns the drawn ones into order-table
 * records; each carries its emitter and a callback that draws it when the record's turn comes.
 */
#include "scene/e_levelemitters.h"

#include "effects/e_particles.h"
#include "scene/e_instance.h"
#include "scene/e_level.h"
#include "scene/e_ordertable.h"

namespace {

// The instance of every emitter record: its view alpha stays 1.
EInstance& DummyInstance()
{
    static EInstance instance;
    return instance;
}

} // namespace

void ESortedEmitterVisitor::FillRecord(EParticleEmitter* emitter, EOrderRecord& record)
{
    const uintptr_t* words = emitter->placementWords;
    record.sortKey = words[2] ? kSortedKey : 0;
    // The s16 cast restores the sign of the upper half: 0xFFFE0005 shifts to 0xFFFE, giving
    // priority -2.
    record.priority = s32(s16(u16(u32(words[0]) >> 16)));
    const f32* source = reinterpret_cast<const f32*>(words[1]);
    record.point = (words[3] || !source) ? emitter->GetPosition() : source;
    // A bare pointer: the emitter must still exist when DrawEmitter runs.
    record.object = emitter;
    record.instance = &DummyInstance();
    record.callback = &ESortedEmitterVisitor::DrawEmitter;
}

int ESortedEmitterVisitor::Visit(EParticleEmitter* emitter)
{
    if (!mLevel)
        return 0;
    if (!emitter || !(emitter->controlFlags & EmitterControl::kDrawn))
        return 1;
    EOrderRecord record;
    FillRecord(emitter, record);
    if (emitter->placementWords[2])
        mLevel->InsertOrderTableEntry(record);
    else
        mLevel->QueueOrderTableInstance(record);
    return 1;
}

void ESortedEmitterVisitor::DrawEmitter(ERenderContext* context, EOrderRecord* record)
{
    EParticleEmitter* emitter = static_cast<EParticleEmitter*>(const_cast<void*>(record->object));
    if (!emitter || !context)
        return;
    emitter->Draw(context->device);
    // Draw gets only the device, not the context, so both are cleared lest later drawing rely on a
    // stale shader or pass.
    context->lastShader = nullptr;
    context->lastPass = nullptr;
}

void EUpdateLevelEmitters(ERLevel* level, f32 timeStep, ERenderContext*)
{
    EParticleManager* manager = EParticleManager::Get();
    // Stepped before the walk, so records are filled from the updated emitters.
    manager->Update(timeStep);
    ESortedEmitterVisitor visitor(level);
    manager->VisitEmitters(&visitor);
}
