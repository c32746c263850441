// Waiting, random numbers, breakpoints and update requests through the generic object's dispatcher: the
// idle countdown in the argument and in the scheduler's sleep counter, an early wake, the draws of the
// simulation's generator into every kind of destination, the breakpoint's read, and what each update request
// reaches.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "../../support/simulation_draws.h"
#include "../objects/operand_fixture.h"
#include "foundation/random.h"
#include "heap_test_support.h"
#include "simulator/core/messagelistener.h"
#include "simulator/interpreter/treeerrors.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/world/worldmanager.h"

namespace idleupdate_test {

using namespace optest;
using Scope = WorldObjectImpl::OperandScope;

// Opcodes of the primitives under test; the dispatcher selects by these numbers.
constexpr s16 kIdle = 0;
constexpr s16 kUpdate = 7;
constexpr s16 kRandom = 8;
constexpr s16 kTreeBreak = 15;

// Sleep counter values that are not a number of ticks. A counter of 0 still belongs to a sleeper
// whose wait has just run out; awake is -1, and -2 marks an object roused before its time.
constexpr s16 kNotSleeping = -1;
constexpr s16 kWokenEarly = -2;
// Data field numbers. A nonzero field 25 keeps an object from sleeping, so it counts in its
// argument instead; field 29 holds the room that update request 2 marks.
constexpr s32 kFieldBusy = 25;
constexpr s32 kFieldRoom = 29;

// Turns an error code into the result Run gives for it: Error(8) is -1008, well away from the
// answers 1 (true) and 2 (yield, run again).
constexpr s32 Error(s32 code) { return -1000 - code; }

using drawtest::Draw;

// Records each message with its argument in the order of arrival. The tests only construct it,
// with no separate call to register, so it has to be alive before the request under test is run.
class Heard : public MessageListener {
public:
    u32 HandleMessage(u32 message, u32 argument) override
    {
        heard.emplace_back(message, argument);
        return 0;
    }
    std::vector<std::pair<u32, u32>> heard;
};

// Counts refreshes so that a test can tell whose model an update reached, and how often.
class Model : public TreePresentation {
public:
    s32  Query(s32) override { return 0; }
    void RefreshModel() override { ++refreshes; }
    u32  refreshes = 0;
};

class IdleUpdateTest : public OperandFixture {
protected:
    void SetUp() override
    {
        OperandFixture::SetUp();
        me = Place(1);
        other = Place(2);
        // Both objects start awake, so a sleep counter seen later comes from the idle under test.
        for (s16 id : {1, 2})
            module.SetSleepTicks(id, kNotSleeping);
    }
    void TearDown() override
    {
        // The generator is shared by the whole program; putting the seed back keeps later tests
        // independent of the draws made here.
        Random::SetSeed(0);
        OperandFixture::TearDown();
    }

    // Operands that are left out are 0. For the primitives that take cells the words are value,
    // scope, value, scope; idle reads only the first.
    static s32 Run(WorldObjectImpl* object, s16 opcode, s16 a = 0, s16 b = 0, s16 c = 0, s16 d = 0)
    {
        const s16 operands[4] = {a, b, c, d};
        return RunPrimitive(object, opcode, operands);
    }

    // Stores the cell's own value back to get its address, so the result can be read or assigned.
    s16& Temp(WorldObjectImpl* object, s32 index) { return *object->SetDefaultArgument(index, object->GetDefaultArgument(index)); }
    // Refers to a cell of the top frame, so it is good only as long as that frame stays on top.
    s16& Argument(WorldObjectImpl* object, s32 index) { return object->GetTopFrame()->GetArguments()[index]; }

    // The idle tree on the object with that countdown, ready for the scheduler's passes.
    void StartIdle(Scripted* object, s16 countdown)
    {
        const s16 arguments[1] = {countdown};
        // An assertion in a helper leaves only the helper: if the push fails, the test is marked
        // as failed but still goes on.
        ASSERT_TRUE(object->PushTree(source, arguments, kIdleTree, 1));
    }

    Scripted* me = nullptr;
    Scripted* other = nullptr;
};

// ---- kIdle -------------------------------------------------------------------------------------------------

TEST_F(IdleUpdateTest, IdleYieldsUntilTheCountdownIsSpentEitherInTheArgumentOrInTheSleepCounter)
{
    Person* person = PlacePerson(3);
    // SetUp prepares only objects 1 and 2, so the person's counter is set here.
    module.SetSleepTicks(3, kNotSleeping);
    struct Step {
        s32 result;
        s16 argument;
        s16 sleep;
    };
    // A sleeper keeps its argument and puts countdown - 1 into the counter: 5 yields with argument
    // 5 and counter 4. A busy object or a person counts in the argument, so 3 goes 2, 1, 0 and
    // yields each time; only the run that finds 0 answers true. A negative countdown passes at
    // once and is written back as 0.
    struct Case {
        const char*       what;
        WorldObjectImpl*  object;
        s16               busy;      // data field 25
        s16               countdown;
        std::vector<Step> steps;
    } cases[] = {
        {"zero", me, 0, 0, {{1, 0, kNotSleeping}}},
        {"negative", me, 0, -4, {{1, 0, kNotSleeping}}},
        {"sleeper, 1", me, 0, 1, {{2, 1, 0}, {1, 0, kNotSleeping}}},
        {"sleeper, 5", me, 0, 5, {{2, 5, 4}}},
        {"busy, 1", me, 3, 1, {{2, 0, kNotSleeping}, {1, 0, kNotSleeping}}},
        {"busy, 3", me, 3, 3, {{2, 2, kNotSleeping}, {2, 1, kNotSleeping}, {2, 0, kNotSleeping}, {1, 0, kNotSleeping}}},
        {"person, 2", person, 0, 2, {{2, 1, kNotSleeping}, {2, 0, kNotSleeping}, {1, 0, kNotSleeping}}},
    };
    for (const Case& c : cases) {
        // The cases share their objects, so frames, field 25 and the sleep counter are all set
        // afresh, or one case would carry on with the wait of the one before.
        c.object->ResetToTree(nullptr, 0);
        PushFrame(c.object, 0, {c.countdown}, 0, source);
        c.object->SetObjectData(kFieldBusy, c.busy);
        module.SetSleepTicks(c.object->GetObjectId(), kNotSleeping);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            EXPECT_EQ(Run(c.object, kIdle, 0), step.result) << c.what << ", run " << i;
            EXPECT_EQ(Argument(c.object, 0), step.argument) << c.what << ", run " << i;
            EXPECT_EQ(module.GetSleepTicks(c.object->GetObjectId()), step.sleep) << c.what << ", run " << i;
        }
    }
}

TEST_F(IdleUpdateTest, IdleCountdownIndexMustNameAnArgumentOfTheFrame)
{
    // Two arguments, so only the indices 0 and 1 are valid. The refused runs must not touch the
    // counter; argument 1 holds 3, which then gives a counter of 2.
    PushFrame(me, 0, {0, 3}, 2, source);
    EXPECT_EQ(Run(me, kIdle, 2), Error(8)) << "word 0 equal to the argument count";
    EXPECT_EQ(Run(me, kIdle, -1), Error(8));
    EXPECT_EQ(Run(me, kIdle, 32767), Error(8));
    EXPECT_EQ(module.GetSleepTicks(1), kNotSleeping);
    EXPECT_EQ(Run(me, kIdle, 1), 2) << "argument 1 counts";
    EXPECT_EQ(module.GetSleepTicks(1), 2);
}

TEST_F(IdleUpdateTest, ASleepingObjectIsSkippedAndAnswersTrueOnTheFifthTickAfterItsFirstRun)
{
    WorldGlobals globals;
    gWorldGlobals = &globals;
    globals.Init();
    globals.Resume();
    StartIdle(me, 5);
    StartIdle(other, 5);
    // From 100 the field is still nonzero after six ticks, so this object counts in its argument
    // all the way and can be compared with the sleeper.
    other->SetObjectData(kFieldBusy, 100);   // counted down once a tick, but stays nonzero: never sleeps

    // Tick 1 runs the idle and sets 4, ticks 2 to 5 only count the sleeper down, and tick 6 runs
    // it again and lets the tree go on. The awake object's argument shows the same figures and
    // finishes on the same tick, so the way of waiting does not change its length.
    const s16 sleepAfter[] = {4, 3, 2, 1, 0, kNotSleeping};
    const s16 otherArgument[] = {4, 3, 2, 1, 0, 0};
    for (s32 tick = 1; tick <= 6; ++tick) {
        EXPECT_EQ(globals.RunObjects(), 1u) << "tick " << tick;
        const bool done = tick == 6;
        EXPECT_EQ(me->scriptedRuns, done ? 1 : 0) << "tick " << tick << ": the node after the idle";
        EXPECT_EQ(module.GetSleepTicks(1), sleepAfter[tick - 1]) << "tick " << tick;
        EXPECT_EQ(Argument(me, 0), done ? 0 : 5) << "tick " << tick << ": a sleeper's argument keeps its value";
        EXPECT_EQ(other->scriptedRuns, done ? 1 : 0) << "tick " << tick << ": the awake object ends with it";
        EXPECT_EQ(module.GetSleepTicks(2), kNotSleeping) << "tick " << tick;
        EXPECT_EQ(Argument(other, 0), otherArgument[tick - 1]) << "tick " << tick;
    }
}

TEST_F(IdleUpdateTest, AnObjectWokenEarlyCountsTheTicksThatWereLeftAgain)
{
    WorldGlobals globals;
    gWorldGlobals = &globals;
    globals.Init();
    globals.Resume();
    StartIdle(me, 10);
    // Without its scheduled flag object 2 is passed over, so only the object being woken matters
    // here.
    module.SetIdFlags(2, ObjectModuleImpl::kIdFlagScheduled, 0);   // nothing for it to run
    for (s32 tick = 0; tick < 3; ++tick)
        globals.RunObjects();
    // The first pass turns 10 into a counter of 9, and the next two bring it down to 7.
    ASSERT_EQ(module.GetSleepTicks(1), 7);

    // Waking moves the remaining ticks into the argument. Without that the idle would start over
    // from 10 at its next run.
    module.WakeObject(1);
    EXPECT_EQ(module.GetSleepTicks(1), kWokenEarly);
    EXPECT_EQ(Argument(me, 0), 7) << "the ticks that were left";

    // The idle runs again with 7 and goes back to sleep with 6. Six more passes take the counter
    // to 0 and one more finishes: 3 + 1 + 6 + 1 = 11 passes, the same as for an idle of 10 that
    // nobody disturbs.
    globals.RunObjects();
    EXPECT_EQ(module.GetSleepTicks(1), 6) << "the argument is the countdown again";
    for (s32 tick = 1; tick <= 6; ++tick) {
        globals.RunObjects();
        EXPECT_EQ(me->scriptedRuns, 0) << tick;
    }
    globals.RunObjects();
    EXPECT_EQ(me->scriptedRuns, 1);
    EXPECT_EQ(module.GetSleepTicks(1), kNotSleeping);
}

// ---- kRandom -----------------------------------------------------------------------------------------------

TEST_F(IdleUpdateTest, RandomWritesTheDrawModuloTheRangeTakenUnsigned)
{
    PushFrame(me, 0, {}, 0, source);
    const s16 ranges[] = {1, 2, 7, 100, 32767, -1, -32768, -3};
    for (s16 range : ranges) {
        for (u32 start : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
            Random::SetSeed(start);
            u32 seed = start;
            // Draw advances the local seed just as the primitive should advance the shared one, so
            // comparing the two afterwards shows that exactly one draw was made.
            const u32 drawn = Draw(seed);
            // A negative range widens to a huge unsigned divisor: the draw itself, cut to 16 bits.
            const s16 expected = s16(drawn % u32(s32(range)));
            Temp(me, 3) = -999;
            EXPECT_EQ(Run(me, kRandom, 3, Scope::kScopeTemp, range, Scope::kScopeLiteral), 1) << range;
            EXPECT_EQ(Temp(me, 3), expected) << "range " << range << ", seed " << start;
            EXPECT_EQ(Random::GetSeed(), seed) << "one draw of the shared generator";
            // The bounds hold only for positive ranges. With a negative range the cut to 16 bits
            // can leave any value, negative ones included.
            if (range > 0) {
                EXPECT_GE(Temp(me, 3), 0);
                EXPECT_LT(Temp(me, 3), range);
            }
        }
    }
}

TEST_F(IdleUpdateTest, RandomReachesCellsAndMotivesAndRefusesAZeroRangeOrALiteral)
{
    Person* person = PlacePerson(3);
    PushFrame(me, 0, {}, 2, source);
    PushFrame(person, 0, {}, 0, source);
    // Temp 0 supplies the range of 50 for the first two draws, and must not be used as a
    // destination before them.
    Temp(me, 0) = 50;

    // Range from an operand; destinations a local, a data field (through the field store) and a motive.
    Random::SetSeed(77);
    // The local seed moves in step with the generator, so each Draw has to stay paired with one
    // Run, in the same order.
    u32 seed = 77;
    const s16 first = s16(Draw(seed) % 50u);
    EXPECT_EQ(Run(me, kRandom, 1, Scope::kScopeLocal, 0, Scope::kScopeTemp), 1);
    EXPECT_EQ(me->GetTopFrame()->GetLocals()[1], first);

    const s16 second = s16(Draw(seed) % 50u);
    EXPECT_EQ(Run(me, kRandom, 4, Scope::kScopeMyField, 0, Scope::kScopeTemp), 1);
    EXPECT_EQ(me->GetObjectData(4), second);

    const s16 third = s16(Draw(seed) % 90u);
    // The motive starts at a value no draw could give, so the comparison cannot pass by accident;
    // the drawn integer is stored as a float.
    person->GetMotives().motives[6] = -55.5f;
    EXPECT_EQ(Run(person, kRandom, 6, Scope::kScopeMyMotive, 90, Scope::kScopeLiteral), 1);
    EXPECT_EQ(person->GetMotives().motives[6], f32(third));

    // Errors leave the destination and the generator alone.
    Random::SetSeed(5);
    Temp(me, 2) = 123;
    // Range 0 has to be refused before the draw: the modulo would divide by zero, and a wasted
    // draw would shift every later random number.
    EXPECT_EQ(Run(me, kRandom, 2, Scope::kScopeTemp, 0, Scope::kScopeLiteral), Error(4));
    EXPECT_EQ(Temp(me, 2), 123);
    EXPECT_EQ(Random::GetSeed(), 5u) << "nothing is drawn for range 0";
    // A literal has no cell to write to, which is Error(19); temp 9 does not exist, which is
    // Error(2).
    EXPECT_EQ(Run(me, kRandom, 9, Scope::kScopeLiteral, 10, Scope::kScopeLiteral), Error(19));
    EXPECT_EQ(Run(me, kRandom, 9, Scope::kScopeTemp, 10, Scope::kScopeLiteral), Error(2)) << "the destination's own error";
    EXPECT_EQ(Run(me, kRandom, 2, Scope::kScopeTemp, 9, Scope::kScopeTemp), Error(2)) << "the range's own error";
    EXPECT_EQ(Temp(me, 2), 123);
}

TEST_F(IdleUpdateTest, RandomWithRangeOneAlwaysWritesZero)
{
    PushFrame(me, 0, {}, 0, source);
    Random::SetSeed(0xC0FFEE);
    for (s32 i = 0; i < 20; ++i) {
        // Any number modulo 1 is 0, so the 7 put in each time proves that the 0 was really
        // written.
        Temp(me, 1) = 7;
        EXPECT_EQ(Run(me, kRandom, 1, Scope::kScopeTemp, 1, Scope::kScopeLiteral), 1);
        EXPECT_EQ(Temp(me, 1), 0);
    }
}

// ---- kTreeBreak --------------------------------------------------------------------------------------------

TEST_F(IdleUpdateTest, TreeBreakReadsItsOperandAndChangesNothing)
{
    PushFrame(me, 2, {4}, 0, source);
    Temp(me, 0) = 9;
    EXPECT_EQ(Run(me, kTreeBreak, 0, Scope::kScopeTemp), 1);
    EXPECT_EQ(Temp(me, 0), 9);
    EXPECT_EQ(Run(me, kTreeBreak, 0, Scope::kScopeArgument), 1);
    EXPECT_EQ(Argument(me, 0), 4);
    // The read is a real one: reading data field 25 wakes the object in the module.
    module.SetSleepTicks(1, 12);
    // The counter changes from 12 to the woken mark, which would not happen if the primitive
    // merely checked the operand without reading it.
    EXPECT_EQ(Run(me, kTreeBreak, 25, Scope::kScopeMyField), 1);
    EXPECT_EQ(module.GetSleepTicks(1), kWokenEarly);
    // The temps end at 7 and the frame has a single argument, so both indices are the first ones
    // out of range.
    EXPECT_EQ(Run(me, kTreeBreak, 8, Scope::kScopeTemp), Error(2));
    EXPECT_EQ(Run(me, kTreeBreak, 1, Scope::kScopeArgument), Error(8));
}

// ---- kUpdate -----------------------------------------------------------------------------------------------

TEST_F(IdleUpdateTest, UpdateRefusesUnknownTargetsAndRequestsAndAMissingStackObject)
{
    // Stack object 0 means there is none, so target 1 cannot be found. That is why request 9 gives
    // Error(21) there and not the Error(3) of an unknown request. Request 0 is valid and does
    // nothing, so nothing is heard in any case.
    PushFrame(me, 0, {}, 0, source);
    Heard heard;
    struct Case {
        s16 target, request;
        s32 result;
    } cases[] = {
        {2, 1, Error(3)}, {-1, 1, Error(3)}, {0, 5, Error(3)}, {0, -1, Error(3)},
        {1, 1, Error(21)}, {1, 9, Error(21)},   // the target is found before the request is looked at
        {0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(me, kUpdate, c.target, c.request), c.result) << c.target << ", " << c.request;
    EXPECT_TRUE(heard.heard.empty());
}

TEST_F(IdleUpdateTest, UpdateOneAnnouncesTheTargetWithMessage238)
{
    PushFrame(me, 2, {}, 0, source);
    Heard heard;
    // Target 0 is the running object and target 1 the stack object; the message carries the
    // object's id, hence 1 and then 2.
    EXPECT_EQ(Run(me, kUpdate, 0, 1), 1);
    EXPECT_EQ(Run(me, kUpdate, 1, 1), 1);
    EXPECT_EQ(heard.heard, (std::vector<std::pair<u32, u32>>{{238, 1}, {238, 2}}));
}

TEST_F(IdleUpdateTest, UpdateTwoMarksTheTargetsRoomForRescoringUnlessItIsOutsideEveryRoom)
{
    PushFrame(me, 2, {}, 0, source);
    RoomScorer scorer;
    for (u16 id : {4, 7}) {
        ASSERT_NE(scorer.GetOrCreateRoom(id), nullptr);
        // Both rooms are marked clean first, so a dirty one afterwards can only come from the
        // request.
        scorer.FindRoom(id)->SetDirty(false);
    }
    me->SetObjectData(kFieldRoom, 4);
    other->SetObjectData(kFieldRoom, 7);
    EXPECT_EQ(Run(me, kUpdate, 1, 2), 1);
    EXPECT_TRUE(scorer.FindRoom(7)->IsDirty()) << "the stack object's room";
    EXPECT_FALSE(scorer.FindRoom(4)->IsDirty());

    scorer.FindRoom(7)->SetDirty(false);
    // As s16 this is -5, a value that names no room. Room 7 was cleaned just before, so a mark
    // left over from the first run cannot be mistaken for a new one.
    other->SetObjectData(kFieldRoom, s16(0xFFFB));
    EXPECT_EQ(Run(me, kUpdate, 1, 2), 1);
    EXPECT_FALSE(scorer.FindRoom(4)->IsDirty());
    EXPECT_FALSE(scorer.FindRoom(7)->IsDirty()) << "outside every room nothing is marked";
}

TEST_F(IdleUpdateTest, UpdateTwoWithoutAScorerStillAnswersTrue)
{
    PushFrame(me, 0, {}, 0, source);
    me->SetObjectData(kFieldRoom, 4);
    // Makes sure that no scorer from another test is still active, since otherwise this would not
    // be the case without one.
    ASSERT_EQ(RoomScorer::GetActive(), nullptr);
    EXPECT_EQ(Run(me, kUpdate, 0, 2), 1);
}

TEST_F(IdleUpdateTest, UpdateThreeRefreshesTheTargetsModelWhenItHasOne)
{
    PushFrame(me, 2, {}, 0, source);
    Model mine, others;
    // Only the stack object has a model at first, so the run on target 0 below meets an object
    // without one.
    other->SetPresentation(&others);
    EXPECT_EQ(Run(me, kUpdate, 1, 3), 1);
    EXPECT_EQ(others.refreshes, 1u);
    EXPECT_EQ(Run(me, kUpdate, 0, 3), 1) << "no model: nothing to refresh";
    me->SetPresentation(&mine);
    EXPECT_EQ(Run(me, kUpdate, 0, 3), 1);
    EXPECT_EQ(mine.refreshes, 1u);
    EXPECT_EQ(others.refreshes, 1u);
    // The models are locals and die at the end of this body, while the objects last until
    // TearDown; the pointers have to go first.
    me->SetPresentation(nullptr);
    other->SetPresentation(nullptr);
}

TEST_F(IdleUpdateTest, UpdateFourHasTheWorldManagerRecomputeTheLotWorth)
{
    heaptest::GiveMainHeap();
    PushFrame(me, 0, {}, 0, source);
    WorldGlobals globals;
    globals.Init();
    gWorldGlobals = &globals;
    EXPECT_EQ(Run(me, kUpdate, 0, 4), 1) << "no world manager: nothing to do";
    // The flag is still 0 although the request answered true, so the 1 below can only come from
    // the world manager.
    EXPECT_EQ(globals.GetGlobal(kGlobalWorthUpdated), 0);

    WorldManager* manager = WorldManager::Create();
    ASSERT_NE(manager, nullptr);
    gWorldManager = manager;
    EXPECT_EQ(Run(me, kUpdate, 0, 4), 1);
    EXPECT_EQ(globals.GetGlobal(kGlobalWorthUpdated), 1);

    // The manager was never started: it must not shut down the fixture's module and globals.
    gWorldManager = nullptr;
    // The globals pointer refers to a local of this test, so it stays null afterwards. The module
    // belongs to the fixture, so its pointer is hidden only while the manager is destroyed and
    // then put back for TearDown.
    gWorldGlobals = nullptr;
    gObjectModule = nullptr;
    WorldManager::Destroy(manager);
    gObjectModule = &module;
}

} // namespace idleupdate_test
