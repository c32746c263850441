// The handheld's per-player save record: the 'Uix1' bytes written from player 0, the three opaque entries read
// and written back byte for byte, a short entry, a load that changes nobody until it is applied, applying it to
// both players, and a reset load.
#include "pda/pdastaterecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "heap_test_support.h"
#include "pda/pdalists.h"
#include "ui/base/uidb.h"

namespace pdastaterecord_test {

using Bytes = std::vector<u8>;

// Checks how the handheld's state travels through the chunk calls: WriteChunk fills a buffer,
// OnChunkDone ends its life, and ReadChunk takes bytes back in. Entry 'Uix1' is built from the UI
// variables and PdaLists of player 0, and once read it waits for ApplyLoaded, which gives it to
// both players. Entries 'Uix2' to 'Uix4' are kept only as bytes. Sync is also called directly, to
// test loads with and without the reset flag.
class PDAStateRecordTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        UIDB::Create();
        PdaLists::Reset();
        // The opaque entries are static too. The test that expects zeros before a load depends on
        // this call when an earlier test in the same process has read entries.
        PDAStateRecord::Init();
    }
    void TearDown() override
    {
        PdaLists::Reset();
        UIDB::Destroy();
    }

    // Player 0 as the example record has it.
    static void SetUpPlayerZero()
    {
        UIDB::SetInt("P1RingtoneSample", s32(0x901067D2));
        UIDB::SetInt("PDA_skin", 11);
        PdaLists::SetMessage(0, 0, 0x0004);
        PdaLists::SetMessage(0, 1, 0x800C);
        PdaLists::SetMessage(0, 2, 0x00FF);
        PdaLists::SetFirstUseSeen(0, 2, 1);
        PdaLists::SetFirstUseSeen(0, 9, 1);
    }
    // Runs one entry through writing and completion. The bytes are copied out before OnChunkDone,
    // which clears info.data; a tag the record does not know leaves the data null and gives an
    // empty result.
    static Bytes Write(const char (&tag)[5])
    {
        NghUserDataInfo info{};
        PDAStateRecord::WriteChunk(MakeResType(tag), info);
        Bytes bytes = info.data ? Bytes(info.data, info.data + info.size) : Bytes();
        PDAStateRecord::OnChunkDone(MakeResType(tag), info);
        EXPECT_EQ(info.data, nullptr) << "the write buffer goes with the entry's completion";
        return bytes;
    }
    // The bytes are taken by value because the info needs a pointer to writable data. They live
    // until ReadChunk returns, so whatever has to last must be kept by the record itself.
    static void Read(const char (&tag)[5], Bytes bytes)
    {
        NghUserDataInfo info{u32(bytes.size()), bytes.data()};
        PDAStateRecord::ReadChunk(MakeResType(tag), info);
    }
};

TEST_F(PDAStateRecordTest, TheFirstEntryIsPlayerZerosRecordInLittleEndianWords)
{
    SetUpPlayerZero();
    const Bytes uix1 = Write("Uix1");
    ASSERT_EQ(uix1.size(), 1024u);
    // The ringtone comes first, lowest byte first (0x901067D2 is d2 67 10 90), then the skin 11.
    // Each 16-bit message follows in a 32-bit word of its own, so 0x800C becomes 0c 80 00 00.
    const Bytes front = {0xd2, 0x67, 0x10, 0x90, 0x0b, 0, 0, 0, 0x04, 0, 0, 0, 0x0c, 0x80, 0, 0, 0xff, 0, 0, 0};
    EXPECT_EQ(Bytes(uix1.begin(), uix1.begin() + 20), front);
    for (u32 offset = 20; offset < 1024; ++offset) {
        // The 20 message words start at offset 8 and end at 88, where the first-use words begin:
        // 88 + 4 * 2 is 96 and 88 + 4 * 9 is 124.
        const bool seen = offset == 96 || offset == 124;   // the first-use words of applications 2 and 9
        ASSERT_EQ(uix1[offset], seen ? 1 : 0) << offset;
    }
}

TEST_F(PDAStateRecordTest, ALoadChangesNobodyUntilAppliedThenBothPlayersTakePlayerZerosState)
{
    SetUpPlayerZero();
    const Bytes uix1 = Write("Uix1");
    // The live state is made different from the record, with unlike ringtones for the two players,
    // so that a change made too early by the read would show.
    PdaLists::Reset();
    UIDB::SetInt("P1RingtoneSample", 5);
    UIDB::SetInt("P2RingtoneSample", 6);
    Read("Uix1", uix1);
    EXPECT_EQ(UIDB::GetInt("P1RingtoneSample"), 5);
    EXPECT_EQ(PdaLists::GetMessage(0, 0), 0);

    PDAStateRecord::ApplyLoaded();
    EXPECT_EQ(u32(UIDB::GetInt("P1RingtoneSample")), 0x901067D2u);
    EXPECT_EQ(u32(UIDB::GetInt("P2RingtoneSample")), 0x901067D2u);
    EXPECT_EQ(UIDB::GetInt("PDA_skin"), 11);
    EXPECT_EQ(UIDB::GetInt("PDA_skinP2"), 11);
    for (s32 player : {0, 1}) {
        EXPECT_EQ(PdaLists::GetMessage(player, 0), 0x0004);
        EXPECT_EQ(PdaLists::GetMessage(player, 1), 0x800C);
        EXPECT_EQ(PdaLists::GetMessage(player, 2), 0x00FF);
        EXPECT_EQ(PdaLists::CountMessages(player), 3);
        for (s32 application = 0; application < PdaLists::kApplications; ++application)
            EXPECT_EQ(PdaLists::GetFirstUseSeen(player, application), application == 2 || application == 9 ? 1 : 0);
    }
}

TEST_F(PDAStateRecordTest, TheOpaqueEntriesGoBackByteForByteAndAShortOneFillsOnlyTheFront)
{
    Bytes entries[3];
    for (u32 i = 0; i < 3; ++i) {
        entries[i].resize(1024);
        // Adding i makes the three entries differ in every byte, so one entry returned under
        // another's tag would fail.
        for (u32 b = 0; b < 1024; ++b)
            entries[i][b] = u8(b * 7 + i);
    }
    Read("Uix2", entries[0]);
    Read("Uix3", entries[1]);
    Read("Uix4", entries[2]);
    EXPECT_EQ(Write("Uix2"), entries[0]);
    EXPECT_EQ(Write("Uix3"), entries[1]);
    EXPECT_EQ(Write("Uix4"), entries[2]);

    // Only bytes 0 to 599 are replaced. The tail still holds what the earlier 1024-byte read left
    // there, not zeros.
    Read("Uix2", Bytes(600, 0xAB));
    const Bytes written = Write("Uix2");
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 600), Bytes(600, 0xAB));
    EXPECT_EQ(Bytes(written.begin() + 600, written.end()), Bytes(entries[0].begin() + 600, entries[0].end()));

    Read("Uix9", Bytes(1024, 0xCD));   // another tag: nothing
    EXPECT_EQ(Write("Uix9"), Bytes());
    EXPECT_EQ(Write("Uix3"), entries[1]);
}

TEST_F(PDAStateRecordTest, BeforeAnyLoadTheOpaqueEntriesAreZeros)
{
    EXPECT_EQ(Write("Uix3"), Bytes(1024, 0));
}

TEST_F(PDAStateRecordTest, AResetLoadGivesTheDefaultsWhateverTheRecordHolds)
{
    SetUpPlayerZero();
    const Bytes uix1 = Write("Uix1");
    // Player 1 gets a message, a first-use byte and a skin of its own, so the reset has something
    // to undo for both players.
    PdaLists::SetMessage(1, 0, 44);
    PdaLists::SetFirstUseSeen(1, 3, 1);
    UIDB::SetInt("PDA_skinP2", 4);
    Bytes record = uix1;
    PDAStateRecord::Sync(0, record.data(), PDAStateRecord::kLoad, 1);
    // With the reset flag set the record is not needed, so null is accepted here.
    PDAStateRecord::Sync(1, nullptr, PDAStateRecord::kLoad, 1);
    EXPECT_EQ(record, uix1) << "a load leaves the record alone";
    EXPECT_EQ(UIDB::GetInt("P1RingtoneSample"), PDAStateRecord::kDefaultRingtone);
    EXPECT_EQ(UIDB::GetInt("P2RingtoneSample"), PDAStateRecord::kDefaultRingtone);
    EXPECT_EQ(UIDB::GetInt("PDA_skin"), 0);
    EXPECT_EQ(UIDB::GetInt("PDA_skinP2"), 0);
    for (s32 player : {0, 1}) {
        EXPECT_EQ(PdaLists::CountMessages(player), 0);
        for (s32 application = 0; application < PdaLists::kApplications; ++application)
            EXPECT_EQ(PdaLists::GetFirstUseSeen(player, application), 0);
    }
    // Without the reset flag a load needs a record: none changes nothing.
    UIDB::SetInt("PDA_skin", 3);
    // The record holds skin 11, so a skin that is still 3 shows that neither the null record nor
    // the player number 5, with a good record, loaded anything.
    PDAStateRecord::Sync(0, nullptr, PDAStateRecord::kLoad, 0);
    PDAStateRecord::Sync(5, record.data(), PDAStateRecord::kLoad, 0);
    EXPECT_EQ(UIDB::GetInt("PDA_skin"), 3);
}

} // namespace pdastaterecord_test
