// The item unlock registry: where each kind's flags lie in the bit block, unlocking by score with the HUD
// notice, the stored block in both record versions, and the kind-5 table read from the object data.
#include <gtest/gtest.h>

#include <climits>

#include "../../support/objectdata_test_support.h"
#include "../../support/recon_bytes.h"
#include "e_application.h"
#include "simulator/core/recon.h"
#include "simulator/world/unlockregistry.h"
#include "../../support/recording_hud_link.h"
#include "sdk_os.h"

using namespace objtest;

namespace unlockregistry_test {

// Checks the unlock registry at three levels: the bits behind each item, the table of scores that
// unlock kind-5 items, and the saved form of the block. The table is static and is built from
// object data that a test puts on the disc, while the flags belong to each registry object.
// UnlockByValue joins the two, setting flags from the table and telling the HUD, so tests that use
// it load the table first. TestApplication lets a test choose whether the running thread counts as
// the application's.
class TestApplication : public EApplication {};

// A source whose definitions have the given unlock costs; definition d gets type id base + d.
Source WithCosts(u32 base, std::vector<s16> costs)
{
    Source s;
    for (size_t d = 0; d < costs.size(); ++d) {
        Definition definition{u32(base + d), s16(d + 1), 4};
        // Costs are signed but stored as 16 bits: -3 goes in as 0xFFFD and has to be read back as
        // negative by the loader.
        definition.halves = {{12, u16(costs[d])}};
        s.definitions.push_back(definition);
    }
    return s;
}

class UnlockRegistryTest : public ObjectDataFixture {
protected:
    void TearDown() override
    {
        // The link may point at the fixture's own HUD, which is destroyed with it, so the global
        // must not keep the address.
        gHUDLink = nullptr;
        ObjectDataFixture::TearDown();
    }

    // Items: 0 {0xA1, threshold 1}, 1 {0xC1, threshold 200}; the other sources give no entry.
    void LoadTable()
    {
        Kins kins;
        // The first positive cost in a source gives its entry. In the second source that is 1 at
        // definition 1, hence id 0xA1, and the 5 after it is not looked at. The last source skips
        // -3 and takes 200 at 0xC1.
        kins.sources = {WithCosts(0x100, {0}), WithCosts(0xA0, {0, 1, 5}), WithCosts(0xB0, {0, 0}),
                        WithCosts(0xC0, {-3, 200})};
        PutDisc(kins);
        UnlockRegistry::LoadResFileTable();
    }

    UnlockRegistry registry;
    RecordingHUDLink hud;
};

// Words that are not listed must be 0, so an empty list asks for an entirely clear block.
bool OnlyWordsSet(const UnlockRegistry& r, std::vector<std::pair<u32, u16>> words)
{
    for (u32 w = 0; w < UnlockRegistry::kWords; ++w) {
        u16 expected = 0;
        for (const auto& entry : words)
            if (entry.first == w)
                expected = entry.second;
        if (r.GetWord(w) != expected)
            return false;
    }
    return true;
}

// Eight items share a word, two bits each, so an item lies in the kind's first word plus index /
// 8, shifted by twice the remainder. For kind 1, which begins at word 31, item 207 gives 207 / 8 =
// 25 remainder 7: word 56, bits 3 << 14 = 0xC000.
TEST_F(UnlockRegistryTest, EachKindsItemsOwnTwoBitsFromTheKindsFirstWord)
{
    struct Case {
        s32 kind, index;
        u32 word;
        u16 bits;   // unlocked and new
    } cases[] = {
        {1, 207, 56, 0xC000}, {0, 0, 0, 0x0003}, {0, 31, 3, 0xC000}, {1, 0, 31, 0x0003}, {2, 23, 6, 0xC000},
        {3, 0, 7, 0x0003},    {4, 9, 12, 0x000C}, {5, 0, 15, 0x0003}, {5, 127, 30, 0xC000},
    };
    for (const Case& c : cases) {
        UnlockRegistry r;
        r.Unlock(c.kind, c.index);
        EXPECT_TRUE(OnlyWordsSet(r, {{c.word, c.bits}})) << c.kind << "/" << c.index;
        EXPECT_EQ(r.IsUnlocked(c.kind, c.index), 1u);
        EXPECT_EQ(r.IsNew(c.kind, c.index), 1u);
        EXPECT_EQ(r.CountUnlocked(c.kind), 1);
        // Seen: only the new bit goes.
        r.SetNew(c.kind, c.index, 0);
        EXPECT_EQ(r.IsNew(c.kind, c.index), 0u);
        EXPECT_EQ(r.IsUnlocked(c.kind, c.index), 1u);
        // Any nonzero value sets the flag, and it reads back as 1.
        r.SetNew(c.kind, c.index, 7);
        EXPECT_EQ(r.IsNew(c.kind, c.index), 1u);
        r.Clear();
        EXPECT_TRUE(OnlyWordsSet(r, {}));
    }
}

TEST_F(UnlockRegistryTest, IndicesOutsideAKindAndUnknownKindsAreIgnored)
{
    const s32 capacities[] = {32, 208, 24, 32, 32, 128};
    for (s32 kind = 0; kind < 6; ++kind)
        EXPECT_EQ(registry.Capacity(kind), capacities[kind]);
    EXPECT_EQ(registry.Capacity(6), 0);
    EXPECT_EQ(registry.Capacity(-1), 0);

    struct Case {
        s32 kind, index;
    } cases[] = {{1, 208}, {0, 32}, {2, 24}, {5, 128}, {0, -1}, {6, 0}, {-1, 0}, {100, 3}};
    // Without the range check some of these would land in another kind's words: item 32 of kind 0
    // would fall in word 4, where kind 2 begins, and item 128 of kind 5 in word 31, where kind 1
    // begins.
    for (const Case& c : cases) {
        registry.Unlock(c.kind, c.index);
        registry.SetNew(c.kind, c.index, 1);
        EXPECT_EQ(registry.IsUnlocked(c.kind, c.index), 0u);
        EXPECT_EQ(registry.IsNew(c.kind, c.index), 0u);
    }
    EXPECT_TRUE(OnlyWordsSet(registry, {})) << "Unlock (1, 208) and the like change nothing";
    EXPECT_EQ(registry.CountUnlocked(6), 0);

    // The last item of kind 1 fills word 56; no item reaches words 57 to 63.
    for (s32 kind = 0; kind < 6; ++kind)
        for (s32 i = 0; i < registry.Capacity(kind); ++i)
            registry.Unlock(kind, i);
    // The capacities add up to 456 items, and 456 / 8 fills exactly words 0 to 56.
    for (u32 w = 0; w < 57; ++w)
        EXPECT_EQ(registry.GetWord(w), 0xFFFF) << w;
    for (u32 w = 57; w < 64; ++w)
        EXPECT_EQ(registry.GetWord(w), 0) << w;
    EXPECT_EQ(registry.CountUnlocked(1), 208);
}

TEST_F(UnlockRegistryTest, TheTableTakesEachFilesFirstDefinitionWithAPositiveCost)
{
    LoadTable();
    EXPECT_EQ(UnlockRegistry::GetTableCount(), 2u);
    EXPECT_EQ(UnlockRegistry::GetTableEntry(0).id, 0xA1u);
    EXPECT_EQ(UnlockRegistry::GetTableEntry(0).threshold, 1);
    EXPECT_EQ(UnlockRegistry::GetTableEntry(1).id, 0xC1u);
    EXPECT_EQ(UnlockRegistry::GetTableEntry(1).threshold, 200);
    for (u32 i = 2; i < 128; ++i) {
        EXPECT_EQ(UnlockRegistry::GetTableEntry(i).id, 0u);
        EXPECT_EQ(UnlockRegistry::GetTableEntry(i).threshold, 0);
    }
    EXPECT_EQ(registry.IndexOfId(0xA1), 0);
    EXPECT_EQ(registry.IndexOfId(0xC1), 1);
    EXPECT_EQ(registry.IndexOfId(0xA2), -1);
    // Unused entries hold id 0, so a search for 0 finds the first of them instead of giving -1.
    EXPECT_EQ(registry.IndexOfId(0), 2) << "the first empty entry";
}

TEST_F(UnlockRegistryTest, TheTableStopsAt128Entries)
{
    Kins kins;
    // Every source has a positive cost and would give an entry, so the last two of the 130 are
    // left out only because the table is full.
    for (u32 s = 0; s < 130; ++s)
        kins.sources.push_back(WithCosts(0x1000 + 0x10 * s, {s16(s + 1)}));
    PutDisc(kins);
    UnlockRegistry::LoadResFileTable();
    EXPECT_EQ(UnlockRegistry::GetTableCount(), 128u);
    EXPECT_EQ(UnlockRegistry::GetTableEntry(127).id, 0x1000u + 0x10 * 127);
    EXPECT_EQ(UnlockRegistry::GetTableEntry(127).threshold, 128);
    EXPECT_EQ(UnlockRegistry::GetTableEntry(128).id, 0u) << "outside the table";
    EXPECT_EQ(registry.IndexOfId(0x1000 + 0x10 * 128), -1);
}

TEST_F(UnlockRegistryTest, WithoutTheObjectDataTheTableIsEmpty)
{
    // The table is static and may still hold entries from an earlier test; loading without any
    // source has to leave it empty.
    PutDisc(Kins{});
    UnlockRegistry::LoadResFileTable();
    EXPECT_EQ(UnlockRegistry::GetTableCount(), 0u);
    registry.UnlockByValue(INT_MAX);
    EXPECT_EQ(registry.CountUnlocked(5), 0);
}

TEST_F(UnlockRegistryTest, AScoreUnlocksOnceAndTellsTheHudOnTheApplicationThread)
{
    LoadTable();
    TestApplication application;
    // The HUD is told only when the running thread is the application's, so the thread is attached
    // before any score is given.
    application.Attach(OSGetCurrentThread());
    ASSERT_TRUE(application.IsCurrent());
    gHUDLink = &hud;

    // Thresholds count hundreds of points: 99 / 100 is 0 and misses threshold 1, while 100 / 100
    // just meets it.
    registry.UnlockByValue(99);
    EXPECT_EQ(registry.CountUnlocked(5), 0) << "99 is not yet 1 hundred";
    EXPECT_TRUE(hud.requests.empty());

    registry.UnlockByValue(100);
    EXPECT_EQ(registry.IsUnlocked(5, 0), 1u);
    EXPECT_EQ(registry.IsNew(5, 0), 1u);
    EXPECT_EQ(registry.IsUnlocked(5, 1), 0u);
    ASSERT_EQ(hud.requests.size(), 1u);
    EXPECT_EQ(hud.requests[0].kind, 5);
    EXPECT_EQ(hud.requests[0].value, 0);

    // Clearing the flag first makes a second marking visible when the same score comes again.
    registry.SetNew(5, 0, 0);
    registry.UnlockByValue(100);
    EXPECT_EQ(hud.requests.size(), 1u) << "nothing more unlocked, no notice";
    EXPECT_EQ(registry.IsNew(5, 0), 0u) << "an unlocked item is not marked new again";

    // Threshold-0 entries never unlock, however high the score.
    registry.UnlockByValue(INT_MAX);
    // Both real entries are now unlocked. The 126 empty ones have threshold 0 and stay locked.
    EXPECT_EQ(registry.CountUnlocked(5), 2);
    ASSERT_EQ(hud.requests.size(), 2u);
    // The notice carries the item's index, here the one with threshold 200.
    EXPECT_EQ(hud.requests[1].value, 1);
}

TEST_F(UnlockRegistryTest, AScoreAboveThe16BitRangeStillUnlocks)
{
    LoadTable();
    // 3276800 / 100 wraps to -32768 in 16 bits; clamped it is the highest score.
    for (s32 value : {3276800, 3276899, 6553700, INT_MAX}) {
        // 6553700 / 100 is 65537, which would wrap to 1 in 16 bits and unlock the first item only.
        // The count of 2 tells clamping from wrapping.
        UnlockRegistry r;
        r.UnlockByValue(value);
        EXPECT_EQ(r.CountUnlocked(5), 2) << value;
    }
    UnlockRegistry negative;
    negative.UnlockByValue(-100000000);
    EXPECT_EQ(negative.CountUnlocked(5), 0);
}

TEST_F(UnlockRegistryTest, OffTheApplicationThreadOrWithoutAHudOnlyTheFlagsChange)
{
    LoadTable();
    TestApplication application;   // not the running thread
    gHUDLink = &hud;
    // The HUD is set but the thread is not the application's. The second half turns this round, so
    // each condition is shown to hold back the notice by itself.
    registry.UnlockByValue(100);
    EXPECT_EQ(registry.IsUnlocked(5, 0), 1u);
    EXPECT_TRUE(hud.requests.empty());

    application.Attach(OSGetCurrentThread());
    gHUDLink = nullptr;
    // 20000 / 100 = 200 meets the second threshold exactly.
    registry.UnlockByValue(20000);
    EXPECT_EQ(registry.IsUnlocked(5, 1), 1u);
    EXPECT_TRUE(hud.requests.empty());
}

TEST_F(UnlockRegistryTest, TheBlockIsStoredAs64LittleEndianWords)
{
    registry.Unlock(1, 207);   // word 56: 0xC000
    registry.Unlock(0, 4);     // word 0: 0x0300
    // The buffer is longer than the block and filled with 0xEE, so a write past byte 127 would
    // show.
    recontest::Bytes buffer(140, 0xEE);
    Recon save;
    save.Init(buffer.data(), u32(buffer.size()), Recon::kSave);
    registry.Stream(save, 97);
    EXPECT_EQ(save.GetPosition(), 128u);
    EXPECT_EQ(save.GetError(), 0);
    // The low byte comes first: 0x0300 is stored as 00 03, and word 56 begins at byte 112.
    EXPECT_EQ(buffer[0], 0x00);
    EXPECT_EQ(buffer[1], 0x03);
    EXPECT_EQ(buffer[112], 0x00);
    EXPECT_EQ(buffer[113], 0xC0);
    EXPECT_EQ(buffer[128], 0xEE) << "nothing past the block";

    Recon measure;
    measure.InitMeasure();
    // Version 17 already uses the full 128-byte form; the older, shorter one ends with version 16.
    registry.Stream(measure, 17);
    EXPECT_EQ(measure.GetPosition(), 128u);

    UnlockRegistry loaded;
    Recon load;
    load.Init(buffer.data(), 128, Recon::kLoad);
    loaded.Stream(load, 97);
    EXPECT_EQ(load.GetError(), 0);
    for (u32 w = 0; w < 64; ++w)
        EXPECT_EQ(loaded.GetWord(w), registry.GetWord(w)) << w;
}

TEST_F(UnlockRegistryTest, OlderProgressDataIsReadAndDropped)
{
    for (u32 version : {16u, 3u, 0u}) {
        // All bits are set in the old data, so any word taken over from it would show in the
        // registry.
        recontest::Bytes old(100, 0xFF);
        UnlockRegistry r;
        // Reading an old block also clears what the registry held before, this item included.
        r.Unlock(5, 3);
        Recon load;
        load.Init(old.data(), u32(old.size()), Recon::kLoad);
        r.Stream(load, version);
        EXPECT_EQ(load.GetPosition(), 78u) << "39 words pass";
        EXPECT_EQ(load.GetError(), 0);
        EXPECT_TRUE(OnlyWordsSet(r, {})) << version;
    }
    // A block cut short fails the stream, and reads no further than the buffer.
    recontest::Bytes shortBlock(20, 0xFF);
    Recon load;
    load.Init(shortBlock.data(), u32(shortBlock.size()), Recon::kLoad);
    registry.Stream(load, 97);
    // 20 bytes cannot hold the 128 that version 97 needs.
    EXPECT_EQ(load.GetError(), kReconErrorShort);
}

} // namespace unlockregistry_test
