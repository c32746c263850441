// The neighbourhood's family operations: numbering and order of new families, deletion, finding by number
// and lot, moving persons in and out, borrowing into family 1 and the friend count.
#include "neighborhood_fixture.h"

#include "simulator/world/cakprogress.h"

namespace neighborhood_families_test {

using namespace ngbhtest;

// Exercises the neighbourhood's family operations directly on live objects, with no file in
// between. AddFamily creates a family, overwrites its number, order and lot and sorts the list
// again, and AddPerson makes a neighbour record for a person type. Tests then call one operation
// and check all the places that must agree: the family's member list, person data field 61 on the
// record, the same field on the placed person, and the messages the recorder heard. Refused calls
// answer -1 or null.
class FamilyOperationsTest : public NeighborhoodTest {
protected:
    // Lists the family numbers in stored order, so one comparison checks both which families exist
    // and how they are sorted.
    std::vector<s32> Numbers() const
    {
        std::vector<s32> out;
        for (s32 i = 0; i < neighborhood.GetFamilyCount(); ++i)
            out.push_back(neighborhood.GetFamilyAt(i)->GetNumber());
        return out;
    }
};

TEST_F(FamilyOperationsTest, NewFamiliesTakeTheSmallestFreeNumberAndTheNextOrder)
{
    AddFamily(1, 5);
    AddFamily(2, -1);
    AddFamily(4, 2);
    // Numbers 1, 2 and 4 are taken and the highest order is 5, so the gap at 3 is filled and the
    // order becomes 6.
    Family* created = neighborhood.CreateFamily();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetNumber(), 3);
    EXPECT_EQ(created->GetCreationOrder(), 6);
    EXPECT_EQ(created->GetMoney(), 20000);
    EXPECT_EQ(created->GetLot(), 0);
    // With 1 to 4 now in use the next number is 5, and this family takes order 7.
    EXPECT_EQ(neighborhood.CreateFamily()->GetNumber(), 5);

    EXPECT_EQ(neighborhood.CreateProgressFamily(4), nullptr);   // taken
    Family* progress = neighborhood.CreateProgressFamily(30);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetChunkId(30), 30 | 0x4000);
    // The refused request for number 4 used up no order: 6 and 7 went to the two plain families,
    // so this one gets 8.
    EXPECT_EQ(progress->GetCreationOrder(), 8);
}

TEST_F(FamilyOperationsTest, ANumberedFamilyTakesItsNumberOnlyWhileItIsFree)
{
    Family* made = neighborhood.CreateNumberedFamily(25);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetNumber(), 25);
    EXPECT_EQ(made->GetMemberCount(), 0);
    EXPECT_EQ(neighborhood.GetFamilyByNumber(25), made);
    EXPECT_EQ(neighborhood.CreateNumberedFamily(25), nullptr) << "taken";
    // Zero and negative numbers are refused as well, and the count of 1 below shows that no
    // refused call left a family behind.
    EXPECT_EQ(neighborhood.CreateNumberedFamily(0), nullptr);
    EXPECT_EQ(neighborhood.CreateNumberedFamily(-3), nullptr);
    EXPECT_EQ(neighborhood.GetFamilyCount(), 1);
}

TEST_F(FamilyOperationsTest, FamiliesSortByCreationOrderThenNumberBothDescending)
{
    AddFamily(3, 1);
    AddFamily(9, 4);
    AddFamily(2, 4);
    AddFamily(7, -1);
    AddFamily(5, 1);
    // Order 4 comes first with 9 before 2, then order 1 with 5 before 3, and last family 7 with
    // order -1.
    EXPECT_EQ(Numbers(), (std::vector<s32>{9, 2, 5, 3, 7}));
    // Five families fill indices 0 to 4, so index 5 is already past the end and answers null.
    EXPECT_EQ(neighborhood.GetFamilyAt(5), nullptr);
}

TEST_F(FamilyOperationsTest, TheDefaultFamilyFamiliesWithALotAndStrangersAreNotDeleted)
{
    Family* home = AddFamily(0);
    Family* housed = AddFamily(2, 1, 4);
    Family* plain = AddFamily(3);
    // This family was never added to the neighbourhood's list; having a number is not enough for
    // it to be deleted there.
    Family stranger;
    stranger.SetNumber(8);
    EXPECT_EQ(neighborhood.DeleteFamily(home), -1);
    EXPECT_EQ(neighborhood.DeleteFamily(housed), -1);
    EXPECT_EQ(neighborhood.DeleteFamily(&stranger), -1);
    EXPECT_EQ(neighborhood.DeleteFamily(nullptr), -1);
    // Four refusals must leave all three families in place before the one that may go is deleted.
    EXPECT_EQ(neighborhood.GetFamilyCount(), 3);
    EXPECT_EQ(neighborhood.DeleteFamily(plain), 0);
    EXPECT_EQ(neighborhood.GetFamilyByNumber(3), nullptr);
    EXPECT_EQ(neighborhood.GetFamilyCount(), 2);
}

TEST_F(FamilyOperationsTest, FamilyOneIsSkippedOnCityLotsAndStandsInForScenarios)
{
    Family* one = AddFamily(1, 3, 5);
    Family* other = AddFamily(6, 2, 5);
    Family* scenario = AddFamily(7, 1, 14);
    // Both families are on lot 5 and family 1 sorts ahead with order 3 against 2, so a plain first
    // match would answer the wrong one.
    EXPECT_EQ(neighborhood.GetFamilyForLot(5), other);
    EXPECT_EQ(neighborhood.GetFamilyForLot(14), scenario);
    EXPECT_EQ(neighborhood.GetFamilyForLot(9), nullptr);
    // On lot 15 family 1 is found like any other, so the skipping depends on the lot and not on
    // the number alone.
    one->SetLot(15);
    EXPECT_EQ(neighborhood.GetFamilyForLot(15), one);

    one->SetNumber(11);   // no family 1 any more
    neighborhood.SetCurrentLot(14);
    EXPECT_EQ(neighborhood.GetFamilyByNumber(1), nullptr);
    gGameFlowFlags.scenarioA = 1;
    // With no real family 1, the scenario flag makes number 1 resolve to the family on the current
    // lot, 14. Number 2 below stays null, as it has no such substitute.
    EXPECT_EQ(neighborhood.GetFamilyByNumber(1), scenario);
    EXPECT_EQ(neighborhood.GetFamilyByNumber(2), nullptr);
}

TEST_F(FamilyOperationsTest, AddingAMemberTwiceIsRefusedAndKeepsOneId)
{
    Neighbor* neighbor = AddPerson(0x301);
    Family* family = AddFamily(4);
    RecordingPerson* person = PlacePerson(2, 0x301);
    // Field 67 starts at 9 on both the person and the record, so the zeros checked below can only
    // come from the adding.
    person->SetPersonData(67, 9);
    neighbor->SetPersonData(67, 9);
    family->SetFriendCount(0);
    // Drops the messages from the setup; the count of 1 then covers both calls below, one accepted
    // and one refused.
    recorder.heard.clear();

    EXPECT_EQ(neighborhood.AddFamilyMember(neighbor, family), 0);
    EXPECT_EQ(neighborhood.AddFamilyMember(neighbor, family), -1);
    EXPECT_EQ(family->GetMemberCount(), 1);
    EXPECT_EQ(neighbor->GetPersonData(61), 4);
    EXPECT_EQ(neighbor->GetPersonData(67), 0);
    EXPECT_EQ(person->GetPersonData(61), 4);
    EXPECT_EQ(person->GetPersonData(67), 0);
    EXPECT_TRUE(family->IsFriendCountStale());
    EXPECT_EQ(recorder.Count(kMsgFamilyChanged), 1u);
    EXPECT_EQ(neighborhood.AddFamilyMember(nullptr, family), -1);
    EXPECT_EQ(neighborhood.AddFamilyMember(neighbor, nullptr), -1);
}

TEST_F(FamilyOperationsTest, RemovingAMemberNeedsItsFamily)
{
    Neighbor* neighbor = AddPerson(0x311);
    Neighbor* outsider = AddPerson(0x312);
    Family* family = AddFamily(4);
    ASSERT_EQ(neighborhood.AddFamilyMember(neighbor, family), 0);
    RecordingPerson* person = PlacePerson(2, 0x311);
    // The person was placed after the joining, so its field 61 is set by hand to give the removal
    // something to clear.
    person->SetPersonData(61, 4);
    recorder.heard.clear();

    EXPECT_EQ(neighborhood.RemoveFamilyMember(outsider), -1);   // no family
    // The record now names family 4, but that family's member list does not hold it. Removal needs
    // both to agree.
    outsider->SetPersonData(61, 4);
    EXPECT_EQ(neighborhood.RemoveFamilyMember(outsider), -1);   // not a member of it
    EXPECT_EQ(neighborhood.RemoveFamilyMember(nullptr), -1);
    EXPECT_EQ(recorder.Count(kMsgFamilyChanged), 0u);

    EXPECT_EQ(neighborhood.RemoveFamilyMember(neighbor), 0);
    EXPECT_EQ(family->GetMemberCount(), 0);
    EXPECT_EQ(neighbor->GetPersonData(61), 0);
    EXPECT_EQ(person->GetPersonData(61), 0);
    EXPECT_EQ(recorder.Count(kMsgFamilyChanged), 1u);
    // The first removal set field 61 to 0, so a second one finds no family to leave.
    EXPECT_EQ(neighborhood.RemoveFamilyMember(neighbor), -1);
}

TEST_F(FamilyOperationsTest, AMemberIsBorrowedIntoFamilyOneAndGivenBack)
{
    Neighbor* host = AddPerson(0x401);
    Neighbor* guest = AddPerson(0x402);
    Neighbor* second = AddPerson(0x403);
    Family* one = AddFamily(1, 1);
    Family* home = AddFamily(5, 2);
    ASSERT_EQ(neighborhood.AddFamilyMember(host, one), 0);
    ASSERT_EQ(neighborhood.AddFamilyMember(guest, home), 0);
    ASSERT_EQ(neighborhood.AddFamilyMember(second, home), 0);

    EXPECT_EQ(neighborhood.BorrowIntoFamilyOne(guest), 0);
    // The home family's number is kept as the place to return to; 0 means that nobody is borrowed.
    EXPECT_EQ(neighborhood.GetBorrowedFromFamily(), 5);
    EXPECT_EQ(one->HasMember(0x402), 1);
    EXPECT_EQ(home->HasMember(0x402), 0);
    EXPECT_EQ(guest->GetPersonData(61), 1);
    EXPECT_EQ(neighborhood.BorrowIntoFamilyOne(guest), -1);   // already in family 1
    EXPECT_EQ(neighborhood.BorrowIntoFamilyOne(host), -1);

    // Borrowing another gives the first back first.
    one->SetFlagBit(0, 1);
    one->SetNameString(RefWString(u"One"));
    // The guest must go back to family 5 before the second person moves, because only one
    // borrowed-from number is kept.
    EXPECT_EQ(neighborhood.BorrowIntoFamilyOne(second), 0);
    EXPECT_EQ(home->HasMember(0x402), 1);
    EXPECT_EQ(one->HasMember(0x402), 0);
    EXPECT_EQ(one->HasMember(0x403), 1);
    EXPECT_EQ(guest->GetPersonData(61), 5);

    neighborhood.ReturnBorrowedMember();
    EXPECT_EQ(neighborhood.GetBorrowedFromFamily(), 0);
    EXPECT_EQ(home->HasMember(0x403), 1);
    // Only the host, a member from the start, remains in family 1.
    EXPECT_EQ(one->GetMemberCount(), 1);
    // The flag bit set before the exchange must outlive the members moving in and out.
    EXPECT_EQ(one->GetFlagBit(0), 1u);

    // A borrowed-from family that is gone: nothing moves, the number is dropped.
    neighborhood.SetBorrowedFromFamily(44);
    // No family 44 exists, so there is nowhere to return anyone to; the host stays where it is and
    // the number still goes to 0.
    neighborhood.ReturnBorrowedMember();
    EXPECT_EQ(neighborhood.GetBorrowedFromFamily(), 0);
    EXPECT_EQ(one->GetMemberCount(), 1);
}

TEST_F(FamilyOperationsTest, TheFriendCountCountsFriendsInOtherFamiliesOnce)
{
    Neighbor* a = AddPerson(0x501);
    Neighbor* b = AddPerson(0x502);
    Neighbor* friendOfBoth = AddPerson(0x503);
    Neighbor* acquaintance = AddPerson(0x504);
    Neighbor* loner = AddPerson(0x505);   // a friend, but of no family
    Family* family = AddFamily(2);
    Family* others = AddFamily(3);
    ASSERT_EQ(neighborhood.AddFamilyMember(a, family), 0);
    ASSERT_EQ(neighborhood.AddFamilyMember(b, family), 0);
    ASSERT_EQ(neighborhood.AddFamilyMember(friendOfBoth, others), 0);
    ASSERT_EQ(neighborhood.AddFamilyMember(acquaintance, others), 0);
    // Classes from the daily value (and, for 8 and 9, a level of the third value) with the starting tuning.
    const auto relate = [](Neighbor* from, const Neighbor* to, s32 daily, u32 levels) {
        // Writes the values straight into the relationship table, which does not mark the family's
        // friend count stale. The stale check further down relies on this.
        from->GetRelationships()->Set(u32(to->GetId()), 0, u32(daily));
        if (levels)
            from->GetRelationships()->Set(u32(to->GetId()), 2, levels);
    };
    relate(a, friendOfBoth, 60, 0);            // 7
    relate(b, friendOfBoth, 80, 3u << 15);     // 9
    relate(a, acquaintance, 0, 0);             // 4
    relate(b, acquaintance, 0, 0);             // 4
    relate(a, loner, 80, 3u << 18);            // 8
    relate(a, b, 80, 3u << 15);                // 9: members do not count
    // Confirms the classes first, so that a wrong count below points at the counting and not at
    // the tuning.
    ASSERT_EQ(a->ClassifyRelationship(friendOfBoth), 7);
    ASSERT_EQ(b->ClassifyRelationship(friendOfBoth), 9);
    ASSERT_EQ(a->ClassifyRelationship(loner), 8);

    // Only friendOfBoth counts, and once although both members know them. The loner has no family,
    // a and b belong to this one, and class 4 is too low.
    EXPECT_EQ(neighborhood.GetFamilyFriendCount(family), 1);
    EXPECT_FALSE(family->IsFriendCountStale());
    relate(b, acquaintance, 30, 0);            // 6
    EXPECT_EQ(neighborhood.GetFamilyFriendCount(family), 1);   // not stale: the cached count
    neighborhood.MarkRelationshipsChanged(b);
    EXPECT_TRUE(family->IsFriendCountStale());
    // After the mark the count is taken again: the acquaintance's new class 6 is enough, so the
    // total goes from 1 to 2.
    EXPECT_EQ(family->GetFamilyFriendCountOf(), 2);
    EXPECT_EQ(neighborhood.GetFamilyFriendCount(nullptr), 0);
}

} // namespace neighborhood_families_test
