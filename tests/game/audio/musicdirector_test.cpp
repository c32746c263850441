/*
 * Drives a music director through its numbered events and checks what comes out: the queue's mode,
 * the pause counts, the script threads' registers and the streams the device is asked to open. A
 * recording device and a scripted world stand on either side of the director, so a test changes
 * the world's fields, posts an event or runs an update, then reads the device's lists. The fixture
 * puts the player, device and world in place but leaves Init to the tests, because the answers
 * before Init are tested too. Stream changes show only after UpdateMusic, while a new mode can be
 * read right after its event.
 */
#include <string>
#include <vector>

#include "audio/e_audiodevice.h"
#include "audio/gamesoundcontroller.h"
#include "audio/musicdirector.h"
#include "math/e_random.h"
#include "simulator/world/soundcontroller.h"
#include "soundscriptthread_fixture.h"

namespace musicdirector_test {

using audiotest::AudioFixture;
using audiotest::Imm;
using audiotest::Patch;
using audiotest::Settings;
using audiotest::Word;

// Keeps the ids and counts of the calls it gets and plays nothing. The playing flag is what
// IsStreamPlaying answers, so a test ends a track by clearing it by hand, without adding to the
// stop count.
class RecordingDevice : public EAudioDevice {
public:
    int  Init() override { return 1; }
    void Shutdown() override {}
    void Update() override {}
    void OpenStream(const EStreamParameters& parameters) override
    {
        opened.push_back(parameters.streamId);
        playing = true;
    }
    void StopStream() override
    {
        ++stops;
        playing = false;
    }
    void PauseStreams() override { ++pauses; }
    void ResumeStreams() override { ++resumes; }
    bool IsStreamPlaying() override { return playing; }
    // Hands out the address of one member for every request, so DeleteSample must only count and
    // never free it.
    EAudioSample* NewSample() override { return &sample; }
    void DeleteSample(EAudioSample*) override { ++deleted; }
    void PlaySample(EAudioSample*, u32 id) override { played.push_back(id); }
    void StopSample(EAudioSample*) override {}
    void UpdateSample(EAudioSample*, const ESampleParameters&) override {}

    EAudioSample     sample;
    std::vector<u32> opened;
    std::vector<u32> played;
    bool             playing = false;
    u32              stops = 0, pauses = 0, resumes = 0, deleted = 0;
};

class TestWorld : public MusicDirectorWorld {
public:
    bool MoviePlayedLastFrame() override { return movie; }
    u32  CameraCount() override { return 1; }
    bool Camera(u32, SoundVec* eye, SoundVec* direction) override
    {
        *eye = {0, -2, 2};   // the listener stands at the origin facing along y
        *direction = {0, 1, 0};
        return true;
    }
    bool ObjectPosition(s32 id, SoundVec* position) override
    {
        // Owner 5 is the one object with a position; any other id answers false and leaves the
        // output untouched.
        if (id != 5)
            return false;
        *position = ownerAt;
        return true;
    }
    bool SaveInProgress() override { return saving; }
    s32  LotScoreNumber() override { return score; }
    void RemoveQueuedOf(s32 owner) override { dropped.push_back(owner); }

    bool             movie = false;
    bool             saving = false;
    s32              score = 1;
    // Three units straight ahead of the listener, which is why the first pan value read in the
    // positional test is the middle, 512.
    SoundVec         ownerAt{0, 3, 0};
    std::vector<s32> dropped;
};

class MusicDirectorTest : public AudioFixture {
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        // The globals must point at this fixture's player and device before a test calls Init or
        // posts an event.
        gSoundPlayer = &mPlayer;
        gAudioDevice = &mDevice;
        mDirector.SetWorld(&mWorld);
    }
    void TearDown() override
    {
        // Shutdown runs while the device and player globals are still set; clearing them first
        // would leave the director to shut down without them.
        mDirector.Shutdown();
        gAudioDevice = nullptr;
        gSoundPlayer = nullptr;
    }

    ERSoundEvent* ScriptEvent(const std::vector<u32>& words, const Settings& settings = {})
    {
        // The counter is static, so ids go on rising from test to test and no event shares an id
        // with an earlier one. The track's id lies 100000 higher: event 50000 gets track 150000.
        static u32 next = 50000;
        const u32 id = next++;
        ERSoundTrackData* track = Soundtrack(id + 100000, words);
        gSoundTrackDataSet.AddResource(track, id + 100000);
        ERSoundEvent* event = Event(id, {{{0, 0x5A}}}, settings.Bytes(), id + 100000);
        // Released only after the data set has the track and the event naming it by id has been
        // made.
        track->Release();
        return event;
    }

    // Sounds a note, puts 1000 in register 8 and waits on that register, so the thread is still
    // running when a test looks at it.
    static std::vector<u32> Note() { return {Word(0x02, 0, 0, 0), Imm(0x05, 8, 1000), Word(0x09, 8, 0, 0)}; }

    SoundPlayer     mPlayer;
    RecordingDevice mDevice;
    TestWorld       mWorld;
    MusicDirector   mDirector;
};

TEST_F(MusicDirectorTest, EventsBeforeInitAnswerZeroEventZeroIsIgnoredAndMoviesAndDisablingSilenceThem)
{
    EXPECT_EQ(MusicDirector::GetCurrent(), &mDirector);
    EXPECT_EQ(mDirector.PostEvent(36, 2, 0, nullptr, 0.0f), 0);
    // Event 0 answers 1 even before Init, unlike event 36 just above.
    EXPECT_EQ(mDirector.PostEvent(0, 0, 0, nullptr, 0.0f), 1);
    ASSERT_TRUE(mDirector.Init());
    EXPECT_EQ(mDirector.PostEvent(36, 2, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(mDirector.GetQueue().GetMode(), 2);
    mWorld.movie = true;
    // The event is dropped during a movie, so the mode stays at the 2 set earlier and is not
    // caught up afterwards.
    mDirector.PostEvent(36, 4, 0, nullptr, 0.0f);
    EXPECT_EQ(mDirector.GetQueue().GetMode(), 2);
    mWorld.movie = false;
    // Event 34 switches the director off with 0 and on with 1, so it has to be obeyed even while
    // the director is disabled.
    mDirector.PostEvent(34, 0, 0, nullptr, 0.0f);
    mDirector.PostEvent(36, 4, 0, nullptr, 0.0f);
    EXPECT_EQ(mDirector.GetQueue().GetMode(), 2);   // ignored while disabled
    mDirector.PostEvent(34, 1, 0, nullptr, 0.0f);
    mDirector.PostEvent(36, 4, 0, nullptr, 0.0f);
    EXPECT_EQ(mDirector.GetQueue().GetMode(), 4);
    EXPECT_EQ(mDirector.PostEvent(23, 0, 0, nullptr, 0.0f), 0);   // no owner to stop
}

TEST_F(MusicDirectorTest, OptionsReadBackAsTheyWereSet)
{
    mDirector.Init();
    for (s32 option = 0; option <= 10; ++option) {
        const struct {
            u32 set, get;
        } pairs[] = {{37, 40}, {38, 41}, {39, 42}, {44, 45}, {43, 40}};
        for (const auto& p : pairs) {
            // Starts outside the range 0 to 10, so a getter that writes nothing fails the
            // comparison.
            s32 read = -1;
            mDirector.PostEvent(p.set, option, 0, nullptr, 0.0f);
            mDirector.PostEvent(p.get, 0, 0, nullptr, 0.0f, &read);
            EXPECT_EQ(read, option) << p.set << " " << p.get;
        }
    }
    // The loop ends with option 10, and 10 * 1024 / 10 gives the full 1024.
    EXPECT_EQ(mDirector.GetEngine()->GetCategory(2)->GetVolume(), 1024);
}

TEST_F(MusicDirectorTest, ModeFiveFromOnePausesAmbienceAndTheSameModeDoesNothing)
{
    mDirector.Init();
    mDirector.PostEvent(36, 1, 0, nullptr, 0.0f);
    mDirector.PostEvent(36, 1, 0, nullptr, 0.0f);
    // Entering mode 1, even twice, takes no ambience pause; only the step from 1 to 5 does, and
    // going back to 1 gives it up.
    EXPECT_EQ(mDirector.GetAmbiencePauses(), 0u);
    mDirector.PostEvent(36, 5, 0, nullptr, 0.0f);
    EXPECT_TRUE(mDirector.IsAmbiencePaused());
    mDirector.UpdateMusic();
    EXPECT_TRUE(mDevice.opened.empty());
    mDirector.PostEvent(36, 1, 0, nullptr, 0.0f);
    EXPECT_FALSE(mDirector.IsAmbiencePaused());
}

TEST_F(MusicDirectorTest, TwoEffectPausesNeedTwoResumes)
{
    mDirector.Init();
    ERSoundEvent* event = ScriptEvent(Note());
    mDirector.PlayEventResource(event, 0, 0.0f);
    // With false the table is only searched, so a null result would mean that the play event made
    // no thread.
    SoundScriptThread* t = mDirector.GetEngine()->GetThreads().FindThread(event, false);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->IsPaused());
    // Event 49 adds an effects pause and 50 takes one away. The count goes 2, 1, 0, and the thread
    // resumes only at 0.
    mDirector.PostEvent(49, 0, 0, nullptr, 0.0f);
    mDirector.PostEvent(49, 0, 0, nullptr, 0.0f);
    EXPECT_TRUE(t->IsPaused());
    mDirector.PostEvent(50, 0, 0, nullptr, 0.0f);
    EXPECT_TRUE(t->IsPaused());
    EXPECT_EQ(mDirector.GetEffectsPauses(), 1u);
    mDirector.PostEvent(50, 0, 0, nullptr, 0.0f);
    EXPECT_FALSE(t->IsPaused());
    // The game's pause (21) pauses all three; a play of an effect while paused does not start.
    mDirector.PostEvent(21, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(mDevice.pauses, 1u);
    ERSoundEvent* later = ScriptEvent(Note());
    mDirector.PlayEventResource(later, 0, 0.0f);
    // The thread exists, since it is looked up without creating it, but it was never started.
    EXPECT_FALSE(mDirector.GetEngine()->GetThreads().FindThread(later, false)->IsRunning());
    mDirector.PostEvent(22, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(mDevice.resumes, 1u);
    EXPECT_FALSE(mDirector.IsAmbiencePaused());
}

TEST_F(MusicDirectorTest, With24ThreadsRunningTheQuietestEffectBelowFullIsReleased)
{
    mDirector.Init();
    std::vector<SoundScriptThread*> threads;
    for (int i = 0; i < 24; ++i) {
        Settings s;
        // Thread 3 is the quietest at 200 but belongs to category 2, so the choice falls on thread
        // 7 at 300. The others stand at the full 1024.
        s.volume = u16(i == 7 ? 300 : (i == 3 ? 200 : 1024));
        s.category = u8(i == 3 ? 2 : 1);   // the quietest is music and stays
        ERSoundEvent* event = ScriptEvent(Note(), s);
        threads.push_back(mDirector.GetEngine()->GetThreads().FindThread(event, true));
        threads.back()->Start(0, 1024, 512, 0.0f);
        // Start leaves a thread paused, so it needs Resume before it really runs.
        threads.back()->Resume();
    }
    mDirector.PostEvent(46, 0, 0, nullptr, 0.0f);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(threads[i]->IsRunning(), i != 7) << i;
}

TEST_F(MusicDirectorTest, APositionalEventStartsQuietUntilThePositionalUpdateHearsItsOwner)
{
    mDirector.Init();
    mDirector.PostEvent(36, 1, 0, nullptr, 0.0f);
    Settings s;
    // The two distances are stored in quarter units: 4 / 4 = 1 and 44 / 4 = 11. The owner at
    // distance 3 thus has (11 - 3) / (11 - 1) = 0.8 of the volume left, and 1024 * 0.8 * 0.7071
    // matches the 579 expected below for a centred sound.
    s.positionMode = 1;
    s.distanceA = 4;    // min 1
    s.distanceB = 44;   // max 11
    ERSoundEvent* event = ScriptEvent(Note(), s);
    mDirector.PlayEventResource(event, 5, 0.0f);
    SoundScriptThread* t = mDirector.GetEngine()->GetThreads().FindThread(event, false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetOwner(), 5);
    EXPECT_EQ(t->GetRegister(9), 579);   // the positional update at the end of the play event
    EXPECT_EQ(t->GetRegister(10), 512);
    // Four units to the side: 1024 * (11 - 4) / 10 = 716.8, cut to 716, with the pan at its far
    // end, 1024.
    mWorld.ownerAt = {4, 0, 0};
    mDirector.Update();
    EXPECT_EQ(t->GetRegister(9), 716);
    EXPECT_EQ(t->GetRegister(10), 1024);
    // Stopping owner 5 drops its records at once and has the world remove its queued sounds, but
    // the thread is checked only after two more updates.
    mDirector.PostEvent(23, 0, 5, nullptr, 0.0f);
    EXPECT_EQ(mDirector.CountOwnerRecords(), 0u);
    EXPECT_EQ(mWorld.dropped, std::vector<s32>{5});
    mDirector.Update();
    mDirector.Update();
    EXPECT_FALSE(t->IsRunning());
}

TEST_F(MusicDirectorTest, TheTitleTrackPlaysInModeTwoAndTheRandomTracksCycle)
{
    SettingsBlock settings;
    settings.SetMusicVolume(5);
    // The current settings point at a local object, so the pointer is cleared again before the
    // test returns.
    SettingsBlock::SetCurrent(&settings);
    mDirector.Init();
    mDirector.PostEvent(36, 2, 0, nullptr, 0.0f);
    mDirector.UpdateMusic();
    ASSERT_EQ(mDevice.opened.size(), 1u);
    EXPECT_EQ(mDevice.opened[0], EResourceNameToId("music_48_title_track"));
    mDevice.playing = false;
    mDirector.PostEvent(36, 4, 0, nullptr, 0.0f);
    ECLibRandSeed(1);
    // Works out the director's draw in advance: the remainder 0 to 95 divided by 32 gives 0 to 2,
    // so the track is 1 to 3. A remainder of 40 would give track 2. Seeding again afterwards makes
    // the director draw the same number.
    const u32 first = 1 + (ECLibRand() % 96) / 32;
    ECLibRandSeed(1);
    std::vector<u32> tracks;
    for (int i = 0; i < 5; ++i) {
        mDirector.UpdateMusic();
        tracks.push_back(mDirector.GetQueue().GetRandomTrack());
        EXPECT_EQ(mDevice.opened.back(), EResourceNameToId(MusicQueue::kTrackNames[tracks.back()]));
        if (i == 0) {
            mDirector.UpdateMusic();   // the category follows the option: the stream volume is scaled
            // Music option 5 gives a category volume of 5 * 1024 / 10 = 512, so the expected
            // stream volume is 0.5 * 0.65 = 0.325.
            EXPECT_FLOAT_EQ(mDevice.GetStreamVolume(), 512.0f / 1024.0f * 0.65f);
        }
        mDevice.playing = false;   // the track ended
    }
    EXPECT_EQ(tracks[0], first);
    // Only the first track is random. After track 1 comes 2, after 2 or 3 comes 1, and from then
    // on the two alternate.
    const std::vector<u32> cycle = first == 1 ? std::vector<u32>{2, 1, 2, 1} : std::vector<u32>{1, 2, 1, 2};
    EXPECT_EQ(std::vector<u32>(tracks.begin() + 1, tracks.end()), cycle);
    // The loop left the stream ended, so this update comes first to start one that the save can
    // stop.
    mDirector.UpdateMusic();
    mWorld.saving = true;
    mDirector.UpdateMusic();
    EXPECT_FALSE(mDevice.playing);
    SettingsBlock::SetCurrent(nullptr);
}

TEST_F(MusicDirectorTest, TheLoadingLoopIsNamedOneToTenAndTheElevatorForScoresThreeAndTwelve)
{
    mDirector.Init();
    std::vector<u32> names;
    for (int i = 1; i <= 10; ++i)
        names.push_back(EResourceNameToId(("load_loop" + std::to_string(i)).c_str()));
    for (s32 score : {1, 3, 12}) {
        mWorld.score = score;
        // The loop's number is drawn at random, so many draws are made and each must be one of the
        // ten names for the score.
        for (int draw = 0; draw < 40; ++draw) {
            mDirector.PostEvent(36, 3, 0, nullptr, 0.0f);
            mDirector.UpdateMusic();
            const u32 id = mDirector.GetQueue().GetLoopNameId();
            bool known = false;
            for (int n = 1; n <= 10; ++n) {
                const std::string base = (score == 1) ? "load_loop" : "load_loop_elevator";
                known = known || id == EResourceNameToId((base + std::to_string(n)).c_str());
            }
            EXPECT_TRUE(known) << score;
            // Leaving mode 3 lets go of the loop, so the next pass has to choose a new one.
            mDirector.PostEvent(36, 1, 0, nullptr, 0.0f);
            mDirector.UpdateMusic();
            EXPECT_FALSE(mDirector.GetQueue().HasLoop());
        }
    }
}

}   // namespace musicdirector_test

namespace musicdirector_test {

// The game's own controller: its pause flag shows which of PauseGame and ResumeGame it was told last.
TEST_F(MusicDirectorTest, PausesStackTheFirstPushPausesTheGameAndTheLastPopResumesIt)
{
    GameSoundController controller;
    gSoundController = &controller;
    // The count is unsigned, so a pop at zero must leave it alone or it would wrap to a huge
    // value.
    mDirector.PopPause();
    EXPECT_EQ(mDirector.GetPauseCount(), 0u) << "a pop without a push does nothing";
    EXPECT_FALSE(controller.IsGamePaused());
    mDirector.PushPause();
    EXPECT_TRUE(controller.IsGamePaused());
    mDirector.PushPause();
    EXPECT_EQ(mDirector.GetPauseCount(), 2u);
    mDirector.PopPause();
    EXPECT_TRUE(controller.IsGamePaused()) << "one pause still stands";
    mDirector.PopPause();
    EXPECT_FALSE(controller.IsGamePaused());
    EXPECT_EQ(mDirector.GetPauseCount(), 0u);
    // The controller is a local, so the global must not outlive it; clearing it here also sets up
    // the last step.
    gSoundController = nullptr;
    mDirector.PushPause();   // without a controller only the count moves
    EXPECT_EQ(mDirector.GetPauseCount(), 1u);
}

}   // namespace musicdirector_test
