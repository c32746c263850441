// The voice library and its mixer: ADPCM decoding from ARAM, rate conversion, the mixer's gains and pan, the
// voice records' life, and the frames the AI plays (the capture and the WAV file).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "sdk_ai.h"
#include "sdk_ar.h"
#include "sdk_test.h"
#include "sub_audio_internal.h"

namespace axmix_test {

// A byte address; voice addresses count nibbles, so they use kAram * 2, and + 2 steps over the
// frame's one-byte header to the first sample.
constexpr u32 kAram = 0x100000;   // where the tests put their ADPCM frames

// The test frame: predictor 0 (coefficients 2048, 0), scale 8; seven nibbles 1 then seven nibbles -1, which
// decode to 256, 512, ... 1792, 1536, ... 0.
const u8 kRamp[8] = {0x08, 0x11, 0x11, 0x11, 0x1F, 0xFF, 0xFF, 0xFF};
// The ramp ends on 0, which leaves a zero history, so a looped voice repeats it exactly and the
// cases can expect kRampSamples[i % 14].
const s16 kRampSamples[14] = {256, 512, 768, 1024, 1280, 1536, 1792, 1536, 1280, 1024, 768, 512, 256, 0};

void PutAram(u32 address, const u8* bytes, u32 length)
{
    alignas(32) static u8 staging[256];
    // A failed ASSERT returns from this helper alone: ARAM stays as it was and the calling case
    // goes on.
    ASSERT_LE(length, sizeof staging);
    std::memset(staging, 0, sizeof staging);
    std::memcpy(staging, bytes, length);
    ARQRequest request;
    // The length is rounded up to a multiple of 32, so the 8-byte ramp sends 32 bytes, the rest
    // zeros from the cleared staging buffer.
    ARQPostRequest(&request, 0, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, reinterpret_cast<uintptr_t>(staging),
                   address, (length + 31) & ~31u, nullptr);
}

// The defaults give the plain looped ramp at full level in mono. Designated initialisers must name
// the fields in this order.
struct VoiceSetup {
    u32  frames = 1;          // frames of 8 bytes at kAram
    bool loop = true;
    // 16.16 fixed point: 0x10000 is one decoded sample per output, 0x8000 half of one.
    u32  ratio = 0x10000;
    u32  pan = 64;
    // In tenths of a decibel: -100 is a gain of 10^(-100/200), about 0.3162.
    s32  fader = 0;
    u32  soundMode = MIX_SOUND_MODE_MONO;
    u32  loopNibble = kAram * 2 + 2;
};

// A voice playing the frames at kAram as the voice layer programs one.
AXVPB* StartVoice(const VoiceSetup& s)
{
    // EveryCallGoesToTheLogWithItsArguments expects these calls in exactly this order, so moving
    // or adding one here changes that case too.
    MIXSetSoundMode(s.soundMode);
    AXVPB* voice = AXAcquireVoice(15, nullptr, nullptr);
    if (!voice)
        return nullptr;
    MIXInitChannel(voice, 0, 0, -904, -904, int(s.pan), 127, s.fader);
    // The end address is the last nibble itself, not one past it: one frame ends at kAram * 2 +
    // 15, two frames at + 31.
    AXPBADDR addr = {u16(s.loop ? 1 : 0), 0, s.loopNibble, kAram * 2 + s.frames * 16 - 1, kAram * 2 + 2};
    AXPBADPCM adpcm{};
    adpcm.coefficients[0] = 2048;
    adpcm.predScale = 0x08;
    // The ratio's whole and fractional halves go in separately: 0x8000 becomes 0 and 0x8000.
    AXPBSRC src = {u16(s.ratio >> 16), u16(s.ratio), 0, {0, 0, 0, 0}};
    AXSetVoiceType(voice, AX_PB_TYPE_NORMAL);
    AXSetVoiceAddr(voice, &addr);
    AXSetVoiceAdpcm(voice, &adpcm);
    AXSetVoiceSrcType(voice, AX_SRC_TYPE_LINEAR);
    AXSetVoiceSrc(voice, &src);
    AXSetVoiceState(voice, AX_PB_STATE_RUN);
    return voice;
}

std::vector<s16> MixFrame()
{
    // One interleaved left and right frame, mixed directly without moving the clock. The voices
    // advance, so a second call continues where the first stopped.
    std::vector<s16> out(AX_FRAME_SAMPLES * 2);
    SubAxMixFrame(out.data());
    return out;
}

class AxMix : public testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before AXInit, because the buffer that starts there is captured at once.
        SubAudioClearCapture();
        AXInit();
        MIXInit();
        PutAram(kAram, kRamp, sizeof kRamp);
    }
};

TEST_F(AxMix, ALoopedRampPlaysSampleExactOnBothChannelsThroughTheFramesTheAiPlays)
{
    ASSERT_NE(StartVoice({}), nullptr);
    // The buffer that started with AXInit is already captured; the frame mixed at 5 ms plays from 10 ms, and
    // the buffer that started at 5 ms is the silent first one again.
    SubAdvanceTime(OSMillisecondsToTicks(11));
    const std::vector<s16> played = SubAudioCaptured();
    ASSERT_EQ(played.size(), 3 * AX_FRAME_SAMPLES * 2);
    for (u32 i = 0; i < 2 * AX_FRAME_SAMPLES * 2; ++i)
        ASSERT_EQ(played[i], 0) << "sample " << i;
    for (u32 i = 0; i < AX_FRAME_SAMPLES; ++i) {
        const s16* pair = &played[(2 * AX_FRAME_SAMPLES + i) * 2];
        ASSERT_EQ(pair[0], kRampSamples[i % 14]) << "left " << i;
        ASSERT_EQ(pair[1], kRampSamples[i % 14]) << "right " << i;
    }
    EXPECT_EQ(played[(2 * AX_FRAME_SAMPLES + 159) * 2], 1536);
}

TEST_F(AxMix, HalfRateInterpolatesLinearlyBetweenDecodedSamples)
{
    // Odd outputs fall midway between two decoded samples: 384 is the mean of 256 and 512, and
    // output 13 the mean of 1792 and 1536.
    ASSERT_NE(StartVoice({.ratio = 0x8000}), nullptr);
    const std::vector<s16> out = MixFrame();
    const s16 expected[] = {256, 384, 512, 640, 768, 896, 1024, 1152, 1280, 1408, 1536, 1664, 1792, 1664, 1536};
    for (u32 i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(out[i * 2], expected[i]) << "sample " << i;
    EXPECT_EQ(out[13 * 2], 1664);
    // The next frame goes on where this one stopped: 160 outputs at half rate used 80 decoded samples.
    const std::vector<s16> second = MixFrame();
    EXPECT_EQ(second[0], kRampSamples[80 % 14]);
}

TEST_F(AxMix, TheMixersGainAndPanFollowTheChannelSettings)
{
    // A sounding side is compared with the unscaled ramp: at either end of the pan one channel
    // gets full level and the other nothing. The last two cases show that -904 is already silence
    // and that -1000 is silent too.
    struct Case {
        const char* what;
        VoiceSetup  setup;
        bool        leftSounds, rightSounds;
    };
    const Case cases[] = {
        {"stereo, pan 0", {.pan = 0, .soundMode = MIX_SOUND_MODE_STEREO}, true, false},
        {"stereo, pan 127", {.pan = 127, .soundMode = MIX_SOUND_MODE_STEREO}, false, true},
        {"surround, pan 0", {.pan = 0, .soundMode = MIX_SOUND_MODE_DPL2}, true, false},
        {"fader -904", {.fader = -904}, false, false},
        {"fader -1000", {.fader = -1000}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's voice, which would otherwise sound in this mix as well.
        AXQuit();
        AXInit();
        ASSERT_NE(StartVoice(c.setup), nullptr);
        const std::vector<s16> out = MixFrame();
        for (u32 i = 0; i < AX_FRAME_SAMPLES; ++i) {
            ASSERT_EQ(out[i * 2], c.leftSounds ? kRampSamples[i % 14] : 0) << "left " << i;
            ASSERT_EQ(out[i * 2 + 1], c.rightSounds ? kRampSamples[i % 14] : 0) << "right " << i;
        }
    }
}

TEST_F(AxMix, ACentredPanAndAFaderScaleEachProductRoundedToNearest)
{
    AXVPB* voice = StartVoice({.fader = -100, .soundMode = MIX_SOUND_MODE_STEREO});
    ASSERT_NE(voice, nullptr);
    const std::vector<s16> out = MixFrame();
    const f64 gain = std::pow(10.0, -100.0 / 200.0);
    // Pan 64 of 127 lies just past the middle, so left gets about 0.7027 and right about 0.7115.
    const f64 left = gain * std::cos(64.0 / 127.0 * M_PI / 2.0), right = gain * std::sin(64.0 / 127.0 * M_PI / 2.0);
    for (u32 i = 0; i < 14; ++i) {
        EXPECT_EQ(out[i * 2], s16(std::lround(left * kRampSamples[i]))) << i;
        EXPECT_EQ(out[i * 2 + 1], s16(std::lround(right * kRampSamples[i]))) << i;
    }
    EXPECT_EQ(out[6 * 2], 398) << "1792 x 0.3162 x 0.7027, rounded";
}

TEST_F(AxMix, MixerSettingsWaitForUpdateSettingsAndAMutedChannelIsSilent)
{
    AXVPB* voice = StartVoice({});
    ASSERT_NE(voice, nullptr);
    MIXSetFader(voice, -904);
    EXPECT_EQ(MixFrame()[2], 512) << "a fader set without MIXUpdateSettings changes nothing in the next frame";
    MIXUpdateSettings();
    EXPECT_EQ(MixFrame(), std::vector<s16>(AX_FRAME_SAMPLES * 2, 0));
    MIXSetFader(voice, 0);
    MIXMute(voice);
    MIXUpdateSettings();
    EXPECT_EQ(MixFrame(), std::vector<s16>(AX_FRAME_SAMPLES * 2, 0)) << "muted";
    MIXUnMute(voice);
    MIXUpdateSettings();
    // Compared with silence alone, so the check does not depend on where in the ramp the voice now
    // stands.
    const std::vector<s16> out = MixFrame();
    EXPECT_NE(out, std::vector<s16>(AX_FRAME_SAMPLES * 2, 0)) << "unmuted again";
}

TEST_F(AxMix, AOneShotVoicePassingItsEndMovesToItsLoopAddressAndStops)
{
    // A loop address well away from the ramp, so that AXGetVoiceCurrentAddr can tell a move there
    // from a voice that merely stopped at its end.
    const u32 silence = 0x2000 * 2 + 2;
    AXVPB* voice = StartVoice({.loop = false, .loopNibble = silence});
    ASSERT_NE(voice, nullptr);
    const std::vector<s16> out = MixFrame();
    for (u32 i = 0; i < AX_FRAME_SAMPLES; ++i)
        ASSERT_EQ(out[i * 2], i < 14 ? kRampSamples[i] : 0) << "sample " << i;
    EXPECT_EQ(AXGetVoiceState(voice), AX_PB_STATE_STOP);
    EXPECT_EQ(AXGetVoiceCurrentAddr(voice), silence);
    EXPECT_EQ(MixFrame(), std::vector<s16>(AX_FRAME_SAMPLES * 2, 0));
}

TEST_F(AxMix, FrameHeadersAreSkippedAndReadAgainAtALoopWithTheHistoryCarriedAcross)
{
    // Two frames: scale 8 then scale 4, every nibble 1; the loop goes back to the second frame.
    const u8 frames[16] = {0x08, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                           0x04, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
    PutAram(kAram, frames, sizeof frames);
    ASSERT_NE(StartVoice({.frames = 2, .loopNibble = kAram * 2 + 16 + 2}), nullptr);
    const std::vector<s16> out = MixFrame();
    for (u32 i = 0; i < 42; ++i) {
        // The first frame climbs by 1 << 8 to 3584, the second by 1 << 4. Samples 28 to 41 are the
        // second frame again and go on from 3808 to 3824; a history cleared at the loop would
        // restart them at 16.
        const s32 expected = i < 14 ? 256 * s32(i + 1) : 3584 + 16 * s32(i - 13);
        ASSERT_EQ(out[i * 2], expected) << "sample " << i;
    }
}

TEST_F(AxMix, DecodingClampsToSixteenBitsAndUsesTheFramesPredictor)
{
    // Predictor 1 (coefficients 4096, -2048: s = n << scale + 2 h1 - h2), scale 11: the ramp overflows.
    const u8 frame[8] = {0x1B, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77};
    PutAram(kAram, frame, sizeof frame);
    AXVPB* voice = StartVoice({});
    ASSERT_NE(voice, nullptr);
    AXPBADPCM adpcm{};
    // The header 0x1B selects predictor 1 with its high nibble, which uses coefficients 2 and 3,
    // and scale 11 with its low one.
    adpcm.coefficients[2] = 4096;
    adpcm.coefficients[3] = -2048;
    adpcm.predScale = 0x1B;
    AXSetVoiceAdpcm(voice, &adpcm);
    const std::vector<s16> out = MixFrame();
    EXPECT_EQ(out[0], 14336);                  // 7 << 11
    EXPECT_EQ(out[2], 32767) << "14336 + 28672 clamps";
    // Worked from the clamped history: 14336 + 2 * 32767 - 14336 is 65534, which clamps again.
    EXPECT_EQ(out[4], 32767);
}

TEST_F(AxMix, VoicesAreTakenFromFreeRecordsThenFromLowerPriorities)
{
    // Static because a lambda passed as a plain function pointer cannot capture; cleared since it
    // outlives the case.
    static std::vector<u32> dropped;
    dropped.clear();
    auto onDrop = [](AXVPB* voice) { dropped.push_back(voice->index); };
    std::vector<AXVPB*> voices;
    // Record 5 alone gets priority 10. The request at 10 then fails because an equal priority is
    // not lower, while the one at 31 takes record 5 and runs its drop callback.
    for (u32 i = 0; i < AX_MAX_VOICES; ++i)
        voices.push_back(AXAcquireVoice(i == 5 ? 10 : 15, onDrop, nullptr));
    for (AXVPB* v : voices)
        ASSERT_NE(v, nullptr);
    EXPECT_EQ(AXAcquireVoice(10, onDrop, nullptr), nullptr) << "none of lower priority";
    EXPECT_TRUE(dropped.empty());
    AXVPB* taken = AXAcquireVoice(31, onDrop, nullptr);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->index, 5u) << "the lowest priority goes";
    EXPECT_EQ(dropped, std::vector<u32>{5});
    EXPECT_EQ(taken->priority, 31u);
    SubAxDropVoice(7);
    EXPECT_EQ(dropped, (std::vector<u32>{5, 7}));
    EXPECT_EQ(voices[7]->priority, 0u) << "the forced drop frees the record";
    AXFreeVoice(voices[8]);
    // Records 7 and 8 are both free, and priority 1 is below that of each held voice, so this can
    // succeed only through a free record; 7 is expected.
    EXPECT_EQ(AXAcquireVoice(1, onDrop, nullptr), voices[7]) << "a free record first";
}

TEST_F(AxMix, TheFrameCallbackRunsOnceAFrameBeforeTheMix)
{
    static AXVPB* voice;
    static u32 calls;
    calls = 0;
    voice = StartVoice({});
    ASSERT_NE(voice, nullptr);
    // The callback silences the voice: the frame it runs in is already silent.
    EXPECT_EQ(AXRegisterCallback([] {
                  ++calls;
                  MIXSetFader(voice, -904);
                  MIXUpdateSettings();
              }),
              nullptr);
    SubAudioClearCapture();
    // Frames fall at 5, 10, 15 and 20 ms, which makes four calls; the extra 1 ms keeps the check
    // off a frame boundary.
    SubAdvanceTime(OSMillisecondsToTicks(21));
    EXPECT_EQ(calls, 4u);
    for (s16 s : SubAudioCaptured())
        ASSERT_EQ(s, 0);
}

TEST_F(AxMix, QuittingTheLibrariesStopsTheMix)
{
    ASSERT_NE(StartVoice({}), nullptr);
    MIXQuit();
    EXPECT_EQ(MixFrame(), std::vector<s16>(AX_FRAME_SAMPLES * 2, 0)) << "no mixer";
    MIXInit();
    ASSERT_NE(StartVoice({}), nullptr);
    EXPECT_NE(MixFrame(), std::vector<s16>(AX_FRAME_SAMPLES * 2, 0));
    AXQuit();
    EXPECT_EQ(MixFrame(), std::vector<s16>(AX_FRAME_SAMPLES * 2, 0)) << "no voices";
}

TEST_F(AxMix, EveryCallGoesToTheLogWithItsArguments)
{
    SubAudioClearCallLog();
    AXVPB* voice = StartVoice({.loop = false});
    ASSERT_NE(voice, nullptr);
    MIXUpdateSettings();
    const std::vector<SubAudioCall> log = SubAudioCallLog();
    std::vector<std::string> names;
    for (const SubAudioCall& call : log)
        names.push_back(call.function);
    EXPECT_EQ(names, (std::vector<std::string>{"MIXSetSoundMode", "AXAcquireVoice", "MIXInitChannel", "AXSetVoiceType",
                                               "AXSetVoiceAddr", "AXSetVoiceAdpcm", "AXSetVoiceSrcType",
                                               "AXSetVoiceSrc", "AXSetVoiceState", "MIXUpdateSettings"}));
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log[4].voice, s32(voice->index));
    // The loop flag, the format, then the loop, end and current addresses, as in AXPBADDR's
    // initialiser.
    EXPECT_EQ(log[4].args, (std::vector<s64>{0, 0, kAram * 2 + 2, kAram * 2 + 15, kAram * 2 + 2}));
    EXPECT_EQ(log[7].args, (std::vector<s64>{1, 0}));
    EXPECT_EQ(log[9].voice, -1);
    SubAudioClearCallLog();
    EXPECT_TRUE(SubAudioCallLog().empty());
}

u32 LE32(const std::vector<unsigned char>& b, size_t at)
{
    return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24;
}
u32 LE16(const std::vector<unsigned char>& b, size_t at) { return u32(b[at]) | u32(b[at + 1]) << 8; }

TEST(AxWav, TenFramesMakeAWholeWavFileHoldingTheFramesPlayed)
{
    const std::string path = MakeScratchDir("axwav") + "/out.wav";
    // Opened before AXInit so that the file holds the first buffer too; the AxMix fixture, which
    // calls AXInit in SetUp, would be too late.
    ASSERT_EQ(SubAudioStartWav(path), "");
    SubAudioClearCapture();
    AXInit();
    MIXInit();
    PutAram(kAram, kRamp, sizeof kRamp);
    ASSERT_NE(StartVoice({}), nullptr);
    // Ten buffers start from 0 to 45 ms. Each holds 160 pairs of 4 bytes, so 6400 bytes follow the
    // 44-byte header, and the RIFF size is 6444 - 8.
    SubAdvanceTime(OSMillisecondsToTicks(49));
    EXPECT_EQ(ReadHostFile(path).size(), 6444u) << "the sizes are written as the file grows";
    SubAudioEndWav();
    const std::vector<unsigned char> wav = ReadHostFile(path);
    ASSERT_EQ(wav.size(), 6444u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(LE32(wav, 4), 6436u);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(LE32(wav, 16), 16u);
    EXPECT_EQ(LE16(wav, 20), 1u) << "PCM";
    EXPECT_EQ(LE16(wav, 22), 2u) << "channels";
    EXPECT_EQ(LE32(wav, 24), 32000u);
    EXPECT_EQ(LE32(wav, 28), 128000u);
    EXPECT_EQ(LE16(wav, 32), 4u);
    EXPECT_EQ(LE16(wav, 34), 16u);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(LE32(wav, 40), 6400u);
    const std::vector<s16> played = SubAudioCaptured();
    ASSERT_EQ(played.size(), 3200u);
    for (u32 i = 0; i < played.size(); ++i)
        ASSERT_EQ(s16(LE16(wav, 44 + i * 2)), played[i]) << "sample " << i;
    // Two silent frames come first, so pair 2 * 160 + 1 is the ramp's second sample.
    EXPECT_EQ(s16(LE16(wav, 44 + (2 * 160 + 1) * 4)), 512) << "the third frame holds the ramp";
}

TEST(AxWav, APathThatCannotBeWrittenIsRefused)
{
    const std::string dir = MakeScratchDir("axwav-bad");
    EXPECT_NE(SubAudioStartWav(dir + "/missing/out.wav"), "");
    EXPECT_NE(SubAudioStartWav(dir), "") << "a folder";
    EXPECT_NE(SubAudioStartWav(""), "");
}

} // namespace axmix_test
