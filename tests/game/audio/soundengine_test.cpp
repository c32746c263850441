/*
 * Runs small scripts on a sound engine and checks how its thread table, run list, duck values and
 * voice volumes change. An event is built from script words and played as a thread; the engine's
 * Update then advances the clock and runs the threads that are started and not paused, and a note
 * in a script makes a voice in the sound player. Tests therefore call Update before they look at
 * registers written by a script or at voices. Engine, player and the helpers for events and voices
 * come from the shared script fixture.
 */
#include <vector>

#include "soundscriptthread_fixture.h"

namespace soundengine_test {

using audiotest::Imm;
using audiotest::ScriptFixture;
using audiotest::Settings;
using audiotest::Word;

using SoundEngineTest = ScriptFixture;

// Puts 1000 in register 8 and waits on it, which keeps a thread running without giving it a voice.
std::vector<u32> WaitLong() { return {Imm(0x05, 8, 1000), Word(0x09, 8, 0, 0)}; }

TEST_F(SoundEngineTest, TheFirstUpdateSeesTimeTwoAndAStartedThreadRunsOnlyOnceResumed)
{
    EXPECT_EQ(gSoundEngine, &mEngine);
    EXPECT_EQ(mEngine.GetTime(), 1u);
    // Register 4 serves as the marker: it stays 0 until the script has run its first word, then
    // holds 9.
    ERSoundEvent* event = ScriptEvent({Imm(0x05, 4, 9), Imm(0x05, 8, 1000), Word(0x09, 8, 0, 0)});
    SoundScriptThread* t = mEngine.GetThreads().FindThread(event, true);
    t->Start(5, 1024, 512, 0.0f);
    // Running and paused are separate states: after Start both are true, and the update below
    // moves the clock but not the script.
    EXPECT_TRUE(t->IsRunning());
    EXPECT_TRUE(t->IsPaused());
    mEngine.Update();
    EXPECT_EQ(mEngine.GetTime(), 2u);
    EXPECT_EQ(t->GetRegister(4), 0);
    t->Resume();
    mEngine.Update();
    EXPECT_EQ(t->GetRegister(4), 9);
    // Register 1 holds the first argument of Start, the owner.
    EXPECT_EQ(t->GetRegister(1), 5);
}

TEST_F(SoundEngineTest, TheTableHoldsOneThreadAnEventAndA65thEventFindsNoSlot)
{
    std::vector<ERSoundEvent*> events;
    for (int i = 0; i < 65; ++i)
        events.push_back(ScriptEvent(WaitLong()));
    SoundThreadTable& table = mEngine.GetThreads();
    SoundScriptThread* first = table.FindThread(events[0], true);
    // Asking again for the same event gives back its thread and uses no second slot.
    EXPECT_EQ(table.FindThread(events[0], true), first);
    EXPECT_EQ(table.FindThread(events[1], false), nullptr);
    for (int i = 1; i < 64; ++i)
        EXPECT_NE(table.FindThread(events[i], true), nullptr) << i;
    EXPECT_EQ(table.CountThreads(), 64u);
    // With 64 slots taken the request answers null and leaves the table as it was, so callers must
    // expect null even when they ask for a new thread.
    EXPECT_EQ(table.FindThread(events[64], true), nullptr);
    EXPECT_FALSE(table.Contains(events[64]));
    table.RemoveThread(first);   // the caller takes it
    // RemoveThread only takes the thread out of the table; the memory now belongs to the caller.
    // The freed slot then serves event 64.
    delete first;
    EXPECT_FALSE(table.Contains(events[0]));
    EXPECT_NE(table.FindThread(events[64], true), nullptr);
}

TEST_F(SoundEngineTest, DuckValuesTakeTheLargestAndAResetGivesItsOwnBack)
{
    Settings duck;
    duck.duck = 1;
    duck.priority = 4;   // sets register 17 to 3 at start
    SoundScriptThread* three = Play(ScriptEvent(WaitLong(), duck));
    EXPECT_EQ(mEngine.GetDuckValue(), 3);
    SoundScriptThread* five = Play(ScriptEvent(WaitLong()));
    // Now two values are held, 3 and 5, and the largest counts. Resetting the second thread takes
    // away its 5 only, so 3 comes back.
    five->SetRegister(17, 5);
    EXPECT_EQ(mEngine.GetDuckValue(), 5);
    EXPECT_EQ(three->GetRegister(17), 5);   // reads give the global value
    five->Reset();
    EXPECT_EQ(mEngine.GetDuckValue(), 3);
    mEngine.ClearDuckValues();
    EXPECT_EQ(mEngine.GetDuckValue(), 0);
}

TEST_F(SoundEngineTest, AVoicesVolumeComesFromTheEventTheRegisterTheCategoryAndTheDuckLevels)
{
    SettingsBlock settings;
    settings.SetMusicVolume(6);
    SettingsBlock::SetCurrent(&settings);
    // The first row works out as 800 * 512 / 1024 = 400 for the register, then 400 * 512 / 1024 =
    // 200 for the category. Priority 1 lies below the ducker's 4, so the second row is halved to
    // 100; at priority 4 the level is not above the sound's own and 200 stands. The music row
    // scales to 0 and is lifted to its floor.
    const struct {
        u16  eventVolume;
        s32  reg9;
        u8   category;
        s32  categoryVolume;
        u8   priority;
        u8   duckerFlags;    // a second, running event of priority 4 with these duck flags and silence
        u8   duckerSilence;
        s32  volume;
    } cases[] = {
        {800, 512, 3, 512, 1, 0, 0, 200},   // voice option 5
        {800, 512, 3, 512, 1, 8, 0, 100},   // ducked under duck level 3 = 4
        {800, 512, 3, 512, 1, 8, 1, 0},     // silenced
        {800, 512, 3, 512, 4, 8, 0, 200},   // not below the level
        {1024, 1024, 2, 0, 0, 0, 0, 92},    // the music floor at option 6
    };
    for (const auto& c : cases) {
        mEngine.GetCategory(c.category)->SetVolume(c.categoryVolume);
        Settings s;
        s.volume = c.eventVolume;
        s.category = c.category;
        s.priority = c.priority;
        SoundScriptThread* t = Play(ScriptEvent({Word(0x02, 0, 0, 0), Imm(0x05, 8, 1000), Word(0x09, 8, 0, 0)}, s),
                                    5, c.reg9);
        SoundScriptThread* ducker = nullptr;
        if (c.duckerFlags) {
            Settings d;
            d.priority = 4;
            d.duck = c.duckerFlags;
            d.silence = c.duckerSilence;
            ducker = Play(ScriptEvent(WaitLong(), d));
        }
        // The levels are gathered from the running events before the update in which the note
        // makes its voice, so the voice can be compared with the ducked volume.
        mEngine.ComputeDuckLevels();
        mEngine.Update();
        EXPECT_EQ(t->ComputeVolume(), c.volume);
        ASSERT_NE(VoiceOf(t), nullptr);
        EXPECT_EQ(VoiceOf(t)->GetVolume(), c.volume);
        t->Reset();
        if (ducker)
            ducker->Reset();
        // Takes the idle threads out of the table; computing the levels again then keeps this
        // row's ducker from lowering the next row.
        mEngine.GetThreads().Purge();
        mEngine.ComputeDuckLevels();
    }
    SettingsBlock::SetCurrent(nullptr);
}

TEST_F(SoundEngineTest, ACategorysNewVolumeReachesItsRunningVoicesAtOnce)
{
    Settings s;
    s.category = 1;
    SoundScriptThread* t = Play(ScriptEvent({Word(0x02, 0, 0, 0), Imm(0x05, 8, 1000), Word(0x09, 8, 0, 0)}, s));
    Settings other;
    other.category = 3;
    SoundScriptThread* u = Play(ScriptEvent({Word(0x02, 0, 0, 0), Imm(0x05, 8, 1000), Word(0x09, 8, 0, 0)}, other));
    mEngine.Update();
    // No Update follows, so the new volume has to reach the playing voice from within SetVolume.
    // The voice in category 3 keeps its 1024.
    mEngine.GetCategory(1)->SetVolume(256);
    EXPECT_EQ(VoiceOf(t)->GetVolume(), 256);
    EXPECT_EQ(VoiceOf(u)->GetVolume(), 1024);
}

TEST_F(SoundEngineTest, AThreadResetByAnotherInTheSameTickIsSkippedAndTheRestStillRun)
{
    // The first claims group 3, owned by a silent second thread (reset); the third still runs this tick.
    const std::vector<u32> count = {Word(0x10, 4, 1, 0), Imm(0x05, 8, 1000), Word(0x09, 8, 0, 0)};
    ERSoundEvent* claimerEvent = ScriptEvent({Imm(0x05, 4, 3), Word(0x45, 4, 0, 0), Imm(0x05, 8, 1000),
                                              Word(0x09, 8, 0, 0)});
    SoundScriptThread* claimer = Play(claimerEvent);
    // Volume register 0 makes this thread silent. It was played between the other two, so the
    // engine loses an entry in the middle of its walk over the run list.
    SoundScriptThread* silent = Play(ScriptEvent(count), 5, 0);
    SoundScriptThread* third = Play(ScriptEvent(count), 7);
    // The group needs its owner before the update, since the claim resets whichever event holds
    // it.
    mEngine.SetGroupOwner(3, silent->GetEvent());
    mEngine.Update();
    EXPECT_FALSE(silent->IsRunning());
    // The counting script copies register 1 to register 4. Zero here shows that the script never
    // ran, while the third thread shows its owner, 7.
    EXPECT_EQ(silent->GetRegister(4), 0);
    EXPECT_EQ(third->GetRegister(4), 7);
    EXPECT_EQ(mEngine.CountRunList(), 2u);
    EXPECT_EQ(mEngine.FirstRunning(), claimer);
    EXPECT_EQ(mEngine.NextRunning(claimer), third);
}

TEST_F(SoundEngineTest, PurgeDeletesIdleThreadsAndKeepsAtMost32Running)
{
    std::vector<const ERSoundEvent*> forgotten;
    SoundThreadTable& table = mEngine.GetThreads();
    for (int i = 0; i < 40; ++i)
        Play(ScriptEvent(WaitLong()));
    Settings never;
    // A chance of 0 means the thread gets its slot but never starts, which makes it the idle one
    // among 41.
    never.chance = 0;
    ERSoundEvent* idle = ScriptEvent(WaitLong(), never);
    Play(idle);
    EXPECT_EQ(table.CountThreads(), 41u);
    // The callback is a plain function without captures, so the list travels through the context
    // pointer. It is told of 9 events, 41 - 32: the idle one first, then 8 running ones.
    table.Purge([](void* context, const ERSoundEvent* event) {
        static_cast<std::vector<const ERSoundEvent*>*>(context)->push_back(event);
    }, &forgotten);
    EXPECT_EQ(table.CountThreads(), 32u);
    EXPECT_EQ(table.CountRunning(), 32u);
    EXPECT_EQ(forgotten.size(), 9u);
    EXPECT_EQ(forgotten[0], idle);
    EXPECT_EQ(mEngine.CountRunList(), 32u);
}

TEST_F(SoundEngineTest, PauseAndResumeAllByCategory)
{
    Settings one;
    one.category = 1;
    Settings two;
    two.category = 2;
    SoundScriptThread* a = Play(ScriptEvent(WaitLong(), one));
    SoundScriptThread* b = Play(ScriptEvent(WaitLong(), two));
    mEngine.GetThreads().PauseAll(2);
    EXPECT_FALSE(a->IsPaused());
    EXPECT_TRUE(b->IsPaused());
    // A category of -1 means every category. Paused threads leave the run list, which is why its
    // count falls to 0 although both are still started.
    mEngine.GetThreads().PauseAll(-1);
    EXPECT_TRUE(a->IsPaused());
    EXPECT_EQ(mEngine.CountRunList(), 0u);
    mEngine.GetThreads().ResumeAll(1);
    EXPECT_FALSE(a->IsPaused());
    EXPECT_EQ(mEngine.CountRunList(), 1u);
    mEngine.GetThreads().ResetAll();
    EXPECT_FALSE(a->IsRunning() || b->IsRunning());
}

TEST_F(SoundEngineTest, ShutdownDeletesEveryThreadAndGivesTheVoicesBack)
{
    Play(ScriptEvent({Word(0x02, 0, 0, 0), Imm(0x05, 8, 1000), Word(0x09, 8, 0, 0)}));
    mEngine.Update();
    EXPECT_EQ(mPlayer.CountSounds(), 1u);
    mEngine.Shutdown();
    EXPECT_EQ(mEngine.GetThreads().CountThreads(), 0u);
    EXPECT_EQ(mEngine.CountRunList(), 0u);
    EXPECT_EQ(mPlayer.CountSounds(), 0u);
    // Taken after Shutdown, so the comparison shows that a later Update no longer advances the
    // time.
    const u32 time = mEngine.GetTime();
    mEngine.Update();
    EXPECT_EQ(mEngine.GetTime(), time);   // the clock stopped
}

}   // namespace soundengine_test
