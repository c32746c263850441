// The player family record: its chunk id, its values, a reset, and its record by family version (the unlock
// flags from version 16 on, the flag word from 18 on), over the unlock tests' catalogue.
#include "neighborhood_fixture.h"

#include <optional>

#include "../../support/recon_bytes.h"
#include "simulator/core/recon.h"
#include "simulator/world/cakprogress.h"
#include "unlock_catalogue.h"

namespace cakprogress_test {

using namespace ngbhtest;
using unlocktest::kHairTop;

class CakProgressTest : public NeighborhoodTest {
protected:
    void SetUp() override
    {
        NeighborhoodTest::SetUp();
        catalogue.emplace();
    }
    void TearDown() override
    {
        catalogue.reset();
        NeighborhoodTest::TearDown();
    }

    // A record with something in every progress field: unlock id 12 open and new, table item (3, 4), value
    // 24 and the flag word set.
    static void Fill(CakProgress& progress)
    {
        progress.GetUnlockFlags()->UnlockItem(12, true);
        progress.GetTable()->Unlock(3, 4);
        s16* value = nullptr;
        progress.GetValuePointer(24, &value);
        *value = 300;
        progress.SetFlagWord(0x12345678);
    }

    std::optional<unlocktest::EnteredCatalogue> catalogue;
};

TEST_F(CakProgressTest, TheChunkIdCarriesBit0x4000AndValuesAnswerOnlyInside0To24)
{
    CakProgress progress(3);
    EXPECT_EQ(progress.GetNumber(), 3);
    EXPECT_EQ(progress.GetChunkId(3), 0x4003);
    EXPECT_EQ(progress.GetChunkId(12), 0x400C);
    s16* value = nullptr;
    ASSERT_TRUE(progress.GetValuePointer(24, &value));
    ASSERT_NE(value, nullptr);
    *value = -12;
    EXPECT_EQ(progress.GetValue(24), -12);
    EXPECT_EQ(progress.GetValue(0), 0);
    for (s32 index : {-1, 25}) {
        EXPECT_EQ(progress.GetValue(index), 0) << index;
        value = reinterpret_cast<s16*>(&progress);
        EXPECT_FALSE(progress.GetValuePointer(index, &value)) << index;
        EXPECT_EQ(value, nullptr) << index;
    }
    Family plain;
    value = reinterpret_cast<s16*>(&plain);
    EXPECT_FALSE(plain.GetValuePointer(0, &value));
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(plain.GetValue(0), 0);
    EXPECT_EQ(plain.GetUnlockFlags(), nullptr);
    EXPECT_EQ(plain.GetFlagWord(), 0u);
}

TEST_F(CakProgressTest, AResetClearsTheProgressAndLocksTheFlagsAgain)
{
    CakProgress progress(2);
    Fill(progress);
    progress.SetLot(4);
    progress.SetMoney(900);
    ASSERT_EQ(progress.GetInventory()->AddIngredient(5, 0x77, 4), 4);
    progress.Reset();
    EXPECT_EQ(progress.GetLot(), 0);
    EXPECT_EQ(progress.GetMoney(), 0);
    EXPECT_EQ(progress.GetInventory()->CountItems(), 0);
    EXPECT_EQ(progress.GetTable()->IsUnlocked(3, 4), 0u);
    EXPECT_EQ(progress.GetUnlockFlags()->GetPartFlags(0, kHairTop, 1), CakUnlockFlags::kLocked);
    EXPECT_EQ(progress.GetUnlockFlags()->GetPartFlags(0, kHairTop, 0), 0x00);
    EXPECT_EQ(progress.GetValue(24), 0);
    EXPECT_EQ(progress.GetFlagWord(), 0u);
    EXPECT_EQ(progress.GetNumber(), 2) << "the number stays";
}

// What a record of each version holds after the family's fields and the inventory: the table (39 words up
// to version 16, 64 after), the flags from 16 on, 25 values, the flag word from 18 on.
TEST_F(CakProgressTest, EachVersionReadsWhatItsRecordHolds)
{
    struct Case {
        u32  version;
        bool flagsRead;
        bool wordRead;
    } cases[] = {{15, false, false}, {16, true, false}, {17, true, false}, {18, true, true}};
    for (const Case& c : cases) {
        CakProgress source(5);
        Fill(source);
        recontest::StreamResult saved{};
        recontest::Bytes bytes = recontest::SaveByStream(source, c.version, false, &saved);
        ASSERT_EQ(saved.error, 0) << c.version;

        CakProgress loaded(5);
        loaded.SetFlagWord(0xFFFF);
        loaded.GetUnlockFlags()->UnlockItem(7, true);   // what a version-15 load must reset
        const recontest::StreamResult result =
            recontest::StreamPass(loaded, bytes.data(), u32(bytes.size()), Recon::kLoad, c.version);
        EXPECT_EQ(result, (recontest::StreamResult{0, u32(bytes.size())})) << c.version;
        const CakUnlockFlags& flags = *loaded.GetUnlockFlags();
        EXPECT_EQ(flags.GetPartFlags(1, kHairTop, 1), c.flagsRead ? CakUnlockFlags::kNew : CakUnlockFlags::kLocked)
            << c.version;
        EXPECT_EQ(flags.GetPartFlags(1, kHairTop, 2), CakUnlockFlags::kLocked) << c.version;
        EXPECT_EQ(loaded.GetFlagWord(), c.wordRead ? 0x12345678u : 0u) << c.version;
        EXPECT_EQ(loaded.GetValue(24), 300) << c.version;
        EXPECT_EQ(loaded.GetTable()->IsUnlocked(3, 4), c.version > 16 ? 1u : 0u) << c.version << ": old tables drop";

        // A record one byte short fails.
        CakProgress cut(5);
        EXPECT_EQ(recontest::StreamPass(cut, bytes.data(), u32(bytes.size() - 1), Recon::kLoad, c.version).error,
                  kReconErrorShort)
            << c.version;
    }
}

} // namespace cakprogress_test
