// A sound from the game's request to the console's output: a sound event queued by name through the game's
// sound controller runs its script on the music director's engine, whose note makes a voice of the sound
// player, which the audio device plays from the sample set's ARAM on the substitute's voices. In mono mode at
// full volume and a rate whose converter ratio is exactly 1, the mix is the sample's decoding, unchanged.
#include <gtest/gtest.h>

#include <vector>

#include "audio/e_audiodevice.h"
#include "audio/e_sampleset.h"
#include "audio/gamesoundcontroller.h"
#include "case_reset.h"
#include "dsp_adpcm_encoder.h"
#include "registry/settingsblock.h"
#include "resource/e_aramheap.h"
#include "sdk_ai.h"
#include "sdk_test.h"
#include "simulator/world/soundplayer.h"
#include "soundscriptthread_fixture.h"
#include "threads/e_timer.h"

namespace soundendtoend_test {

using audiotest::AudioFixture;
using audiotest::Settings;
using audiotest::Word;

const bool kAramReset = casereset::AfterEachCase(&EAramHeap::ResetForTest);

constexpr const char* kEventName = "end_to_end_chime";
constexpr u32 kSampleId = 0x5E5E;
constexpr u32 kRate = 32029;   // the converter's ratio is exactly 0x10000

// The console's engine timer: the game's time base (and so the sound player's start times) follows the clock.
class ConsoleTimer : public ETimer {
public:
    void Start() override {}
    void Update() override {}
    void Reset(ETimerRecord* record) override { record->seconds = 0.0f; }
    f32  Elapsed(ETimerRecord* record) override
    {
        record->seconds = f32(OSTicksToMilliseconds(OSGetTime())) / 1000.0f;
        return record->seconds;
    }
    f32  ElapsedAgain(ETimerRecord* record) override { return Elapsed(record); }
};

class SoundEndToEnd : public AudioFixture {
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        previousTimer = gTimer;
        gTimer = &timer;
        settings.SetEffectsVolume(10);
        SettingsBlock::SetCurrent(&settings);
        EAramHeap::Init();
        previousSet = gSampleSet;
        samples.Init("samples");
        gSampleSet = &samples;
        previousDevice = gAudioDevice;
        gAudioDevice = &device;
        SubSetSoundMode(OS_SOUND_MODE_MONO);
        device.Init();
    }
    void TearDown() override
    {
        gSoundController = nullptr;
        device.Shutdown();
        gAudioDevice = previousDevice;
        samples.UnloadAll();
        samples.Shutdown();
        gSampleSet = previousSet;
        SettingsBlock::SetCurrent(nullptr);
        gTimer = previousTimer;
    }

    ConsoleTimer  timer;
    ETimer*       previousTimer = nullptr;
    SettingsBlock settings;
    ESampleSet    samples;
    ESampleSet*   previousSet = nullptr;
    EAudioDevice  device;
    EAudioDevice* previousDevice = nullptr;
};

TEST_F(SoundEndToEnd, AQueuedSoundEventPlaysItsSampleIntoTheMixUnchanged)
{
    ASSERT_EQ(EAudioVoiceLayer::RatioFor(kRate), 0x10000u);
    // A one-frame sample, resident in the set.
    std::vector<s16> sound;
    for (u32 i = 0; i < dspadpcm::kSamplesPerFrame; ++i)
        sound.push_back(s16(8000 - s32(i) * 1100));
    const std::vector<u8> payload = dspadpcm::EncodePayload(sound, kRate, false);
    streamtest::ByteStream stream(payload);
    samples.AddResource(samples.LoadResource(&stream, u32(payload.size()), kSampleId), kSampleId);
    const std::vector<s16> decoded = dspadpcm::Decode(payload.data() + EDspAdpcmHeader::kBytes, u32(sound.size()));
    ASSERT_NE(decoded[0], 0);

    // The event: number 1, position mode 0, chance 100, volume 1024, category 1; its track plays one note of
    // its first list's entry and ends.
    Settings fields;
    fields.category = 1;
    const u32 id = EResourceNameToId(kEventName);
    ERSoundTrackData* track = Soundtrack(id + 1, {Word(0x02, 0, 0, 0), Word(0x0B, 0, 0, 0), Word(0x0C, 0, 0, 0)});
    gSoundTrackDataSet.AddResource(track, id + 1);
    ERSoundEvent* event = Event(id, {{{0, kSampleId}}}, fields.Bytes(), id + 1);
    track->Release();
    gSoundEventSet.AddResource(event, id);

    SubAudioClearCapture();
    GameSoundController controller;
    controller.Init(1);
    controller.QueueSoundByName(kEventName, 5);
    for (u32 frame = 0; frame < 40; ++frame) {
        controller.Update();
        SubAdvanceTime(OSMillisecondsToTicks(5));
    }
    const std::vector<s16> mixed = SubAudioCaptured();
    size_t first = 0;
    while (first < mixed.size() && mixed[first] == 0)
        ++first;
    ASSERT_LT(first, mixed.size()) << "the sound was heard";
    EXPECT_EQ(first % 2, 0u) << "both channels at once";
    ASSERT_GE(mixed.size(), first + 2 * decoded.size() + 2 * 160);
    for (size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_EQ(mixed[first + 2 * i], decoded[i]) << "sample " << i;
        EXPECT_EQ(mixed[first + 2 * i + 1], decoded[i]) << "sample " << i;
    }
    for (size_t i = first + 2 * decoded.size(); i < first + 2 * decoded.size() + 2 * 160; ++i)
        ASSERT_EQ(mixed[i], 0) << "a one-shot sample is silent after its frame, at " << i;
    controller.Shutdown();
}

} // namespace soundendtoend_test
