/*
 * Checks how particle emitters become draw records. A visitor walks the manager's emitters and,
 * from controlFlags and placementWords, puts a record in the level's sorted list, in its order
 * table or nowhere. FillRecord builds the record and stores DrawEmitter in it, so a case can draw
 * by calling the callback itself. The last case goes through the level's hook, which steps the
 * emitters and queues them in one call.
 */
#include "../effects/emitter_test_support.h"

#include "scene/e_level.h"
#include "scene/e_levelemitters.h"
#include "scene/e_ordertable.h"

using namespace emittertest;

namespace levelemitters_test {

class LevelEmitters : public Emitters {
protected:
    static u32 Count(EOrderRecord* list)
    {
        u32 n = 0;
        for (; list; list = list->next)
            ++n;
        return n;
    }
};

TEST_F(LevelEmitters, AnEmitterThatIsNotDrawnIsNeverQueued)
{
    EParticleEmitter* e = Make(Payload());
    ASSERT_NE(e, nullptr);
    e->controlFlags &= ~EmitterControl::kDrawn;
    // The sorted list is requested too, so both places staying empty shows that the cleared drawn
    // flag outweighs the request.
    e->placementWords[2] = 1;
    ERLevel level;
    ESortedEmitterVisitor visitor(&level);
    EXPECT_EQ(manager->VisitEmitters(&visitor), 1);
    EXPECT_EQ(level.GetQueuedCount(), 0u);
    EXPECT_EQ(level.GetSortedList(), nullptr);
}

TEST_F(LevelEmitters, TheSortedListRequestQueuesUnderKey16384WithThePlacementsPriority)
{
    EParticleEmitter* sorted = Make(Payload());
    EParticleEmitter* plain = Make(Payload());
    ASSERT_NE(sorted, nullptr);
    ASSERT_NE(plain, nullptr);
    // The priority sits in the upper 16 bits: 0x00070000 >> 16 gives the 7 expected below.
    sorted->placementWords[0] = 0x00070000u;
    sorted->placementWords[2] = 1;
    ERLevel level;
    ESortedEmitterVisitor visitor(&level);
    // Two emitters are visited and the result is still 1, so it is not a count of emitters.
    EXPECT_EQ(manager->VisitEmitters(&visitor), 1);
    EOrderRecord* head = level.GetSortedList();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(Count(head), 1u);
    EXPECT_EQ(head->sortKey, 16384u);
    EXPECT_EQ(head->priority, 7);
    EXPECT_EQ(head->object, sorted);
    EXPECT_EQ(head->point, sorted->GetPosition()) << "no position source: its own position";
    ASSERT_NE(head->instance, nullptr);
    EXPECT_EQ(head->instance->GetViewAlpha(), 1.0f);
    EXPECT_EQ(level.GetQueuedCount(), 1u) << "the other goes to the order table";
    EXPECT_EQ(level.GetQueue()->object, plain);
    EXPECT_EQ(level.GetQueue()->sortKey, 0u);
}

TEST_F(LevelEmitters, ThePointIsThePositionSourceUnlessTheOwnPositionFlagIsSet)
{
    const f32 source[3] = {5, 6, 7};
    EParticleEmitter* e = Make(Payload());
    ASSERT_NE(e, nullptr);
    // The word holds an address and the record passes on that same address, so the array must
    // outlive the record.
    e->placementWords[1] = reinterpret_cast<uintptr_t>(source);
    EOrderRecord record;
    ESortedEmitterVisitor::FillRecord(e, record);
    EXPECT_EQ(record.point, source);
    // Word 1 still names the source, so this shows the flag winning over it.
    e->placementWords[3] = 1;
    ESortedEmitterVisitor::FillRecord(e, record);
    EXPECT_EQ(record.point, e->GetPosition());
    EXPECT_EQ(record.callback, &ESortedEmitterVisitor::DrawEmitter);
}

TEST_F(LevelEmitters, WithoutALevelNothingIsQueued)
{
    ASSERT_NE(Make(Payload()), nullptr);
    ESortedEmitterVisitor visitor(nullptr);
    EXPECT_EQ(manager->VisitEmitters(&visitor), 0);
}

TEST_F(LevelEmitters, TheRecordsDrawCallsTheEmittersDrawAndForgetsTheShader)
{
    EParticleEmitter* e = Make(Payload());
    ASSERT_NE(e, nullptr);
    e->Update(0.05f);
    QuadDevice device;
    ERenderContext context;
    context.device = &device;
    // Only a non-null value matters here; starting from null, the last check would prove nothing.
    context.lastShader = &context;
    EOrderRecord record;
    ESortedEmitterVisitor::FillRecord(e, record);
    record.callback(&context, &record);
    EXPECT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(context.lastShader, nullptr);
}

TEST_F(LevelEmitters, TheLevelStepsTheManagerAndQueuesItsEmittersThroughItsHook)
{
    ASSERT_EQ(ERLevel::sUpdateParticles, &EUpdateLevelEmitters);
    EParticleEmitter* e = Make(Payload());
    ASSERT_NE(e, nullptr);
    ERLevel level;
    ERLevel::sUpdateParticles(&level, 0.05f, &level.renderContext);
    EXPECT_EQ(e->emitted, 4);
    EXPECT_EQ(level.GetQueuedCount(), 1u);
}

} // namespace levelemitters_test
