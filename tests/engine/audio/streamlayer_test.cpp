// The stream layer over the substitute's disc, ARAM and voice library on the virtual clock: what it reads and
// when, the ring it plays, the end of a one-shot and of a looping entry, stops, read errors, and the mix.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/e_audiostreamlayer.h"
#include "audio/e_voicelayer.h"
#include "case_reset.h"
#include "dsp_adpcm_encoder.h"
#include "heap_test_support.h"
#include "resource/e_aramheap.h"
#include "sdk_ai.h"
#include "sdk_dvd.h"
#include "sdk_test.h"
#include "stream_test_support.h"

namespace streamlayer_test {

const bool kAramReset = casereset::AfterEachCase(&EAramHeap::ResetForTest);

constexpr u32 kHalf = EAudioStreamLayer::kHalfBytes;
constexpr u32 kEntryAt = 64;   // where the test's entry lies in the archive

EAudioStreamLayer* gFrameLayer;

// The audio frame callback as the device registers it: mixer settings, then the layer's per-frame work.
void OnFrame()
{
    MIXUpdateSettings();
    if (gFrameLayer)
        gFrameLayer->Update();
}

std::vector<SubAudioCall> CallsNamed(const char* name)
{
    std::vector<SubAudioCall> found;
    for (const SubAudioCall& call : SubAudioCallLog())
        if (call.function == name)
            found.push_back(call);
    return found;
}

// Channel data of `bytes` bytes: 8-byte frames with header byte 0x12 (predictor 1, scale 2) and a pattern.
std::vector<u8> ChannelData(u32 bytes)
{
    std::vector<u8> data(bytes);
    for (u32 i = 0; i < bytes; ++i)
        data[i] = (i % 8 == 0) ? 0x12 : u8(i * 7 + i / 8);
    return data;
}

class StreamLayer : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        EAramHeap::Init();
        AXInit();
        MIXInit();
        MIXSetSoundMode(MIX_SOUND_MODE_MONO);
        layer.Create();
        gFrameLayer = &layer;
        AXRegisterCallback(&OnFrame);
        SubAudioClearCallLog();
        SubResetCallCounts();
    }
    void TearDown() override
    {
        AXRegisterCallback(nullptr);
        gFrameLayer = nullptr;
        layer.Destroy();
    }
    // Puts an entry (header and data) at kEntryAt of the disc's archive and fills `record` as the device would.
    void PutEntry(const std::vector<u8>& data, u32 nibbles, u32 rate, bool loop, EStreamRecord* record)
    {
        EDspAdpcmHeader header;
        header.nibbleCount = nibbles;
        header.sampleRate = rate;
        for (u32 i = 0; i < 16; ++i)
            header.coefficients[i] = dspadpcm::kCoefficients[i];
        header.predScale = data.empty() ? 0 : data[0];
        std::vector<u8> archive(kEntryAt, 0x55);
        archive.resize(kEntryAt + EDspAdpcmHeader::kBytes);
        EWriteDspAdpcmHeader(header, archive.data() + kEntryAt);
        archive.insert(archive.end(), data.begin(), data.end());
        archive.insert(archive.end(), 256, 0x66);   // the next entry's bytes
        disc.Put(EAudioStreamLayer::kArchive, archive);
        DVDInit();
        *record = EStreamRecord();
        record->id = 1;
        record->header = header;
        record->dataOffset = kEntryAt + EDspAdpcmHeader::kBytes;
        record->channelBytes = u32(std::min<size_t>(nibbles / 2, data.size())) & ~31u;
        record->sampleRate = rate & 0xFFFF;
        record->flags = loop ? EAudioStreamLayer::kLoopFlag : 0;
    }
    // 5 ms of console time: one audio frame (the callback and the mix, as the audio DMA runs them), and the
    // disc's and ARAM's completions that fall due.
    void Frame() { SubAdvanceTime(OSMillisecondsToTicks(5)); }
    // Frames until the handle's slot is free; the count, or `limit` + 1 when it never is.
    u32 FramesUntilFree(s32 handle, u32 limit)
    {
        for (u32 n = 1; n <= limit; ++n) {
            Frame();
            if (!layer.IsBusy(handle))
                return n;
        }
        return limit + 1;
    }
    std::vector<u8> Ring(u32 slot, u32 offset, u32 bytes) const
    {
        const u8* at = SubAramBytes(layer.AramStart(slot) + offset, bytes);
        return std::vector<u8>(at, at + bytes);
    }
    static std::vector<u8> Join(std::vector<u8> a, u32 zeros)
    {
        a.insert(a.end(), zeros, 0);
        return a;
    }

    streamtest::ScratchDisc disc;
    EAudioStreamLayer       layer;
};

TEST_F(StreamLayer, AnEntryIsReadInTwoPiecesPlaysOutOnTheRingAndFreesItsSlot)
{
    // 120,000 nibbles: 60,000 bytes, a first half of 41,152 and a second piece of 18,848.
    const std::vector<u8> data = ChannelData(60000);
    EStreamRecord record;
    PutEntry(data, 120000, 16000, false, &record);
    const s32 handle = layer.StartMono(&record, 127, 64);
    ASSERT_EQ(handle, 0);
    EXPECT_EQ(record.handle, 0);
    EXPECT_EQ(SubGetCallCount("DVDOpen"), 1u);
    EXPECT_EQ(SubGetCallCount("DVDReadAsync"), 1u);
    EXPECT_EQ(layer.State(handle), u32(EAudioStreamLayer::kLoading));

    SubAdvanceTime(OSMillisecondsToTicks(20));
    ASSERT_EQ(layer.State(handle), u32(EAudioStreamLayer::kPlaying));
    const u32 aram = layer.AramStart(0);
    const AXVPB* voice = layer.Voice(handle);
    ASSERT_NE(voice, nullptr);
    const std::vector<SubAudioCall> addr = CallsNamed("AXSetVoiceAddr");
    ASSERT_EQ(addr.size(), 1u);
    const s64 start = s64(aram) * 2 + 2;
    EXPECT_EQ(addr[0].args, (std::vector<s64>{1, 0, start, s64(aram + EAudioStreamLayer::kBufferBytes) * 2 - 1, start}))
        << "looping over the whole ring";
    EXPECT_EQ(CallsNamed("AXSetVoiceType")[0].args, std::vector<s64>{1});
    EXPECT_EQ(CallsNamed("AXSetVoiceSrcType")[0].args, std::vector<s64>{4});
    EXPECT_EQ(CallsNamed("AXSetVoiceSrc")[0].args, (std::vector<s64>{0, 0x7FE2}));
    EXPECT_EQ(AXGetVoiceState(voice), AX_PB_STATE_RUN);
    EXPECT_EQ(Ring(0, 0, kHalf), std::vector<u8>(data.begin(), data.begin() + kHalf)) << "the first piece";

    Frame();   // the voice has left the upper half behind it: the rest of the entry goes there
    EXPECT_EQ(SubGetCallCount("DVDReadAsync"), 2u);
    EXPECT_EQ(layer.BytesRead(handle), 60000u);
    SubAdvanceTime(OSMillisecondsToTicks(20));
    EXPECT_EQ(Ring(0, kHalf, kHalf), Join(std::vector<u8>(data.begin() + kHalf, data.end()), kHalf - 18848))
        << "the second piece, then zeros";

    // The voice moves 0x7FE2 / 0x10000 of a sample an output sample: the ring's 144,032 samples take about
    // 1,801 frames, and the stream ends when the voice wraps.
    const u32 frames = FramesUntilFree(handle, 2500);
    EXPECT_GE(frames, 1780u);
    EXPECT_LE(frames, 1805u);
    EXPECT_EQ(SubGetCallCount("DVDReadAsync"), 2u) << "exactly two reads";
    EXPECT_EQ(SubGetCallCount("DVDOpen"), 1u);
    EXPECT_EQ(SubGetCallCount("DVDClose"), 1u);
    EXPECT_EQ(SubDvdOpenFileCount(), 0u);
    EXPECT_EQ(AXGetVoiceState(voice), AX_PB_STATE_STOP);
    EXPECT_FALSE(layer.AnyBusy());
}

TEST_F(StreamLayer, AnEntryShorterThanAHalfPlaysZeroPaddedAndStopsAtTheMiddle)
{
    const std::vector<u8> data = ChannelData(4096);
    EStreamRecord record;
    PutEntry(data, 8192, 16000, false, &record);
    const s32 handle = layer.StartMono(&record, 127, 64);
    SubAdvanceTime(OSMillisecondsToTicks(20));
    EXPECT_EQ(Ring(0, 0, kHalf), Join(data, kHalf - 4096));
    // The middle is 72,016 samples on: about 901 frames.
    const u32 frames = FramesUntilFree(handle, 2500);
    EXPECT_GE(frames, 890u);
    EXPECT_LE(frames, 905u);
    EXPECT_EQ(SubGetCallCount("DVDReadAsync"), 1u) << "nothing remained to read";
    EXPECT_EQ(SubGetCallCount("DVDClose"), 1u);
}

TEST_F(StreamLayer, ALoopingEntryStartsAgainAtItsFirstByteAfterASilentHalf)
{
    const std::vector<u8> data = ChannelData(4096);
    EStreamRecord record;
    PutEntry(data, 8192, 16000, true, &record);
    const s32 handle = layer.StartMono(&record, 127, 64);
    SubAdvanceTime(OSMillisecondsToTicks(20));
    Frame();
    EXPECT_EQ(Ring(0, kHalf, kHalf), std::vector<u8>(kHalf, 0)) << "the silent half";
    EXPECT_EQ(layer.BytesRead(handle), 0u) << "the next half starts the entry again";
    // Scribble over the lower half: the read at the middle must bring the entry's first bytes back.
    const std::vector<u8> scribble(kHalf, 0xEE);
    EAramHeap::WriteSync(scribble.data(), layer.AramStart(0), kHalf);
    for (u32 n = 0; n < 920; ++n)
        Frame();
    EXPECT_EQ(SubGetCallCount("DVDReadAsync"), 2u);
    EXPECT_EQ(Ring(0, 0, kHalf), Join(data, kHalf - 4096));
    EXPECT_EQ(FramesUntilFree(handle, 2000), 2001u) << "a looping stream goes on";
    EXPECT_EQ(SubGetCallCount("DVDClose"), 0u);
}

TEST_F(StreamLayer, ASlotStoppedDuringItsReadIsFreedWhenTheReadCompletes)
{
    EStreamRecord record;
    PutEntry(ChannelData(60000), 120000, 16000, false, &record);
    const s32 handle = layer.StartMono(&record, 127, 64);
    EXPECT_TRUE(layer.Stop(handle));
    EXPECT_FALSE(layer.Stop(handle + 7)) << "no such handle";
    layer.Update();
    EXPECT_TRUE(layer.IsBusy(handle)) << "its read is in flight";
    EXPECT_EQ(SubGetCallCount("DVDClose"), 0u);
    SubAdvanceTime(OSMillisecondsToTicks(20));
    EXPECT_FALSE(layer.IsBusy(handle));
    EXPECT_EQ(SubGetCallCount("DVDClose"), 1u);
    EXPECT_TRUE(CallsNamed("AXSetVoiceAddr").empty()) << "nothing was programmed";
    EXPECT_EQ(SubDvdOpenFileCount(), 0u);

    // A playing slot stops at the next frame.
    const s32 again = layer.StartMono(&record, 127, 64);
    SubAdvanceTime(OSMillisecondsToTicks(20));
    Frame();
    SubAdvanceTime(OSMillisecondsToTicks(20));
    ASSERT_EQ(layer.State(again), u32(EAudioStreamLayer::kPlaying));
    AXVPB* voice = layer.Voice(again);
    layer.Stop(again);
    EXPECT_TRUE(layer.IsBusy(again));
    Frame();
    EXPECT_FALSE(layer.IsBusy(again));
    EXPECT_EQ(AXGetVoiceState(voice), AX_PB_STATE_STOP);
}

TEST_F(StreamLayer, AReadErrorMutesAndStopsTheVoiceClosesTheFileAndFreesTheSlot)
{
    EStreamRecord record;
    PutEntry(ChannelData(60000), 120000, 16000, false, &record);
    struct Case {
        const char* what;
        u32         goodReads;   // reads that succeed before the failing one
    };
    for (const Case& c : {Case{"the first read", 0}, Case{"a refill", 1}}) {
        SCOPED_TRACE(c.what);
        SubResetCallCounts();
        SubAudioClearCallLog();
        // The substitute fails the next reads posted: the first read is posted by the start.
        if (c.goodReads == 0)
            SubDvdFailReads(1);
        const s32 handle = layer.StartMono(&record, 127, 64);
        ASSERT_GE(handle, 0);
        if (c.goodReads == 0) {
            SubAdvanceTime(OSMillisecondsToTicks(20));
            EXPECT_FALSE(layer.IsBusy(handle));
            EXPECT_TRUE(CallsNamed("AXSetVoiceAddr").empty()) << "nothing was programmed";
        } else {
            SubDvdFailReads(1);
            SubAdvanceTime(OSMillisecondsToTicks(15));
            AXVPB* voice = layer.Voice(handle);
            ASSERT_NE(voice, nullptr);
            EXPECT_EQ(SubGetCallCount("DVDReadAsync"), 2u) << "the refill is posted at the first frame";
            SubAdvanceTime(OSMillisecondsToTicks(20));
            EXPECT_FALSE(layer.IsBusy(handle));
            EXPECT_EQ(AXGetVoiceState(voice), AX_PB_STATE_STOP);
            EXPECT_EQ(CallsNamed("MIXMute").size(), 1u);
        }
        EXPECT_EQ(SubGetCallCount("DVDClose"), SubGetCallCount("DVDOpen"));
        EXPECT_EQ(SubDvdOpenFileCount(), 0u);
        EXPECT_FALSE(layer.AnyBusy());
    }
}

TEST_F(StreamLayer, WithBothSlotsBusyAStartAnswersMinusOne)
{
    EStreamRecord a, b, c;
    PutEntry(ChannelData(4096), 8192, 16000, false, &a);
    b = a;
    c = a;
    EXPECT_EQ(layer.StartMono(&a, 127, 64), 0);
    EXPECT_EQ(layer.StartMono(&b, 127, 64), 1);
    c.handle = 5;
    EXPECT_EQ(layer.StartMono(&c, 127, 64), -1);
    EXPECT_EQ(c.handle, -1);
    EXPECT_EQ(SubGetCallCount("DVDOpen"), 2u);
    // A freed slot takes a handle not in use.
    layer.Stop(0);
    layer.Update();
    SubAdvanceTime(OSMillisecondsToTicks(20));
    EXPECT_EQ(layer.StartMono(&c, 127, 64), 2);
    // Without the archive nothing starts and the slot stays free.
    layer.Stop(1);
    layer.Update();
    SubAdvanceTime(OSMillisecondsToTicks(20));
    SubDvdHideFile(EAudioStreamLayer::kArchive, 1);
    EXPECT_EQ(layer.StartMono(&c, 127, 64), -1);
    EXPECT_FALSE(layer.IsBusy(-1));
}

TEST_F(StreamLayer, VolumeIsAppliedWhilePlayingAndPauseSilencesTheVoiceWhereItStands)
{
    EStreamRecord record;
    PutEntry(ChannelData(60000), 120000, 16000, false, &record);
    const s32 handle = layer.StartMono(&record, 127, 64);
    SubAudioClearCallLog();
    layer.SetVolume(handle, 64);
    EXPECT_EQ(layer.VolumeOf(handle), 64);
    EXPECT_TRUE(CallsNamed("MIXSetFader").empty()) << "stored while loading";
    SubAdvanceTime(OSMillisecondsToTicks(20));
    EXPECT_EQ(CallsNamed("MIXSetFader").back().args, std::vector<s64>{-68}) << "the stored volume once it plays";
    EXPECT_EQ(CallsNamed("MIXSetInput").back().args, std::vector<s64>{0});
    struct Case {
        u32 volume;
        s64 fader;
    };
    for (const Case& c : {Case{127, 0}, Case{64, -68}, Case{25, -160}, Case{12, -904}, Case{0, -904}, Case{300, 0}}) {
        SubAudioClearCallLog();
        layer.SetVolume(handle, c.volume);
        ASSERT_EQ(CallsNamed("MIXSetFader").size(), 1u) << c.volume;
        EXPECT_EQ(CallsNamed("MIXSetFader")[0].args, std::vector<s64>{c.fader}) << c.volume;
    }
    layer.SetVolume(handle, 64);
    SubAudioClearCallLog();
    layer.SetPan(handle, 200);
    EXPECT_EQ(CallsNamed("MIXSetPan")[0].args, std::vector<s64>{127});

    AXVPB* voice = layer.Voice(handle);
    Frame();
    layer.Pause(handle);
    EXPECT_TRUE(layer.IsPaused(handle));
    EXPECT_EQ(AXGetVoiceState(voice), AX_PB_STATE_STOP);
    const u32 where = AXGetVoiceCurrentAddr(voice);
    for (u32 n = 0; n < 10; ++n)
        Frame();
    EXPECT_EQ(AXGetVoiceCurrentAddr(voice), where) << "a paused voice stands still";
    SubAudioClearCallLog();
    layer.Resume(handle);
    EXPECT_FALSE(layer.IsPaused(handle));
    EXPECT_EQ(AXGetVoiceState(voice), AX_PB_STATE_RUN);
    EXPECT_EQ(CallsNamed("MIXSetFader")[0].args, std::vector<s64>{-68});
    Frame();
    EXPECT_GT(AXGetVoiceCurrentAddr(voice), where);
}

TEST_F(StreamLayer, AVoiceTakenAwayEndsItsStream)
{
    EStreamRecord record;
    PutEntry(ChannelData(60000), 120000, 16000, false, &record);
    const s32 handle = layer.StartMono(&record, 127, 64);
    SubAdvanceTime(OSMillisecondsToTicks(20));
    Frame();
    SubAdvanceTime(OSMillisecondsToTicks(20));
    SubAxDropVoice(layer.Voice(handle)->index);
    EXPECT_EQ(layer.Voice(handle), nullptr);
    Frame();
    EXPECT_FALSE(layer.IsBusy(handle));
    EXPECT_EQ(SubDvdOpenFileCount(), 0u);
}

TEST_F(StreamLayer, TheMixCarriesTheStreamsDecodedSamples)
{
    // At 32,029 Hz the converter's ratio is exactly 1: in mono mode at fader 0 the mix is the decoding.
    std::vector<s16> tone;
    for (u32 i = 0; i < 14 * 400; ++i)
        tone.push_back(s16((i % 50) * 600 - 15000));
    const std::vector<u8> payload = dspadpcm::EncodePayload(tone, 32029, false);
    const std::vector<u8> frames(payload.begin() + EDspAdpcmHeader::kBytes, payload.end());
    EStreamRecord record;
    PutEntry(frames, dspadpcm::NibbleCount(u32(tone.size())), 32029, false, &record);
    EXPECT_EQ(EAudioVoiceLayer::RatioFor(32029), 0x10000u);
    SubAudioClearCapture();
    const s32 handle = layer.StartMono(&record, 127, 64);
    SubAdvanceTime(OSMillisecondsToTicks(20));
    ASSERT_EQ(layer.State(handle), u32(EAudioStreamLayer::kPlaying));
    for (u32 n = 0; n < 40; ++n)
        Frame();
    const u32 samples = record.channelBytes / 8 * 14;
    const std::vector<s16> decoded = dspadpcm::Decode(frames.data(), samples);
    ASSERT_NE(decoded[0], 0) << "the first decoded sample marks where the voice began";
    // Silence until the voice began, at the start of a frame.
    const std::vector<s16> mixed = SubAudioCaptured();
    size_t first = 0;
    while (first < mixed.size() && mixed[first] == 0)
        ++first;
    EXPECT_EQ(first % (AX_FRAME_SAMPLES * 2), 0u);
    ASSERT_GE(mixed.size(), first + size_t(samples) * 2);
    u32 differing = 0;
    for (u32 i = 0; i < samples; ++i)
        if (mixed[first + i * 2] != decoded[i] || mixed[first + i * 2 + 1] != decoded[i])
            ++differing;
    EXPECT_EQ(differing, 0u);
}

} // namespace streamlayer_test
