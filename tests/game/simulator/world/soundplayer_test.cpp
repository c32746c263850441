// The sound player against a recording audio device and a sample set whose loads the test completes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/e_audiodevice.h"
#include "foundation/timer.h"
#include "heap_test_support.h"
#include "sdk_os.h"
#include "sdk_test.h"
#include "simulator/world/soundplayer.h"

namespace soundplayer_test {

// Drives the sound player frame by frame and checks what reaches the audio device and the sample
// set. The fixture puts a recording device and a hand-completed sample set behind the global
// pointers, then creates the player. A test asks for sounds or streams through their handles,
// calls Update for each frame, and completes loads itself at the moment it needs. Results are read
// from the handles, from the player's counts and from the parameters recorded per voice. Sounds
// reach the device through voices, while streams share its one stream layer, so the stream tests
// are mostly about which handle is current.
struct Voice : EAudioSample {
    u32                            sampleId = 0;
    bool                           playing = false;
    bool                           deleted = false;
    std::vector<ESampleParameters> updates;
};

// The downcast is unchecked. It holds because the samples passed in come from
// RecordingDevice::NewSample, which makes only Voice objects.
Voice* AsVoice(EAudioSample* sample)
{
    return static_cast<Voice*>(sample);
}

// Records what the player asks of it. A voice plays from an update that starts it until it is stopped; the
// stream plays from its opening until it is stopped. Deleted voices are kept so that tests can read them.
class RecordingDevice : public EAudioDevice {
public:
    int  Init() override { return 1; }
    void Shutdown() override {}
    void Update() override {}

    void OpenStream(const EStreamParameters& parameters) override
    {
        opened.push_back(parameters);
        streamPlaying = true;
    }
    void StopStream() override
    {
        ++streamStops;
        streamPlaying = false;
    }
    void PauseStreams() override { ++streamPauses; }
    void ResumeStreams() override { ++streamResumes; }
    bool IsStreamPlaying() override { return streamPlaying; }
    void SetStreamVolume(f32 volume) override
    {
        // The base class must get the value too: GetStreamVolume is not overridden here, so the
        // tests read the current volume from what the base keeps, and the history from the vector.
        EAudioDevice::SetStreamVolume(volume);
        volumes.push_back(volume);
    }
    void SetStreamPan(f32 pan) override
    {
        EAudioDevice::SetStreamPan(pan);
        pans.push_back(pan);
    }

    EAudioSample* NewSample() override
    {
        // The budget only goes down. DeleteSample does not raise it, so one test can be given 32
        // voices in all, after which the player gets null.
        if (freeVoices == 0)
            return nullptr;
        --freeVoices;
        // Each voice is a separate allocation, so a pointer a test holds stays valid when the
        // vector grows.
        voices.push_back(std::make_unique<Voice>());
        return voices.back().get();
    }
    void PlaySample(EAudioSample* sample, u32 sampleId) override { AsVoice(sample)->sampleId = sampleId; }
    void UpdateSample(EAudioSample* sample, const ESampleParameters& parameters) override
    {
        Voice* voice = AsVoice(sample);
        voice->updates.push_back(parameters);
        // Only an update carrying kStart changes the playing state: start 1 sets it and start 0
        // clears it. A later volume or pitch update leaves it as it was.
        if (parameters.flags & ESampleParameters::kStart)
            voice->playing = parameters.start != 0;
    }
    void GetSampleState(EAudioSample* sample, ESampleState* state) override
    {
        // Playing is the one field filled in; the rest of the state stays as the caller left it.
        state->playing = AsVoice(sample)->playing;
    }
    void StopSample(EAudioSample* sample) override { AsVoice(sample)->playing = false; }
    void DeleteSample(EAudioSample* sample) override
    {
        AsVoice(sample)->playing = false;
        // The voice is only marked, not freed, so a test can still read its updates after the
        // sound that used it is gone.
        AsVoice(sample)->deleted = true;
    }

    u32                                 freeVoices = 32;
    std::vector<std::unique_ptr<Voice>> voices;
    std::vector<EStreamParameters>      opened;
    bool                                streamPlaying = false;
    u32                                 streamStops = 0;
    u32                                 streamPauses = 0;
    u32                                 streamResumes = 0;
    std::vector<f32>                    volumes;
    std::vector<f32>                    pans;
};

// A sample set whose loads start when asked and finish when the test says so.
class ControlledSamples : public ESampleSet {
public:
    EResource* Create(EStream*, u32, u32) override { return nullptr; }
    // Asking only records the id. The bank stays unloaded until the test calls Complete, which is
    // how a test holds a load in flight for as many updates as it likes.
    void       RequestBank(u32 id) override { requests.push_back(id); }
    // With refusedId at 0 every bank these tests load is accepted, since their ids are all
    // nonzero.
    bool       IsValid(EResource* bank) override { return bank->GetId() != refusedId; }

    // The requested load arrives, with the requester's reference.
    EResource* Complete(u32 id)
    {
        EResource* bank = new EResource();
        AddResource(bank, id);
        return bank;
    }

    std::vector<u32> requests;
    u32              refusedId = 0;
};

// This is a global and outlives each test, so a test that changes it has to put it back to 10 for
// the ones that follow.
s32 sMusicVolume = 10;
s32 MusicVolume()
{
    return sMusicVolume;
}

class SoundPlayerTest : public heaptest::WithMainHeap {
protected:
    // The player is created last, when the heap, both global pointers and the volume hook are in
    // place.
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        samples.Init("samples");
        gSampleSet = &samples;
        gAudioDevice = &device;
        SoundPlayer::SetMusicVolumeHook(&MusicVolume);
        player = SoundPlayer::Create();
    }
    // The player goes first, while the sample set and the device are still reachable, because its
    // destructor gives banks back. Tests that end the player themselves set the pointer to null,
    // which makes the delete here do nothing.
    void TearDown() override
    {
        delete player;
        gAudioDevice = nullptr;
        gSampleSet = nullptr;
        SoundPlayer::SetMusicVolumeHook(nullptr);
        samples.Shutdown();
    }

    void Updates(u32 count)
    {
        for (u32 i = 0; i < count; ++i)
            player->Update();
    }

    // A sound whose bank has been loaded and which plays on a voice.
    SoundInstance* PlayingSound(u32 sampleId)
    {
        // A start time of 0 has already been reached, so only the bank holds the sound back.
        SoundInstance* sound = player->CreateSound(sampleId, 0.0f);
        sound->Play();
        // The first update asks for the bank, Complete delivers it, and the second update finds it
        // and starts the voice. Leaving out either update would return a sound without a voice.
        player->Update();
        samples.Complete(sampleId);
        player->Update();
        // An ASSERT cannot be used here, as it returns without a value; the failure is recorded
        // and the caller goes on.
        EXPECT_NE(sound->GetVoice(), nullptr);
        return sound;
    }

    // The sound must have a voice that has received an update. The reference points into the
    // voice's vector, so it must not be used after a later call that sends another update.
    static const ESampleParameters& LastUpdate(const SoundInstance* sound)
    {
        return AsVoice(sound->GetVoice())->updates.back();
    }

    // A stream made current: the player's first update settles the stream layer, the second opens it.
    MusicStream* CurrentStream(u32 streamId)
    {
        MusicStream* stream = player->CreateStream(streamId, 0, 0.0f);
        stream->Play();
        Updates(3);   // settles, opens, then brings the volume up
        EXPECT_TRUE(stream->IsCurrent());
        return stream;
    }

    // The test framework builds a new fixture for each test, so the records and the request list
    // start out empty.
    RecordingDevice   device;
    ControlledSamples samples;
    SoundPlayer*      player = nullptr;
};

// The frame count is the time divided by 33 with the remainder dropped: 66 / 33 = 2, 330 / 33 =
// 10, and 1000 / 33 = 30.3 gives 30. Times of 50 ms and below, 0 included, give one frame.
TEST_F(SoundPlayerTest, SampleFadesCountThirtyThreeMillisecondFramesOfAtLeastFifty)
{
    struct Case {
        s32 ms, frames;
    };
    SoundInstance* sound = player->CreateSound(1, 0.0f);
    for (const Case& c : {Case{20, 1}, Case{0, 1}, Case{50, 1}, Case{66, 2}, Case{330, 10}, Case{1000, 30}}) {
        // The sound was never played, so it has no voice, yet the fade is still counted in frames
        // and GetVolume gives the target at once.
        sound->FadeTo(700, 300, c.ms);
        EXPECT_EQ(sound->GetFadeFrames(), c.frames) << c.ms << " ms";
        EXPECT_EQ(sound->GetVolume(), 300) << "the target is the volume faded to; the start is not used";
    }
    // Targets are clamped to 0..1024: 5000 becomes 1024 and, below, -3 becomes 0.
    sound->FadeTo(0, 5000, 100);
    EXPECT_EQ(sound->GetVolume(), 1024);
    sound->FadeTo(0, -3, 100);
    EXPECT_EQ(sound->GetVolume(), 0);
    EXPECT_EQ(sound->GetSampleRate(), 22050);
    sound->Release();
}

TEST_F(SoundPlayerTest, AThreeFrameFadeOutAppliesHalfThenNothingThenEnds)
{
    SoundInstance* sound = PlayingSound(0x101);
    ASSERT_EQ(sound->GetAppliedVolume(), 1024);
    Voice* voice = AsVoice(sound->GetVoice());
    // 99 / 33 makes 3 frames. A step is the distance left divided by one less than the frames
    // left: 1024 / 2 = 512 in the first update, then 512 / 1 = 512 down to 0 in the second. The
    // third update only counts the last frame down.
    sound->FadeTo(1024, 0, 99);
    ASSERT_EQ(sound->GetFadeFrames(), 3);

    struct Step {
        s32 applied, framesLeft;
        f32 gain;   // the gain sent to both channels at the centre, or -1 for nothing sent
    };
    for (const Step& step : {Step{512, 2, 0.5f}, Step{0, 1, 0.0f}, Step{0, 0, -1.0f}}) {
        // The count is taken before the update, so comparing sizes afterwards tells a step that
        // sent something from one that sent nothing.
        const size_t sent = voice->updates.size();
        player->Update();
        EXPECT_EQ(sound->GetAppliedVolume(), step.applied);
        EXPECT_EQ(sound->GetFadeFrames(), step.framesLeft);
        if (step.gain < 0.0f) {
            EXPECT_EQ(voice->updates.size(), sent) << "the target was reached: nothing more to send";
        } else {
            ASSERT_EQ(voice->updates.size(), sent + 1);
            // A fade step carries the volume flag alone; with kStart in it the voice would be
            // started again.
            EXPECT_EQ(voice->updates.back().flags, ESampleParameters::kVolume);
            EXPECT_FLOAT_EQ(voice->updates.back().leftGain, step.gain);
            EXPECT_FLOAT_EQ(voice->updates.back().rightGain, step.gain);
        }
    }
    sound->Release();
}

TEST_F(SoundPlayerTest, AFadeStepRoundsAwayFromZero)
{
    SoundInstance* sound = PlayingSound(0x102);
    // FadeTo does not use its start argument, so the applied volume has to be brought to 0 this
    // way: SetVolume sets the target and the next update applies it.
    sound->SetVolume(0);
    player->Update();
    ASSERT_EQ(sound->GetAppliedVolume(), 0);
    sound->FadeTo(0, 1000, 4 * 33);   // from 0: 1000 / 3 = 333.3 rounds up to 334
    player->Update();
    EXPECT_EQ(sound->GetAppliedVolume(), 334);
    // The step starts from the applied 334 and not from the 0 passed in. With 4 frames the divisor
    // is 3, and 334 - 112 leaves 222.
    sound->FadeTo(0, 0, 4 * 33);      // down from 334: -334 / 3 = -111.3 rounds down to -112
    player->Update();
    EXPECT_EQ(sound->GetAppliedVolume(), 222);
    sound->Release();
}

// Follows one sound through the whole load: Play only marks it as waiting, the first update
// requests the bank, later updates look for it, and the one that finds it frees the load slot and
// starts the voice.
TEST_F(SoundPlayerTest, ASoundWaitsForItsBankAndStartsInTheUpdateThatCompletesIt)
{
    SoundInstance* sound = player->CreateSound(0x2233, 0.0f);
    sound->Play();
    EXPECT_TRUE(sound->IsWaiting());
    EXPECT_TRUE(sound->IsPlaying()) << "without a voice, playing means asked to play";
    EXPECT_TRUE(samples.requests.empty()) << "the update asks for the bank, not Play";

    player->Update();
    EXPECT_EQ(samples.requests, std::vector<u32>{0x2233});
    EXPECT_EQ(SoundPlayer::GetLoadsInFlight(), 1u);
    player->Update();   // still loading
    EXPECT_TRUE(device.voices.empty());

    samples.Complete(0x2233);
    player->Update();
    EXPECT_EQ(SoundPlayer::GetLoadsInFlight(), 0u);
    ASSERT_EQ(device.voices.size(), 1u);
    Voice* voice = device.voices[0].get();
    EXPECT_EQ(voice->sampleId, 0x2233u);
    // Start and gains travel in one update, so the voice is never playing without its gains.
    ASSERT_EQ(voice->updates.size(), 1u);
    const ESampleParameters& start = voice->updates[0];
    EXPECT_EQ(start.flags, ESampleParameters::kStart | ESampleParameters::kVolume);
    EXPECT_EQ(start.start, 1u);
    EXPECT_FLOAT_EQ(start.leftGain, 1.0f);
    EXPECT_FLOAT_EQ(start.rightGain, 1.0f);
    EXPECT_FALSE(sound->IsWaiting());
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(samples.requests.size(), 1u) << "a loaded bank is not asked for again";
    sound->Release();
}

// Start times are in seconds on the Timer's clock. No Update runs after the bank is there: Play
// itself starts the voice when bank and time allow, and otherwise leaves the sound waiting.
TEST_F(SoundPlayerTest, ASoundWaitsForItsStartTimeOnTheTimeBase)
{
    SoundInstance* first = PlayingSound(0x2240);   // the bank is loaded now
    const f32 now = f32(Timer::GetMilliseconds()) / 1000.0f;
    SoundInstance* later = player->CreateSound(0x2240, now + 1.0f);
    later->Play();
    EXPECT_TRUE(later->IsWaiting());
    EXPECT_EQ(later->GetVoice(), nullptr);
    // 999 ms is one short of the start time and the sound still waits. One more makes exactly
    // 1000, which counts as reached.
    SubAdvanceTime(OSMillisecondsToTicks(999));
    later->Play();
    EXPECT_TRUE(later->IsWaiting());
    SubAdvanceTime(OSMillisecondsToTicks(1));
    later->Play();
    EXPECT_FALSE(later->IsWaiting());
    EXPECT_NE(later->GetVoice(), nullptr);
    later->Release();
    first->Release();
}

// The update retries a waiting sound every time, not only when its bank arrives: one whose bank is there
// before its start time starts in the first update at or after that time.
TEST_F(SoundPlayerTest, ASoundWhoseBankCameFirstStartsInTheUpdateThatReachesItsStartTime)
{
    SoundInstance* first = PlayingSound(0x2241);   // the bank is loaded now
    const f32 now = f32(Timer::GetMilliseconds()) / 1000.0f;
    SoundInstance* later = player->CreateSound(0x2241, now + 0.5f);
    // The bank is there but the start time is half a second off, so this call and the update after
    // it both leave the sound waiting.
    later->Play();
    player->Update();
    EXPECT_TRUE(later->IsWaiting());
    EXPECT_EQ(later->GetVoice(), nullptr);
    // This time Play is not called again; the update alone has to start the sound when the 500 ms
    // are over.
    SubAdvanceTime(OSMillisecondsToTicks(500));
    player->Update();
    EXPECT_FALSE(later->IsWaiting());
    EXPECT_NE(later->GetVoice(), nullptr);
    later->Release();
    first->Release();
}

TEST_F(SoundPlayerTest, WithFourLoadsInFlightAFifthBankWaitsFifteenUpdates)
{
    std::vector<SoundInstance*> sounds;
    for (u32 id = 1; id <= 5; ++id) {
        sounds.push_back(player->CreateSound(id, 0.0f));
        sounds.back()->Play();
    }
    player->Update();
    // Four loads may be in flight at once. The fifth bank finds no slot in this update and begins
    // a countdown instead of asking.
    EXPECT_EQ(samples.requests, (std::vector<u32>{1, 2, 3, 4}));
    EXPECT_EQ(SoundPlayer::GetLoadsInFlight(), 4u);
    for (u32 id = 1; id <= 4; ++id)
        samples.Complete(id);
    player->Update();   // the four arrive; the fifth counts down
    EXPECT_EQ(SoundPlayer::GetLoadsInFlight(), 0u);
    // The update above was the first of the fifteen and these are the other fourteen. All four
    // slots are free by now, but that does not shorten the countdown; the next update asks.
    Updates(14);
    EXPECT_EQ(samples.requests.size(), 4u) << "fifteen updates without asking";
    player->Update();
    EXPECT_EQ(samples.requests.back(), 5u);
    for (SoundInstance* sound : sounds)
        sound->Release();
}

TEST_F(SoundPlayerTest, APlayerEndedWithALoadInFlightGivesTheLoadBack)
{
    SoundInstance* sound = player->CreateSound(0x66, 0.0f);
    sound->Play();
    player->Update();
    ASSERT_EQ(SoundPlayer::GetLoadsInFlight(), 1u);
    // The load is never completed, so the destructor has to take it off the static count.
    // Otherwise a later player would have one slot fewer.
    delete player;
    player = nullptr;
    EXPECT_EQ(SoundPlayer::GetLoadsInFlight(), 0u) << "the count is the whole game's";
    // The handle is still owned by the test after the player is gone and has to be released as
    // usual.
    sound->Release();
}

TEST_F(SoundPlayerTest, ARefusedBankIsGivenBackAndAskedForAgainSixteenUpdatesLater)
{
    samples.refusedId = 0x77;
    SoundInstance* sound = player->CreateSound(0x77, 0.0f);
    sound->Play();
    player->Update();
    samples.Complete(0x77);
    // This update finds the bank, has it refused by IsValid, drops the reference and frees the
    // load slot. The countdown starts here.
    player->Update();
    EXPECT_FALSE(samples.IsLoaded(0x77)) << "the refused bank's reference was given back";
    EXPECT_TRUE(device.voices.empty());
    EXPECT_EQ(SoundPlayer::GetLoadsInFlight(), 0u);
    // Fifteen updates pass without a request. The sixteenth, after the refusal is lifted, asks a
    // second time. The sound has been waiting throughout and needs no new Play.
    Updates(15);
    EXPECT_EQ(samples.requests.size(), 1u);
    samples.refusedId = 0;
    player->Update();
    EXPECT_EQ(samples.requests.size(), 2u);
    samples.Complete(0x77);
    player->Update();
    EXPECT_EQ(device.voices.size(), 1u) << "the waiting sound starts once the bank is accepted";
    sound->Release();
}

TEST_F(SoundPlayerTest, TheLastReleaseOfAPlayingSoundFadesItOutOverOneFrame)
{
    SoundInstance* sound = PlayingSound(0x301);
    // The voice is fetched now because the sound is gone after its fade, while the device keeps
    // the voice readable.
    Voice* voice = AsVoice(sound->GetVoice());
    // A new sound has one reference. This makes two, so the first Release leaves one and starts no
    // fade.
    sound->AddRef();
    sound->Release();
    EXPECT_EQ(sound->GetReferences(), 1u);

    // The last reference goes, but the player keeps the sound for one more frame. The next update
    // sends gain 0, and only then is the voice deleted and the sound removed.
    sound->Release();
    EXPECT_EQ(player->CountSounds(), 1u) << "still fading";
    EXPECT_FALSE(voice->deleted);
    player->Update();
    EXPECT_EQ(player->CountSounds(), 0u);
    EXPECT_TRUE(voice->deleted);
    const ESampleParameters& last = voice->updates.back();
    EXPECT_EQ(last.flags, ESampleParameters::kVolume);
    EXPECT_FLOAT_EQ(last.leftGain, 0.0f);
    EXPECT_FLOAT_EQ(last.rightGain, 0.0f);
}

TEST_F(SoundPlayerTest, ASilentSoundEndsAtItsLastReleaseAndGivesItsBankBack)
{
    SoundInstance* stopped = PlayingSound(0x401);
    Voice* voice = AsVoice(stopped->GetVoice());
    // Stopping sends an update with kStart set and start 0, then deletes the voice. With no voice
    // left there is nothing to fade, so the Release below ends the sound at once.
    stopped->Stop();
    EXPECT_TRUE(voice->deleted) << "Stop frees the voice";
    EXPECT_EQ(voice->updates.back().flags, ESampleParameters::kStart);
    EXPECT_EQ(voice->updates.back().start, 0u);
    EXPECT_FALSE(stopped->IsPlaying());
    stopped->Release();
    EXPECT_EQ(player->CountSounds(), 0u);

    // No update runs before the release, so this bank was never requested. It still counts as one
    // of the two banks the player knows.
    SoundInstance* waiting = player->CreateSound(0x402, 0.0f);
    waiting->Play();
    waiting->Release();
    EXPECT_EQ(player->CountSounds(), 0u);
    EXPECT_EQ(player->CountBanks(), 2u) << "banks stay until a sweep finds them idle";
    // Purge drops idle banks at once, without the idle time an update waits for.
    SoundPlayer::Purge();
    EXPECT_EQ(player->CountBanks(), 0u);
    EXPECT_FALSE(samples.IsLoaded(0x401));
}

TEST_F(SoundPlayerTest, PurgeReleasesEveryIdleBankAndKeepsTheOnesInUse)
{
    SoundInstance* kept = PlayingSound(0x501);
    SoundInstance* gone = PlayingSound(0x502);
    SoundInstance* fading = PlayingSound(0x503);
    gone->Stop();
    gone->Release();
    player->Update();    // less than 10 ms idle: the update keeps the bank
    EXPECT_TRUE(samples.IsLoaded(0x502));

    fading->Release();   // fading out: Purge ends it without waiting for the fade
    // The two are the kept sound and the fading one; the stopped sound left at its release.
    EXPECT_EQ(player->CountSounds(), 2u);
    SoundPlayer::Purge();
    EXPECT_EQ(player->CountSounds(), 1u);
    EXPECT_FALSE(samples.IsLoaded(0x502));
    EXPECT_FALSE(samples.IsLoaded(0x503));
    // The kept sound still uses this bank, which is what saves it from the purge.
    EXPECT_TRUE(samples.IsLoaded(0x501));
    EXPECT_EQ(player->CountBanks(), 1u);
    kept->Release();
}

// Idle time is measured on the clock and not in updates: at 9 ms the bank stays, and at exactly 10
// ms the update releases it.
TEST_F(SoundPlayerTest, AnUpdateReleasesABankIdleForTenMilliseconds)
{
    SoundInstance* sound = PlayingSound(0x601);
    sound->Stop();
    sound->Release();
    SubAdvanceTime(OSMillisecondsToTicks(9));
    player->Update();
    EXPECT_TRUE(samples.IsLoaded(0x601));
    SubAdvanceTime(OSMillisecondsToTicks(1));
    player->Update();
    EXPECT_FALSE(samples.IsLoaded(0x601));
    EXPECT_EQ(player->CountBanks(), 0u);
}

TEST_F(SoundPlayerTest, PanSetsTheGainsAndTheSignsCarryWhetherTheSoundIsBehind)
{
    SoundInstance* sound = PlayingSound(0x701);
    struct Case {
        s32 pan;
        f32 left, right;
    };
    // Pan runs in a circle: 0 to 1024 is in front with 512 as the centre, and values above fold
    // back as 2048 - pan. 1280 folds to 768, so the right gain is full and the left is (1024 -
    // 768) / 512 = 0.5, negative because the sound is behind. The cases run in order on one sound,
    // passing from front to behind and back.
    const Case cases[] = {
        {1024, 0.0f, 1.0f},    // hard right
        {256, 1.0f, 0.5f},     // half left
        {1536, -1.0f, 1.0f},   // folded back to the centre, behind: the phase of one channel flips
        {1280, -0.5f, 1.0f},   // still behind: the phase stays
        {512, 1.0f, 1.0f},     // in front again
    };
    for (const Case& c : cases) {
        sound->SetPan(c.pan);
        // The handle reports the pan as it was set, not the folded value.
        EXPECT_EQ(sound->GetPan(), c.pan);
        const ESampleParameters& sent = LastUpdate(sound);
        EXPECT_EQ(sent.flags, ESampleParameters::kVolume);
        EXPECT_FLOAT_EQ(sent.leftGain, c.left) << "pan " << c.pan;
        EXPECT_FLOAT_EQ(sent.rightGain, c.right) << "pan " << c.pan;
    }
    const size_t sent = AsVoice(sound->GetVoice())->updates.size();
    sound->SetPan(512);
    EXPECT_EQ(AsVoice(sound->GetVoice())->updates.size(), sent) << "an unchanged pan sends nothing";
    sound->Release();
}

TEST_F(SoundPlayerTest, PauseHoldsThePitchAndAPausedSoundStartsHeld)
{
    SoundInstance* sound = PlayingSound(0x801);
    // Pausing does not stop the voice; it sends pitch 0, and Resume sends pitch 1.
    sound->Pause();
    EXPECT_EQ(LastUpdate(sound).flags, ESampleParameters::kPitch);
    EXPECT_EQ(LastUpdate(sound).pitch, 0.0f);
    // Play starts the voice again but does not lift the pause, so the start update also carries
    // pitch 0. Without it the voice would run at once.
    sound->Play();
    EXPECT_EQ(LastUpdate(sound).flags,
              ESampleParameters::kStart | ESampleParameters::kVolume | ESampleParameters::kPitch);
    EXPECT_EQ(LastUpdate(sound).pitch, 0.0f);
    sound->Resume();
    EXPECT_EQ(LastUpdate(sound).flags, ESampleParameters::kPitch);
    EXPECT_EQ(LastUpdate(sound).pitch, 1.0f);
    sound->Release();
}

TEST_F(SoundPlayerTest, SetVolumeOfAPlayingSoundTakesOneFrame)
{
    SoundInstance* sound = PlayingSound(0x901);
    const size_t sent = AsVoice(sound->GetVoice())->updates.size();
    sound->SetVolume(256);
    EXPECT_EQ(sound->GetVolume(), 256);
    EXPECT_EQ(AsVoice(sound->GetVoice())->updates.size(), sent) << "the next update applies it";
    player->Update();
    EXPECT_EQ(sound->GetAppliedVolume(), 256);
    // 256 of 1024 is a gain of 0.25, reached in a single update.
    EXPECT_FLOAT_EQ(LastUpdate(sound).leftGain, 0.25f);

    SoundInstance* silent = player->CreateSound(0x902, 0.0f);
    silent->SetVolume(2000);   // no voice: at once, clamped
    EXPECT_EQ(silent->GetVolume(), 1024);
    EXPECT_EQ(silent->GetFadeFrames(), 0);
    silent->Release();
    sound->Release();
}

TEST_F(SoundPlayerTest, AStreamOpensWithItsParametersOnceTheStreamLayerIsSettled)
{
    // The 7 is handed through unchanged and turns up as the parameter field when the device opens
    // the stream.
    MusicStream* stream = player->CreateStream(0x44, 7, 0.0f);
    stream->Play();
    EXPECT_TRUE(device.opened.empty()) << "the first update settles the stream layer";
    // The player's first update stops the stream layer once, whether or not a stream is wanted;
    // only the following one may open.
    player->Update();
    EXPECT_EQ(device.streamStops, 1u);
    EXPECT_TRUE(device.opened.empty());
    player->Update();
    ASSERT_EQ(device.opened.size(), 1u);
    const EStreamParameters& opened = device.opened[0];
    EXPECT_EQ(opened.streamId, 0x44u);
    EXPECT_EQ(opened.reserved1, 0u);
    EXPECT_EQ(opened.reserved2, -1);
    EXPECT_EQ(opened.parameter, 7u);
    EXPECT_EQ(opened.reserved4, 0u);
    EXPECT_EQ(device.GetStreamVolume(), 0.0f) << "it opens silent";
    player->Update();
    EXPECT_EQ(device.GetStreamVolume(), 1.0f) << "and comes up to its volume in the next frame";
    EXPECT_TRUE(stream->IsCurrent());
    stream->Release();
    // Releasing the only reference clears the current stream at once, without an update.
    EXPECT_EQ(player->GetCurrentStream(), nullptr);
}

TEST_F(SoundPlayerTest, ASecondStreamsPlayWaitsForTheCurrentOneToStop)
{
    MusicStream* first = CurrentStream(0x10);
    MusicStream* second = player->CreateStream(0x20, 0, 0.0f);
    second->Play();
    EXPECT_TRUE(second->IsPlaying());
    // However many updates run, the second stream stays pending while the first is current.
    Updates(3);
    ASSERT_EQ(device.opened.size(), 1u);

    // The handle stops being current at once, but the device follows later: one update stops the
    // layer and the one after it opens the second stream.
    first->Stop();
    EXPECT_FALSE(first->IsCurrent());
    player->Update();   // the stop countdown ends: the layer stops
    EXPECT_FALSE(device.streamPlaying);
    EXPECT_EQ(device.opened.size(), 1u);
    player->Update();
    ASSERT_EQ(device.opened.size(), 2u);
    EXPECT_EQ(device.opened[1].streamId, 0x20u);
    EXPECT_TRUE(second->IsCurrent());
    first->Release();
    second->Release();
}

TEST_F(SoundPlayerTest, AStreamThatRunsOutStopsBeingCurrentAndTheNextOneStarts)
{
    MusicStream* first = CurrentStream(0x10);
    MusicStream* second = player->CreateStream(0x20, 0, 0.0f);
    second->Play();
    // Only the device's flag changes, with no Stop on the handle. A single update then notices the
    // end and opens the next stream, where an explicit Stop takes two.
    device.streamPlaying = false;   // the stream came to its end
    player->Update();
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_TRUE(second->IsCurrent());
    EXPECT_EQ(device.opened.back().streamId, 0x20u);
    first->Release();
    second->Release();
}

TEST_F(SoundPlayerTest, WithTheMusicVolumeAtZeroNoStreamOpensUntilItRises)
{
    sMusicVolume = 0;
    MusicStream* stream = player->CreateStream(0x30, 0, 0.0f);
    stream->Play();
    // The settling update is among these five, so once the volume rises a single update is enough
    // to open the stream.
    Updates(5);
    EXPECT_TRUE(device.opened.empty());
    EXPECT_TRUE(stream->IsPlaying()) << "it stays asked to play";
    sMusicVolume = 3;
    player->Update();
    ASSERT_EQ(device.opened.size(), 1u);
    EXPECT_EQ(device.opened[0].streamId, 0x30u);
    // Restores the global for the tests that follow.
    sMusicVolume = 10;
    stream->Release();
}

TEST_F(SoundPlayerTest, PausingTheCurrentStreamPausesTheLayerAndANewPlayStopsIt)
{
    MusicStream* first = CurrentStream(0x10);
    MusicStream* other = player->CreateStream(0x20, 0, 0.0f);
    other->Pause();
    EXPECT_EQ(device.streamPauses, 0u) << "only the current stream pauses the layer";
    first->Pause();
    EXPECT_EQ(device.streamPauses, 1u);
    device.streamPlaying = false;   // a paused layer reports no busy stream
    player->Update();
    EXPECT_TRUE(first->IsCurrent()) << "a paused stream is not taken for finished";

    other->Play();
    EXPECT_FALSE(first->IsCurrent()) << "playing while paused stops the current stream";
    EXPECT_FALSE(first->IsPlaying());
    // One update stops the paused layer and the next opens the new stream.
    Updates(2);
    EXPECT_TRUE(other->IsCurrent());
    first->Release();
    other->Release();
}

// The device keeps the stream volume in 0..1; the handle's volumes are 0..1024.
TEST_F(SoundPlayerTest, TheStreamVolumeRuleComparesInTheDevicesUnit)
{
    MusicStream* stream = CurrentStream(0x10);
    ASSERT_EQ(device.GetStreamVolume(), 1.0f);

    stream->SetVolume(1);   // 1 of 1024, not the device's full 1.0
    player->Update();
    EXPECT_EQ(stream->GetVolume(), 1);
    EXPECT_FLOAT_EQ(device.GetStreamVolume(), 1.0f / 1024.0f);

    stream->SetVolume(512);
    player->Update();
    EXPECT_FLOAT_EQ(device.GetStreamVolume(), 0.5f);
    // The counts are taken after 0.5 has been applied, so anything sent from here on comes from
    // the FadeTo below.
    const size_t volumes = device.volumes.size();
    const size_t pans = device.pans.size();
    stream->FadeTo(512, 512, 0);   // the device has 0.5 already: nothing to send
    EXPECT_EQ(device.volumes.size(), volumes);
    EXPECT_EQ(device.pans.size(), pans);
    stream->Release();
}

TEST_F(SoundPlayerTest, AStreamFadeMovesTheDeviceVolumeByBoundedSteps)
{
    MusicStream* stream = CurrentStream(0x10);
    // The device volume does not follow the five frames evenly; each update moves it by a bounded
    // amount. Down from 1.0 the bound of 1.32 covers the whole way at once, while up from 0 it
    // takes 0.66 and then the remaining 0.34.
    stream->FadeTo(1024, 0, 5 * 33);
    player->Update();
    EXPECT_EQ(device.GetStreamVolume(), 0.0f) << "down by up to 1.32 at once";
    stream->FadeTo(0, 1024, 5 * 33);
    player->Update();
    EXPECT_FLOAT_EQ(device.GetStreamVolume(), 0.66f) << "up by at most 0.66";
    player->Update();
    EXPECT_EQ(device.GetStreamVolume(), 1.0f) << "never past the target";
    stream->Release();
}

TEST_F(SoundPlayerTest, TheStreamPanIsSentWhileNoFadeRunsAndNeverReported)
{
    MusicStream* stream = CurrentStream(0x10);
    stream->SetPan(768);
    // The device takes the pan as an offset from the centre: (768 - 512) / 512 = 0.5. The handle
    // goes on reporting 512.
    EXPECT_FLOAT_EQ(device.pans.back(), 0.5f);
    EXPECT_EQ(stream->GetPan(), 512);
    const size_t pans = device.pans.size();
    // 99 ms gives a fade of three frames and no update runs, so it is still going when the pan is
    // set.
    stream->FadeTo(1024, 512, 99);
    stream->SetPan(256);
    EXPECT_EQ(device.pans.size(), pans) << "a running fade holds the pan back";
    stream->Release();
}

TEST_F(SoundPlayerTest, HandlesThatOutliveThePlayerKeepWorkingWithoutIt)
{
    SoundInstance* sound = PlayingSound(0xA01);
    Voice* voice = AsVoice(sound->GetVoice());
    MusicStream* stream = CurrentStream(0x10);
    delete player;
    player = nullptr;
    EXPECT_EQ(gSoundPlayer, nullptr);
    EXPECT_FALSE(samples.IsLoaded(0xA01)) << "the player gave its banks back";
    // Both handles have lost their player, and Play on them must do no harm. Their references
    // still belong to the test, and the voice has been deleted by the end.
    sound->Play();
    stream->Play();
    sound->Release();
    stream->Release();
    EXPECT_TRUE(voice->deleted);
}

} // namespace soundplayer_test
