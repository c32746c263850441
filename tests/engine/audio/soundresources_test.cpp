/*
 * Feeds hand-built big-endian streams to soundtracks, sound events and ambient scores and checks
 * what they read, refuse and hold on to. Well-formed data mostly goes through a set's Create,
 * which relies on the heaps, sets and readers the fixture prepares; malformed data goes straight
 * to ReadPayload so that its result can be seen. Soundtracks and events carry their payload size
 * in a resource header, while an ambient score has no header and is bounded by the entry size
 * passed in.
 */
#include <gtest/gtest.h>

#include "audio/e_rambientscore.h"
#include "audio/e_rsoundevent.h"
#include "heap_test_support.h"
#include "resource/e_resourcesets.h"
#include "stream_test_support.h"

namespace soundresources_test {

using streamtest::BE;
using streamtest::Bytes;
using streamtest::ByteStream;

constexpr u32 kHeaderBytes = 20;   // version, signature, variant, name length 0, payload size

// A resource header without a name, then the payload.
Bytes Resource(const char* signature, u32 version, const Bytes& payload)
{
    BE out;
    // The size is taken from the whole payload here, so a case that shortens the returned bytes
    // leaves a header promising more than the stream holds.
    out.u32v(version).text(signature, false).u32v(0xFFFFFFFFu).u32v(0).u32v(u32(payload.size()));
    return out.raw(payload).bytes;
}

class SoundResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetAudioHeap(), 1u << 20);
        gSoundTrackDataSet.Init("soundtrackdatas");
        gSoundEventSet.Init("soundevents");
        ERSoundEvent::InstallReaders();
        ERAmbientScore::InstallReader();
    }
    // A soundtrack resident in its set, as the loader would have entered it.
    ERSoundTrackData* ResidentSoundtrack(u32 id)
    {
        // The static set outlives the case: the soundtrack an earlier case entered goes first.
        while (gSoundTrackDataSet.FindById(id))
            gSoundTrackDataSet.Unload(id, false);
        ERSoundTrackData* track = new ERSoundTrackData();
        gSoundTrackDataSet.AddResource(track, id);
        return track;
    }
};

// Word(72, 50, 55, 50) is 0x48323732. The casts come before the shifts because a u8 is promoted to
// int, and 0xC8 << 24 does not fit one.
u32 Word(u8 op, u8 a, u8 b, u8 c) { return u32(op) << 24 | u32(a) << 16 | u32(b) << 8 | c; }

TEST_F(SoundResources, SoundtrackOperandsAreRenumberedByOpcode)
{
    // A stored 50 reads as 11 and a stored 55 as 6, but only in the operand places the opcode uses
    // for channels: opcode 6 turns 55, 50, 55 into 6, 11, 55.
    const struct {
        u32 stored, read;
    } cases[] = {
        {Word(72, 50, 55, 50), Word(72, 11, 6, 11)},   // all three operands
        {Word(73, 50, 55, 50), Word(73, 50, 55, 50)},  // an opcode without channel operands
        {Word(6, 55, 50, 55), Word(6, 6, 11, 55)},     // the first two
        {Word(4, 55, 50, 55), Word(4, 6, 50, 55)},     // the first one
        {Word(24, 1, 50, 7), Word(24, 1, 11, 7)},
        {Word(0xC8, 50, 50, 50), Word(0xC8, 50, 50, 50)},   // negative as a signed byte
    };
    BE payload;
    for (const auto& c : cases)
        payload.u32v(c.stored);
    ByteStream stream(Resource("STRD", 1, payload.bytes));
    EResource* r = gSoundTrackDataSet.Create(&stream, 0, 77);
    ERSoundTrackData* track = EStorableCast<ERSoundTrackData>(r);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetId(), 77u);
    EXPECT_EQ(track->GetSize(), u32(payload.bytes.size()));
    ASSERT_EQ(track->words.Count(), u32(std::size(cases)));
    for (u32 i = 0; i < track->words.Count(); ++i)
        EXPECT_EQ(track->words[i], cases[i].read) << i;
    r->Destroy();
}

TEST_F(SoundResources, SoundtrackReadsWholeWordsOnlyAndRefusesAShortStream)
{
    // 12 bytes hold three words; 14 bytes still three, and the two left over are not read into a word.
    for (u32 size : {12u, 14u}) {
        ByteStream stream(Resource("STRD", 1, streamtest::CountingBytes(size)));
        ERSoundTrackData track;
        EXPECT_TRUE(track.ReadPayload(&stream));
        EXPECT_EQ(track.words.Count(), 3u) << size;
        // The counting bytes run up from 0, so word 2 is made of bytes 8 to 11, most significant
        // first.
        EXPECT_EQ(track.words[2], 0x08090A0Bu);
    }
    // A payload size beyond the bytes that follow is refused, as is another kind's header.
    Bytes cut = Resource("STRD", 1, streamtest::CountingBytes(12));
    // The header still says 12 bytes while 8 remain.
    cut.resize(cut.size() - 4);
    ByteStream shortStream(cut);
    ERSoundTrackData track;
    EXPECT_FALSE(track.ReadPayload(&shortStream));
    EXPECT_EQ(track.words.Count(), 0u);
    ByteStream other(Resource("SEVT", 1, streamtest::CountingBytes(12)));
    EXPECT_FALSE(track.ReadPayload(&other));
    EXPECT_FALSE(track.ReadPayload(nullptr));
}

TEST_F(SoundResources, AnEventWithoutScriptReadsTwoBytesAndHoldsNothingElse)
{
    // The second byte, 0, says that no script follows. The header's size covers the 30 bytes
    // behind it, yet reading has to stop at 20 + 2 = 22.
    Bytes payload = BE().u8v(9).u8v(0).raw(streamtest::CountingBytes(30)).bytes;
    ByteStream stream(Resource("SEVT", 1, payload));
    EResource* r = gSoundEventSet.Create(&stream, 0, 5);
    ERSoundEvent* event = EStorableCast<ERSoundEvent>(r);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(stream.Tell(), kHeaderBytes + 2);
    EXPECT_EQ(event->eventNumber, 9);
    EXPECT_EQ(event->settingsB, 0);       // never read, still 0
    EXPECT_EQ(event->settingsC[6], 0);
    EXPECT_EQ(event->lists.Count(), 0u);
    EXPECT_EQ(event->soundtrack, nullptr);
    EXPECT_EQ(EHeap::FindAnyOwner(event), EHeap::GetAudioHeap());   // the set's heap
    r->Destroy();
}

TEST_F(SoundResources, AnEventReadsItsListsAndHoldsItsSoundtrackUntilItGoes)
{
    ERSoundTrackData* track = ResidentSoundtrack(0x1234);
    const u16 before = track->GetRefCount();
    BE payload;
    // The 0xFF between the three settingsA bytes and the 16 bits of settingsB lands in neither.
    payload.u8v(3).u8v(1).u8v(0xA1).u8v(0xA2).u8v(0xA3).u8v(0xFF).u16v(0xB1B2);
    for (u8 i = 0; i < 7; ++i)
        payload.u8v(u8(0xC0 + i));
    // Two lists, of 0 and 3 entries. An entry is 8 bytes, so 24 bytes follow, and byte 7 of entry
    // 2 is number 2 * 8 + 7 = 23.
    payload.u32v(2).u32v(0).u32v(3);
    for (u8 i = 0; i < 24; ++i)
        payload.u8v(i);
    payload.u32v(0x1234);

    ByteStream stream(Resource("SEVT", 1, payload.bytes));
    EResource* r = gSoundEventSet.Create(&stream, 0, 6);
    ERSoundEvent* event = EStorableCast<ERSoundEvent>(r);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->settingsA[2], 0xA3);
    EXPECT_EQ(event->settingsB, 0xB1B2);
    EXPECT_EQ(event->settingsC[6], 0xC6);
    ASSERT_EQ(event->lists.Count(), 2u);
    EXPECT_EQ(event->lists[0].entries.Count(), 0u);
    ASSERT_EQ(event->lists[1].entries.Count(), 3u);
    EXPECT_EQ(event->lists[1].entries[2].bytes[7], 23);
    EXPECT_EQ(event->soundtrack, track);
    EXPECT_EQ(track->GetRefCount(), before + 1);

    // Reading again replaces the soundtrack and gives the old reference back; destroying gives back the last.
    ByteStream again(Resource("SEVT", 1, payload.bytes));
    event->Reload(&again);
    // The reload takes one reference and gives one back; before + 2 would mean that the old one
    // was kept.
    EXPECT_EQ(track->GetRefCount(), before + 1);
    r->Destroy();
    EXPECT_EQ(track->GetRefCount(), before);
}

TEST_F(SoundResources, EventCountsThatCannotFitThePayloadAreRefused)
{
    BE payload;
    payload.u8v(1).u8v(1).u8v(0).u8v(0).u8v(0).u8v(0).u16v(0);
    for (int i = 0; i < 7; ++i)
        payload.u8v(0);
    BE huge = payload;
    huge.u32v(0x10000000u);
    BE entries = payload;
    // One list claiming 0x01000000 entries, 128 MiB at 8 bytes each, with four bytes behind the
    // claim.
    entries.u32v(1).u32v(0x01000000u).u32v(0);
    for (const Bytes& bytes : {huge.bytes, entries.bytes}) {
        ByteStream stream(Resource("SEVT", 1, bytes));
        ERSoundEvent* event = new ERSoundEvent();
        EXPECT_FALSE(event->ReadPayload(&stream));
        // The list may already exist when its entry count is refused, so none or one is accepted,
        // but it has to be empty.
        EXPECT_LE(event->lists.Count(), 1u);
        if (event->lists.Count()) {
            EXPECT_EQ(event->lists[0].entries.Count(), 0u);
        }
        event->Destroy();
    }
}

// A layer stored as: item count, six values, ten bytes, the items.
BE& Layer(BE& out, std::initializer_list<u32> items, f32 first)
{
    // A layer without items takes 4 + 24 + 10 = 38 bytes and each item adds 4; a later case counts
    // back by that 38.
    out.u32v(u32(items.size()));
    u32 bits;
    // Copies the bit pattern; a conversion to u32 would turn 1.5 into 1.
    std::memcpy(&bits, &first, 4);
    out.u32v(bits);
    for (int i = 1; i < 6; ++i)
        out.u32v(0);
    for (u8 i = 0; i < 10; ++i)
        out.u8v(u8(0x50 + i));
    for (u32 item : items)
        out.u32v(item);
    return out;
}

TEST_F(SoundResources, AmbientScoreLayersReadTheirCountBeforeTheirValues)
{
    BE score;
    score.u32v(1).u32v(2).u32v(3).u32v(3).u8v(7).u8v(8).u8v(9).u32v(4).u8v(5).u8v(6).u8v(1).u32v(2);
    Layer(score, {0xAAAA0001u, 0xAAAA0002u}, 1.5f);
    Layer(score, {}, -2.0f);

    ByteStream stream(score.bytes);
    EResource* r = gAmbientScoreSet.Create(&stream, u32(score.bytes.size()), 8);
    ERAmbientScore* s = EStorableCast<ERAmbientScore>(r);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->wordC, 3u);
    EXPECT_EQ(s->dataBlock[2], 9);
    EXPECT_EQ(s->wordD, 4u);
    EXPECT_EQ(s->channelCount, 6);
    ASSERT_EQ(s->layers.Count(), 2u);
    EXPECT_EQ(s->layers[0].values[0], 1.5f);
    EXPECT_EQ(s->layers[0].bytes[9], 0x59);
    ASSERT_EQ(s->layers[0].items.Count(), 2u);
    EXPECT_EQ(s->layers[0].items[1], 0xAAAA0002u);
    EXPECT_EQ(s->layers[1].items.Count(), 0u);   // no items, but its values and bytes are read
    EXPECT_EQ(s->layers[1].values[0], -2.0f);
    EXPECT_EQ(s->layers[1].bytes[0], 0x50);
    // All 114 bytes are consumed: 30 before the layers, 46 for the first with its two items, 38
    // for the second.
    EXPECT_EQ(stream.Tell(), u32(score.bytes.size()));
    r->Destroy();
}

TEST_F(SoundResources, AmbientScoreLengthsAndCountsMustFitItsEntry)
{
    BE noLayers;
    // These 27 bytes end in the layer count, which two of the malformed entries below strip off
    // and replace.
    noLayers.u32v(0).u32v(0).u32v(0).u32v(0).u32v(0).u8v(0).u8v(0).u8v(0).u32v(0);
    ERAmbientScore empty;
    ByteStream a(noLayers.bytes);
    EXPECT_TRUE(empty.ReadPayload(&a, u32(noLayers.bytes.size())));
    EXPECT_EQ(empty.layers.Count(), 0u);

    BE longBlock;
    longBlock.u32v(0).u32v(0).u32v(0).u32v(0x7FFFFFFF);
    BE manyLayers = noLayers;
    manyLayers.bytes.resize(manyLayers.bytes.size() - 4);
    manyLayers.u32v(0x40000000u);
    BE manyItems = noLayers;
    manyItems.bytes.resize(manyItems.bytes.size() - 4);
    manyItems.u32v(1);
    // C++17 evaluates the object before the subscript, so the size already includes the 38 bytes
    // Layer appended. The index hits the top byte of the item count, which becomes 0x7F000000.
    Layer(manyItems, {}, 0).bytes[manyItems.bytes.size() - 38] = 0x7F;   // the layer's item count
    for (const Bytes& bytes : {longBlock.bytes, manyLayers.bytes, manyItems.bytes}) {
        ByteStream stream(bytes);
        ERAmbientScore s;
        EXPECT_FALSE(s.ReadPayload(&stream, u32(bytes.size())));
    }
    // The set's entry size bounds the read even when the stream goes on.
    ByteStream longer(noLayers.bytes);
    ERAmbientScore cut;
    // A limit of 26 cuts off the last byte of the layer count, although the stream still has it.
    EXPECT_FALSE(cut.ReadPayload(&longer, u32(noLayers.bytes.size()) - 1));
}

} // namespace soundresources_test
