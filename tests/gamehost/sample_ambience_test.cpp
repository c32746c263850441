// The sample lot's ambient score (ambience.txt) as the generator writes it, read back through the
// "ambientscores" set's own reader field by field and listed in the built disc's index under the lot's score
// name; and the sources the reader refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/ambientscoreplayer.h"
#include "audio/e_rambientscore.h"
#include "disc_index_ids.h"
#include "heap_test_support.h"
#include "resource/e_resourcesets.h"
#include "sample_ambience.h"
#include "sample_neighborhood.h"
#include "sample_sounds.h"
#include "stream_test_support.h"
#include "tree_paths.h"

namespace sample_ambience_test {

using sampledisc::AmbienceSource;

// Follows the sample lot's ambience from its text source to the engine and back. One test parses
// the source, turns it into resource bytes, lets the engine's reader build a score from them and
// compares the two, then looks the resource up in the disc's index. The other feeds short
// hand-written sources to the same parser through a scratch folder. SampleNames supplies the sound
// names an emitter may use, and the heap, the set and the reader must be set up in that order
// before a score is created.
std::vector<std::string> SampleNames()
{
    std::vector<sampledisc::SoundSource> sounds;
    std::string problem;
    // EXPECT rather than ASSERT, because a fatal gtest check cannot stand in a function that
    // returns a value; after a failure the names read so far are still returned.
    EXPECT_TRUE(sampledisc::ReadSoundSources(treepaths::SampleDiscSources(), &sounds, &problem)) << problem;
    std::vector<std::string> names;
    for (const auto& s : sounds)
        names.push_back(s.name);
    return names;
}

TEST(SampleAmbience, TheScoreReadsBackFieldByFieldThroughTheEngineReaderAndSoundsAtTheRunsHours)
{
    heaptest::GiveMainHeap();
    gAmbientScoreSet.Init("ambientscores");
    ERAmbientScore::InstallReader();
    AmbienceSource source;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadAmbienceSource(treepaths::SampleDiscSources(), SampleNames(), &source, &problem))
        << problem;
    // The source holds its emitters twice, as bare records and with their names and samples; the
    // loop below reads the second list, so both must be equally long.
    ASSERT_EQ(source.score.emitters.size(), source.emitters.size());

    const streamtest::Bytes bytes = sampledisc::AmbienceResource(source);
    streamtest::ByteStream stream(bytes);
    ERAmbientScore* score = EStorableCast<ERAmbientScore>(gAmbientScoreSet.Create(&stream, u32(bytes.size()), 1));
    ASSERT_NE(score, nullptr);
    // The reader must use up exactly the bytes written: fields could still match if it stopped
    // short of the end.
    EXPECT_EQ(stream.Tell(), u32(bytes.size()));
    EXPECT_EQ(score->byteE, source.score.guaranteed);
    EXPECT_EQ(score->channelCount, source.score.capacity);
    EXPECT_EQ(score->byteG, source.score.volume);
    // Fatal, since the loop indexes the source's emitters by the layer's number.
    ASSERT_EQ(score->layers.Count(), u32(source.emitters.size()));
    for (u32 i = 0; i < score->layers.Count(); ++i) {
        const ERAmbientScore::Layer& layer = score->layers[i];
        const ambientscore::EmitterRecord& e = source.emitters[i].record;
        SCOPED_TRACE(source.emitters[i].name);
        for (int k = 0; k < 3; ++k) {
            // Six floats hold both points: a in places 0 to 2 and b in 3 to 5, so k = 1 checks
            // values[1] and values[4].
            EXPECT_EQ(layer.values[k], e.a[k]);
            EXPECT_EQ(layer.values[3 + k], e.b[k]);
        }
        // The order here is the layer's byte order; the checks after the loop rely on it for shape
        // (2), weight (3), start hour (5) and end hour (6).
        const u8 fields[10] = {e.volume,    e.flags,   e.shape,     e.weight, e.radius,
                               e.startHour, e.endHour, e.direction, e.spread, e.speed};
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(layer.bytes[k], fields[k]) << k;
        ASSERT_EQ(layer.items.Count(), u32(source.emitters[i].samples.size()));
        for (u32 k = 0; k < layer.items.Count(); ++k)
            EXPECT_EQ(layer.items[k], EResourceNameToId(source.emitters[i].samples[k].c_str()));
    }

    // Sure to sound: the first choice starts one (guaranteed count 1), a night sound heard everywhere from 20
    // to 6 for live play's first hour (01:00), and one for the family's day (neighborhood.txt's morning).
    EXPECT_GE(score->byteE, 1);
    EXPECT_GE(score->channelCount, score->byteE);
    bool night = false, day = false;
    for (const ERAmbientScore::Layer& layer : score->layers) {
        // An emitter counts only if it can be chosen and has something to play: a weight above 0
        // and at least one sample.
        const bool everywhere = layer.bytes[2] == AmbientScorePlayer::kEverywhere && layer.bytes[3] > 0 &&
                                layer.items.Count() > 0;
        // The night window is matched by its exact hours, so changing them in the source fails
        // here even if the new window still covers 01:00.
        night = night || (everywhere && layer.bytes[5] == 20 && layer.bytes[6] == 6);
        // 11.97 is about 11:58 in the morning, as 0.97 of an hour is 58 minutes.
        day = day || (everywhere && AmbientScorePlayer::IsWindowOpen(layer.bytes[5], layer.bytes[6], 11.97f));
    }
    EXPECT_TRUE(night);
    EXPECT_TRUE(day);
    score->Destroy();

    // On the disc under the lot's score name, as written.
    sampledisc::NeighborhoodSource neighborhood;
    ASSERT_TRUE(sampledisc::ReadNeighborhoodSource(treepaths::SampleDiscSources(), &neighborhood, &problem)) << problem;
    const auto entries = discindextest::IndexEntries("ambientscores");
    const u32 id = EResourceNameToId(sampledisc::AmbienceScoreName(neighborhood.lot).c_str());
    EXPECT_EQ(sampledisc::AmbienceScoreName(1), "score1");
    ASSERT_EQ(entries.count(id), 1u);
    // The index entry's second value is the resource's size, so the disc must be built from the
    // same ambience source as the bytes made above.
    EXPECT_EQ(entries.at(id).second, u32(bytes.size()));
}

// Gives each test its own scratch folder, where Read puts a text as ambience.txt and parses it
// with "hum" and "tick" as the only known samples.
class SampleAmbienceSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array, not a pointer to a literal, because mkdtemp writes the folder's real name over
        // the X's.
        char pattern[] = "/tmp/sample-ambience-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // The file goes first, as rmdir removes only an empty folder.
        std::remove((dir + "/ambience.txt").c_str());
        rmdir(dir.c_str());
    }
    bool Read(const std::string& text, std::string* problem, AmbienceSource* source)
    {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the parser opens it; each call replaces the text before.
        std::ofstream(dir + "/ambience.txt") << text;
        return sampledisc::ReadAmbienceSource(dir, {"hum", "tick"}, source, problem);
    }
    std::string dir;
};

TEST_F(SampleAmbienceSource, SourcesTheReaderCannotTakeAreRefused)
{
    const std::string score = "score\t1\t2\t90\n";
    // Tabs part the fields and spaces the values within one: name, shape, the two points, radius,
    // hours, weight, volume, flags, then direction, spread and speed, and last the samples.
    const std::string emitter =
        "emitter\thum\tbox\t0 10 2\t10 0 0\t3\t22 6\t40\t70\troom+edge+follow\t64 10 5\thum tick\n";
    struct Case {
        const char* what;
        std::string text;
        const char* where;
    } cases[] = {
        {"no score", emitter, "no score line"},
        {"two scores", score + score + emitter, ":2: "},
        {"a capacity over 255", "score\t1\t256\t90\n", ":1: "},
        {"an unknown shape", score + "emitter\tx\tcone\t0 0 0\t0 0 0\t3\t0 0\t1\t1\t-\t0 0 0\thum\n", ":2: "},
        {"a corner of two", score + "emitter\tx\tpoint\t0 0\t0 0 0\t3\t0 0\t1\t1\t-\t0 0 0\thum\n", ":2: "},
        {"an hour over 24", score + "emitter\tx\tpoint\t0 0 0\t0 0 0\t3\t0 25\t1\t1\t-\t0 0 0\thum\n", ":2: "},
        {"an unknown flag", score + "emitter\tx\tpoint\t0 0 0\t0 0 0\t3\t0 0\t1\t1\tloud\t0 0 0\thum\n", ":2: "},
        {"a sample sounds.txt lacks", score + "emitter\tx\tpoint\t0 0 0\t0 0 0\t3\t0 0\t1\t1\t-\t0 0 0\tbark\n",
         "bark"},
        {"a name twice", score + emitter + emitter, ":3: "},
        {"a missing field", score + "emitter\tx\tpoint\t0 0 0\t0 0 0\t3\t0 0\t1\t1\t-\thum\n", ":2: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        AmbienceSource source;
        EXPECT_FALSE(Read(c.text, &problem, &source));
        EXPECT_NE(problem.find(c.where), std::string::npos) << problem;
    }
    std::string problem;
    AmbienceSource source;
    // The same score and emitter lines are accepted here, so the refusals above come from each
    // case's own fault; the comment line in front is skipped.
    ASSERT_TRUE(Read("# a comment\n" + score + emitter, &problem, &source)) << problem;
    EXPECT_EQ(source.score.guaranteed, 1);
    EXPECT_EQ(source.score.capacity, 2);
    EXPECT_EQ(source.score.volume, 90);
    ASSERT_EQ(source.score.emitters.size(), 1u);
    const ambientscore::EmitterRecord& e = source.score.emitters[0];
    EXPECT_EQ(e.shape, AmbientScorePlayer::kBox);
    EXPECT_EQ(e.a[1], 10.0f);
    EXPECT_EQ(e.b[0], 10.0f);
    EXPECT_EQ(e.radius, 3);
    EXPECT_EQ(e.startHour, 22);
    EXPECT_EQ(e.endHour, 6);
    EXPECT_EQ(e.weight, 40);
    EXPECT_EQ(e.volume, 70);
    // The three words joined by "+" in the source become one byte with three flags set.
    EXPECT_EQ(e.flags, AmbientScorePlayer::kRoomBound | AmbientScorePlayer::kEdge | AmbientScorePlayer::kFollow);
    EXPECT_EQ(e.direction, 64);
    EXPECT_EQ(e.spread, 10);
    EXPECT_EQ(e.speed, 5);
    EXPECT_EQ(e.samples, (std::vector<u32>{EResourceNameToId("hum"), EResourceNameToId("tick")}));
}

} // namespace sample_ambience_test
