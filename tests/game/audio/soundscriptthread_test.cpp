/*
 * Runs small instruction scripts on event threads and checks what they leave behind. A test builds
 * an event from stored words, starts its thread with Play, and then either ticks the engine with
 * Update or pauses the thread and runs single words with Step. Results are read from the
 * registers, the wake time, the program counter and sErrors. That error list is shared and static,
 * so tests that loop over failing cases clear it each round. Most scripts end by waiting on R8,
 * which keeps them below the limit on instructions per tick.
 */
#include <climits>
#include <string>
#include <vector>

#include "soundscriptthread_fixture.h"

namespace soundscriptthread_test {

using audiotest::Imm;
using audiotest::Patch;
using audiotest::ScriptFixture;
using audiotest::Settings;
using audiotest::Word;
namespace H = SoundScriptHandles;

using SoundScriptThreadTest = ScriptFixture;

// sErrors holds std::string, so the comparison is by text and not by pointer.
const char* const kTooMany = "Too many instructions executed without wait (infinite loop?)";

// The limit is per tick: 101 instructions run, and the attempt at one more reports the error and
// resets the thread. The count itself stays at 101 after the failure.
TEST_F(SoundScriptThreadTest, AScriptThatNeverWaitsRuns101InstructionsAndFailsOnThe102nd)
{
    // The first track loops through an explicit mark. The second runs off its end, where the last
    // word repeats: one set of R4 and then 100 times 0x03 make up the 101.
    const std::vector<std::vector<u32>> tracks = {
        {Word(0x21, 0, 0, 0), Word(0x03, 0, 0, 0), Word(0x20, 0, 0, 0)},   // mark, nothing, back to the mark
        {Word(0x05, 4, 0, 1), Word(0x03, 0, 0, 0)},                         // the last word runs again
    };
    for (const auto& words : tracks) {
        sErrors.clear();
        SoundScriptThread* t = Play(ScriptEvent(words));
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->IsRunning());
        mEngine.Update();
        EXPECT_EQ(t->GetInstructionsThisTick(), 101u);
        ASSERT_EQ(sErrors.size(), 1u);
        EXPECT_EQ(sErrors[0], kTooMany);
        EXPECT_FALSE(t->IsRunning());
        EXPECT_EQ(t->GetWakeTime(), 0u);
        EXPECT_EQ(t->GetProgramCounter(), 0u);
        // The second track had set R4 to 1, so 0 here shows that the failure cleared it.
        EXPECT_EQ(t->GetRegister(4), 0);
        EXPECT_EQ(mEngine.CountRunList(), 0u);
    }
}

// R4 = 1; R5 += R4; R7 = 3; if R5 == R7 jump over the end; end; R8 = 1000; wait R8.
std::vector<u32> CountToThree()
{
    // The jump skips one word, the 0x0C. R5 is 1, then 2, then 3 over the passes, so the first two
    // reach 0x0C and the third goes on to the wait. That is 6 + 6 + 7 = 19 instructions, well
    // below the limit for one tick.
    return {Imm(0x05, 4, 1), Word(0x10, 5, 4, 0), Imm(0x05, 7, 3), Word(0x14, 5, 7, 0), Imm(0x3E, 0, 1),
            Word(0x0C, 0, 0, 0), Imm(0x05, 8, 1000), Word(0x09, 8, 0, 0)};
}

TEST_F(SoundScriptThreadTest, TheEndOfALoopingEventRestartsInTheSameTickAndOfAOneShotReleasesTheThread)
{
    Settings looping;
    looping.loop = 1;
    SoundScriptThread* loops = Play(ScriptEvent(CountToThree(), looping));
    // Update moves the time on by one before the scripts run, so the wait counts from this value.
    const u32 now = mEngine.GetTime() + 1;
    mEngine.Update();
    EXPECT_TRUE(sErrors.empty());
    EXPECT_TRUE(loops->IsRunning());
    // R5 can only reach 3 if the restart keeps the registers; clearing them would make each pass
    // end with 1 until the instruction limit struck.
    EXPECT_EQ(loops->GetRegister(5), 3);   // three passes in one tick
    EXPECT_EQ(loops->GetWakeTime(), now + 1000);
    // The wait is word 7, and the counter has already moved past it while the thread sleeps.
    EXPECT_EQ(loops->GetProgramCounter(), 8u);

    // With loop 0 the first pass ends the event, since R5 is then 1 and the jump is not taken.
    SoundScriptThread* once = Play(ScriptEvent(CountToThree()));
    mEngine.Update();
    EXPECT_TRUE(sErrors.empty());
    EXPECT_FALSE(once->IsRunning());       // no voice sounds: the release resets at once
    EXPECT_EQ(once->GetRegister(5), 0);
    EXPECT_EQ(once->GetWakeTime(), 0u);
}

TEST_F(SoundScriptThreadTest, ChoosingFromAOneEntryHitListGivesEntryZeroKeepsTheLastPickAndClearsTheFlags)
{
    const u32 wait = Word(0x09, 8, 0, 0);
    // R8 is set before the choice because a set changes the flags; the flags read below are then
    // those of 0x27. The hit list is list 0 from the start, so the two entries of list 1 play no
    // part.
    SoundScriptThread* t = Play(ScriptEvent({Imm(0x05, 8, 100), Word(0x27, 4, 0, 0), wait}, {},
                                            {{{0, 0x5A}}, {{0, 1}, {0, 2}}}));
    mEngine.Update();
    EXPECT_TRUE(sErrors.empty());
    EXPECT_EQ(u32(t->GetRegister(4)), H::ForEntry(*t->GetEvent(), 0, 0));
    // -1 is the initial value: a choice from a single entry does not record a pick.
    EXPECT_EQ(t->GetLastPick(), -1);
    EXPECT_FALSE(t->IsEqual());
    EXPECT_FALSE(t->IsGreater());
    EXPECT_FALSE(t->IsLess());
}

// What the list opcodes store, and the flags they leave: equal only for none, greater and less false.
TEST_F(SoundScriptThreadTest, TheListOpcodesStoreHandlesAndLeaveOnlyEqualForNone)
{
    mEngine.SetSourceParameterCallback([](s32 object, s32 index, s32* value) {
        *value = object * 10 + index;   // owner 5, parameter 0: list 50, clamped to the last
        return true;
    });
    const std::vector<std::vector<Patch>> three = {{{0, 1}}, {{0, 2}}, {{0, 3}, {0, 4}}};
    // ~0u only marks the rows that expect no list; it is turned into kNone before the comparison.
    const struct {
        u32 word;
        bool withLists;
        u32 list;   // the list stored; ~0u for none
    } cases[] = {
        {Word(0x53, 4, 0, 0), true, 0},  {Word(0x53, 4, 0, 0), false, ~0u},
        {Imm(0x55, 4, 1), true, 1},      {Imm(0x55, 4, 9), true, 2},  {Imm(0x55, 4, 1), false, ~0u},
        {Word(0x59, 4, 3, 0), true, 0},  // R3 holds the pan, -3: list 0
        {Word(0x54, 4, 0, 0), true, 2},  {Word(0x54, 4, 0, 0), false, ~0u},
    };
    for (const auto& c : cases) {
        sErrors.clear();
        // An empty vector has to be passed explicitly, because leaving the argument out would give
        // the event a default list with one entry.
        std::vector<std::vector<Patch>> lists;
        if (c.withLists)
            lists = three;
        SoundScriptThread* t = Play(ScriptEvent({c.word, Imm(0x05, 8, 100), Word(0x09, 8, 0, 0)}, {}, lists), 5,
                                    1024, -3);
        // Stop before the set of R8 changes the flags: step once by hand.
        t->Pause();
        // Step executes one word of a paused thread, here the opcode under test, without an engine
        // tick.
        ASSERT_TRUE(t->Step()) << std::hex << c.word;
        EXPECT_TRUE(sErrors.empty()) << std::hex << c.word;
        const u32 expected = c.list == ~0u ? H::kNone : H::ForList(*t->GetEvent(), c.list);
        EXPECT_EQ(u32(t->GetRegister(4)), expected) << std::hex << c.word;
        EXPECT_EQ(t->IsEqual(), expected == H::kNone) << std::hex << c.word;
        EXPECT_FALSE(t->IsGreater()) << std::hex << c.word;
        EXPECT_FALSE(t->IsLess()) << std::hex << c.word;
    }
}

TEST_F(SoundScriptThreadTest, ARandomListAndEntryIsAnEntryOfTheEventAndItsFlagsAreClear)
{
    const std::vector<std::vector<Patch>> lists = {{{0, 1}}, {{0, 2}}, {{0, 3}, {0, 4}}};
    // The pick depends on the seed, so the test asks only that the handle names some entry of this
    // event, whichever list it came from.
    for (u32 seed = 1; seed < 20; ++seed) {
        Random::SetSeed(seed);
        SoundScriptThread* t = Play(ScriptEvent({Word(0x58, 4, 0, 0)}, {}, lists));
        t->Pause();
        t->Step();
        EXPECT_NE(H::EntryOf(*t->GetEvent(), u32(t->GetRegister(4))), nullptr);
        EXPECT_FALSE(t->IsEqual() || t->IsGreater() || t->IsLess());
    }
}

TEST_F(SoundScriptThreadTest, WaitingUntilEqualCostsNoTickWhenEqualAndRepeatsEveryTwoTicksWhenNot)
{
    // R4 and R5 are both 0 here, so 0x4D lets the script go on to set R6 within the same tick.
    SoundScriptThread* equal =
        Play(ScriptEvent({Word(0x4D, 4, 5, 0), Imm(0x05, 6, 9), Imm(0x05, 8, 100), Word(0x09, 8, 0, 0)}));
    SoundScriptThread* unequal =
        Play(ScriptEvent({Word(0x4D, 1, 5, 0), Imm(0x05, 6, 9), Imm(0x05, 8, 100), Word(0x09, 8, 0, 0)}));
    mEngine.Update();
    const u32 now = mEngine.GetTime();
    EXPECT_EQ(equal->GetRegister(6), 9);
    EXPECT_EQ(unequal->GetRegister(6), 0);        // R1 is the owner, 5; R5 is 0
    // The counter stays on 0x4D, so the comparison is made afresh at each wake-up and sees
    // registers changed from outside.
    EXPECT_EQ(unequal->GetProgramCounter(), 0u);
    EXPECT_EQ(unequal->GetWakeTime(), now + 2);
    unequal->SetRegister(5, 5);
    mEngine.Update();
    EXPECT_EQ(unequal->GetRegister(6), 0);        // asleep for one more tick
    // This tick reaches now + 2; the compare now finds 5 in both registers and the script goes on.
    mEngine.Update();
    EXPECT_EQ(unequal->GetRegister(6), 9);
}

TEST_F(SoundScriptThreadTest, RegistersOutsideOneToSeventeenReadOneAndIgnoreWrites)
{
    SoundScriptThread* t = Play(ScriptEvent({Word(0x03, 0, 0, 0)}));
    // A write to such an id reports success but is dropped, so a script with a bad operand does
    // not fail. The extreme ids make sure the range is checked before any indexing.
    for (s32 id : {0, 18, -1, 127, INT_MIN}) {
        EXPECT_TRUE(t->SetRegister(id, 77)) << id;
        EXPECT_EQ(t->GetRegister(id), 1) << id;
    }
    // R9 and R10 hold the volume and pan that Play passed by default.
    EXPECT_EQ(t->GetRegister(9), 1024);
    EXPECT_EQ(t->GetRegister(10), 512);
}

TEST_F(SoundScriptThreadTest, AForgedValueNeverReachesThePatchOrTheHitList)
{
    const std::vector<std::vector<Patch>> lists = {{{0, 1}}};
    SoundScriptThread* t = Play(ScriptEvent({Word(0x03, 0, 0, 0)}, {}, lists));
    const u32 entry = H::ForEntry(*t->GetEvent(), 0, 0);
    // In turn: an entry handle for entry 5 of a list that has one, a plain number without bit 31,
    // and a real handle that names a list where R11 needs an entry.
    for (u32 forged : {0x80000000u | 0x40000000u | 5u, 0x12345678u, H::ForList(*t->GetEvent(), 0)}) {
        sErrors.clear();
        // A refused write stops the thread, so each round has to start it again.
        Play(t->GetEvent());
        EXPECT_FALSE(t->SetRegister(11, s32(forged))) << std::hex << forged;
        ASSERT_EQ(sErrors.size(), 1u);
        EXPECT_EQ(sErrors[0], "Could not set register");
        EXPECT_FALSE(t->IsRunning());
        EXPECT_EQ(u32(t->GetRegister(11)), entry);   // unchanged
    }
    // None, a handle for list 1 of an event that has only list 0, and a plain number. R4 accepts
    // them all; the check comes when 0x44 uses the value.
    for (u32 value : {0u, 0x80010000u, 0x0000BEEFu}) {
        sErrors.clear();
        Play(t->GetEvent());
        t->SetRegister(4, s32(value));
        // The thread is paused so that Step alone runs the word written below. That word goes
        // straight into the loaded track, past the renumbering done by the loader, so it must be
        // in executed form.
        t->Pause();
        // 0x44 takes the hit list from R4.
        const_cast<ERSoundTrackData*>(t->GetEvent()->soundtrack)->words[0] = Word(0x44, 4, 0, 0);
        t->Step();
        ASSERT_EQ(sErrors.size(), 1u) << std::hex << value;
        EXPECT_EQ(sErrors[0], "Undefined Hit List");
        // The failed opcode leaves the hit list at its starting value, list 0.
        EXPECT_EQ(t->GetHitList(), H::ForList(*t->GetEvent(), 0));
    }
}

TEST_F(SoundScriptThreadTest, ClaimingAGroupOfAPlayingEventFadesItsOwnerAndCostsTwoTicks)
{
    // R6 = 1 directly follows the claim, so R6 tells whether the script has got past 0x45.
    const std::vector<u32> claim = {Imm(0x05, 4, 7), Word(0x45, 4, 0, 0), Imm(0x05, 6, 1), Imm(0x05, 8, 1000),
                                    Word(0x09, 8, 0, 0)};
    SoundScriptThread* owner = Play(ScriptEvent(claim));
    // The group is free here, so the first claim succeeds and the owner then sleeps on its long
    // wait.
    mEngine.Update();
    ASSERT_EQ(mEngine.GetGroupOwner(7), owner->GetEvent());
    SoundScriptThread* claimer = Play(ScriptEvent(claim));
    const u32 claimedAt = mEngine.GetTime() + 1;
    mEngine.Update();
    // The fade is an ordinary ramp: R16 is the step, R14 names the register to move (R9, the
    // volume), and R12 switches it on.
    EXPECT_EQ(owner->GetRegister(16), 200);
    EXPECT_EQ(owner->GetRegister(14), 9);
    EXPECT_EQ(owner->GetRegister(12), 1);
    EXPECT_EQ(claimer->GetRegister(6), 0);
    EXPECT_EQ(claimer->GetWakeTime(), claimedAt + 2);
    // Ownership changes in the claiming tick, although the claimer still sleeps and will repeat
    // 0x45.
    EXPECT_EQ(mEngine.GetGroupOwner(7), claimer->GetEvent());
    mEngine.Update();
    EXPECT_EQ(claimer->GetRegister(6), 0);
    mEngine.Update();
    EXPECT_EQ(claimer->GetRegister(6), 1);         // the repeat goes through: the group is its own now
    EXPECT_EQ(owner->GetRegister(9), 1024 - 2 * 200);   // it ran before the claimer in the claiming tick
    EXPECT_TRUE(sErrors.empty());
}

TEST_F(SoundScriptThreadTest, ClaimingAGroupOfASilentOwnerResetsIt)
{
    const std::vector<u32> claim = {Imm(0x05, 4, 7), Word(0x45, 4, 0, 0), Imm(0x05, 6, 1), Imm(0x05, 8, 1000),
                                    Word(0x09, 8, 0, 0)};
    // Volume 0 makes this owner silent. There is nothing to fade, so the claim resets its thread
    // at once.
    SoundScriptThread* owner = Play(ScriptEvent(claim), 5, 0);
    mEngine.Update();
    SoundScriptThread* claimer = Play(ScriptEvent(claim));
    mEngine.Update();
    EXPECT_FALSE(owner->IsRunning());
    EXPECT_EQ(claimer->GetRegister(6), 0);   // still waits its two ticks
}

TEST_F(SoundScriptThreadTest, GroupsOutsideTheTableFailWithoutTouchingIt)
{
    for (s32 group : {1025, -11, INT_MIN, INT_MAX}) {
        sErrors.clear();
        // The group id travels as the owner argument, which lands in R1. An immediate has only 16
        // bits and could not carry INT_MIN or INT_MAX.
        SoundScriptThread* t = Play(ScriptEvent({Word(0x45, 1, 0, 0)}), group);
        mEngine.Update();
        ASSERT_EQ(sErrors.size(), 1u) << group;
        EXPECT_EQ(sErrors[0], "Bad group id");
        EXPECT_FALSE(t->IsRunning());
    }
    // The two ends of the table lie next to the refused ids and must still be empty.
    for (s32 group : {-10, 1024})
        EXPECT_EQ(mEngine.GetGroupOwner(group), nullptr);
}

TEST_F(SoundScriptThreadTest, TheIllegalOpcodesFailAndTheRestDoNothing)
{
    // op is wider than a byte so that the loop can end after 255. Opcodes from 0x80 are included
    // because they decode as negative numbers.
    for (u32 op = 0; op < 256; ++op) {
        const bool illegal = op <= 1 || op == 0x0A || op == 0x1A || (op >= 0x23 && op <= 0x26) ||
                             (op >= 0x34 && op <= 0x3D) || op >= 0x5A;
        const bool quiet = op == 0x03 || op == 0x07 || op == 0x08 || op == 0x0F || (op >= 0x15 && op <= 0x17) ||
                           op == 0x19 || (op >= 0x1B && op <= 0x1F) || op == 0x22 || (op >= 0x28 && op <= 0x33) ||
                           op == 0x46 || op == 0x47 || op == 0x49 || op == 0x4A || op == 0x4C ||
                           (op >= 0x4E && op <= 0x52) || op == 0x56 || op == 0x57;
        // Opcodes in neither group have an effect of their own and are left to the other tests.
        if (!illegal && !quiet)
            continue;
        sErrors.clear();
        // Every operand is 4, so a quiet opcode that wrote to its register would show up in R4.
        // The wait at the end keeps the quiet scripts running without hitting the instruction
        // limit.
        SoundScriptThread* t = Play(ScriptEvent({Word(u8(op), 4, 4, 4), Imm(0x05, 8, 100), Word(0x09, 8, 0, 0)}));
        ASSERT_NE(t, nullptr);
        mEngine.Update();
        if (illegal) {
            ASSERT_EQ(sErrors.size(), 1u) << std::hex << op;
            EXPECT_EQ(sErrors[0], "Illegal Instruction");
            EXPECT_FALSE(t->IsRunning());
        } else {
            EXPECT_TRUE(sErrors.empty()) << std::hex << op;
            EXPECT_TRUE(t->IsRunning()) << std::hex << op;
            EXPECT_EQ(t->GetRegister(4), 0) << std::hex << op;
        }
        t->Reset();
        mEngine.GetThreads().Purge();   // the idle thread goes, so the table never fills
    }
}

TEST_F(SoundScriptThreadTest, ArithmeticJumpsAndSourceParameters)
{
    // The callback answers owner + index, so owner 5 with index 2 gives 7. Index 21 is the first
    // it refuses, and a refusal fails the script.
    mEngine.SetSourceParameterCallback([](s32 object, s32 index, s32* value) {
        if (index > 20)
            return false;
        *value = object + index;
        return true;
    });
    // R4 = 7, R5 = 2; R4 *= R5 (14); R4 -= R5 (12); R4 /= R5 (6); R6 = param (R1 = owner 5, index R5) = 7;
    // compare R4 with R6: less, so 0x41 jumps over R7 = 1; R8 = wait.
    SoundScriptThread* t = Play(ScriptEvent({Imm(0x05, 4, 7), Imm(0x05, 5, 2), Word(0x13, 4, 5, 0),
                                             Word(0x11, 4, 5, 0), Word(0x12, 4, 5, 0), Word(0x48, 6, 1, 5),
                                             Word(0x14, 4, 6, 0), Imm(0x41, 0, 1), Imm(0x05, 7, 1),
                                             Imm(0x05, 8, 100), Word(0x09, 8, 0, 0)}));
    mEngine.Update();
    EXPECT_TRUE(sErrors.empty());
    EXPECT_EQ(t->GetRegister(4), 6);
    EXPECT_EQ(t->GetRegister(6), 7);
    // R7 stays 0 because 6 is less than 7 and the jump skipped the word that sets it.
    EXPECT_EQ(t->GetRegister(7), 0);
    // The first thread sleeps for 100 ticks, so the single error expected below can only come from
    // this script.
    SoundScriptThread* refused = Play(ScriptEvent({Imm(0x05, 5, 21), Word(0x48, 6, 1, 5)}));
    mEngine.Update();
    ASSERT_EQ(sErrors.size(), 1u);
    EXPECT_EQ(sErrors[0], "Illegal source parameter request");
    EXPECT_FALSE(refused->IsRunning());
}

TEST_F(SoundScriptThreadTest, APlayedNoteSoundsOnTheEventsVoiceWithItsVolumeAndPan)
{
    Settings settings;
    settings.volume = 512;
    SoundScriptThread* t =
        Play(ScriptEvent({Word(0x02, 0, 0, 0), Word(0x0B, 0, 0, 0), Word(0x0C, 0, 0, 0)}, settings, {{{0, 0x77}}}), 5,
             1024, 300);
    mEngine.Update();
    SoundInstance* voice = VoiceOf(t);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->GetSampleId(), 0x77u);
    EXPECT_TRUE(voice->IsPlayRequested());
    // The event's volume scales the thread's: 512 * 1024 / 1024 = 512. The pan goes through as it
    // is.
    EXPECT_EQ(voice->GetVolume(), 512);
    EXPECT_EQ(voice->GetPan(), 300);
    // Word 1, the 0x0B, holds the counter while the voice plays, so the 0x0C after it is not
    // reached yet.
    EXPECT_EQ(t->GetProgramCounter(), 1u);   // waiting for the note
}

TEST_F(SoundScriptThreadTest, PlayingANoteWithoutAPatchFails)
{
    // With no lists there is no entry for R11 to name, hence no patch and no channel to play on.
    SoundScriptThread* t = Play(ScriptEvent({Word(0x02, 0, 0, 0)}, {}, {}));
    mEngine.Update();
    ASSERT_EQ(sErrors.size(), 1u);
    EXPECT_EQ(sErrors[0], "Attempt to play note with no channel");
    EXPECT_FALSE(t->IsRunning());
}

TEST_F(SoundScriptThreadTest, AReleaseFadesASoundingThreadForOneStepAndThenResetsIt)
{
    for (s32 volume : {1024, 100, 40}) {   // a fade that reaches 0 in its first step also stops the thread
        const std::vector<u32> note = {Word(0x02, 0, 0, 0), Imm(0x05, 8, 1000), Word(0x09, 8, 0, 0)};
        SoundScriptThread* t = Play(ScriptEvent(note), 5, volume);
        mEngine.Update();
        // The voice has to be sounding at this point, since a release without one resets the
        // thread at once instead of fading.
        ASSERT_TRUE(t->GetChannel() && t->GetChannel()->IsPlaying());
        t->Release();
        EXPECT_TRUE(t->IsRunning()) << volume;
        EXPECT_EQ(t->GetRegister(12), 1);
        mEngine.Update();
        EXPECT_FALSE(t->IsRunning()) << volume;
        EXPECT_EQ(t->GetRegister(13), 0);
        // The fade takes off 100 and stops at 0: 1024 leaves 924, while 100 and 40 both leave 0.
        // R9 keeps that value after the thread has stopped.
        EXPECT_EQ(t->GetRegister(9), volume > 100 ? volume - 100 : 0);
        EXPECT_EQ(t->GetChannel(), nullptr);
    }
}

TEST_F(SoundScriptThreadTest, RampsMoveTowardsTheTargetAndAStepOfZeroEndsAfterOnePass)
{
    // The script only sleeps, which shows that ramps advance on each tick regardless of the wait.
    SoundScriptThread* t = Play(ScriptEvent({Imm(0x05, 8, 1000), Word(0x09, 8, 0, 0)}));
    t->SetRegister(4, 10);
    t->SetRegister(14, 4);
    t->SetRegister(15, 35);
    t->SetRegister(16, -10);   // turned towards the target
    t->SetRegister(12, 1);
    // From 10 in steps of 10 towards 35: the third step would give 40 and is held at the target.
    // The fourth tick shows that the value then stays.
    const s32 expected[] = {20, 30, 35, 35};
    for (s32 v : expected) {
        mEngine.Update();
        EXPECT_EQ(t->GetRegister(4), v);
    }
    EXPECT_EQ(t->GetRegister(12), 0);
    // The step was stored as -10; turning it towards the target changes the register itself.
    EXPECT_EQ(t->GetRegister(16), 10);
    // R4 is 35 and the target 0, so a step of 0 could never arrive. The ramp switches off after
    // one pass and leaves R4 alone.
    t->SetRegister(16, 0);
    t->SetRegister(15, 0);
    t->SetRegister(12, 1);
    mEngine.Update();
    EXPECT_EQ(t->GetRegister(4), 35);
    EXPECT_EQ(t->GetRegister(12), 0);

    t->Reset();
    t->SetRegister(12, 1);                  // not running: the ramp stays off
    EXPECT_EQ(t->GetRegister(12), 0);
}

TEST_F(SoundScriptThreadTest, StartingARunningEventHonoursNoRestartAndResumesAPausedThread)
{
    Settings keep;
    keep.noRestart = 1;
    // Each pass adds the owner, 5, to R4, so R4 tells a thread that kept its state (5) from one
    // that was started over.
    const std::vector<u32> count = {Imm(0x05, 8, 1000), Word(0x10, 4, 1, 0), Word(0x09, 8, 0, 0)};
    SoundScriptThread* t = Play(ScriptEvent(count, keep));
    mEngine.Update();
    EXPECT_EQ(t->GetRegister(4), 5);
    // With noRestart set, the running thread keeps its registers: R9 stays 1024 although 100 is
    // passed. Only the start time is taken over.
    t->Start(6, 100, 100, 2.5f);
    EXPECT_EQ(t->GetStartTime(), 2.5f);
    EXPECT_EQ(t->GetRegister(4), 5);
    EXPECT_EQ(t->GetRegister(9), 1024);
    EXPECT_FALSE(t->IsPaused());

    SoundScriptThread* paused = Play(ScriptEvent(count));
    mEngine.Update();
    paused->Pause();
    // Only the first thread is left; a paused thread is off the run list until Start puts it back.
    EXPECT_EQ(mEngine.CountRunList(), 1u);
    paused->Start(6, 100, 100, 0.0f);
    EXPECT_FALSE(paused->IsPaused());
    EXPECT_EQ(paused->GetRegister(4), 5);   // resumed, not restarted
    EXPECT_EQ(mEngine.CountRunList(), 2u);
}

TEST_F(SoundScriptThreadTest, AChanceOfZeroNeverStartsAndAMutedCategoryStartsOnlyMusic)
{
    Settings never;
    never.chance = 0;
    // Play still returns the thread when the start is refused, so IsRunning is what tells the
    // outcome.
    EXPECT_FALSE(Play(ScriptEvent({Word(0x03, 0, 0, 0)}, never))->IsRunning());
    for (u8 category : {u8(1), u8(2), u8(3)}) {
        mEngine.GetCategory(category)->SetVolume(0);
        Settings s;
        s.category = category;
        // Each category is muted before its event starts; category 2 alone is expected to run all
        // the same.
        EXPECT_EQ(Play(ScriptEvent({Word(0x03, 0, 0, 0)}, s))->IsRunning(), category == 2) << int(category);
    }
}

}   // namespace soundscriptthread_test
