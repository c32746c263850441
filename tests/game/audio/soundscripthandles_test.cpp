#include "audio/soundscripthandles.h"
#include "audio_fixture.h"

namespace soundscripthandles_test {

using audiotest::AudioFixture;
using audiotest::Patch;
using audiotest::Word;
namespace H = SoundScriptHandles;

using SoundScriptFixUp = AudioFixture;
using ScriptHandles = AudioFixture;

// The loader renumbers the register operands 50 and 55 of the opcodes that take registers, so the stored
// words execute as the script's author meant; other words stay as stored.
TEST_F(SoundScriptFixUp, StoredRegisterOperandsExecuteRenumbered)
{
    const struct {
        u32 stored, executed;
    } cases[] = {
        {0x05320037u, 0x050B0037u},   // set from an immediate: A only (the immediate's low byte stays)
        {0x10373200u, 0x10060B00u},   // add: A and B
        {0x48323737u, 0x480B0606u},   // A, B and C
        {0x4D373700u, 0x4D060600u},   // A and B
        {0x59320032u, 0x590B0032u},   // A and B; C stays
        {0x0D003700u, 0x0D003700u},   // a jump's immediate is no register
        {0x22323232u, 0x22323232u},   // an opcode without registers
    };
    std::vector<u32> stored;
    for (const auto& c : cases)
        stored.push_back(c.stored);
    ERSoundTrackData* track = Soundtrack(31, stored);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->words.Count(), u32(std::size(cases)));
    for (u32 i = 0; i < track->words.Count(); ++i)
        EXPECT_EQ(track->words[i], cases[i].executed) << std::hex << cases[i].stored;
    track->Destroy();
}

TEST_F(ScriptHandles, ListAndEntryHandlesNameWhatTheEventHolds)
{
    ERSoundEvent* event = Event(40, {{{7, 0}, {0, 0x1234}}, {}, {{1, 2}, {3, 4}, {5, 6}}});
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(event->lists.Count(), 3u);

    for (u32 list = 0; list < 3; ++list) {
        const u32 handle = H::ForList(*event, list);
        EXPECT_TRUE(H::IsList(handle)) << list;
        EXPECT_FALSE(H::IsEntry(handle)) << list;
        EXPECT_LT(s32(handle), 0) << list;   // bit 31: negative read as a number, never none
        EXPECT_EQ(H::ListOf(*event, handle), &event->lists[list]) << list;
        EXPECT_EQ(H::EntryOf(*event, handle), nullptr) << list;
    }
    EXPECT_EQ(H::ForList(*event, 3), H::kNone);

    const u32 entry = H::ForEntry(*event, 2, 1);
    EXPECT_TRUE(H::IsEntry(entry));
    EXPECT_LT(s32(entry), 0);
    EXPECT_EQ(H::ListIndex(entry), 2u);
    EXPECT_EQ(H::EntryIndex(entry), 1u);
    ASSERT_EQ(H::EntryOf(*event, entry), &event->lists[2].entries[1]);
    EXPECT_EQ(H::StreamIdOf(*H::EntryOf(*event, entry)), 3u);
    EXPECT_EQ(H::SampleIdOf(*H::EntryOf(*event, entry)), 4u);
    EXPECT_EQ(H::ListOf(*event, entry), nullptr);   // an entry is no list

    // Entries that are not there have no handle: past a list's end, in the empty list, past the lists.
    EXPECT_EQ(H::ForEntry(*event, 0, 2), H::kNone);
    EXPECT_EQ(H::ForEntry(*event, 1, 0), H::kNone);
    EXPECT_EQ(H::ForEntry(*event, 3, 0), H::kNone);
    // Distinct entries have distinct handles, and the first entry of the first list is not none.
    EXPECT_NE(H::ForEntry(*event, 0, 0), H::kNone);
    EXPECT_NE(H::ForEntry(*event, 0, 0), H::ForEntry(*event, 0, 1));
    EXPECT_NE(H::ForEntry(*event, 0, 0), H::ForList(*event, 0));
    EXPECT_EQ(H::SampleIdOf(*H::EntryOf(*event, H::ForEntry(*event, 0, 1))), 0x1234u);
    event->Destroy();
}

// Values a script made up, or a handle of another event, name nothing in this event.
TEST_F(ScriptHandles, ValuesThatNameNothingResolveToNothing)
{
    ERSoundEvent* small = Event(41, {{{1, 1}}});
    ERSoundEvent* large = Event(42, {{{1, 1}, {2, 2}}, {{3, 3}}});
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    const u32 values[] = {
        H::kNone, 1, 512, 1024, 0x7FFFFFFFu,         // plain numbers
        0xFFFFFFFFu, 0x80000001u,                    // negative numbers: list-shaped with entry bits set
        H::ForList(*large, 1),                       // a list the small event does not have
        H::ForEntry(*large, 0, 1),                   // an entry past the small event's list
        H::ForEntry(*large, 1, 0),
        0xC0000000u | (20u << 16),                   // an entry of list 20
    };
    for (u32 v : values) {
        EXPECT_EQ(H::ListOf(*small, v), nullptr) << std::hex << v;
        EXPECT_EQ(H::EntryOf(*small, v), nullptr) << std::hex << v;
    }
    // An event without lists has no handles at all.
    ERSoundEvent* none = Event(43, {});
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(H::ForList(*none, 0), H::kNone);
    EXPECT_EQ(H::ForEntry(*none, 0, 0), H::kNone);
    EXPECT_EQ(H::ListOf(*none, H::ForList(*large, 0)), nullptr);
    none->Destroy();
    small->Destroy();
    large->Destroy();
}

}   // namespace soundscripthandles_test
