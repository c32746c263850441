// The UI sound registry: its pool and names, the ring of five voices on the audio device, the effects
// volume, the game's sound option, sounds that arrive late, and a target's sounds going with it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/e_sampleset.h"
#include "byte_builders.h"
#include "case_reset.h"
#include "dsp_adpcm_encoder.h"
#include "heap_test_support.h"
#include "resource/e_aramheap.h"
#include "registry/gameoptions.h"
#include "registry/settingsblock.h"
#include "ui_sound_bench.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/framework/targets/uitarget.h"

namespace {

using uisoundtest::RecordingAudioDevice;
using uisoundtest::SoundBench;

// Checks UISoundRegistry, which keeps sound ids under names and groups and plays ids on a ring of
// five voices. Most tests use a recording device whose log marks calls by kind: 'n' for a new
// handle, 'd' for a deleted one, 'p' for a play, 's' for a stop and 'u' for a parameter update.
// Play takes the next voice, starts the sound at the effects volume and silences the voice after
// it. The sound option and the settings are globals, so tests point them at local objects and put
// them back; the last test repeats a play on a real EAudioDevice.
constexpr u32 kSounds[] = {0x101, 0x102, 0x103, 0x104, 0x105, 0x106};

// The constant exists for its initialiser, which registers the reset during static initialisation,
// so no test has to call it.
const bool kAramReset = casereset::AfterEachCase(&EAramHeap::ResetForTest);
// Wraps the setter because the reset hook is given a function without arguments.
void       MakeAudioAvailable() { EAudioDevice::SetAudioAvailable(true); }
const bool kAvailableReset = casereset::AfterEachCase(&MakeAudioAvailable);

class SoundRegistryTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        mSavedOptions = gGameOptions;
        // The global points at the fixture's own member, so a test that changes `options` changes
        // what the registry sees at once.
        gGameOptions = &options;
        options = GameOptions{};
        options.enable_sound = 1;
        bench = std::make_unique<SoundBench>(std::vector<u32>(std::begin(kSounds), std::end(kSounds)));
        // Making a registry logs one 'n' call per voice; clearing them leaves only what the test
        // itself causes.
        bench->device.calls.clear();
    }
    void TearDown() override
    {
        // The registry is destroyed before the options it reads and the heap beneath it are taken
        // away.
        bench.reset();
        gGameOptions = mSavedOptions;
        WithMainHeap::TearDown();
    }
    UISoundRegistry&      Sounds() { return *bench->registry; }
    RecordingAudioDevice& Device() { return bench->device; }
    // The device's calls of `kind` on the voice's handle.
    std::vector<RecordingAudioDevice::Call> CallsOn(u32 voice, char kind)
    {
        std::vector<RecordingAudioDevice::Call> found;
        // Voices are told apart by handle address, and the log's order is kept, so index 1 is the
        // voice's second call of that kind.
        for (const auto& call : Device().calls)
            if (call.kind == kind && call.sample == Sounds().GetVoice(voice).handle)
                found.push_back(call);
        return found;
    }

    GameOptions                 options{};
    std::unique_ptr<SoundBench> bench;

private:
    GameOptions* mSavedOptions = nullptr;
};

TEST_F(SoundRegistryTest, FiveVoicesAreMadeWithTheRegistryAndGoWithIt)
{
    // A device of its own keeps the bench registry's calls out of the log. It is declared outside
    // the block because the registry's destructor still calls it.
    RecordingAudioDevice device;
    {
        UISoundRegistry registry(&device, &bench->set);
        ASSERT_EQ(device.calls.size(), 5u);
        for (u32 i = 0; i < UISoundRegistry::kVoices; ++i) {
            EXPECT_EQ(device.calls[i].kind, 'n');
            EXPECT_EQ(registry.GetVoice(i).handle, device.calls[i].sample);
            EXPECT_NE(registry.GetVoice(i).handle, nullptr);
        }
    }
    u32 deleted = 0;
    for (const auto& call : device.calls)
        deleted += call.kind == 'd' ? 1 : 0;
    EXPECT_EQ(deleted, 5u) << "each handle deleted";
    UISoundRegistry silent(nullptr, &bench->set);
    silent.Play(kSounds[0]);
    EXPECT_EQ(silent.GetVoice(0).pendingId, 0u) << "no device, no voice";
}

TEST_F(SoundRegistryTest, SixPlaysReuseVoiceZeroAndTheVoiceAfterTheOneStartedIsSilenced)
{
    for (u32 i = 0; i < 6; ++i) {
        Sounds().Play(kSounds[i]);
        // The next voice runs 1, 2, 3, 4, 0, 1 over the six plays.
        EXPECT_EQ(Sounds().GetNextVoice(), (i + 1) % 5);
    }
    EXPECT_EQ(Device().Played(), std::vector<u32>(std::begin(kSounds), std::end(kSounds)));
    ASSERT_EQ(CallsOn(0, 'p').size(), 2u) << "the sixth play took voice 0 again";
    EXPECT_EQ(CallsOn(0, 'p')[1].id, kSounds[5]);
    EXPECT_EQ(Sounds().GetVoice(0).pendingId, kSounds[5]);
    // The fifth play (voice 4) silenced voice 0, the sixth (voice 0) silenced voice 1.
    EXPECT_EQ(CallsOn(0, 's').size(), 1u);
    EXPECT_EQ(CallsOn(1, 's').size(), 1u);
    // Silencing also clears the voice's id and sound, so a later frame step has nothing to start
    // on it.
    EXPECT_EQ(Sounds().GetVoice(1).pendingId, 0u);
    EXPECT_EQ(Sounds().GetVoice(1).sound, nullptr);
    EXPECT_TRUE(CallsOn(2, 's').empty()) << "idle when the second play reached it: nothing to silence";
}

TEST_F(SoundRegistryTest, AVoiceStartsAtTheEffectsVolume)
{
    struct Case {
        u8  volume;
        f32 gain;
    };
    for (const Case& c : {Case{7, 0.7f}, Case{10, 1.0f}, Case{0, 0.0f}}) {
        SCOPED_TRACE(int(c.volume));
        // Lives for one pass of the loop, which is why the current pointer is cleared at the end
        // of the pass.
        SettingsBlock settings;
        SettingsBlock::SetCurrent(&settings);
        settings.SetEffectsVolume(c.volume);
        Device().calls.clear();
        Sounds().Play(kSounds[0]);
        // The voice just started is one behind the next. Adding 4 instead of subtracting 1 avoids
        // unsigned wrap at zero: next 1 gives 0, next 0 gives 4.
        const u32 voice = (Sounds().GetNextVoice() + 4) % 5;
        const auto updates = CallsOn(voice, 'u');
        ASSERT_EQ(updates.size(), 1u);
        const ESampleParameters& p = updates[0].parameters;
        // An exact match, so volume, pitch and start arrive together in a single update.
        EXPECT_EQ(p.flags, ESampleParameters::kVolume | ESampleParameters::kPitch | ESampleParameters::kStart);
        EXPECT_FLOAT_EQ(p.leftGain, c.gain);
        EXPECT_FLOAT_EQ(p.rightGain, c.gain);
        EXPECT_FLOAT_EQ(p.pitch, 1.0f);
        EXPECT_EQ(p.start, 1u);
        EXPECT_FLOAT_EQ(Sounds().GetVoice(voice).left, c.gain);
        SettingsBlock::SetCurrent(nullptr);
    }
}

TEST_F(SoundRegistryTest, WithTheSoundOptionOffNothingPlays)
{
    options.enable_sound = 0;
    Sounds().Play(kSounds[0]);
    Sounds().UpdateVoices();
    EXPECT_TRUE(Device().calls.empty());
    // The option is tested before a voice is taken: the ring does not move and the sound is
    // dropped, not kept for when the option returns.
    EXPECT_EQ(Sounds().GetNextVoice(), 0u);
    EXPECT_EQ(Sounds().GetVoice(0).pendingId, 0u);
    options.enable_sound = 1;
    Sounds().Play(kSounds[0]);
    EXPECT_EQ(Device().Played(), std::vector<u32>{kSounds[0]});
}

TEST_F(SoundRegistryTest, TheFrameStepStartsNoVoiceTwiceAndAnUnknownSoundNeverStarts)
{
    Sounds().Play(kSounds[0]);
    Sounds().UpdateVoices();
    Sounds().UpdateVoices();
    EXPECT_EQ(Device().Played(), std::vector<u32>{kSounds[0]});
    // An id the set neither lists nor holds is never asked for (that would stop the game) and never starts.
    Sounds().Play(0x9999);
    Sounds().UpdateVoices();
    EXPECT_EQ(Device().Played(), std::vector<u32>{kSounds[0]});
    EXPECT_EQ(Sounds().GetVoice(1).pendingId, 0u);
    // Unlike a play with the option off, an unknown id uses up its turn: voice 1 stays empty and
    // the ring moves from 1 to 2.
    EXPECT_EQ(Sounds().GetNextVoice(), 2u) << "the voice was still taken";
}

TEST_F(SoundRegistryTest, NamesAndGroups)
{
    std::vector<std::string> names;
    for (u32 i = 0; i <= UISoundRegistry::kNodes; ++i)
        names.push_back("S" + std::to_string(i) + "_UI_SELECT_SAMPLE");
    // Ids start at 1 because Find answers 0 for a name it does not hold. Even indices go to CAK
    // and odd ones to HUD, 35 each.
    for (u32 i = 0; i < UISoundRegistry::kNodes; ++i)
        ASSERT_EQ(Sounds().Register(names[i].c_str(), i + 1, i % 2 ? "HUD" : "CAK"), 1u) << i;
    EXPECT_EQ(UISoundRegistry::kNodes, 70u);
    EXPECT_EQ(Sounds().Register(names.back().c_str(), 99, "HUD"), 0u) << "the pool is empty";
    EXPECT_EQ(Sounds().Register(names[3].c_str(), 500, "HUD"), 0u) << "not even a name again";
    EXPECT_EQ(Sounds().Find(names[3].c_str()), 4u) << "kept";
    EXPECT_EQ(Sounds().UnregisterGroup("CAK"), 35u);
    // names[3] has an odd index, so it survived the removal of CAK; the freed nodes are what let
    // it be registered again.
    EXPECT_EQ(Sounds().Register(names[3].c_str(), 500, "HUD"), 1u) << "a name again replaces its node";
    EXPECT_EQ(Sounds().Count(), 35u) << "one node for the name";
    EXPECT_EQ(Sounds().Find(names[3].c_str()), 500u);
    EXPECT_EQ(Sounds().Find("HUD_UI_BACK_SAMPLE"), 0u);
    EXPECT_EQ(Sounds().UnregisterGroup("HUD"), 35u);
    EXPECT_EQ(Sounds().Find(names[3].c_str()), 0u);
    EXPECT_EQ(Sounds().Count(), 0u);
}

TEST_F(SoundRegistryTest, ATargetTakesItsSoundsWithIt)
{
    Sounds().Register("KEEP_UI_SELECT_SAMPLE", 7, "Other");
    {
        UITarget target("HUD");
        // The target picks up the bench's registry without being handed it, so the names below go
        // into the registry it will clear.
        EXPECT_EQ(target.soundRegistry, bench->registry.get()) << "the registry in use";
        Sounds().Register("HUD_UI_SELECT_SAMPLE", 8, "HUD");
        Sounds().Register("HUD_UI_BACK_SAMPLE", 9, "HUD");
    }
    EXPECT_EQ(Sounds().Find("HUD_UI_SELECT_SAMPLE"), 0u);
    EXPECT_EQ(Sounds().Find("HUD_UI_BACK_SAMPLE"), 0u);
    EXPECT_EQ(Sounds().Find("KEEP_UI_SELECT_SAMPLE"), 7u);
}

// Through the audio device itself: the voice's sample plays at the effects volume.
TEST(SoundRegistryOnTheDevice, APlayStartsTheDevicesVoiceAtTheEffectsVolume)
{
    // This test has no fixture, so it sets up the heap and the globals itself.
    heaptest::GiveMainHeap();
    ESampleSet  samples;
    ESampleSet* previousSet = gSampleSet;
    samples.Init("samples");
    gSampleSet = &samples;
    GameOptions  options{};
    GameOptions* previousOptions = gGameOptions;
    options.enable_sound = 1;
    gGameOptions = &options;
    SettingsBlock settings;
    SettingsBlock::SetCurrent(&settings);
    settings.SetEffectsVolume(7);

    std::vector<s16> sound;
    // A ramp from -10000 to 9500 that repeats every 40 samples. The subtraction is unsigned and
    // wraps for small i; the cast to s16 brings the negative value back.
    for (u32 i = 0; i < 700; ++i)
        sound.push_back(s16((i % 40) * 500 - 10000));
    const std::vector<u8> payload = dspadpcm::EncodePayload(sound, 16000, true);
    ByteStream stream(payload);
    constexpr u32 kId = 0x40;
    samples.AddResource(samples.LoadResource(&stream, u32(payload.size()), kId), kId);

    EAudioDevice device;
    device.Init();
    {
        // With no set passed the registry uses the global one, so gSampleSet has to be in place
        // before this line.
        UISoundRegistry registry(&device);   // the sounds of the "samples" set
        // The sample is already loaded, so the voice starts inside Play and no frame step is
        // needed.
        registry.Play(kId);
        const UISoundRegistry::Voice& voice = registry.GetVoice(0);
        ASSERT_NE(voice.handle, nullptr);
        EXPECT_NE(voice.handle->handle, -1) << "the device gave the voice the sample";
        EXPECT_EQ(voice.handle->finished, 0u);
        ESampleState state;
        // Reads the values back from the device, which shows that they got there and not merely
        // that the registry remembers them.
        device.GetSampleState(voice.handle, &state);
        EXPECT_EQ(state.rate, 16000u);
        EXPECT_FLOAT_EQ(state.leftGain, 0.7f);
        EXPECT_FLOAT_EQ(state.rightGain, 0.7f);
        EXPECT_FLOAT_EQ(state.pitch, 1.0f);
    }
    // The registry's block has closed by now, so its handles are deleted on a live device; the
    // samples are unloaded only after the device has stopped.
    device.Shutdown();
    SettingsBlock::SetCurrent(nullptr);
    gGameOptions = previousOptions;
    samples.UnloadAll();
    samples.Shutdown();
    gSampleSet = previousSet;
}

} // namespace
