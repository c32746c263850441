/*
 * Drives a sound controller through its queue, pause, volume and drive-error calls and checks the
 * result in the music director, the script threads and the settings block. Each test builds its
 * own controller on the stack, and Init(1) gives it a director, while Init(0) leaves it without
 * one. A queued request starts a thread only at the next Update, so tests look at the queue before
 * that call and at the threads after it.
 */
#include <vector>

#include "audio/e_audiodevice.h"
#include "audio/gamesoundcontroller.h"
#include "audio/musicdirector.h"
#include "foundation/timer.h"
#include "soundscriptthread_fixture.h"

namespace gamesoundcontroller_test {

using audiotest::AudioFixture;
using audiotest::Imm;
using audiotest::Settings;
using audiotest::Word;

class GameSoundControllerTest : public AudioFixture {
protected:
    void SetUp() override
    {
        // This override replaces the base one, so it must call it: the heaps, sound sets and event
        // readers that ResidentEvent uses are prepared there.
        AudioFixture::SetUp();
        SettingsBlock::SetCurrent(&settings);
    }
    void TearDown() override
    {
        // The controller of a test is a local and is already destroyed here, and the settings
        // block dies with the fixture, so neither global may keep its pointer into the next test.
        gSoundController = nullptr;
        SettingsBlock::SetCurrent(nullptr);
    }

    // A sound event resident in its set under a new id (the sets outlive a test), running a note and a long
    // wait.
    ERSoundEvent* ResidentEvent(u32* idOut)
    {
        static u32 next = 900;
        const u32 id = next++;
        *idOut = id;
        // The first call gives event 900 and soundtrack 7900. The long wait keeps the thread
        // alive, so a test can still find it after Update.
        ERSoundTrackData* track = Soundtrack(id + 7000, {Word(0x02, 0, 0, 0), Imm(0x05, 8, 1000), Word(0x09, 8, 0, 0)});
        gSoundTrackDataSet.AddResource(track, id + 7000);
        // The soundtrack must be in its set before this line, because reading the event looks it
        // up there by id.
        ERSoundEvent* event = Event(id, {{{0, 0x5A}}}, Settings{}.Bytes(), id + 7000);
        track->Release();
        gSoundEventSet.AddResource(event, id);
        return event;
    }

    SoundScriptThread* ThreadOf(GameSoundController& c, ERSoundEvent* event)
    {
        // Needs a controller started with Init(1), since GetDirector returns null otherwise.
        return c.GetDirector()->GetEngine()->GetThreads().FindThread(event, false);
    }

    SettingsBlock settings;
};

TEST_F(GameSoundControllerTest, BeforeInitTheMusicModeIsThreeAndRequestsDoNothing)
{
    GameSoundController c;
    EXPECT_EQ(c.GetMusicMode(), 3);
    c.QueueSound(0x1234, 5);
    EXPECT_EQ(c.CountQueued(), 0u);
    c.Init(1);
    EXPECT_TRUE(c.IsInitialised());
    EXPECT_EQ(MusicDirector::GetCurrent(), c.GetDirector());
    EXPECT_EQ(c.GetMusicMode(), 0);
    c.SetMusicMode(2);
    EXPECT_EQ(c.GetMusicMode(), 2);
}

TEST_F(GameSoundControllerTest, QueuedSoundsPlayOnceLoadedWithTheirQueueTimeAndNoOwnerOrNoNameIsIgnored)
{
    GameSoundController c;
    c.Init(1);
    u32 id = 0;
    ERSoundEvent* event = ResidentEvent(&id);
    c.QueueSound(0, 5);
    c.QueueSound(id, SoundController::kNoSound);
    c.QueueSoundByName("", 5);
    EXPECT_EQ(c.CountQueued(), 0u);
    const f32 queuedAt = f32(Timer::GetMilliseconds()) / 1000.0f;
    c.QueueSound(id, 5);
    EXPECT_EQ(c.CountQueued(), 1u);
    c.Update();
    EXPECT_EQ(c.CountQueued(), 0u);
    SoundScriptThread* t = ThreadOf(c, event);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsRunning());
    EXPECT_FLOAT_EQ(t->GetStartTime(), queuedAt + GameSoundController::kQueueDelay);
    // The script finds the owner passed to QueueSound in register 1.
    EXPECT_EQ(t->GetRegister(1), 5);
}

TEST_F(GameSoundControllerTest, StoppingAnOwnersSoundsDropsItsQueuedRequestsFirst)
{
    GameSoundController c;
    c.Init(1);
    u32 id = 0;
    ERSoundEvent* event = ResidentEvent(&id);
    c.QueueSound(id, 5);
    c.QueueSound(id, 6);
    // Only the request of owner 5 goes, so the one of owner 6 is left for StopAllSounds. The later
    // Update then has nothing to start.
    c.StopSoundsOf(5);
    EXPECT_EQ(c.CountQueued(), 1u);
    c.StopAllSounds();
    EXPECT_EQ(c.CountQueued(), 0u);
    c.Update();
    EXPECT_EQ(ThreadOf(c, event), nullptr);
}

TEST_F(GameSoundControllerTest, TwoGamePausesAndOneResumeLeaveTheCountsUpButClearTheGamePause)
{
    GameSoundController c;
    c.Init(1);
    c.PauseGame();
    c.PauseGame();
    EXPECT_TRUE(c.IsGamePaused());
    // The paused flag does not nest, but the director's counts do: effects and music go from 2 to
    // 1, and ambience from 4 to 2.
    c.ResumeGame();
    EXPECT_FALSE(c.IsGamePaused());
    EXPECT_EQ(c.GetDirector()->GetEffectsPauses(), 1u);
    EXPECT_EQ(c.GetDirector()->GetMusicPauses(), 1u);
    EXPECT_EQ(c.GetDirector()->GetAmbiencePauses(), 2u);   // each game pause pauses ambience twice (47 and 21)
    const u32 ticks = c.GetDirector()->GetTicks();
    c.Update();
    EXPECT_EQ(c.GetDirector()->GetTicks(), ticks + 1);   // the director updates again
}

TEST_F(GameSoundControllerTest, WithSoundOffTheOptionsAreStillStoredButNothingIsMade)
{
    GameSoundController c;
    c.Init(0);
    EXPECT_FALSE(c.IsInitialised());
    EXPECT_EQ(c.GetDirector(), nullptr);
    c.SetSfxVolume(7);
    c.SetMusicVolume(3);
    // The values land in the fixture's block, which SetUp made current, so storing them needs no
    // director.
    EXPECT_EQ(settings.GetEffectsVolume(), 7);
    EXPECT_EQ(settings.GetMusicVolume(), 3);
    c.QueueSound(903, 5);
    EXPECT_EQ(c.CountQueued(), 0u);
}

TEST_F(GameSoundControllerTest, TheSfxOptionReadsBackAsSet)
{
    GameSoundController c;
    c.Init(1);
    c.SetSfxVolume(7);
    // Starting at -1 makes the check fail if the director writes no answer.
    s32 read = -1;
    c.GetDirector()->PostEvent(40, 0, 0, nullptr, 0.0f, &read);
    EXPECT_EQ(read, 7);
    c.GetDirector()->PostEvent(42, 0, 0, nullptr, 0.0f, &read);
    EXPECT_EQ(read, 7);   // the voice category follows the effects option
}

TEST_F(GameSoundControllerTest, ADriveErrorSilencesTheMusicModeAndRecoveryRestoresIt)
{
    GameSoundController c;
    // OnDriveError is static and takes no controller, so it has to reach this one through the
    // global.
    gSoundController = &c;
    c.Init(1);
    c.SetMusicMode(4);
    // Mode 4 becomes 5 during the error and is remembered, so clearing the error brings back 4 and
    // not the 0 that Init sets.
    GameSoundController::OnDriveError(1);
    EXPECT_EQ(c.GetMusicMode(), 5);
    GameSoundController::OnDriveError(0);
    EXPECT_EQ(c.GetMusicMode(), 4);
}

}   // namespace gamesoundcontroller_test
