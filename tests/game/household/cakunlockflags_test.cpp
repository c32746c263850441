// The unlock flags of the body-parts catalogue over a small catalogue entered as the create-a-character
// quick data: a reset, unlocking by id with and without the new mark, clearing the mark, indexes without
// flags and the stored blocks by record version.
#include "household/cakunlockflags.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../support/recon_bytes.h"
#include "heap_test_support.h"
#include "simulator/core/recon.h"
#include "unlock_catalogue.h"

namespace cakunlockflags_test {

using unlocktest::kHairTop;
using unlocktest::kTattooRegion;

class CakUnlockFlagsTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        catalogue = std::make_unique<unlocktest::EnteredCatalogue>();
    }
    void TearDown() override { catalogue.reset(); }

    std::unique_ptr<unlocktest::EnteredCatalogue> catalogue;
};

// Hair-top parts 0..3 carry unlock ids 0, 12, 7, 2; region 1's tattoos 0 and 1 carry 12 and 0.
TEST_F(CakUnlockFlagsTest, AResetOpensOnlyWhatCarriesUnlockIdZero)
{
    CakUnlockFlags flags;
    for (u32 gender : {0u, 1u}) {
        EXPECT_EQ(flags.GetPartFlags(gender, kHairTop, 0), 0x00) << gender;
        EXPECT_EQ(flags.GetPartFlags(gender, kHairTop, 1), 0x02) << gender;
        EXPECT_EQ(flags.GetPartFlags(gender, kHairTop, 2), 0x02) << gender;
        EXPECT_EQ(flags.GetPartFlags(gender, kHairTop, 3), 0x02) << gender;
        EXPECT_EQ(flags.GetPartFlags(gender, kHairTop, 4), 0x00) << gender << ": past the list, unlock id 0";
        EXPECT_EQ(flags.GetTattooFlags(gender, kTattooRegion, 0), 0x02) << gender;
        EXPECT_EQ(flags.GetTattooFlags(gender, kTattooRegion, 1), 0x00) << gender;
        EXPECT_EQ(flags.GetPartFlags(gender, 27, 0), 0x02) << gender << ": a category no catalogue holds";
        EXPECT_EQ(flags.GetTattooFlags(gender, 5, 0), 0x02) << gender << ": a region no catalogue holds";
    }
}

TEST_F(CakUnlockFlagsTest, UnlockingAnIdOpensItsPartsAndTattoosOfBothGendersAndClearingEndsTheNewMark)
{
    struct Case {
        bool markNew;
        u8   after;
    } cases[] = {{false, 0x00}, {true, 0x04}};
    for (const Case& c : cases) {
        CakUnlockFlags flags;
        flags.UnlockItem(12, c.markNew);
        for (u32 gender : {0u, 1u}) {
            EXPECT_EQ(flags.GetPartFlags(gender, kHairTop, 1), c.after) << gender;
            EXPECT_EQ(flags.GetTattooFlags(gender, kTattooRegion, 0), c.after) << gender;
            EXPECT_EQ(flags.GetPartFlags(gender, kHairTop, 2), 0x02) << gender << ": id 7 stays locked";
            EXPECT_EQ(flags.GetPartFlags(gender, kHairTop, 0), 0x00) << gender << ": id 0 is never marked new";
            flags.ClearPartNew(gender, kHairTop, 1);
            flags.ClearTattooNew(gender, kTattooRegion, 0);
            EXPECT_EQ(flags.GetPartFlags(gender, kHairTop, 1), 0x00) << gender;
            EXPECT_EQ(flags.GetTattooFlags(gender, kTattooRegion, 0), 0x00) << gender;
        }
        flags.Reset();
        EXPECT_EQ(flags.GetPartFlags(1, kHairTop, 1), 0x02) << "a reset locks it again";
    }
    CakUnlockFlags flags;
    flags.UnlockItem(7, true);
    flags.ClearPartNew(0, kHairTop, 2);
    EXPECT_EQ(flags.GetPartFlags(0, kHairTop, 2), 0x00);
    EXPECT_EQ(flags.GetPartFlags(1, kHairTop, 2), 0x04) << "each gender's mark is cleared on its own";
}

TEST_F(CakUnlockFlagsTest, IndexesWithoutFlagsReadZeroAndIgnoreClears)
{
    CakUnlockFlags flags;
    EXPECT_EQ(flags.GetPartFlags(0, 3, 45), 0);
    EXPECT_EQ(flags.GetPartFlags(1, 9, 40), 0);
    EXPECT_EQ(flags.GetTattooFlags(1, 2, 30), 0);
    // Gender, category and region outside the arrays answer 0 rather than read past them.
    EXPECT_EQ(flags.GetPartFlags(2, 0, 0), 0);
    EXPECT_EQ(flags.GetPartFlags(0, 32, 0), 0);
    EXPECT_EQ(flags.GetTattooFlags(0, 8, 0), 0);
    flags.ClearPartNew(0, 3, 45);
    flags.ClearTattooNew(5, 0, 0);
    EXPECT_EQ(flags.GetPartFlags(0, kHairTop, 1), 0x02);
}

TEST_F(CakUnlockFlagsTest, FromVersion16TheStoredBlocksArePartsThenTattoosAndOlderRecordsReset)
{
    CakUnlockFlags source;
    source.UnlockItem(12, true);
    recontest::StreamResult saved{};
    const recontest::Bytes bytes = recontest::SaveByStream(source, 16, false, &saved);
    ASSERT_EQ(saved, (recontest::StreamResult{0, 3040}));
    // Part (gender 1, category 2, index 1) and tattoo (gender 1, region 1, item 0), in index order.
    EXPECT_EQ(bytes[1 * 1280 + kHairTop * 40 + 1], 0x04);
    EXPECT_EQ(bytes[1 * 1280 + kHairTop * 40 + 2], 0x02);
    EXPECT_EQ(bytes[2560 + 1 * 240 + kTattooRegion * 30 + 0], 0x04);

    CakUnlockFlags loaded;
    recontest::Bytes data = bytes;
    ASSERT_EQ(recontest::StreamPass(loaded, data.data(), u32(data.size()), Recon::kLoad, 16),
              (recontest::StreamResult{0, 3040}));
    EXPECT_EQ(loaded.GetPartFlags(1, kHairTop, 1), 0x04);
    EXPECT_EQ(loaded.GetTattooFlags(0, kTattooRegion, 0), 0x04);

    // A version-15 record holds no flags: nothing is read and the flags are reset.
    EXPECT_EQ(recontest::StreamPass(loaded, data.data(), u32(data.size()), Recon::kLoad, 15),
              (recontest::StreamResult{0, 0}));
    EXPECT_EQ(loaded.GetPartFlags(1, kHairTop, 1), 0x02);
    EXPECT_EQ(recontest::StreamPass(source, nullptr, 0, Recon::kMeasure, 15).end, 0u) << "nor written";

    // A block cut short fails the load.
    EXPECT_EQ(recontest::StreamPass(loaded, data.data(), 3000, Recon::kLoad, 18).error, kReconErrorShort);
}

} // namespace cakunlockflags_test
