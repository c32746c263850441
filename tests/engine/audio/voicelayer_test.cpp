// The voice layer over the substitute's voice library: what it programs, its slots' life, the fader and pan
// conversions, and the per-frame check that ends one-shot voices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/e_sampleset.h"
#include "audio/e_voicelayer.h"
#include "case_reset.h"
#include "dsp_adpcm_encoder.h"
#include "resource/e_aramheap.h"
#include "sdk_ai.h"
#include "sdk_test.h"

namespace voicelayer_test {

// The constant exists for its initializer, which registers the reset, so ARAM heap state from one
// case does not reach the next.
const bool kAramReset = casereset::AfterEachCase(&EAramHeap::ResetForTest);

ERSample* MakeSample(u32 aram, u32 nibbles, u32 rate, bool loop)
{
    auto* sample = new ERSample();
    sample->header1.nibbleCount = nibbles;
    sample->header1.sampleRate = rate;
    sample->header1.coefficients[2] = 2048;
    sample->header1.predScale = 0x08;
    sample->aram1 = aram;
    sample->loop = loop;
    return sample;
}

std::vector<SubAudioCall> CallsNamed(const char* name)
{
    // Holds copies in log order, so the result stays usable after SubAudioClearCallLog.
    std::vector<SubAudioCall> found;
    for (const SubAudioCall& call : SubAudioCallLog())
        if (call.function == name)
            found.push_back(call);
    return found;
}

// Runs the layer in mono on a newly initialised ARAM heap, voice library and mixer. The fixture
// owns the samples its cases make and deletes them in TearDown.
class VoiceLayer : public testing::Test {
protected:
    void SetUp() override
    {
        EAramHeap::Init();
        AXInit();
        MIXInit();
        MIXSetSoundMode(MIX_SOUND_MODE_MONO);
        layer.Create();
        // Drops the calls made while setting up, so that a case counts its own.
        SubAudioClearCallLog();
    }
    void TearDown() override
    {
        for (ERSample* s : samples)
            delete s;
    }
    ERSample* Sample(u32 aram, u32 nibbles, u32 rate, bool loop)
    {
        samples.push_back(MakeSample(aram, nibbles, rate, loop));
        return samples.back();
    }
    EAudioVoiceLayer       layer;
    std::vector<ERSample*> samples;
};

TEST(VoiceLayerLevels, VolumeToFaderIsSilenceUpToTwelveThenAQuarterOfTheDecibels)
{
    struct Case {
        u32 volume;
        s32 fader;
    };
    // From 13 up the values agree with 226 * log10(volume / 127) rounded down: 64 gives -67.3 and
    // so -68, 126 gives -0.8 and so -1. The curve does not run on below that; one step from 13 to
    // 12 falls from -224 straight to -904.
    const Case cases[] = {{0, -904},  {5, -904},  {12, -904}, {13, -224}, {25, -160},
                          {31, -139}, {64, -68},  {100, -24}, {126, -1},  {127, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(EAudioVoiceLayer::VolumeToFader(c.volume), c.fader) << "volume " << c.volume;
}

TEST_F(VoiceLayer, PanAndVolumeGoToTheSlotsMixerChannel)
{
    ERSample* sample = Sample(0x200000, 500, 16000, false);
    const s32 handle = layer.Start(sample, 127);
    ASSERT_EQ(handle, 0);
    struct Case {
        f32 pan;
        u8  byte;
    };
    // The bytes agree with 64 + 63 * pan cut to an integer: 0.75 gives 111.25 and so 111. Full
    // left is therefore 1, whereas the left slot of a stereo pair starts at 0.
    for (const Case& c : {Case{-1.0f, 1}, Case{-0.5f, 32}, Case{0.0f, 64}, Case{0.75f, 111}, Case{1.0f, 127}}) {
        SubAudioClearCallLog();
        layer.SetPan(handle, c.pan);
        EXPECT_EQ(layer.PanByteOf(handle), c.byte) << c.pan;
        const std::vector<SubAudioCall> pans = CallsNamed("MIXSetPan");
        ASSERT_EQ(pans.size(), 1u);
        EXPECT_EQ(pans[0].args, std::vector<s64>{c.byte});
    }
    SubAudioClearCallLog();
    // 0.2 * 127 is 25.4, kept as 25, which the level table above maps to -160.
    layer.SetVolume(handle, 0.2f);
    EXPECT_EQ(layer.VolumeByte(handle), 25);
    EXPECT_EQ(CallsNamed("MIXSetFader")[0].args, std::vector<s64>{-160});
    SubAudioClearCallLog();
    // A fader set directly is held at -452, half the depth that volume 0 reaches.
    layer.SetFader(handle, -5000);
    EXPECT_EQ(CallsNamed("MIXSetFader")[0].args, std::vector<s64>{-452});
}

TEST_F(VoiceLayer, PlayingASampleProgramsItsAddressesRateAndDecoder)
{
    struct Case {
        bool loop;
        u32  rate;
        s64  ratioHi, ratioLo;
    };
    // Voice addresses count nibbles, hence the doubling, and the 2 skips the header of the ADPCM
    // frame. A one-shot sample gets this as its loop address, so at its end the voice runs into
    // the silence block instead of starting again.
    const s64 silenceLoop = s64(EAramHeap::GetBase()) * 2 + 2;
    // The ratio is 16.16 fixed point against 32,029 Hz: 44100 / 32029 is 1.3769, stored as 1 and
    // 0x607B.
    for (const Case& c : {Case{false, 16000, 0, 0x7FE2}, Case{true, 16000, 0, 0x7FE2}, Case{false, 44100, 1, 0x607B},
                          Case{false, 8000, 0, 0x3FF1}}) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " rate " << c.rate);
        ERSample* sample = Sample(0x200000, 500, c.rate, c.loop);
        const s32 handle = layer.Start(sample, 127);
        ASSERT_GE(handle, 0);
        SubAudioClearCallLog();
        layer.Play(handle, sample);
        std::vector<std::string> order;
        for (const SubAudioCall& call : SubAudioCallLog())
            order.push_back(call.function);
        // The voice is set running after its address, decoder and converter are in place, so it
        // cannot start on what the slot played before. The unmute comes last.
        EXPECT_EQ(order, (std::vector<std::string>{"MIXSetFader", "MIXSetPan", "AXSetVoiceType", "AXSetVoiceAddr",
                                                   "AXSetVoiceAdpcm", "AXSetVoiceSrcType", "AXSetVoiceSrc",
                                                   "AXSetVoiceState", "MIXUnMute"}));
        const std::vector<SubAudioCall> log = SubAudioCallLog();
        ASSERT_EQ(log.size(), 9u);
        EXPECT_EQ(log[0].args, std::vector<s64>{0}) << "fader of volume 127";
        EXPECT_EQ(log[1].args, std::vector<s64>{64});
        EXPECT_EQ(log[2].args, std::vector<s64>{0}) << "voice type";
        // Byte address 0x200000 is nibble 0x400000. The voice starts at 0x400002, past the frame
        // header, and the end address is the last nibble itself: 0x400000 + 499 = 0x4001F3.
        EXPECT_EQ(log[3].args,
                  (std::vector<s64>{c.loop ? 1 : 0, 0, c.loop ? 0x400002 : silenceLoop, 0x4001F3, 0x400002}));
        EXPECT_EQ(log[4].args, (std::vector<s64>{0x08, 0, 0, 0}));
        EXPECT_EQ(log[5].args, std::vector<s64>{1}) << "converter type";
        EXPECT_EQ(log[6].args, (std::vector<s64>{c.ratioHi, c.ratioLo}));
        EXPECT_EQ(log[7].args, std::vector<s64>{AX_PB_STATE_RUN});
        EXPECT_TRUE(layer.IsPlaying(handle));
        layer.Stop(handle);
        EXPECT_FALSE(layer.IsTaken(handle));
    }
}

TEST_F(VoiceLayer, AStereoStartNeedsTwoFreeSlots)
{
    ERSample* mono = Sample(0x200000, 500, 16000, false);
    ERSample* stereo = Sample(0x200000, 500, 16000, false);
    stereo->hasSecond = true;
    stereo->header2 = stereo->header1;
    stereo->aram2 = 0x210000;
    // The handle returned is the first slot of the pair. Each slot names the other as its partner,
    // and the two are panned to opposite ends.
    const s32 pair = layer.Start(stereo, 100);
    ASSERT_EQ(pair, 0);
    EXPECT_EQ(layer.Linked(0), 1);
    EXPECT_EQ(layer.Linked(1), 0);
    EXPECT_EQ(layer.PanByteOf(0), 0);
    EXPECT_EQ(layer.PanByteOf(1), 127);
    // Stops one short of the last slot, so that exactly one stays free for the stereo start to
    // fail on.
    for (u32 i = 2; i + 1 < EAudioVoiceLayer::kSlots; ++i)
        ASSERT_EQ(layer.Start(mono, 127), s32(i));
    ASSERT_EQ(layer.FreeSlots(), 1u);
    EXPECT_EQ(layer.Start(stereo, 127), -1);
    EXPECT_EQ(layer.FreeSlots(), 1u) << "the one free slot stays free";
    layer.Stop(pair);
    EXPECT_FALSE(layer.IsTaken(0));
    EXPECT_FALSE(layer.IsTaken(1)) << "stopping the first stops its partner";
}

TEST_F(VoiceLayer, PauseOnAStoppedSlotOnlySetsPausedAndPlayStartsFromTheBeginning)
{
    ERSample* sample = Sample(0x200000, 500, 16000, true);
    const s32 handle = layer.Start(sample, 127);
    // Start takes the slot without running the voice, so there is no voice state to change yet and
    // the pause is kept as a flag.
    layer.Pause(handle);
    EXPECT_TRUE(CallsNamed("AXSetVoiceState").empty());
    EXPECT_EQ(layer.Flags(handle) & EAudioVoiceLayer::kPaused, EAudioVoiceLayer::kPaused);
    layer.Play(handle, sample);
    ASSERT_EQ(CallsNamed("AXSetVoiceAddr").size(), 1u) << "programmed from the start";
    EXPECT_EQ(layer.Flags(handle) & (EAudioVoiceLayer::kPaused | EAudioVoiceLayer::kPlaying), EAudioVoiceLayer::kPlaying);
    // Paused while playing: silent where it stands; played again: it goes on without being programmed.
    SubAudioClearCallLog();
    layer.Pause(handle);
    EXPECT_EQ(CallsNamed("AXSetVoiceState")[0].args, std::vector<s64>{AX_PB_STATE_SILENT});
    layer.Play(handle, sample);
    EXPECT_TRUE(CallsNamed("AXSetVoiceAddr").empty());
    EXPECT_EQ(CallsNamed("AXSetVoiceState").back().args, std::vector<s64>{AX_PB_STATE_RUN});
    EXPECT_EQ(layer.Flags(handle) & EAudioVoiceLayer::kPaused, 0u);
}

TEST_F(VoiceLayer, AfterTheVoiceIsTakenAwayTheSlotDoesNothing)
{
    ERSample* sample = Sample(0x200000, 500, 16000, false);
    const s32 handle = layer.Start(sample, 127);
    AXVPB* voice = layer.Voice(handle);
    ASSERT_NE(voice, nullptr);
    // The drop itself leads to the release of the mixer channel, before the layer is called again.
    // The log is cleared after that check, so any call found later comes from the operations
    // below.
    SubAxDropVoice(voice->index);
    EXPECT_EQ(CallsNamed("MIXReleaseChannel").size(), 1u);
    EXPECT_EQ(layer.Voice(handle), nullptr);
    SubAudioClearCallLog();
    layer.Play(handle, sample);
    layer.SetVolume(handle, 0.5f);
    layer.SetPan(handle, 0.5f);
    layer.SetPitch(handle, 2.0f);
    layer.Pause(handle);
    layer.Stop(handle);
    layer.Update();
    EXPECT_TRUE(SubAudioCallLog().empty());
    EXPECT_FALSE(layer.IsPlaying(handle));
}

TEST_F(VoiceLayer, AOneShotVoiceThatReachedTheSilenceBlockIsMarkedDoneAndKeepsItsSlot)
{
    // One frame of a ramp at 0x200000, played once at 32 kHz.
    std::vector<s16> ramp;
    // Fourteen samples fill one 8-byte ADPCM frame: 14 nibbles of data and 2 of header, the 16
    // given to the sample below.
    for (s16 i = 1; i <= 14; ++i)
        ramp.push_back(s16(i * 100));
    const std::vector<u8> frames = dspadpcm::EncodeFrames(ramp);
    // ARAM transfers work on 32-byte aligned blocks, so the 8 bytes are padded with zeros to a
    // full one.
    alignas(32) u8 staging[32] = {};
    std::copy(frames.begin(), frames.end(), staging);
    EAramHeap::WriteSync(staging, 0x200000, sizeof staging);
    ERSample* sample = Sample(0x200000, 16, 32028, false);
    // The encoder's coefficients replace those from MakeSample; with any others the voice would
    // not decode to what dspadpcm::Decode returns below.
    for (u32 i = 0; i < 16; ++i)
        sample->header1.coefficients[i] = dspadpcm::kCoefficients[i];
    sample->header1.predScale = frames[0];
    const s32 handle = layer.Start(sample, 127);
    layer.Play(handle, sample);
    // The mixer hands its fader and mute settings to the voice here, so this has to run before the
    // frame is mixed.
    MIXUpdateSettings();
    layer.Update();
    EXPECT_TRUE(layer.IsPlaying(handle)) << "not yet played";
    s16 out[AX_FRAME_SAMPLES * 2];
    SubAxMixFrame(out);
    const std::vector<s16> decoded = dspadpcm::Decode(frames.data(), 14, dspadpcm::kCoefficients);
    EXPECT_EQ(out[0], decoded[0]);
    // At 32,028 Hz the voice moves almost one sample per output sample, so its 14 samples are over
    // long before output sample 40. The output is interleaved in pairs, hence the factor 2.
    EXPECT_EQ(out[40 * 2], 0) << "done well within the frame";
    EXPECT_EQ(AXGetVoiceCurrentAddr(layer.Voice(handle)), EAramHeap::GetBase() * 2 + 2);
    SubAudioClearCallLog();
    layer.Update();
    EXPECT_FALSE(layer.IsPlaying(handle));
    EXPECT_EQ(CallsNamed("AXSetVoiceState")[0].args, std::vector<s64>{AX_PB_STATE_SILENT});
    EXPECT_EQ(CallsNamed("MIXMute").size(), 1u);
    EXPECT_TRUE(layer.IsTaken(handle)) << "taken until stopped";
    layer.Stop(handle);
    EXPECT_FALSE(layer.IsTaken(handle));
}

TEST_F(VoiceLayer, EveryVoiceIsAcquiredAtPriorityFifteenWithAMutedChannel)
{
    // SetUp has already created the layer and cleared those calls, so it is built again to log
    // them.
    layer.Destroy();
    SubAudioClearCallLog();
    layer.Create();
    const std::vector<SubAudioCall> acquired = CallsNamed("AXAcquireVoice");
    ASSERT_EQ(acquired.size(), EAudioVoiceLayer::kSlots);
    EXPECT_EQ(acquired[0].args, std::vector<s64>{15});
    const std::vector<SubAudioCall> channels = CallsNamed("MIXInitChannel");
    ASSERT_EQ(channels.size(), EAudioVoiceLayer::kSlots);
    // In the mixer's order: mode 0, input 0, both aux sends at -904, pan 64 in the middle, span
    // 127 and fader 0. The fader is open, so it is the MIXMute per slot that keeps an idle channel
    // silent.
    EXPECT_EQ(channels[0].args, (std::vector<s64>{0, 0, -904, -904, 64, 127, 0}));
    EXPECT_EQ(CallsNamed("MIXMute").size(), EAudioVoiceLayer::kSlots);
    EXPECT_EQ(layer.FreeSlots(), EAudioVoiceLayer::kSlots);
}

} // namespace voicelayer_test
