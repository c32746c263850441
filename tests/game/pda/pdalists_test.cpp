// The handheld's inboxes and first-use bytes: where a message goes (the player number, an unread copy, a read
// copy, a full list) and what players, slots and ids outside their ranges do.
#include "pda/pdalists.h"

#include <gtest/gtest.h>

namespace pdalists_test {

// Drives the static inbox and first-use functions of PdaLists directly, with no screen in between.
// The state is shared by the whole process, so each test starts and ends with a reset. AddMessage
// takes a player number (1 is list 0, other numbers are list 1), while SetMessage, GetMessage and
// CountMessages take the list index itself.
class PdaListsTest : public testing::Test {
protected:
    void SetUp() override { PdaLists::Reset(); }
    void TearDown() override { PdaLists::Reset(); }
};

TEST_F(PdaListsTest, AMessageTakesTheFirstEmptySlotUnlessAnUnreadCopyComesFirst)
{
    // Bit 0x8000 marks an entry as read, so 0x8003 does not match a new 3. The scan passes slots 0
    // and 1 and puts the 3 in slot 2; the 5 then stops at the unread 5 in slot 1.
    PdaLists::SetMessage(0, 0, 0x8003);   // message 3, read
    PdaLists::SetMessage(0, 1, 5);
    PdaLists::AddMessage(1, 3);
    PdaLists::AddMessage(1, 5);
    EXPECT_EQ(PdaLists::GetMessage(0, 2), 3) << "a read copy does not stop the scan";
    EXPECT_EQ(PdaLists::GetMessage(0, 3), 0) << "an unread copy does";
    EXPECT_EQ(PdaLists::CountMessages(0), 3);
    PdaLists::AddMessage(2, 9);
    PdaLists::AddMessage(0, 10);
    EXPECT_EQ(PdaLists::GetMessage(1, 0), 9) << "every number but 1 is the second player's list";
    EXPECT_EQ(PdaLists::GetMessage(1, 1), 10);
}

TEST_F(PdaListsTest, AFullListDropsItsOldestAndTakesTheNewIdLast)
{
    for (u16 id = 1; id <= 20; ++id)
        PdaLists::AddMessage(1, id);
    PdaLists::AddMessage(1, 20);
    EXPECT_EQ(PdaLists::GetMessage(0, 0), 1) << "an unread copy in the full list: nothing moves";
    // With 1 to 20 in the list, 21 pushes out the 1 and each entry moves down one slot, so 20 goes
    // from slot 19 to 18.
    PdaLists::AddMessage(1, 21);
    EXPECT_EQ(PdaLists::GetMessage(0, 0), 2);
    EXPECT_EQ(PdaLists::GetMessage(0, 18), 20);
    EXPECT_EQ(PdaLists::GetMessage(0, 19), 21);
    EXPECT_EQ(PdaLists::CountMessages(0), 20);
}

TEST_F(PdaListsTest, IdsZeroAndAbove255AreNoMessagesAndAreIgnored)
{
    PdaLists::AddMessage(1, 4);
    // 0x8004 would otherwise be stored as a read copy of message 4, and 0 as a gap that looks like
    // an empty slot.
    for (u16 id : {u16(0), u16(256), u16(0x8004), u16(0xFFFF)})
        PdaLists::AddMessage(1, id);
    EXPECT_EQ(PdaLists::CountMessages(0), 1);
    EXPECT_EQ(PdaLists::GetMessage(0, 0), 4);
    EXPECT_EQ(PdaLists::GetMessage(0, 1), 0) << "no empty entry in the middle, no entry that reads as read";
    PdaLists::AddMessage(1, 255);
    EXPECT_EQ(PdaLists::GetMessage(0, 1), 255);
}

TEST_F(PdaListsTest, OutOfRangePlayersSlotsAndApplicationsReadZeroAndChangeNothing)
{
    PdaLists::SetMessage(2, 0, 7);
    PdaLists::SetMessage(0, 20, 7);
    PdaLists::SetMessage(-1, 0, 7);
    // Applications run from 0 to 13, so 14 is the first one refused and 13, used below, is the
    // last one kept.
    PdaLists::SetFirstUseSeen(0, 14, 1);
    PdaLists::SetFirstUseSeen(2, 3, 1);
    for (s32 player : {0, 1}) {
        EXPECT_EQ(PdaLists::CountMessages(player), 0);
        for (s32 application = 0; application < PdaLists::kApplications; ++application)
            EXPECT_EQ(PdaLists::GetFirstUseSeen(player, application), 0);
    }
    EXPECT_EQ(PdaLists::GetMessage(0, -1), 0);
    EXPECT_EQ(PdaLists::GetFirstUseSeen(0, 14), 0);
    PdaLists::SetFirstUseSeen(1, 13, 1);
    EXPECT_EQ(PdaLists::GetFirstUseSeen(1, 13), 1);
    EXPECT_EQ(PdaLists::GetFirstUseSeen(0, 13), 0);
}

} // namespace pdalists_test
