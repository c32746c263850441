// The sample disc's sample sounds (sounds.txt) as the generator writes them, read back through the samples
// set into ARAM and played by the voice layer on the substitute's voices: the mix is the decoding of the
// stored frames, sample for sample, and close to the sound the generator synthesized. The built disc's index
// lists them in its "samples" table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "audio/e_sampleset.h"
#include "audio/e_voicelayer.h"
#include "base/e_endian.h"
#include "case_reset.h"
#include "disc_index_ids.h"
#include "dsp_adpcm_encoder.h"
#include "heap_test_support.h"
#include "pda/ringtones/rgttarget.h"
#include "resource/e_aramheap.h"
#include "sample_sounds.h"
#include "sdk_ai.h"
#include "sdk_test.h"
#include "tree_paths.h"

namespace sample_sounds_test {

// Checks the generated sounds from their source to the mixed output. The first line hands the ARAM
// heap's reset to the case-reset helper during static initialisation. Two cases compare the source
// with the ids in the disc's index, and the played case takes each sound through synthesis,
// encoding, loading, a voice and the mixer. There the mix is held against a direct decoding of the
// same payload, and that decoding against the synthesized samples, so a playback error and an
// encoding error fail in different places.
const bool kAramReset = casereset::AfterEachCase(&EAramHeap::ResetForTest);

// Failure is reported with EXPECT because ASSERT can't be used in a function that returns a value;
// the caller then goes on with whatever was read.
std::vector<sampledisc::SoundSource> Sounds()
{
    std::vector<sampledisc::SoundSource> sounds;
    std::string problem;
    EXPECT_TRUE(sampledisc::ReadSoundSources(treepaths::SampleDiscSources(), &sounds, &problem)) << problem;
    return sounds;
}

TEST(SampleSounds, TheDiscIndexListsEverySoundOfTheSourceInItsSamplesTable)
{
    const std::vector<sampledisc::SoundSource> sounds = Sounds();
    ASSERT_GE(sounds.size(), 3u);
    const std::set<u32> listed = discindextest::IndexIds("samples");
    for (const sampledisc::SoundSource& sound : sounds)
        EXPECT_TRUE(listed.count(sampledisc::SoundId(sound))) << sound.name;
    // Each source id was found above, so with distinct ids an equal count leaves no room for an
    // entry the source doesn't have.
    EXPECT_EQ(listed.size(), sounds.size());
}

// The ringing phone plays the id the ringtone chooser stored: each of the ten is a short sound on the disc.
TEST(SampleSounds, TheTenRingtonesAreShortSoundsUnderTheChoosersIds)
{
    const std::vector<sampledisc::SoundSource> sounds = Sounds();
    const std::set<u32> listed = discindextest::IndexIds("samples");
    for (s32 ringtone = 0; ringtone < RGTTarget::kRingtones; ++ringtone) {
        const u32 id = RGTTarget::GetSoundId(ringtone);
        SCOPED_TRACE(ringtone);
        const auto sound = std::find_if(sounds.begin(), sounds.end(),
                                        [id](const sampledisc::SoundSource& s) { return sampledisc::SoundId(s) == id; });
        ASSERT_NE(sound, sounds.end());
        EXPECT_FALSE(sound->loop);
        // A jingle's length is that of one note: four notes of 200 ms make 800 ms. For the other
        // kinds it is the whole sound.
        const u32 lengthMs = sound->kind == "jingle" ? sound->lengthMs * u32(sound->notes.size()) : sound->lengthMs;
        EXPECT_GT(lengthMs, 0u);
        EXPECT_LE(lengthMs, 1000u) << "a short ring";
        EXPECT_FALSE(sampledisc::SynthesizeSound(*sound).empty());
        EXPECT_TRUE(listed.count(id));
    }
}

class SampleSoundsPlayed : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        samples.Init("samples");
        AXInit();
        MIXInit();
        // Mono puts the same value in both output channels, which lets the case below keep only
        // one of them.
        MIXSetSoundMode(MIX_SOUND_MODE_MONO);
        voices.Create();
    }
    void TearDown() override
    {
        // The voices go first, as they play samples that belong to the set.
        voices.Destroy();
        samples.Shutdown();
    }
    ESampleSet       samples;
    EAudioVoiceLayer voices;
};

TEST_F(SampleSoundsPlayed, EachSoundPlaysItsDecodedFramesExactlyAndCloseToWhatWasSynthesized)
{
    for (const sampledisc::SoundSource& sound : Sounds()) {
        SCOPED_TRACE(sound.name);
        const std::vector<s16> synthesized = sampledisc::SynthesizeSound(sound);
        const std::vector<u8> payload = sampledisc::SoundPayload(sound);
        streamtest::ByteStream stream(payload);
        ERSample* sample = samples.LoadResource(&stream, u32(payload.size()), sampledisc::SoundId(sound));
        ASSERT_TRUE(samples.IsValid(sample));
        EXPECT_EQ(sample->loop, sound.loop);
        EXPECT_EQ(sample->header1.Rate(), sound.rate);
        const s32 handle = voices.Start(sample, 127);
        ASSERT_GE(handle, 0);
        voices.Play(handle, sample);
        // Played at the output rate, the mix is the decoded samples themselves.
        AXPBSRC src = {1, 0, 0, {0, 0, 0, 0}};
        // The ratio is a whole part of 1 and a fraction of 0: one stored sample for each output
        // sample, whatever the sound's own rate. Any other step would interpolate, and the exact
        // comparison below would fail.
        AXSetVoiceSrc(voices.Voice(handle), &src);
        MIXUpdateSettings();
        std::vector<s16> played;
        // Whole frames are mixed until at least two frames' worth lies past the sound's end, for
        // the tail checks below. With 160 samples a frame, a sound of 1000 samples needs 1320, so
        // nine frames give 1440.
        while (played.size() < synthesized.size() + 2 * AX_FRAME_SAMPLES) {
            s16 frame[AX_FRAME_SAMPLES * 2];
            SubAxMixFrame(frame);
            for (u32 i = 0; i < AX_FRAME_SAMPLES; ++i) {
                ASSERT_EQ(frame[i * 2], frame[i * 2 + 1]) << "mono";
                played.push_back(frame[i * 2]);
            }
        }
        // The encoded frames start after the payload's 96-byte header. The coefficients come from
        // the loaded sample, so a header read wrongly fails here too.
        const std::vector<s16> decoded =
            dspadpcm::Decode(payload.data() + 96, u32(synthesized.size()), sample->header1.coefficients);
        for (u32 i = 0; i < decoded.size(); ++i)
            ASSERT_EQ(played[i], decoded[i]) << "sample " << i;
        if (sound.loop) {
            bool sounds = false;
            // One nonzero sample in the tail is enough, since a waveform may pass through zero at
            // some of them.
            for (size_t i = decoded.size(); i < played.size(); ++i)
                sounds = sounds || played[i] != 0;
            EXPECT_TRUE(sounds) << "a looped sound plays on";
        } else {
            for (size_t i = decoded.size(); i < played.size(); ++i)
                ASSERT_EQ(played[i], 0) << "a one-shot sound is silent after its end, at " << i;
            voices.Update();
            EXPECT_FALSE(voices.IsPlaying(handle));
        }
        f64 error = 0.0, signal = 0.0;
        for (size_t i = 0; i < synthesized.size(); ++i) {
            // The operands are widened before multiplying: a difference of two 16-bit samples can
            // reach 65535, whose square doesn't fit a 32-bit int.
            error += f64(decoded[i] - synthesized[i]) * f64(decoded[i] - synthesized[i]);
            signal += f64(synthesized[i]) * f64(synthesized[i]);
        }
        // A twentieth of the signal's energy is 10 log10(20), about 13 dB, below it. The
        // comparison is strict, so a wholly silent sound fails as well.
        EXPECT_LT(error, signal * 0.05) << "the encoding is within 13 dB of the synthesized sound";
        // A looped sound is still playing here, so its voice is stopped before the sample is
        // deleted.
        voices.Stop(handle);
        delete sample;
    }
}

} // namespace sample_sounds_test
