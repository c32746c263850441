// The sample disc's music streams (music.txt) as the generator writes them into the stream archive: every
// track the music director plays by name is there, byte for byte what our encoder made of the source, at an
// aligned offset; each plays from the built disc through the stream layer, its first half in the ring as
// stored, until it ends and frees its slot.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "audio/e_audiostreamlayer.h"
#include "audio/musicdirector.h"
#include "case_reset.h"
#include "disc_index_ids.h"
#include "heap_test_support.h"
#include "resource/e_aramheap.h"
#include "sample_sounds.h"
#include "sdk_ai.h"
#include "sdk_dvd.h"
#include "sdk_test.h"
#include "sub_host.h"
#include "tree_paths.h"

namespace sample_music_test {

// The initialiser is run for its effect: while the program's static objects are built, it hands
// casereset the reset function of the aux-RAM heap. The bool exists to give that call a place at
// namespace scope.
const bool kAramReset = casereset::AfterEachCase(&EAramHeap::ResetForTest);

// The read is checked with EXPECT, so a failure is recorded and the caller still gets whatever was
// read. A loop over an empty result checks nothing, but the test has failed by then.
std::vector<sampledisc::SoundSource> Tracks()
{
    std::vector<sampledisc::SoundSource> tracks;
    std::string problem;
    EXPECT_TRUE(sampledisc::ReadSoundSources(treepaths::SampleDiscSources(), &tracks, &problem, "music.txt"))
        << problem;
    return tracks;
}

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty vector, so
// the first test then stops at its bounds check.
std::vector<u8> Archive()
{
    std::ifstream in(treepaths::SampleDisc() + "/data/audiostr.arc", std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SampleMusic, TheStreamArchiveHoldsEveryTrackTheDirectorNamesAsTheEncoderWroteIt)
{
    const std::vector<sampledisc::SoundSource> tracks = Tracks();
    std::set<std::string> names;
    for (const sampledisc::SoundSource& track : tracks)
        names.insert(track.name);
    // The check runs one way: music.txt may list tracks the director has no name for, but not the
    // reverse.
    for (const char* name : MusicQueue::kTrackNames)
        EXPECT_TRUE(names.count(name)) << name << " is in music.txt";

    const auto entries = discindextest::IndexEntries("audiostreams");
    const std::vector<u8> archive = Archive();
    EXPECT_EQ(entries.size(), tracks.size() + 1) << "the tracks and the engine's silence";
    EXPECT_TRUE(entries.count(EResourceNameToId("silence")));
    for (const sampledisc::SoundSource& track : tracks) {
        SCOPED_TRACE(track.name);
        const auto at = entries.find(sampledisc::SoundId(track));
        // Fatal, since the entry is read through the iterator next.
        ASSERT_NE(at, entries.end());
        const u32 offset = at->second.first, size = at->second.second;
        EXPECT_EQ(offset % 32, 0u) << "the disc reads its halves from aligned offsets";
        // The sum is widened to 64 bits so that a huge offset cannot wrap round and pass. It must
        // hold before the iterators below are formed.
        ASSERT_LE(u64(offset) + size, archive.size());
        EXPECT_EQ(std::vector<u8>(archive.begin() + offset, archive.begin() + offset + size),
                  sampledisc::SoundPayload(track));
    }
}

// The frame callback takes no argument, so the layer under test reaches it through this pointer.
// It is null outside a running case.
EAudioStreamLayer* gMusicLayer;

void OnMusicFrame()
{
    MIXUpdateSettings();
    if (gMusicLayer)
        gMusicLayer->Update();
}

class SampleMusicPlayed : public heaptest::WithMainHeap {
protected:
    // The disc root is switched before DVDInit, and the callback is registered last, so no audio
    // frame can reach a layer that is not yet created.
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        previousRoot = SubConfig().discRoot;
        SubConfig().discRoot = treepaths::SampleDisc();
        DVDInit();
        EAramHeap::Init();
        AXInit();
        MIXInit();
        MIXSetSoundMode(MIX_SOUND_MODE_MONO);
        layer.Create();
        gMusicLayer = &layer;
        AXRegisterCallback(&OnMusicFrame);
    }
    // The callback goes first, then the pointer, then the layer, so that no frame updates a
    // destroyed layer. The old disc root is put back because the configuration outlives the case.
    void TearDown() override
    {
        AXRegisterCallback(nullptr);
        gMusicLayer = nullptr;
        layer.Destroy();
        SubConfig().discRoot = previousRoot;
    }
    std::string       previousRoot;
    EAudioStreamLayer layer;
};

TEST_F(SampleMusicPlayed, EachTrackPlaysFromTheDiscUntilItEnds)
{
    const auto entries = discindextest::IndexEntries("audiostreams");
    const std::vector<u8> archive = Archive();
    for (const sampledisc::SoundSource& track : Tracks()) {
        SCOPED_TRACE(track.name);
        const auto at = entries.find(sampledisc::SoundId(track));
        ASSERT_NE(at, entries.end());
        const u32 first = at->second.first, size = at->second.second;
        // Strictly greater: the entry must hold sound behind its header, and the subtraction below
        // cannot wrap.
        ASSERT_GT(size, EDspAdpcmHeader::kBytes);
        // The record as the device makes it of the entry.
        EStreamRecord record;
        EReadDspAdpcmHeader(archive.data() + first, &record.header);
        record.id = s32(sampledisc::SoundId(track));
        record.dataOffset = first + EDspAdpcmHeader::kBytes;
        // The smaller of what the header claims and what the entry holds, rounded down to 32
        // bytes: 1000 becomes 992.
        record.channelBytes = std::min(record.header.DataBytes(), size - EDspAdpcmHeader::kBytes) & ~31u;
        record.sampleRate = record.header.Rate();
        EXPECT_EQ(record.sampleRate, track.rate);
        // Cleared for each track, so the single DVDClose and the captured samples below belong to
        // this track alone.
        SubResetCallCounts();
        SubAudioClearCapture();
        const s32 handle = layer.StartMono(&record, 127, 64);
        ASSERT_GE(handle, 0);
        SubAdvanceTime(OSMillisecondsToTicks(20));
        ASSERT_EQ(layer.State(handle), u32(EAudioStreamLayer::kPlaying));
        // A track shorter than a half fills just its own length, and the rest of the half is not
        // compared.
        const u32 held = std::min(record.channelBytes, EAudioStreamLayer::kHalfBytes);
        const u8* ring = SubAramBytes(layer.AramStart(0), held);
        EXPECT_EQ(std::vector<u8>(ring, ring + held), std::vector<u8>(archive.begin() + record.dataOffset,
                                                                      archive.begin() + record.dataOffset + held));
        u32 frames = 0;
        // At 5 ms a step the cap is 20 simulated seconds. A track that does not end fails the next
        // check instead of hanging the run.
        while (layer.IsBusy(handle) && frames < 4000) {
            SubAdvanceTime(OSMillisecondsToTicks(5));
            ++frames;
        }
        EXPECT_FALSE(layer.IsBusy(handle)) << "a one-shot track ends";
        EXPECT_EQ(SubGetCallCount("DVDClose"), 1u);
        const std::vector<s16> mixed = SubAudioCaptured();
        u32 sounding = 0;
        for (s16 s : mixed)
            sounding += (s > 500 || s < -500) ? 1 : 0;
        // More than a twentieth of the samples must pass 500 either way: of 96000, at least 4801.
        // An empty capture fails too, as 0 is not greater than 0.
        EXPECT_GT(sounding, u32(mixed.size() / 20)) << "the track is heard";
    }
}

} // namespace sample_music_test
