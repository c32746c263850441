// The applications' base: each player's current application and the list the choosers show.
#include "pda/application/pdaapplication.h"

#include <gtest/gtest.h>

namespace pdaapplication_test {

// The rows build on each other, so their order matters: each expects what the earlier ones left.
// Player 2 sets both, as in the first and last row; ids 14 and -1 and player 3 change nothing.
TEST(PdaApplication, TheCurrentIdsFollowThePlayerAndIgnoreIdsAbove13)
{
    struct Case { s32 player, id, first, second; } cases[] = {
        {2, 10, 10, 10}, {0, 3, 3, 10}, {1, 13, 3, 13}, {0, 14, 3, 13}, {1, -1, 3, 13}, {3, 5, 3, 13}, {2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PDAApplication::SetCurrent(c.player, c.id);
        EXPECT_EQ(PDAApplication::GetCurrent(0), c.first) << c.player << " " << c.id;
        EXPECT_EQ(PDAApplication::GetCurrent(1), c.second) << c.player << " " << c.id;
    }
    PDAApplication::SetCurrent(PDAApplication::kBothPlayers, 10);
    {
        PDAApplication made(1, 4);
        EXPECT_EQ(PDAApplication::GetCurrent(1), 4) << "an application sets its own id as it is made";
        EXPECT_EQ(PDAApplication::GetCurrent(0), 10);
        EXPECT_EQ(made.GetPlayer(), 1);
        EXPECT_EQ(made.GetId(), 4);
    }
    EXPECT_EQ(PDAApplication::GetCurrent(1), 4) << "it stays when the application goes";
    // The ids are static and outlive the test, so they are put back to 0.
    PDAApplication::SetCurrent(PDAApplication::kBothPlayers, 0);
}

// Position 0 gives entry 0 even though its flag is 0. After that unavailable entries are skipped,
// so position 2 lands on entry 3; position 4 runs past the end.
TEST(PdaApplication, ListPositionsCountOnlyTheAvailableEntriesAfterTheFirst)
{
    // Entry 0 is always position 0; entries 2 and 4 are not available.
    const u8 available[6] = {0, 1, 0, 1, 0, 1};
    const struct {
        s32 position;
        s32 entry;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 5}, {4, PDAApplication::kNone}, {-1, PDAApplication::kNone}};
    for (const auto& c : cases)
        EXPECT_EQ(PDAApplication::ListEntry(available, 6, c.position), c.entry) << c.position;
}

TEST(PdaApplication, WithoutAShellASkinChangeIsRefused)
{
    PDAApplication::SetSkinChange(nullptr);
    EXPECT_FALSE(PDAApplication::ChangeSkin(0, 3));
    // Static, so the lambda can write to it without a capture.
    static s32 told[2];
    PDAApplication::SetSkinChange([](s32 player, s32 skin) { told[0] = player, told[1] = skin; });
    EXPECT_TRUE(PDAApplication::ChangeSkin(1, 3));
    EXPECT_EQ(told[0], 1);
    EXPECT_EQ(told[1], 3);
    PDAApplication::SetSkinChange(nullptr);
}

} // namespace pdaapplication_test
