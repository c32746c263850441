// The passive-influence and want/fear primitives through the generic object's dispatcher: sources made and
// removed with their operands, motive deltas and their rate scale, the reaction animation, want/fear events
// reported to one or many neighbours, and a neighbour's want/fear tree changed.
#include <gtest/gtest.h>

#include "../objects/operand_fixture.h"
#include "../../support/wantfear_builders.h"
#include "simulator/navigation/influencesources.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/wantsfears.h"

namespace influencewants_test {

using namespace optest;

constexpr s16 kSetMotiveDelta = 29;
constexpr s16 kAnimateNew = 44;
constexpr s16 kPassiveInfluence = 65;
constexpr s16 kWantsAndFearsNotify = 66;
constexpr s16 kChangeWantFearTree = 67;

constexpr u8 kLiteral = WorldObjectImpl::kScopeLiteral;
constexpr u8 kTemp = WorldObjectImpl::kScopeTemp;
constexpr u8 kTempCode = 2;          // short operand code of temp 0
constexpr u8 kSecondTempCode = 3;    // temp 1

constexpr s32 Error(s32 code) { return -1000 - code; }
constexpr s16 Word(u8 high, u8 low) { return s16(u16((high << 8) | low)); }

// An object type's own animation table whose entry 3 is 0x5150.
class OwnTable : public TableView {
public:
    u32 GetAt(s32 index) const override { return index == 3 ? 0x5150u : 0u; }
};
OwnTable gOwnTable;
TableView* OwnTableOf(WorldObjectImpl*, s32) { return &gOwnTable; }

class InfluenceWantsTest : public OperandFixture {
protected:
    void SetUp() override
    {
        OperandFixture::SetUp();
        globals.Init();
        gWorldGlobals = &globals;
        sources = globals.GetAuxObject();
        ASSERT_NE(sources, nullptr);
        me = Place(1);
        other = Place(2);
        PushFrame(me, 2, {0, 3}, 0, source);
        gNeighborhood = &neighborhood;
        book.Rebuild();
    }
    void TearDown() override
    {
        book.Drop();
        AnimationIdTable::SetTypeTableQuery(nullptr);
        OperandFixture::TearDown();
    }

    s32 Run(s16 opcode, s16 a = 0, s16 b = 0, s16 c = 0, s16 d = 0)
    {
        const s16 operands[4] = {a, b, c, d};
        return RunPrimitive(me, opcode, operands);
    }
    void StackObject(s16 id) { me->GetTopFrame()->SetStackObject(id); }
    void Temp(s32 index, s16 value) { me->SetDefaultArgument(index, value); }

    // kPassiveInfluence on the object with that id, its radius in temp 0.
    s32 Influence(s16 objectId, u8 reactionOrClass, u8 shape, s16 radius, u8 flags)
    {
        Temp(0, radius);
        return Run(kPassiveInfluence, objectId, Word(kLiteral, reactionOrClass), Word(shape, kTempCode), Word(flags, 0));
    }
    // kSetMotiveDelta with literal rate and limit.
    s32 MotiveDelta(u8 flags, u8 motive, s16 rate, s16 limit)
    {
        return Run(kSetMotiveDelta, Word(kLiteral, kLiteral), Word(motive, flags), rate, limit);
    }
    // A neighbour with one want (100 + id) waiting for `count` events of that category: each answers 1 (0
    // from a neighbour whose want waits for another category). `target` and `value`, when not 0, are the
    // only event target and value the want matches.
    Neighbor* AddNeighbor(s32 id, u16 category, s32 count, u16 target = 0, s16 value = 0)
    {
        book.CategoryOf(category);
        wftest::Definition& definition = book.Define(u16(100 + id)).definitions[0];
        definition.category = category;
        definition.target = target;
        definition.amount = value;
        definition.comparison = 3;   // equal
        book.Rebuild();
        Neighbor* neighbor = new Neighbor();
        neighbor->SetId(s16(id));
        neighborhood.SetNeighborSlot(id, neighbor);
        waiting.push_back({neighbor, u16(100 + id), u16(count)});
        // The rebuilt database moved every want: the earlier neighbours' entries follow.
        for (const Waiting& w : waiting) {
            WantFear& entry = w.neighbor->GetWantsFears().GetEntry(0);
            entry = book.Entry(w.want);
            entry.SetCount(w.count);
        }
        return neighbor;
    }
    // An event category; its events carry a target (the first argument) when it has a placeholder type.
    void DefineEvent(u16 category, bool withTarget)
    {
        book.CategoryOf(category).placeholder = withTarget ? s8(WantFear::kPlaceholderPerson) : 0;
        book.Rebuild();
    }
    static u16 Remaining(const Neighbor* neighbor) { return neighbor->GetWantsFears().GetEntry(0).GetCount(); }

    struct Waiting {
        Neighbor* neighbor;
        u16       want;
        u16       count;
    };
    std::vector<Waiting> waiting;

    WorldGlobals      globals;
    InfluenceSources* sources = nullptr;
    Scripted*         me = nullptr;
    Scripted*         other = nullptr;
    Neighborhood      neighborhood;
    wftest::Book      book;
};

// ---- kPassiveInfluence --------------------------------------------------------------------------------

TEST_F(InfluenceWantsTest, PassiveInfluenceMakesASourceWithTheRadiusCappedAtThirtyTwo)
{
    struct Case {
        s16 radius;
        bool made;
        u8 stored;
    } const cases[] = {{40, true, 32}, {32, true, 32}, {1, true, 1}, {0, false, 0}, {-1, false, 0}, {-200, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        sources->RemoveSources(other);
        EXPECT_EQ(Influence(2, 9, 1, c.radius, 0x01), 1) << "true whether or not a source was made";
        EmitterSource* emitter = sources->FindEmitter(other);
        ASSERT_EQ(emitter != nullptr, c.made);
        if (emitter) {
            EXPECT_EQ(emitter->area.radius, c.stored);
            EXPECT_EQ(emitter->area.shape, 1);
            EXPECT_EQ(emitter->area.flags, 0x01);
            EXPECT_EQ(emitter->reaction, 9);
        }
    }
}

TEST_F(InfluenceWantsTest, PassiveInfluenceMakesAListenerAndShapeFiveRemovesBoth)
{
    EXPECT_EQ(Influence(2, 43, 3, 4, 0x04), 1);
    EXPECT_EQ(Influence(2, 7, 0, 4, 0), 1);
    ASSERT_NE(sources->FindListener(other), nullptr);
    EXPECT_EQ(sources->FindListener(other)->listenedClass, 43);
    ASSERT_NE(sources->FindEmitter(other), nullptr);
    EXPECT_EQ(Influence(2, 7, 0, 4, 0), 1) << "a second emitter is not made, and that is no failure";
    EXPECT_EQ(sources->GetEmitterCount(), 1u);

    EXPECT_EQ(Influence(2, 0, 5, 4, 0), 1);
    EXPECT_EQ(sources->FindListener(other), nullptr);
    EXPECT_EQ(sources->FindEmitter(other), nullptr);
    EXPECT_EQ(Influence(99, 7, 0, 4, 0), 1) << "no such object: nothing made";
    EXPECT_EQ(sources->GetEmitterCount(), 0u);
}

TEST_F(InfluenceWantsTest, PassiveInfluenceWithAnUnresolvableObjectClearsTheStackObject)
{
    // Temp 9 does not exist: error 2.
    EXPECT_EQ(Run(kPassiveInfluence, 9, Word(kTemp, 0), Word(0, kTempCode), 0), Error(2));
    EXPECT_EQ(me->GetTopFrame()->GetStackObject(), 0);
}

// ---- kSetMotiveDelta ----------------------------------------------------------------------------------

TEST_F(InfluenceWantsTest, SetMotiveDeltaStoresTheRateOverEighteenHundredForTheDriftingMotives)
{
    ASSERT_TRUE(sources->AddSource(me, 0, 3, 2, 0));
    EXPECT_EQ(MotiveDelta(0x02, 7, 1800, 80), 1);
    EmitterSource* emitter = sources->FindEmitter(me);
    ASSERT_EQ(emitter->deltas.size(), 1u);
    EXPECT_EQ(emitter->deltas[0].motive, 7);
    EXPECT_FLOAT_EQ(emitter->deltas[0].rate, 1.0f);
    EXPECT_FLOAT_EQ(emitter->deltas[0].limit, 80.0f);

    // The rate and the limit come through their operands: temps here.
    Temp(0, -900);
    Temp(1, -50);
    EXPECT_EQ(Run(kSetMotiveDelta, Word(kTemp, kTemp), Word(15, 0x02), 0, 1), 1);
    ASSERT_EQ(emitter->deltas.size(), 2u);
    EXPECT_FLOAT_EQ(emitter->deltas[1].rate, -0.5f);
    EXPECT_FLOAT_EQ(emitter->deltas[1].limit, -50.0f);

    for (u8 motive : {0, 3, 10, 11, 12, 13, 16, 255}) {
        SCOPED_TRACE(int(motive));
        EXPECT_EQ(MotiveDelta(0x02, motive, 60, 10), Error(26));
    }
    for (u8 motive : {4, 5, 6, 8, 9, 14}) {
        SCOPED_TRACE(int(motive));
        EXPECT_EQ(MotiveDelta(0x02, motive, 60, 10), 1);
    }
    EXPECT_EQ(emitter->deltas.size(), 8u);
}

TEST_F(InfluenceWantsTest, SetMotiveDeltaOnTheStackObjectClearsOrSkipsAnObjectWithoutAnEmitter)
{
    EXPECT_EQ(MotiveDelta(0x04, 7, 60, 10), 1) << "no emitter: true, nothing added";
    EXPECT_EQ(sources->FindEmitter(other), nullptr);
    ASSERT_TRUE(sources->AddSource(other, 0, 3, 2, 0));
    EXPECT_EQ(MotiveDelta(0x04, 7, 60, 10), 1);
    EXPECT_EQ(sources->FindEmitter(other)->deltas.size(), 1u);
    EXPECT_EQ(MotiveDelta(0x04 | 0x01, 12, 0, 0), 1) << "clearing reads no motive";
    ASSERT_NE(sources->FindEmitter(other), nullptr) << "the emitter stays";
    EXPECT_TRUE(sources->FindEmitter(other)->deltas.empty());

    // Neither owner flag: -1 with no code stored.
    const s16 operands[4] = {Word(kLiteral, kLiteral), Word(7, 0x01), 60, 10};
    me->ClearErrorCode();
    TreeErrorFlag = 0;
    EXPECT_EQ(me->ExecutePrimitive(me->GetTopFrame(), kSetMotiveDelta, operands), -1);
    EXPECT_EQ(me->GetErrorCode(), 0);
    EXPECT_EQ(TreeErrorFlag, 0u);
}

// ---- kAnimateNew --------------------------------------------------------------------------------------

TEST_F(InfluenceWantsTest, AnimateNewSetsTheTargetsReactionAnimationFromTheReference)
{
    AnimationIdTable::SetTypeTableQuery(&OwnTableOf);
    ASSERT_TRUE(sources->AddSource(other, 0, 3, 2, 0));
    EXPECT_EQ(Run(kAnimateNew, 3, Word(0, 5), Word(0, 0)), 1);
    EXPECT_EQ(sources->FindEmitter(other)->reactionAnimation, 0x5150u);

    // The index from frame argument 1 (which holds 3), for me: I have no emitter, which is no failure.
    EXPECT_EQ(Run(kAnimateNew, 1, Word(0, 4), Word(0, 0x04)), 1);
    ASSERT_TRUE(sources->AddSource(me, 0, 3, 2, 0));
    EXPECT_EQ(Run(kAnimateNew, 1, Word(0, 4), Word(0, 0x04)), 1);
    EXPECT_EQ(sources->FindEmitter(me)->reactionAnimation, 0x5150u);

    for (u8 target : {0, 1, 3, 6}) {
        SCOPED_TRACE(int(target));
        EXPECT_EQ(Run(kAnimateNew, 3, Word(0, target), 0), Error(5));
    }
    // An index the table does not have: -1 and no code.
    const s16 operands[4] = {7, Word(0, 5), 0, 0};
    me->ClearErrorCode();
    EXPECT_EQ(me->ExecutePrimitive(me->GetTopFrame(), kAnimateNew, operands), -1);
    EXPECT_EQ(me->GetErrorCode(), 0);
    EXPECT_EQ(sources->FindEmitter(other)->reactionAnimation, 0x5150u);
}

// ---- kWantsAndFearsNotify and kChangeWantFearTree -----------------------------------------------------

TEST_F(InfluenceWantsTest, NotifyingEveryNeighbourLeavesTheBestAnswerInTempSeven)
{
    DefineEvent(40, true);
    DefineEvent(42, false);
    const Neighbor* a = AddNeighbor(1, 41, 20);   // waits for another event: answers 0
    const Neighbor* b = AddNeighbor(2, 40, 9, 77, 88);
    const Neighbor* c = AddNeighbor(3, 41, 20);
    const Neighbor* d = AddNeighbor(4, 42, 9, 0, 88);
    StackObject(-1);
    Temp(0, 77);
    Temp(1, 88);
    EXPECT_EQ(Run(kWantsAndFearsNotify, 40, Word(kTempCode, kSecondTempCode)), 1);
    EXPECT_EQ(me->GetDefaultArgument(7), 1) << "the best answer, whichever neighbour gave it";
    // Only an event about 77 with value 88 matches the want of neighbour 2: both arguments were taken.
    EXPECT_EQ(Remaining(b), 8);
    EXPECT_EQ(Remaining(a), 20);
    EXPECT_EQ(Remaining(c), 20);
    // A category without a placeholder still takes the value, which the want of neighbour 4 compares.
    EXPECT_EQ(Run(kWantsAndFearsNotify, 42, Word(kTempCode, kSecondTempCode)), 1);
    EXPECT_EQ(Remaining(d), 8);
    EXPECT_EQ(me->GetDefaultArgument(7), 1);
}

TEST_F(InfluenceWantsTest, NotifyingOneNeighbourOrNoneAndUnknownEvents)
{
    DefineEvent(40, false);
    AddNeighbor(1, 40, 5);
    AddNeighbor(2, 41, 9);
    StackObject(1);
    Temp(7, -3);
    EXPECT_EQ(Run(kWantsAndFearsNotify, 40, 0), 1);
    EXPECT_EQ(me->GetDefaultArgument(7), 1);
    StackObject(2);
    EXPECT_EQ(Run(kWantsAndFearsNotify, 40, 0), 1);
    EXPECT_EQ(me->GetDefaultArgument(7), 0) << "only the named neighbour is asked";

    StackObject(0);
    EXPECT_EQ(Run(kWantsAndFearsNotify, 40, 0), Error(56));
    StackObject(7);
    EXPECT_EQ(Run(kWantsAndFearsNotify, 40, 0), Error(56));
    StackObject(1);
    EXPECT_EQ(Run(kWantsAndFearsNotify, 43, 0), Error(89));   // no such category

    // The people on the lot: none here, so nobody answers.
    StackObject(-2);
    Temp(7, -3);
    EXPECT_EQ(Run(kWantsAndFearsNotify, 40, 0), 1);
    EXPECT_EQ(me->GetDefaultArgument(7), 0);
}

TEST_F(InfluenceWantsTest, ChangingAWantFearTreeAnswersWhetherTheTreeExists)
{
    book.Define(12);
    Neighbor* neighbor = AddNeighbor(4, 40, 1);
    auto holds = [neighbor](u16 want) {
        for (s32 position = 0; position < WantsFears::kPoolSize; ++position)
            if (neighbor->GetWantsFears().GetEntry(position).GetWantId() == want)
                return true;
        return false;
    };
    Temp(0, 4);
    EXPECT_EQ(Run(kChangeWantFearTree, 12, 0, Word(kTemp, 0)), 1);
    EXPECT_TRUE(holds(12)) << "the neighbour took want 12";
    EXPECT_EQ(Run(kChangeWantFearTree, 13, 0, Word(kTemp, 0)), 0);
    EXPECT_FALSE(holds(13));
    EXPECT_EQ(Run(kChangeWantFearTree, 12, 5, Word(kLiteral, 0)), Error(56));
}

} // namespace influencewants_test
