// Animation resources: the stored form, the duration, payload checks, memory in the animations set's heap,
// the marker list and the bone track records as storable objects.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "anim/e_animnodedata.h"
#include "anim/e_pooledarray.h"
#include "anim/e_quatanimdecomp.h"
#include "anim/e_ranim.h"
#include "anim/e_vecanimdecomp.h"
#include "animcurve_builders.h"
#include "heap_test_support.h"
#include "io/e_storable.h"
#include "resource/e_resourcesets.h"
#include "stream_test_support.h"
#include "text/e_crc.h"

namespace ranim_test {

using streamtest::BE;
using streamtest::Bytes;
using streamtest::ByteStream;

// Checks ERAnim against byte streams assembled by hand. Stored describes an animation, Payload
// writes it in stored order, Resource puts the header in front, and the bytes go through
// gAnimationSet or straight into ReadPayload; Bits lets floats travel as words. Fields, duration,
// heap ownership and the state after a failed read are then compared. The fixture sets up the
// heaps, the set and the reader before any of this, and the tests destroy the animations they
// make. The later tests cover the marker list on its own and bone track records written to memory
// streams.
u32 Bits(f32 f)
{
    u32 v;
    std::memcpy(&v, &f, 4);
    return v;
}

// Stored as two words and a name ending in NUL, so the record's size depends on the name: "last"
// takes 4 + 4 + 5 = 13 bytes.
struct Marker {
    u32         time;
    u32         word;
    std::string name;
};

// An animation as stored; the defaults are a small valid one.
struct Stored {
    // 30 frames at 60 a second last 500 milliseconds, the duration expected wherever a test leaves
    // these defaults and no later marker raises it.
    u32                             frames = 30;
    f32                             fps = 60.0f;
    // Eight channel words per bone, in the order of EAnimNodeDataPos::words.
    std::vector<std::array<u32, 8>> tracks;
    u32                             wordC = 0;
    std::vector<u32>                constants;
    u32                             bitCount = 0;
    std::vector<u32>                bitWords;     // (bitCount + 31) / 32 of them
    std::vector<Marker>             markers;
    std::vector<s32>                eventFrames;  // one event per frame, its other fields numbered
};

// The order of the writes is the stored layout. The offsets in
// CountsBeyondThePayloadLeaveAnEmptyAnimation are counted from it, so a change here has to be made
// there too.
Bytes Payload(const Stored& a)
{
    BE out;
    out.u32v(a.frames);
    for (f32 v : {1.5f, 2.5f, 3.5f, -1.0f, -2.0f, -3.0f})
        out.u32v(Bits(v));
    out.u32v(u32(a.tracks.size()));
    for (const auto& track : a.tracks)
        for (u32 word : track)
            out.u32v(word);
    out.u32v(a.wordC);
    out.u32v(u32(a.constants.size()));
    for (u32 c : a.constants)
        out.u32v(c);
    // The count is in bits, and the words follow without a count of their own; the reader has to
    // derive their number by rounding up.
    out.u32v(a.bitCount);
    for (u32 w : a.bitWords)
        out.u32v(w);
    out.u32v(Bits(a.fps)).u32v(Bits(0.75f)).u32v(0x1234).u8v(7);   // fps, D, E, H
    for (f32 v : {0.25f, 0.5f, 0.75f, 1.0f})
        out.u32v(Bits(v));
    out.u8v(8).u8v(9);                                              // F, G
    out.u32v(u32(a.markers.size()));
    for (const Marker& m : a.markers)
        out.u32v(m.time).u32v(m.word).text(m.name.c_str());
    out.u32v(u32(a.eventFrames.size()));
    for (u32 i = 0; i < a.eventFrames.size(); ++i) {
        // The block's bytes run on from event to event, so a reader that is off by a record shows
        // at once: event 1 starts at 64 and ends at 127. Four words follow, with the frame second,
        // making 80 bytes a record.
        for (u8 b = 0; b < 64; ++b)
            out.u8v(u8(i * 64 + b));
        out.u32v(0xE0000000u + i).u32v(u32(a.eventFrames[i])).u32v(0xE1000000u + i).u32v(0xE2000000u + i);
    }
    return out.bytes;
}

// The signature goes in as bare characters without a NUL. The last header word is the payload's
// size, which the reader uses as its limit and the animation reports as GetSize().
Bytes Resource(const Bytes& payload, u32 version = 18, const char* signature = "ANIM")
{
    BE out;
    out.u32v(version).text(signature, false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(payload.size()));
    return out.raw(payload).bytes;
}

class Animations : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        // Gives the VM heap 2 MB. The tests find the animations' memory there, so this comes
        // before the set is initialised.
        heaptest::GiveHeap(EHeap::GetVMHeap(), 2u << 20);
        gAnimationSet.Init("animations");
        ERAnim::InstallReader();
    }
    // The animation the set makes of the stored bytes, as the loader would have it made.
    ERAnim* Make(const Bytes& bytes, u32 id = 0x77)
    {
        ByteStream stream(bytes);
        EResource* r = gAnimationSet.Create(&stream, u32(bytes.size()), id);
        ERAnim* anim = EStorableCast<ERAnim>(r);
        // Non-fatal, so a null result goes back to the caller, which checks it before use. The
        // caller also destroys the animation.
        EXPECT_NE(anim, nullptr);
        return anim;
    }
};

// Blocks in use in the animations set's heap (freed small blocks are merged back first, so they do not count).
u32 InUseAfterConsolidating()
{
    EHeap::GetVMHeap()->Consolidate();
    return heaptest::TakeCensus(EHeap::GetVMHeap()).inUse;
}

// What an animation holds before anything is read.
void ExpectNeverRead(const ERAnim& a)
{
    // The constructor's values, which a failed read has to restore as well; a changed default in
    // ERAnim needs changing here too.
    EXPECT_EQ(a.duration, 0u);
    EXPECT_EQ(a.frameCount, 0u);
    EXPECT_EQ(a.vectorA[2], 1.0f);
    EXPECT_EQ(a.vectorB[0], 1.0f);
    EXPECT_EQ(a.boneTracks.Count(), 0u);
    EXPECT_EQ(a.constants.Count(), 0u);
    EXPECT_EQ(a.curveBits.Size(), 0u);
    EXPECT_EQ(a.curveBits.Words(), nullptr);
    EXPECT_EQ(a.framesPerSecond, 60.0f);
    EXPECT_EQ(a.valueD, 1.0f);
    EXPECT_EQ(a.valueE, 251u);
    EXPECT_EQ(a.byteF, 3);
    EXPECT_EQ(a.byteG, 0);
    EXPECT_EQ(a.byteH, 1);
    EXPECT_EQ(a.valuesJ[0], 0.0f);
    EXPECT_EQ(a.valuesJ[2], 0.5f);
    EXPECT_EQ(a.valuesJ[3], 0.08f);
    EXPECT_EQ(a.valueK, 0.01f);
    EXPECT_EQ(a.markers.Count(), 0u);
    EXPECT_EQ(a.events.Count(), 0u);
}

TEST_F(Animations, AFreshAnimationHoldsTheDefaults)
{
    ERAnim* a = new ERAnim();
    ASSERT_NE(a, nullptr);
    ExpectNeverRead(*a);
    // A plain new already lands in that heap, so the placement belongs to the class and not to the
    // resource set.
    EXPECT_EQ(EHeap::FindAnyOwner(a), EHeap::GetVMHeap()) << "the animations set's heap";
    a->Destroy();
}

TEST_F(Animations, EveryFieldIsReadInStoredOrderIntoTheSetsHeap)
{
    Stored s;
    // The second bone's first word is -64 as a signed number. A negative word names a curve by
    // minus its bit position, so this one starts at bit 64.
    s.tracks = {{1, 2, 3, 4, 5, 6, 7, 8}, {0xFFFFFFC0u, 0, 0, 0, 0, 0, 0, 0x80000000u}};
    s.wordC = 0xC0C0C0C0u;
    s.constants = {Bits(0.5f), 0xDEADBEEFu, 3};
    // A bit count of 33 reads two words; bit 32 is bit 0 of the second word.
    s.bitCount = 33;
    s.bitWords = {0x80000001u, 0x00000001u};
    // The last marker, at 400, lies before the end at 500 and must not shorten the duration.
    s.markers = {{100, 0xAB, "footstep"}, {400, 0xCD, ""}};
    s.eventFrames = {5, -2};

    const Bytes payload = Payload(s);
    // Counted before the animation is made, so the comparison at the end covers the object as well
    // as its arrays.
    const u32 before = InUseAfterConsolidating();
    ERAnim* a = Make(Resource(payload));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetId(), 0x77u);
    // The payload's size alone, without the header in front of it.
    EXPECT_EQ(a->GetSize(), u32(payload.size()));
    EXPECT_EQ(a->frameCount, 30u);
    EXPECT_EQ(a->vectorA[0], 1.5f);
    EXPECT_EQ(a->vectorA[2], 3.5f);
    EXPECT_EQ(a->vectorB[1], -2.0f);

    ASSERT_EQ(a->boneTracks.Count(), 2u);
    EXPECT_EQ(a->boneTracks[0].words[0], 1u);
    EXPECT_EQ(a->boneTracks[0].words[7], 8u);
    EXPECT_EQ(s32(a->boneTracks[1].words[EAnimNodeDataPos::kRotation]), -64) << "a curve at bit 64";
    EXPECT_EQ(a->boneTracks[1].words[7], 0x80000000u);

    EXPECT_EQ(a->wordC, 0xC0C0C0C0u);
    ASSERT_EQ(a->constants.Count(), 3u);
    EXPECT_EQ(a->constants[0], Bits(0.5f));
    EXPECT_EQ(a->constants[1], 0xDEADBEEFu);

    EXPECT_EQ(a->curveBits.Size(), 33u);
    ASSERT_EQ(a->curveBits.WordCount(), 2u);
    EXPECT_EQ(a->curveBits.Words()[0], 0x80000001u) << "stored big-endian, held as host words";
    EXPECT_EQ(a->curveBits.Words()[1], 0x00000001u);
    EXPECT_EQ(a->curveBits.Get(0), 1);
    EXPECT_EQ(a->curveBits.Get(1), 0);
    EXPECT_EQ(a->curveBits.Get(31), 1);
    // Bits count from the low end of a word: bit 32 is the lowest bit of the second word,
    // 0x00000001. Counted from the top it would read 0.
    EXPECT_EQ(a->curveBits.Get(32), 1);

    EXPECT_EQ(a->framesPerSecond, 60.0f);
    EXPECT_EQ(a->valueD, 0.75f);
    EXPECT_EQ(a->valueE, 0x1234u);
    EXPECT_EQ(a->byteH, 7);
    EXPECT_EQ(a->valuesJ[0], 0.25f);
    EXPECT_EQ(a->valuesJ[3], 1.0f);
    EXPECT_EQ(a->byteF, 8);
    EXPECT_EQ(a->byteG, 9);
    EXPECT_EQ(a->valueK, 0.01f) << "not stored";

    ASSERT_EQ(a->markers.Count(), 2u);
    EXPECT_EQ(a->markers[0].time, 100u);
    EXPECT_EQ(a->markers[0].word, 0xABu);
    EXPECT_STREQ(a->markers[0].name.CStr(), "footstep");
    EXPECT_STREQ(a->markers[1].name.CStr(), "");

    ASSERT_EQ(a->events.Count(), 2u);
    EXPECT_EQ(a->events[0].frame, 5);
    EXPECT_EQ(a->events[1].frame, -2);
    EXPECT_EQ(a->events[1].block[0], 64);
    EXPECT_EQ(a->events[1].block[63], 127);
    EXPECT_EQ(a->events[1].first, 0xE0000001u);
    EXPECT_EQ(a->events[1].third, 0xE1000001u);
    EXPECT_EQ(a->events[1].fourth, 0xE2000001u);

    // 30 frames / 60 a second = 0.5 seconds, held in milliseconds.
    EXPECT_EQ(a->duration, 500u);

    // Every block of the animation comes from the animations set's heap.
    EHeap* vm = EHeap::GetVMHeap();
    EXPECT_EQ(EHeap::FindAnyOwner(a), vm);
    EXPECT_EQ(EHeap::FindAnyOwner(a->boneTracks.Data()), vm);
    EXPECT_EQ(EHeap::FindAnyOwner(a->constants.Data()), vm);
    EXPECT_EQ(EHeap::FindAnyOwner(a->curveBits.Words()), vm);
    EXPECT_EQ(EHeap::FindAnyOwner(a->markers.Data()), vm);
    EXPECT_EQ(EHeap::FindAnyOwner(a->events.Data()), vm);
    a->Destroy();
    EXPECT_EQ(InUseAfterConsolidating(), before) << "every block went back to the heap";
}

TEST_F(Animations, DurationComesFromFramesAndRateAndIsRaisedByALaterLastMarker)
{
    // The duration is frames * 1000 / rate, cut to a whole number and kept between 0 and
    // 0x7FFFFFFF; -60 frames a second would give -500 and is held at 0. A last marker later than
    // that replaces it.
    const struct {
        u32                 frames;
        f32                 fps;
        std::vector<u32>    markerTimes;
        u32                 duration;
    } cases[] = {
        {30, 60.0f, {}, 500},
        {30, 60.0f, {800}, 800},
        {30, 60.0f, {300}, 500},
        {30, 60.0f, {900, 300}, 500},          // the last marker counts, not the latest
        {30, 60.0f, {0xFFFFFFFFu}, 500},       // compared as a signed time: -1 is earlier
        {1, 30.0f, {}, 33},                    // 33.33 truncated
        {0, 60.0f, {}, 0},
        {30, 0.0f, {}, 0x7FFFFFFFu},           // no rate: the quotient is clamped, not converted as infinity
        {0, 0.0f, {}, 0},                      // 0 / 0
        {30, -60.0f, {}, 0},
    };
    for (const auto& c : cases) {
        Stored s;
        s.frames = c.frames;
        s.fps = c.fps;
        for (u32 t : c.markerTimes)
            s.markers.push_back({t, 0, "m"});
        ERAnim* a = Make(Resource(Payload(s)));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->duration, c.duration) << c.frames << " frames at " << c.fps << ", "
                                           << c.markerTimes.size() << " markers";
        a->Destroy();
    }
}

TEST_F(Animations, VersionsSeventeenAndEighteenShareTheLayoutWithMarkers)
{
    Stored s;
    // At 800 the marker lies past the 500 of the frames, so the duration also shows that the
    // marker was used in both versions.
    s.markers = {{800, 1, "end"}};
    s.eventFrames = {3};
    for (u32 version : {17u, 18u}) {
        ERAnim* a = Make(Resource(Payload(s), version));
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->markers.Count(), 1u) << version;
        EXPECT_STREQ(a->markers[0].name.CStr(), "end");
        ASSERT_EQ(a->events.Count(), 1u);
        EXPECT_EQ(a->events[0].frame, 3);
        EXPECT_EQ(a->duration, 800u);
        a->Destroy();
    }
}

TEST_F(Animations, AnAnimationWithoutMarkersOrEventsKeepsEmptyArrays)
{
    Stored s;
    const Bytes bytes = Resource(Payload(s));
    ByteStream stream(bytes);
    ERAnim a;
    EXPECT_TRUE(a.ReadPayload(&stream));
    // Header and payload are consumed exactly, which matters when another resource follows in the
    // same stream.
    EXPECT_EQ(stream.Tell(), u32(bytes.size()));
    EXPECT_EQ(a.markers.Count(), 0u);
    // A count of zero allocates nothing, so the pointer stays null.
    EXPECT_EQ(a.markers.Data(), nullptr);
    EXPECT_EQ(a.events.Count(), 0u);
    EXPECT_EQ(a.events.Data(), nullptr);
    EXPECT_EQ(a.curveBits.Size(), 0u);
    EXPECT_EQ(a.duration, 500u);
}

TEST_F(Animations, AHeaderThatDoesNotReadLeavesTheAnimationAsItWas)
{
    Stored s;
    // One track, where the streams offered below have none: a count still at 1 shows that the
    // refused read touched nothing.
    s.tracks = {{1, 2, 3, 4, 5, 6, 7, 8}};
    ERAnim* a = Make(Resource(Payload(s)));
    ASSERT_NE(a, nullptr);
    // One version below the accepted range, one above it, and a foreign signature.
    const struct {
        u32         version;
        const char* signature;
    } cases[] = {{16, "ANIM"}, {19, "ANIM"}, {18, "MODL"}};
    for (const auto& c : cases) {
        // Made anew for each case, so the count of messages covers this read alone.
        heaptest::LogCapture log;
        ByteStream stream(Resource(Payload(Stored{}), c.version, c.signature));
        EXPECT_FALSE(a->ReadPayload(&stream)) << c.version << c.signature;
        // A refused header puts the stream back where it began, unlike a bad payload, which is
        // skipped to its end.
        EXPECT_EQ(stream.Tell(), 0u);
        EXPECT_EQ(a->boneTracks.Count(), 1u);
        EXPECT_EQ(a->duration, 500u);
        if (c.signature[0] == 'M') {
            // Read once for versions 17 to 18, then once more for 17 alone: each read logs two tries.
            size_t found = 0;
            for (size_t at = log.Text().find("Invalid signature"); at != std::string::npos;
                 at = log.Text().find("Invalid signature", at + 1))
                ++found;
            EXPECT_EQ(found, 4u) << log.Text();
        }
    }
    EXPECT_FALSE(a->ReadPayload(nullptr));
    a->Destroy();
}

TEST_F(Animations, CountsBeyondThePayloadLeaveAnEmptyAnimation)
{
    // One or two records in every array, so each count has bytes behind it and can be patched to
    // claim too much.
    Stored valid;
    valid.tracks = {{1, 2, 3, 4, 5, 6, 7, 8}};
    valid.constants = {1, 2};
    valid.bitCount = 64;
    valid.bitWords = {1, 2};
    valid.markers = {{800, 0, "last"}};
    valid.eventFrames = {1};
    const Bytes good = Payload(valid);
    // Offsets into the payload of the valid animation above.
    constexpr size_t kTracks = 4 + 24;
    constexpr size_t kConstants = kTracks + 4 + 32 + 4;
    constexpr size_t kBits = kConstants + 4 + 8;
    // From the bit count at 80: the count, two words, fps with D and E, H, four floats, then F and
    // G, which gives 123.
    constexpr size_t kMarkers = kBits + 4 + 8 + 12 + 1 + 16 + 2;
    constexpr size_t kEvents = kMarkers + 4 + 8 + 5;
    // Ties the offsets to the writer: 140 + 4 + one event of 80 bytes is the whole payload of 224.
    // If the layout moves, this stops the test before it patches the wrong bytes.
    ASSERT_EQ(kEvents + 4 + 80, good.size());

    // Replaces one big-endian word and leaves the payload's length alone, so just the count is
    // wrong.
    auto patched = [&](size_t at, u32 value) {
        Bytes b = good;
        b[at] = u8(value >> 24);
        b[at + 1] = u8(value >> 16);
        b[at + 2] = u8(value >> 8);
        b[at + 3] = u8(value);
        return b;
    };
    auto cut = [&](size_t size) { return Bytes(good.begin(), good.begin() + long(size)); };
    // One record more than the bytes behind the count at `at` can hold.
    auto oneTooMany = [&](size_t at, u32 recordBytes) { return u32(good.size() - (at + 4)) / recordBytes + 1; };
    // Covers counts far too large, counts one past the limit, and payloads that end inside a
    // field. For 0xFFFFFFFF bits, adding 31 in 32 bits wraps to 30 and gives 0 words, so a
    // careless check would accept it.
    const struct {
        const char* what;
        Bytes       payload;
    } cases[] = {
        {"track count", patched(kTracks, 0x00100000u)},
        {"track count one too many", patched(kTracks, oneTooMany(kTracks, 32))},
        {"constant count", patched(kConstants, 0x00400000u)},
        {"constant count one too many", patched(kConstants, oneTooMany(kConstants, 4))},
        {"bit count whose words overflow 32 bits", patched(kBits, 0xFFFFFFFFu)},
        {"bit count", patched(kBits, 0x02000000u)},
        {"bit count one word too many", patched(kBits, oneTooMany(kBits, 4) * 32)},
        {"marker count", patched(kMarkers, 0x00100000u)},
        {"event count one too many", patched(kEvents, 2)},
        {"a marker name without its NUL", cut(kEvents - 1)},
        {"an event cut short", cut(good.size() - 1)},
        {"no frame count", cut(2)},
    };
    // Counts are refused before anything is sized by them: a count beyond the heap would otherwise make it
    // purge cached resources for storage that is never filled.
    static int purges;
    purges = 0;
    auto countPurge = [](EHeapCore*, u32, u32, u32) {
        ++purges;
        return 0;
    };
    EHeap::GetVMHeap()->SetPurgeCallback(countPurge, 0);
    EHeap::GetMainHeap()->SetPurgeCallback(countPurge, 0);
    for (const auto& c : cases) {
        // Bytes of a following archive entry behind the payload must not be taken for its end.
        Bytes bytes = Resource(c.payload);
        const u32 end = u32(bytes.size());
        // These bytes would satisfy a reader that went by the stream's length. The header's size,
        // taken before they are added, is the limit that counts.
        bytes.insert(bytes.end(), 200, 0x41);
        ByteStream stream(bytes);
        ERAnim* a = new ERAnim();
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->ReadPayload(&stream)) << c.what;
        // Failure still moves past the whole payload, so whatever follows in the stream can be
        // read.
        EXPECT_EQ(stream.Tell(), end) << c.what << ": the stream stands behind the payload";
        // Arrays read before the bad count are emptied too; a half-filled animation is not left
        // behind.
        ExpectNeverRead(*a);
        EXPECT_EQ(purges, 0) << c.what;
        a->Destroy();
    }

    // A payload size beyond the bytes the stream holds is bounded by the stream.
    Bytes shortStream = Resource(good);
    // The header still claims the full size, so here the stream's own end has to stop the read,
    // inside the last event.
    shortStream.resize(shortStream.size() - 1);
    ByteStream stream(shortStream);
    ERAnim a;
    EXPECT_FALSE(a.ReadPayload(&stream));
    EXPECT_EQ(a.events.Count(), 0u);
}

TEST_F(Animations, ReloadReadsOverTheFieldsAndANullStreamDoesNothing)
{
    Stored first;
    first.tracks = {{1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3, 3, 3}};
    first.markers = {{100, 0, "a"}, {200, 0, "b"}};
    ERAnim* a = Make(Resource(Payload(first)));
    ASSERT_NE(a, nullptr);

    // With no stream the animation keeps what it had, so the three tracks are still there.
    a->Reload(nullptr);
    EXPECT_EQ(a->boneTracks.Count(), 3u);

    Stored second;
    second.frames = 120;
    second.tracks = {{9, 9, 9, 9, 9, 9, 9, 9}};
    second.markers = {{50, 0, "only"}};
    ByteStream stream(Resource(Payload(second)));
    a->Reload(&stream);
    ASSERT_EQ(a->boneTracks.Count(), 1u);
    EXPECT_EQ(a->boneTracks[0].words[3], 9u);
    ASSERT_EQ(a->markers.Count(), 1u);
    EXPECT_STREQ(a->markers[0].name.CStr(), "only");
    // 120 frames / 60 a second = 2 seconds. The duration is worked out afresh, and the marker at
    // 50 does not raise it.
    EXPECT_EQ(a->duration, 2000u);
    a->Destroy();
}

TEST_F(Animations, CurveBitsGrowInTheSetsHeap)
{
    // A bit array whose storage came from the set's heap gives it back there, also when it grows.
    const u32 before = InUseAfterConsolidating();
    {
        // In an inner scope, so the array has given its storage back before the blocks are
        // counted.
        EAnimCurveBits bits;
        ASSERT_TRUE(bits.Resize(40));
        u32* first = bits.Words();
        EXPECT_EQ(EHeap::FindAnyOwner(first), EHeap::GetVMHeap());
        // 40 bits fit in 2 words and 5000 need 157, so the storage has to move. The old pointer is
        // compared but not read through.
        ASSERT_TRUE(bits.Resize(5000));
        EXPECT_NE(bits.Words(), first);
        EXPECT_EQ(EHeap::FindAnyOwner(bits.Words()), EHeap::GetVMHeap());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bits.Words()) % 8, 0u);
    }
    EXPECT_EQ(InUseAfterConsolidating(), before);
}

TEST_F(Animations, ABonesCurveChannelsDecodeFromTheStoredBits)
{
    // A translation curve at bit 7 and a rotation curve after it, stored as big-endian words: the bone's
    // channel words name them by minus their bit positions, and the decoders read the animation's bits.
    EBitArray bits;
    // Seven bits in front start the first curve off a word boundary, so a decoder that assumed
    // aligned curves would fail.
    ASSERT_TRUE(bits.AppendBits(0x55, 7));
    const curvebuild::Axis axes[3] = { { 10.0f, 0.0f }, { 10.0f, -5.0f }, { 2.0f, 1.0f } };
    const u32 translation = curvebuild::AppendVecCurve(
        bits, { 4, 0, 10 }, axes, { { 0, { 1.0f, -5.0f, 1.0f } }, { 6, { 9.0f, 5.0f, 3.0f } }, { 9, { 4.0f, 0.0f, 2.0f } } });
    EQuaternion turned;
    EQuaternion::FromAngleAxis(turned, EVector3::ZAxis, 0.8f);
    const u32 rotation = curvebuild::AppendQuatCurve(bits, { 4, 0, 16 }, { { 0, { 0, 0, 0, 1 } }, { 9, turned } });
    ASSERT_NE(rotation, curvebuild::kNoCurve);
    Stored s;
    // Word 0 is the rotation channel and word 2 the translation. The curve at bit 7 is stored as
    // -7, which is 0xFFFFFFF9. Bone 0 has zero words, and bone 1 is the one decoded.
    s.tracks = { { 0, 0, 0, 0, 0, 0, 0, 0 }, { u32(-s32(rotation)), 0, u32(-s32(translation)), 0, 0, 0, 0, 0 } };
    s.bitCount = bits.Size();
    s.bitWords.assign(bits.Words(), bits.Words() + bits.WordCount());
    ERAnim* a = Make(Resource(Payload(s)));
    ASSERT_NE(a, nullptr);

    const EAnimNodeDataPos& bone = a->boneTracks[1];
    EVecAnimDecomp* position = new EVecAnimDecomp();
    ASSERT_NE(position, nullptr);
    // Negating the signed word gives the bit position back: 0xFFFFFFF9 is -7, so decoding starts
    // at bit 7.
    ASSERT_TRUE(position->Init(&a->curveBits, u32(-s32(bone.words[EAnimNodeDataPos::kTranslation]))));
    EXPECT_EQ(position->GetLength(), 10);
    EVector3 v;
    // Sampled at the keys' own frames, where the result should be the key itself; the tolerance
    // leaves room for the rounding of the packed values.
    for (auto [frame, x, y, z] : { std::tuple{ 0.0f, 1.0f, -5.0f, 1.0f }, { 6.0f, 9.0f, 5.0f, 3.0f }, { 9.0f, 4.0f, 0.0f, 2.0f } }) {
        position->Evaluate(v, frame);
        EXPECT_NEAR(v.x, x, 0.01f) << frame;
        EXPECT_NEAR(v.y, y, 0.01f) << frame;
        EXPECT_NEAR(v.z, z, 0.01f) << frame;
    }
    delete position;

    EQuatAnimDecomp* turn = new EQuatAnimDecomp();
    ASSERT_NE(turn, nullptr);
    ASSERT_TRUE(turn->Init(&a->curveBits, u32(-s32(bone.words[EAnimNodeDataPos::kRotation]))));
    EQuaternion q;
    // Frame 9 holds the last key, a turn of 0.8 radians about z, so z is sin(0.4) and w is
    // cos(0.4).
    turn->Evaluate(q, 9.0f);
    EXPECT_NEAR(q.z, turned.z, 1e-4f);
    EXPECT_NEAR(q.w, turned.w, 1e-4f);
    delete turn;
    a->Destroy();
}

// ---- The marker list --------------------------------------------------------------------------------------

TEST_F(Animations, MarkerListResizeKeepsTheFirstRecordsAndGivesNewOnesEmptyNames)
{
    // Resize takes a count and a capacity. The records own strings, so growing has to carry the
    // names over and shrinking has to keep those that remain.
    PooledArray list;
    ASSERT_TRUE(list.Resize(2, 2));
    list[0] = {1, 10, "first"};
    list[1] = {2, 20, "second"};
    EXPECT_EQ(EHeap::FindAnyOwner(list.Data()), EHeap::GetVMHeap());

    // Going from room for 2 records to room for 8 needs a larger block; the first two records must
    // arrive in it with their names.
    ASSERT_TRUE(list.Resize(4, 8));
    EXPECT_EQ(list.Capacity(), 8u);
    EXPECT_EQ(list.Count(), 4u);
    EXPECT_EQ(list[1].time, 2u);
    EXPECT_EQ(list[1].word, 20u);
    EXPECT_STREQ(list[1].name.CStr(), "second");
    EXPECT_STREQ(list[2].name.CStr(), "");
    EXPECT_STREQ(list[3].name.CStr(), "");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list.Data()) % 8, 0u);

    // Shrinks both the count and the capacity, leaving the first record with its name.
    ASSERT_TRUE(list.Resize(1, 1));
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_STREQ(list[0].name.CStr(), "first");
    EXPECT_EQ(EHeap::FindAnyOwner(list.Data()), EHeap::GetVMHeap());
}

// ---- Bone track records as storable objects ---------------------------------------------------------------

TEST(AnimNodeData, TheClassIsRegisteredAtVersionZeroUnderTheStorableRoot)
{
    // Looked up by the checksum of the class name, the same value that names the class in a
    // stream.
    const EClassRecord* record = EClassRecord::FindById(ECrc32::OfString("EAnimNodeDataPos"));
    ASSERT_EQ(record, &EAnimNodeDataPos::sClassRecord);
    EXPECT_EQ(record->version, 0);
    EXPECT_EQ(record->parent, &EStorable::sClassRecord);
}

class AnimNodeDataStreams : public heaptest::WithMainHeap {};

TEST_F(AnimNodeDataStreams, InAnObjectGraphTheBodyIsEmpty)
{
    // Filled with non-zero words, so that the zeros read back later show that none of them was
    // written.
    EAnimNodeDataPos node;
    for (u32 i = 0; i < 8; ++i)
        node.words[i] = 0x11111111u * (i + 1);
    EMemoryStream memory;
    memory.WriteObjectRef(&node);

    // The expected stream lists the two classes, parent before child, each by its name's checksum
    // and version, and then the object itself.
    BE expected;
    expected.u32v(1);
    expected.u32v(ECrc32::OfString("EStorable")).u16v(0).u32v(0);
    expected.u32v(ECrc32::OfString("EAnimNodeDataPos")).u16v(0).u32v(1);
    expected.u8v(EStorableStream::kBodyMarker);   // the body: nothing before its marker
    expected.u32v(0);
    Bytes written(memory.GetSize());
    for (u32 i = 0; i < memory.GetSize(); ++i)
        written[i] = memory.ByteAt(i);
    EXPECT_EQ(written, expected.bytes);

    EMemoryReadStream reader(written.data(), u32(written.size()));
    EAnimNodeDataPos* read = nullptr;
    reader.ReadObjectRefAs(read);
    ASSERT_NE(read, nullptr);
    // The reader ends exactly at the end of the data, so it neither expected words in the body nor
    // left anything over.
    EXPECT_EQ(reader.Tell(), u32(written.size()));
    for (u32 word : read->words)
        EXPECT_EQ(word, 0u) << "no word travels in the graph";
    read->Destroy();
}

TEST_F(AnimNodeDataStreams, TheSeparateWriteIsEightBigEndianWordsAndReadsBackEqual)
{
    EAnimNodeDataPos node;
    // 0x12345678 shows the byte order, and the values with the top bit set must come back as they
    // were, since the sign tells a curve from a constant.
    const u32 words[8] = {0, 1, 0xFFFFFFC0u, 0x12345678u, 4, 5, 6, 0x80000000u};
    std::memcpy(node.words, words, sizeof(words));
    EMemoryStream memory;
    node.WriteWords(memory);
    ASSERT_EQ(memory.GetSize(), 32u);
    Bytes written(32);
    for (u32 i = 0; i < 32; ++i)
        written[i] = memory.ByteAt(i);
    BE expected;
    for (u32 w : words)
        expected.u32v(w);
    EXPECT_EQ(written, expected.bytes);

    EAnimNodeDataPos copy;
    EMemoryReadStream reader(written.data(), 32);
    EXPECT_TRUE(copy.ReadWords(reader));
    EXPECT_EQ(std::memcmp(copy.words, words, sizeof(words)), 0);

    // Seven words and a half: the read reports the short stream and the missing word reads 0.
    EAnimNodeDataPos cut;
    // 30 bytes are seven words and two bytes over. The half word must not show up in words[7].
    EMemoryReadStream shortReader(written.data(), 30);
    EXPECT_FALSE(cut.ReadWords(shortReader));
    EXPECT_EQ(cut.words[6], 6u);
    EXPECT_EQ(cut.words[7], 0u);
}

} // namespace ranim_test
