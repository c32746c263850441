// The applications' base: each player's current application and the list the choosers show.
#include "pda/application/pdaapplication.h"

#include <gtest/gtest.h>

namespace pdaapplication_test {

TEST(PdaApplication, MakingAnApplicationMakesItThePlayersCurrentAndIdsPast13AreIgnored)
{
    PDAApplication::SetCurrent(2, 10);
    {
        PDAApplication phone(1, 1);
        EXPECT_EQ(PDAApplication::GetCurrent(1), 1);
        EXPECT_EQ(PDAApplication::GetCurrent(0), 10);
    }
    EXPECT_EQ(PDAApplication::GetCurrent(1), 1) << "it stays when the application goes";
    for (s32 id : {14, -1})
        PDAApplication::SetCurrent(0, id);
    EXPECT_EQ(PDAApplication::GetCurrent(0), 10);
    PDAApplication::SetCurrent(3, 4);
    EXPECT_EQ(PDAApplication::GetCurrent(0), 10) << "no player 3";
    PDAApplication::SetCurrent(2, 0);
}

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
    static s32 told[2];
    PDAApplication::SetSkinChange([](s32 player, s32 skin) { told[0] = player, told[1] = skin; });
    EXPECT_TRUE(PDAApplication::ChangeSkin(1, 3));
    EXPECT_EQ(told[0], 1);
    EXPECT_EQ(told[1], 3);
    PDAApplication::SetSkinChange(nullptr);
}

} // namespace pdaapplication_test
