// The sample disc's sound events and scripts (sound_events.txt) as the generator writes them, read back
// through the sound sets' own readers, and listed in the built disc's index.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "audio/e_rsoundevent.h"
#include "disc_index_ids.h"
#include "heap_test_support.h"
#include "resource/e_resourcesets.h"
#include "sample_sound_events.h"
#include "stream_test_support.h"
#include "tree_paths.h"

namespace sample_sound_events_test {

class SampleSoundEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetAudioHeap(), 1u << 20);
        gSoundTrackDataSet.Init("soundtrackdatas");
        gSoundEventSet.Init("soundevents");
        ERSoundEvent::InstallReaders();
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadSoundEventSources(treepaths::SampleDiscSources(), &events, &tracks, &problem))
            << problem;
    }

    std::vector<sampledisc::SoundEventSource> events;
    std::vector<sampledisc::SoundTrackSource> tracks;
};

TEST_F(SampleSoundEvents, TheArrivalJingleReadsBackAsWrittenWithItsScript)
{
    const sampledisc::SoundTrackSource* script = nullptr;
    for (const auto& t : tracks)
        if (t.name == "arrival_jingle_track")
            script = &t;
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->words, (std::vector<u32>{0x02000000u, 0x0B000000u, 0x0C000000u}));

    // The script is resident, as the loader makes it, before the event that names it is read.
    const u32 trackId = sampledisc::SoundSourceId(script->name);
    streamtest::ByteStream trackBytes(sampledisc::SoundTrackResource(*script));
    ERSoundTrackData* track = EStorableCast<ERSoundTrackData>(gSoundTrackDataSet.Create(&trackBytes, 0, trackId));
    ASSERT_NE(track, nullptr);
    gSoundTrackDataSet.AddResource(track, trackId);
    EXPECT_EQ(track->words.Count(), 3u);

    ASSERT_FALSE(events.empty());
    const sampledisc::SoundEventSource& source = events[0];
    ASSERT_EQ(source.name, "arrival_jingle");
    streamtest::ByteStream eventBytes(sampledisc::SoundEventResource(source));
    ERSoundEvent* event = EStorableCast<ERSoundEvent>(
        gSoundEventSet.Create(&eventBytes, 0, sampledisc::SoundSourceId(source.name)));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->eventNumber, 1);
    EXPECT_EQ(event->settingsA[0], 0);      // position mode
    EXPECT_EQ(event->settingsA[2], 1);      // category: effects
    EXPECT_EQ(event->settingsB, 1024);      // volume
    EXPECT_EQ(event->settingsC[0], 100);    // chance
    ASSERT_EQ(event->lists.Count(), 1u);
    ASSERT_EQ(event->lists[0].entries.Count(), 1u);
    const u8* entry = event->lists[0].entries[0].bytes;
    EXPECT_EQ(EBE::Read32(entry), 0u);
    EXPECT_EQ(EBE::Read32(entry + 4), EResourceNameToId("chime"));
    // The event holds the resident script of that id (a repeated case finds the one an earlier run left).
    ASSERT_NE(event->soundtrack, nullptr);
    EXPECT_EQ(event->soundtrack->GetId(), trackId);
    ASSERT_EQ(event->soundtrack->words.Count(), 3u);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(event->soundtrack->words[i], script->words[i]);
    event->Release();
    track->Release();
}

TEST_F(SampleSoundEvents, TheDiscIndexListsEveryEventAndScript)
{
    const std::set<u32> listedEvents = discindextest::IndexIds("soundevents");
    for (const auto& e : events)
        EXPECT_EQ(listedEvents.count(sampledisc::SoundSourceId(e.name)), 1u) << e.name;
    const std::set<u32> listedTracks = discindextest::IndexIds("soundtrackdatas");
    for (const auto& t : tracks)
        EXPECT_EQ(listedTracks.count(sampledisc::SoundSourceId(t.name)), 1u) << t.name;
}

} // namespace sample_sound_events_test
