// The game flow's create-a-character hooks: the screen's previews and catalogue grid read and clear the
// unlock flags of player 1's progress record in the game's neighbourhood.
#include <gtest/gtest.h>

#include "cak/cakpreview.h"
#include "flow/gameflow.h"
#include "household/cakunlockflags.h"
#include "simulator/world/cakprogress.h"
#include "simulator/world/neighborhood.h"

namespace gameflow_cak_test {

// Checks that the hooks installed by GameFlow::InstallCakScreen lead to the unlock flags of the
// household family in gNeighborhood. A test creates that family, installs the hooks, then asks
// both CakShell's hook and CakPreviewScene's functions, which must agree with the family's own
// record. The family is looked up through the global at each call, so changing gNeighborhood in
// mid-test changes the answer.
class CakHooksTest : public testing::Test {
protected:
    void SetUp() override { gNeighborhood = &neighborhood; }
    void TearDown() override
    {
        // The hooks are static and outlive the fixture, so an empty set replaces them before the
        // next test.
        CakShell::Install({});
        gNeighborhood = nullptr;
    }

    Neighborhood neighborhood;
};

TEST_F(CakHooksTest, ThePickersShowTheMarksOfPlayerOnesProgressRecord)
{
    Family* player = neighborhood.CreateProgressFamily(Neighborhood::kHouseholdFamily);
    ASSERT_NE(player, nullptr);
    CakUnlockFlags* flags = player->GetUnlockFlags();
    ASSERT_NE(flags, nullptr);
    flags->UnlockItem(0, true);   // what a completed goal does in live mode

    GameFlow::InstallCakScreen();
    ASSERT_NE(CakShell::Hooks().unlockFlags, nullptr);
    EXPECT_EQ(CakShell::Hooks().unlockFlags(), flags);
    EXPECT_EQ(CakPreviewScene::PartUnlockFlags(1, 2, 3), flags->GetPartFlags(1, 2, 3));
    // The comparison above would also hold if both sides were 0; this shows that unlocking item 0
    // really marked the part.
    EXPECT_EQ(CakPreviewScene::PartUnlockFlags(1, 2, 3) & CakUnlockFlags::kNew, CakUnlockFlags::kNew);
    EXPECT_EQ(CakPreviewScene::TattooUnlockFlags(0, 1, 4), flags->GetTattooFlags(0, 1, 4));
    EXPECT_EQ(CakPreviewScene::PartUnlockFlags(1, 2, -1), 0) << "no flag below index 0";
    EXPECT_EQ(CakPreviewScene::TattooUnlockFlags(1, -1, 0), 0) << "nor below region 0";

    flags->ClearPartNew(1, 2, 3);
    EXPECT_EQ(CakPreviewScene::PartUnlockFlags(1, 2, 3), 0) << "the record is read, not a copy of it";

    gNeighborhood = nullptr;
    EXPECT_EQ(CakShell::Hooks().unlockFlags(), nullptr) << "no neighbourhood, no record";
    EXPECT_EQ(CakPreviewScene::TattooUnlockFlags(0, 1, 4), 0) << "and every item listed available";
}

TEST_F(CakHooksTest, APlainFamilyOneHasNoUnlockFlags)
{
    // The family gets the number the hook looks for but carries no flags, so finding a family is
    // not enough.
    Family* plain = neighborhood.CreateFamily();
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->GetNumber(), Neighborhood::kHouseholdFamily);
    GameFlow::InstallCakScreen();
    EXPECT_EQ(CakShell::Hooks().unlockFlags(), nullptr);
    EXPECT_EQ(CakPreviewScene::PartUnlockFlags(0, 2, 0), 0);
}

} // namespace gameflow_cak_test
