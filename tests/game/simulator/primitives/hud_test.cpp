// The HUD primitives through the generic object's dispatcher into the real HUD: nothing at all without a HUD,
// the job mode for the running person's player, the item modes (write, range, score curves read from the
// stack object's string set, animation), bar values and their percentages, the HUD commands, and the errors
// that are errors next to the refusals that are false.
#include <gtest/gtest.h>

#include "../../hud/hud_fixture.h"
#include "../objects/operand_fixture.h"
#include "simulator/objectdata/treesource.h"
#include "simulator/world/gameflowflags.h"

namespace hud_test {

using namespace optest;
using Scope = WorldObjectImpl::OperandScope;
using Movie = std::vector<std::string>;

// Opcodes handed to RunPrimitive as plain numbers; the dispatcher picks the primitive by them, so
// a wrong number here would exercise another primitive.
constexpr s16 kHUDCreate = 57;
constexpr s16 kHUDAddItem = 58;
constexpr s16 kHUDManage = 59;
constexpr s16 kHUDData = 60;
// Maps an error code to the result Run gives for it: Error(75) is -1075. That keeps an error apart
// from the plain answers 0 (false) and 1 (true).
constexpr s32 Error(s32 code) { return -1000 - code; }

// Stands for a person who is nobody's character, and in the create cases for a run that must leave
// both temp and HUD untouched.
constexpr s16 kNoPlayer = -1;
// Number of the string set that AdjustKins adds; a test puts it into temp 0 before it asks for
// item mode 3.
constexpr u16 kCurveStrings = 300;

// A person that is the own character of one player (or of none).
class PlayerPerson : public Person {
public:
    // WorldObjectImpl is a virtual base, so this most derived class has to construct it itself;
    // the arguments Person would pass on to it are ignored here.
    PlayerPerson(ObjectType* type, ObjectModuleImpl* module) : WorldObjectImpl(type, module), Person(type, module) {}
    bool IsPlayerCharacter(s32 player) override { return player == ownPlayer; }
    s16 ownPlayer = kNoPlayer;
};

class HUDTest : public hud_fixture::HudWorldOn<OperandFixture> {
protected:
    // The stack object's own file holds the job's score curves.
    void AdjustKins(objtest::Kins& kins) override
    {
        // One string per bar 0 to 3, each a list of (percent;weight) points. Read at 40, 80, 10
        // and 100 % they give 2, 0.8, 1 and 4: a flat line, a slope, a single point that holds
        // everywhere, and a slope that starts at 50 %. The score test's 71 depends on these
        // numbers.
        kins.sources[treetest::kPrivateFile].strings.push_back(
            {kCurveStrings, {"(0;2) (100;2)", "(0;0) (100;1)", "(0;1)", "(50;0) (100;4)"}});
    }
    void SetUp() override
    {
        // The base has to come first because it builds the world that the HUD and the objects live
        // in. TakeMovieCalls then drops what building the HUD sent to the movie, so Told starts
        // out empty.
        HudWorldOn::SetUp();
        MakeHud();
        TakeMovieCalls();
        first = Place<PlayerPerson>(1, kPersonType);
        first->ownPlayer = 0;
        second = Place<PlayerPerson>(2, kPersonType);
        second->ownPlayer = 1;
        stranger = Place<PlayerPerson>(3, kPersonType);
        plain = Place(4);
        // Each runner gets a frame whose stack object is 4, which is plain, with no arguments and
        // no locals. That is how item mode 3 finds the private file with the curves.
        for (WorldObjectImpl* object : Runners())
            PushFrame(object, 4, {}, 0, source);
    }
    void TearDown() override
    {
        // The flags are global and outlive the fixture; without this reset a two-player setting
        // would leak into the next test.
        gGameFlowFlags = GameFlowFlags{};
        HudWorldOn::TearDown();
    }
    // Ask for the HUD anew after MakeHud instead of keeping the reference, since a test may
    // replace the HUD, and do not call this once mHud has been reset.
    HUDTarget& Hud() { return *mHud; }

    std::vector<WorldObjectImpl*> Runners() { return {first, second, stranger, plain}; }

    // Runs a HUD primitive: operand A (value, scope), byte 3, operand B (value, scope), byte 7.
    static s32 Run(WorldObjectImpl* runner, s16 opcode, s16 a, s16 scopeA, u8 byte3, s16 b, s16 scopeB, u8 byte7 = 0)
    {
        // The operands are four words: value A, then scope A in the high byte with byte 3 in the
        // low byte, then the same pair for B with byte 7. The cast back to s16 is needed because
        // the shift and the or are done in int.
        const s16 operands[4] = {a, s16(scopeA << 8 | byte3), b, s16(scopeB << 8 | byte7)};
        return RunPrimitive(runner, opcode, operands);
    }
    // Runs on first, player 0's character, so helpers built on it read and write the temps of that
    // person.
    s32 Run(s16 opcode, s16 a, s16 scopeA, u8 byte3, s16 b, s16 scopeB, u8 byte7 = 0)
    {
        return Run(first, opcode, a, scopeA, byte3, b, scopeB, byte7);
    }
    // kHUDAddItem with item and mode, B a literal bar.
    s32 AddItem(u8 item, u8 mode, s16 bar)
    {
        // The item travels in byte 3 and the mode in byte 7. As B is a literal here, mode 0, which
        // writes the item into B, has to be run through Run with a temp instead.
        return Run(kHUDAddItem, 0, Scope::kScopeLiteral, item, bar, Scope::kScopeLiteral, mode);
    }
    s32 StoreBar(s16 bar, s16 value)
    {
        // Byte 3 set to 1 makes the data primitive store: A names the bar and B supplies the raw
        // value, not a percentage.
        return Run(kHUDData, bar, Scope::kScopeLiteral, 1, value, Scope::kScopeLiteral);
    }
    // The percentage of a bar read into temp 6, or -1000 - the answer when the read answers anything but true.
    s32 ReadBar(s16 bar)
    {
        // The preset -77 shows whether the read wrote at all. A refused read answers 0, so the
        // helper gives -1000 and temp 6 still holds -77. Temp 6 is overwritten on each call, so
        // tests should not keep anything of their own there.
        Temp(first, 6) = -77;
        const s32 result = Run(kHUDData, bar, Scope::kScopeLiteral, 0, 6, Scope::kScopeTemp);
        return result == 1 ? Temp(first, 6) : -1000 - result;
    }
    // A primitive whose operand cannot be resolved: its answer, with the operand's error stored and reported.
    static s32 RunWithBadOperand(WorldObjectImpl* runner, s16 opcode, const s16 operands[4])
    {
        // Both error records are cleared first, or one left by an earlier run would satisfy the
        // checks below. The primitive is called directly on the top frame because the test needs
        // two things apart: the answer, which callers expect to be 0, and the error the operand
        // stored on the object.
        runner->ClearErrorCode();
        TreeErrorFlag = 0;
        const s64 result = runner->ExecutePrimitive(runner->GetTopFrame(), opcode, operands);
        EXPECT_EQ(runner->GetErrorCode(), 2) << opcode << ": the operand's own error, temp 9";
        EXPECT_EQ(TreeErrorFlag, 1u) << opcode;
        return s32(result);
    }
    static s16& Temp(WorldObjectImpl* object, s32 index)
    {
        // Writing the present value back changes nothing but yields a pointer to the cell, which
        // gives tests a reference they can both read and assign.
        return *object->SetDefaultArgument(index, object->GetDefaultArgument(index));
    }
    // What the HUD told its movie of its job mode, bars and elements.
    Movie Told()
    {
        // A match at position 0 means the call starts with that word. Other calls to the movie are
        // skipped, so the expected lists stay exact. Nothing is cleared here: calls pile up until
        // TakeMovieCalls.
        Movie told;
        for (const std::string& call : hud_fixture::MovieCalls())
            if (call.rfind("setHUDMode", 0) == 0 || call.rfind("animateHUDElement", 0) == 0 ||
                call.rfind("showHud", 0) == 0 || call.rfind("hideHud", 0) == 0)
                told.push_back(call);
        return told;
    }

    // Placed as objects 1 to 4. The first two belong to players 0 and 1, stranger is a person
    // without a player, and plain is no person at all, which the create primitive treats as an
    // error.
    PlayerPerson* first = nullptr;
    PlayerPerson* second = nullptr;
    PlayerPerson* stranger = nullptr;
    Scripted*     plain = nullptr;
};

TEST_F(HUDTest, WithoutAHUDEveryPrimitiveAnswersFalseAndWritesNothing)
{
    // Destroying the HUD also clears the global link; the assertion makes sure the primitives
    // really find none before the cases run.
    mHud.reset();
    ASSERT_EQ(gHUDLink, nullptr);
    struct Case {
        s16 opcode;
        u8  byte3, byte7;
    } cases[] = {
        {kHUDCreate, 0, 0},    // mode 0 would be error 75
        {kHUDCreate, 4, 0},
        {kHUDAddItem, 7, 0},   // would write 7
        {kHUDAddItem, 0, 9},   // mode 9 would be error 20
        {kHUDManage, 2, 0},
        {kHUDData, 0, 0},      // would read a percentage
    };
    for (const Case& c : cases) {
        // Three runs per case: with good temps, with temp 9, which does not exist, and from plain
        // with literals. With a HUD several of these would be errors or would write, so a 0 each
        // time and an untouched 55 show that the missing HUD is tested before anything else.
        Temp(first, 0) = 55;
        EXPECT_EQ(Run(c.opcode, 0, Scope::kScopeTemp, c.byte3, 0, Scope::kScopeTemp, c.byte7), 0) << c.opcode;
        EXPECT_EQ(Run(c.opcode, 9, Scope::kScopeTemp, c.byte3, 9, Scope::kScopeTemp, c.byte7), 0)
            << c.opcode << ": not even the operands are looked at";
        EXPECT_EQ(Run(plain, c.opcode, 0, Scope::kScopeLiteral, c.byte3, 0, Scope::kScopeLiteral, c.byte7), 0)
            << c.opcode;
        EXPECT_EQ(Temp(first, 0), 55) << c.opcode;
    }
}

TEST_F(HUDTest, CreateServesThePlayerWhoseOwnCharacterRunsIt)
{
    struct Case {
        const char* what;
        PlayerPerson* runner;
        u32 twoPlayer;
        s32 result;
        s16 player;   // written and served; kNoPlayer: nothing happens
    } cases[] = {
        {"player 0's character, one player", nullptr, 0, 1, 0},
        {"player 0's character, two players", nullptr, 1, 1, 0},
        {"player 1's character, two players", nullptr, 1, 1, 1},
        {"player 1's character, one player", nullptr, 0, 0, kNoPlayer},
        {"no player's character", nullptr, 1, 0, kNoPlayer},
    };
    // Player 1's character counts only while the two-player flag is set, so second appears once
    // with the flag and once without.
    cases[0].runner = cases[1].runner = first;
    cases[2].runner = cases[3].runner = second;
    cases[4].runner = stranger;
    for (const Case& c : cases) {
        // A new HUD for each case starts in job mode 0. Otherwise a case that asks for the mode
        // already set would send no setHUDMode.
        MakeHud();
        TakeMovieCalls();
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        Temp(c.runner, 3) = 42;
        Temp(c.runner, 4) = 6;   // the sub-mode
        // Operand A, temp 3, receives the player, byte 3 is the job mode 9, and operand B, temp 4,
        // holds the sub-mode 6 that comes back as the job level.
        EXPECT_EQ(Run(c.runner, kHUDCreate, 3, Scope::kScopeTemp, 9, 4, Scope::kScopeTemp), c.result) << c.what;
        if (c.player == kNoPlayer) {
            EXPECT_EQ(Temp(c.runner, 3), 42) << c.what;
            EXPECT_EQ(Hud().GetJobMode(), 0) << c.what;
            EXPECT_TRUE(Told().empty()) << c.what;
            continue;
        }
        EXPECT_EQ(Temp(c.runner, 3), c.player) << c.what;
        EXPECT_EQ(Hud().GetJobMode(), 9) << c.what;
        EXPECT_EQ(Hud().GetJobLevel(), 6) << c.what;
        EXPECT_EQ(Hud().GetJobPlayer(), c.player) << c.what;
        EXPECT_EQ(Told(), (Movie{"setHUDMode " + std::to_string(c.player) + " 9"})) << c.what;
    }
}

TEST_F(HUDTest, CreateInTheModeTheHUDHasLeavesItAsItIs)
{
    ASSERT_EQ(Run(kHUDCreate, 2, Scope::kScopeTemp, 3, 2, Scope::kScopeLiteral), 1);
    Temp(first, 0) = 0;
    Temp(first, 1) = 10;
    // The range becomes 0..10, so the raw value 5 stored next reads as 50 %. These are the traces
    // that a restart of the HUD would wipe out.
    ASSERT_EQ(AddItem(0, 2, 1), 1);   // temps 0 and 1 give the range
    ASSERT_EQ(StoreBar(1, 5), 1);
    TakeMovieCalls();

    // Same mode, level and player: the answer is still true, but the movie hears nothing and range
    // and value survive.
    EXPECT_EQ(Run(kHUDCreate, 2, Scope::kScopeTemp, 3, 2, Scope::kScopeLiteral), 1);
    EXPECT_TRUE(Told().empty());
    EXPECT_EQ(Hud().GetBarRawValue(0, 1), 5);
    EXPECT_EQ(Hud().GetBarPercentOf(0, 1), 50);
    EXPECT_EQ(Hud().GetBarRange(1).maximum, 10);
    // Another job level is another mode: the HUD starts again.
    EXPECT_EQ(Run(kHUDCreate, 2, Scope::kScopeTemp, 3, 1, Scope::kScopeLiteral), 1);
    // After the restart the value is 0 and the range is back at its default of -100..100. The
    // movie message names player and mode but not the level, so it reads just as it did for the
    // first create.
    EXPECT_EQ(Hud().GetBarRawValue(0, 1), 0);
    EXPECT_EQ(Hud().GetBarRange(1).minimum, -100);
    EXPECT_EQ(Hud().GetBarRange(1).maximum, 100);
    EXPECT_EQ(Told(), (Movie{"setHUDMode 0 3"}));
}

TEST_F(HUDTest, CreateErrorsAndUnresolvedOperands)
{
    EXPECT_EQ(Run(kHUDCreate, 0, Scope::kScopeTemp, 0, 1, Scope::kScopeLiteral), Error(75)) << "mode 0";
    EXPECT_EQ(Run(kHUDCreate, 0, Scope::kScopeLiteral, 1, 1, Scope::kScopeLiteral), Error(19))
        << "no cell for the player";
    EXPECT_EQ(Run(plain, kHUDCreate, 0, Scope::kScopeTemp, 1, 1, Scope::kScopeLiteral), Error(28)) << "not a person";
    // Here A is a good temp and the sub-mode in B is temp 9; the second array turns this round and
    // makes the destination the bad one.
    const s16 badSubMode[4] = {0, s16(Scope::kScopeTemp << 8 | 1), 9, s16(Scope::kScopeTemp << 8)};
    EXPECT_EQ(RunWithBadOperand(first, kHUDCreate, badSubMode), 0);
    const s16 badDestination[4] = {9, s16(Scope::kScopeTemp << 8 | 1), 0, s16(Scope::kScopeLiteral << 8)};
    EXPECT_EQ(RunWithBadOperand(first, kHUDCreate, badDestination), 0);
    // None of the five failed creates may have started a job mode, not even the ones whose mode
    // was valid.
    EXPECT_EQ(Hud().GetJobMode(), 0);
    EXPECT_TRUE(Told().empty());
}

TEST_F(HUDTest, AddItemWritesTheItemOrDoesNothing)
{
    Temp(first, 5) = -3;
    EXPECT_EQ(Run(kHUDAddItem, 0, Scope::kScopeLiteral, 7, 5, Scope::kScopeTemp, 0), 1);
    EXPECT_EQ(Temp(first, 5), 7);
    EXPECT_EQ(Run(kHUDAddItem, 0, Scope::kScopeLiteral, 7, 5, Scope::kScopeLiteral, 0), Error(19));
    // Mode 1 answers true and does nothing. The item is 9 this time so that a write would show
    // against the 7 from before.
    EXPECT_EQ(Run(kHUDAddItem, 0, Scope::kScopeLiteral, 9, 5, Scope::kScopeTemp, 1), 1);
    EXPECT_EQ(Temp(first, 5), 7);
    EXPECT_TRUE(Told().empty());
    EXPECT_EQ(Hud().GetBarRange(0).maximum, 100);
}

TEST_F(HUDTest, AddItemAnimatesElementItemPlusOne)
{
    // Modes 4 to 7 become animations 1 to 4, so the animation is the mode minus 3.
    for (u8 mode : {4, 5, 6, 7}) {
        Temp(first, 5) = -3;
        EXPECT_EQ(Run(kHUDAddItem, 0, Scope::kScopeLiteral, 0, 5, Scope::kScopeTemp, mode), 1) << s32(mode);
        EXPECT_EQ(Temp(first, 5), -3) << "B is not written";
    }
    // The largest item gives element 256: the plus one must be done in a type wider than a byte,
    // or it would wrap to 0.
    EXPECT_EQ(AddItem(255, 7, 0), 1);
    EXPECT_EQ(Told(), (Movie{"animateHUDElement 1 1", "animateHUDElement 1 2", "animateHUDElement 1 3",
                             "animateHUDElement 1 4", "animateHUDElement 256 4"}));
    EXPECT_EQ(AddItem(0, 8, 0), Error(20));
    EXPECT_EQ(AddItem(0, 255, 0), Error(20));
    EXPECT_EQ(Told().size(), 5u);
}

TEST_F(HUDTest, AddItemSetsABarRangeFromTheTemps)
{
    struct Case {
        s16 bar, minimum, maximum;
        s32 result;
    } cases[] = {
        {2, 10, 20, 1}, {0, -5, 5, 1}, {4, 0, 1, 1},
        {3, 10, 10, 0},           // minimum not below maximum: refused
        {3, 11, 10, 0},
        {5, 0, 10, 0},            // bar 5 takes no range: refused, not an error
        {6, 0, 10, Error(75)},    // beyond the bars
        {-1, 0, 10, Error(75)},   // 65535 as an unsigned bar
    };
    for (const Case& c : cases) {
        // Mode 2 takes the minimum from temp 0 and the maximum from temp 1 of the object that runs
        // it; only the bar comes from an operand.
        Temp(first, 0) = c.minimum;
        Temp(first, 1) = c.maximum;
        EXPECT_EQ(AddItem(0, 2, c.bar), c.result) << c.bar << ": " << c.minimum << ".." << c.maximum;
        if (c.result == 1) {
            EXPECT_EQ(Hud().GetBarRange(c.bar).minimum, c.minimum) << c.bar;
            EXPECT_EQ(Hud().GetBarRange(c.bar).maximum, c.maximum) << c.bar;
        }
    }
    // Bar 3 was tried with 10..10 and 11..10, and both must leave the default maximum in place.
    EXPECT_EQ(Hud().GetBarRange(3).maximum, 100) << "a refused range is not kept";
}

TEST_F(HUDTest, AddItemLoadsBarFivesScoreCurvesFromTheStackObjectsPrivateFile)
{
    Temp(first, 0) = kCurveStrings;   // the string set
    EXPECT_EQ(AddItem(0, 3, 5), 0) << "job level 0 takes no curves";
    EXPECT_EQ(Hud().GetJobCurveCount(), 0);

    // Level 2 asks for level + 2, that is four curves, which is as many as the string set holds.
    ASSERT_EQ(Run(kHUDCreate, 2, Scope::kScopeTemp, 1, 2, Scope::kScopeLiteral), 1);
    EXPECT_EQ(AddItem(0, 3, 5), 1);
    EXPECT_EQ(Hud().GetJobCurveCount(), 4) << "job level + 2";
    // The bars at 40, 80, 10 and 100 % weighted by the curves' values there (2, 0.8, 1, 4): 554 / 7.8.
    const s16 values[4] = {-20, 60, -80, 100};
    // Bars 0 to 3 have the default range, so -20 becomes (-20 + 100) / 200 = 40 %, and 60, -80 and
    // 100 become 80, 10 and 100 %. The weighted sum is 80 + 64 + 10 + 400 = 554.
    for (s16 bar = 0; bar < 4; ++bar)
        ASSERT_EQ(StoreBar(bar, values[bar]), 1) << bar;
    EXPECT_EQ(ReadBar(5), 71);

    // Only bar 5 can be driven by curves; any other bar in mode 3 is an error, not a refusal.
    EXPECT_EQ(AddItem(0, 3, 4), Error(75));
    // No object was placed under 42, so there is no private file to read the curves from.
    first->GetTopFrame()->SetStackObject(42);
    EXPECT_EQ(AddItem(0, 3, 5), Error(21));
}

TEST_F(HUDTest, BarValuesGiveTheirPercentageWithinTheRange)
{
    Temp(first, 0) = 10;
    Temp(first, 1) = 20;
    ASSERT_EQ(AddItem(0, 2, 2), 1);
    struct Case {
        s16 value;
        s32 percent;
    } cases[] = {{20, 100}, {15, 50}, {5, 0}, {10, 0}, {11, 10}, {25, 100}, {-32768, 0}, {32767, 100}};
    // With 10..20 the value 11 gives 10 %. Values outside the range clamp to 0 or 100, the
    // extremes of s16 included, while the raw value is kept as stored.
    for (const Case& c : cases) {
        EXPECT_EQ(StoreBar(2, c.value), 1) << c.value;
        EXPECT_EQ(ReadBar(2), c.percent) << c.value;
        EXPECT_EQ(Hud().GetBarRawValue(0, 2), c.value);
    }
    // A bar whose range was never set measures against -100..100.
    EXPECT_EQ(StoreBar(1, 50), 1);
    // (50 + 100) / 200 is 75 %.
    EXPECT_EQ(ReadBar(1), 75);
    EXPECT_EQ(ReadBar(2), 100) << "another bar keeps its own";
}

TEST_F(HUDTest, BarValuesBelongToThePlayerTheHUDServes)
{
    gGameFlowFlags.twoPlayer = 1;
    Temp(second, 0) = 0;
    Temp(second, 1) = 10;
    // With two players the HUD now serves player 1, so the 7 stored below lands in that player's
    // slot: 7 of 0..10 is 70 %, and player 0's raw value stays 0.
    ASSERT_EQ(Run(second, kHUDCreate, 2, Scope::kScopeTemp, 1, 0, Scope::kScopeLiteral), 1);
    ASSERT_EQ(Run(second, kHUDAddItem, 0, Scope::kScopeLiteral, 0, 0, Scope::kScopeLiteral, 2), 1);
    EXPECT_EQ(Run(second, kHUDData, 0, Scope::kScopeLiteral, 1, 7, Scope::kScopeLiteral), 1);
    EXPECT_EQ(Hud().GetBarRawValue(1, 0), 7);
    EXPECT_EQ(Hud().GetBarPercentOf(1, 0), 70);
    EXPECT_EQ(Hud().GetBarRawValue(0, 0), 0);
    EXPECT_EQ(ReadBar(0), 70) << "whoever reads it";
}

TEST_F(HUDTest, BarsOutsideZeroToFiveAndCurveDrivenBarFiveAreRefused)
{
    // For values a bad bar is a false answer, whereas setting a range on bar 6 or -1 is Error(75).
    EXPECT_EQ(StoreBar(6, 1), 0);
    EXPECT_EQ(StoreBar(-1, 1), 0);
    EXPECT_EQ(ReadBar(6), -1000);
    EXPECT_EQ(ReadBar(-1), -1000);
    EXPECT_EQ(Temp(first, 6), -77) << "a refused read writes nothing";

    EXPECT_EQ(StoreBar(5, 3), 1) << "bar 5 takes a value while no curves drive it";
    // Level 1 is the lowest that takes curves. Once they are loaded, bar 5 is computed, so a store
    // to it is refused while a read still works.
    ASSERT_EQ(Run(kHUDCreate, 2, Scope::kScopeTemp, 1, 1, Scope::kScopeLiteral), 1);
    Temp(first, 0) = kCurveStrings;
    ASSERT_EQ(AddItem(0, 3, 5), 1);
    EXPECT_EQ(StoreBar(5, 3), 0);
    EXPECT_EQ(ReadBar(5), 0) << "the curves' score: every bar at 0 %";
    EXPECT_EQ(Run(kHUDData, 5, Scope::kScopeLiteral, 0, 6, Scope::kScopeLiteral), Error(19));
    EXPECT_EQ(Run(kHUDData, 6, Scope::kScopeLiteral, 2, 6, Scope::kScopeLiteral), Error(19))
        << "the location is tested before the bar";
}

TEST_F(HUDTest, ManageRunsTheCommandAndEndingTheModeLetsACreateApplyAgain)
{
    ASSERT_EQ(Run(kHUDCreate, 2, Scope::kScopeTemp, 5, 3, Scope::kScopeLiteral), 1);
    // Command 2 is left out because it ends the mode. Commands 7 and 255 do nothing that the movie
    // hears of, yet still answer true.
    for (u8 command : {0, 1, 7, 255})
        EXPECT_EQ(Run(kHUDManage, 1, Scope::kScopeLiteral, command, 2, Scope::kScopeLiteral), 1) << s32(command);
    EXPECT_EQ(Hud().GetJobMode(), 5);
    // Command 2 resets mode, level and player to 0, which the movie hears as "setHUDMode 0 0". The
    // create after it repeats the first one exactly and would be passed over if the old mode were
    // still in force.
    EXPECT_EQ(Run(kHUDManage, 0, Scope::kScopeLiteral, 2, 0, Scope::kScopeLiteral), 1);
    EXPECT_EQ(Hud().GetJobMode(), 0);
    EXPECT_EQ(Hud().GetJobLevel(), 0);
    EXPECT_EQ(Hud().GetJobPlayer(), 0);
    EXPECT_EQ(Run(kHUDCreate, 2, Scope::kScopeTemp, 5, 3, Scope::kScopeLiteral), 1);
    // Command 0 shows the hidden HUD; command 1 hides it only once its movie reports it shown.
    EXPECT_EQ(Told(), (Movie{"setHUDMode 0 5", "showHud", "setHUDMode 0 0", "setHUDMode 0 5"}));
}

TEST_F(HUDTest, AnUnresolvedOperandIsFalseNotAnError)
{
    // Temp scope with byte 3 left at 0; the cases or in the command or the store flag where they
    // need one.
    const s16 badA = s16(Scope::kScopeTemp << 8);
    const s16 goodB = s16(Scope::kScopeLiteral << 8);
    struct Case {
        s16 opcode;
        s16 operands[4];
    } cases[] = {
        {kHUDAddItem, {9, badA, 0, goodB}},
        {kHUDAddItem, {0, s16(Scope::kScopeLiteral << 8), 9, s16(Scope::kScopeTemp << 8)}},
        {kHUDManage, {9, s16(badA | 2), 0, goodB}},
        {kHUDManage, {0, s16(Scope::kScopeLiteral << 8 | 2), 9, s16(Scope::kScopeTemp << 8)}},
        {kHUDData, {9, s16(badA | 1), 0, goodB}},
        {kHUDData, {0, s16(Scope::kScopeLiteral << 8), 9, s16(Scope::kScopeTemp << 8)}},
    };
    // A mode has to be running first: the manage cases carry command 2, which would end it, so
    // mode 5 at the end proves that the bad operand stopped the command.
    ASSERT_EQ(Run(kHUDCreate, 2, Scope::kScopeTemp, 5, 3, Scope::kScopeLiteral), 1);
    for (const Case& c : cases)
        EXPECT_EQ(RunWithBadOperand(first, c.opcode, c.operands), 0) << c.opcode;
    EXPECT_EQ(Hud().GetJobMode(), 5) << "no command ran";
}

} // namespace hud_test
