// Neighbour references against the neighbourhood's families and neighbours, and the players' selections.
#include <gtest/gtest.h>

#include "neighborhood_fixture.h"
#include "simulator/world/neighborref.h"
#include "../../support/registry_selection_double.h"
#include "../../support/recording_object.h"

namespace neighborref_test {

// Three persons with neighbour records; family 7 holds 503, 501 and 999 (a person with no record), family 8
// none.
class NeighborRefTest : public ngbhtest::NeighborhoodTest {
protected:
    void SetUp() override
    {
        NeighborhoodTest::SetUp();
        first = AddPerson(501);
        second = AddPerson(502);
        third = AddPerson(503);
        // A fatal failure in the set-up keeps the test body from running, so the tests can use the
        // three pointers unchecked.
        ASSERT_TRUE(first && second && third);
        Family* seven = AddFamily(7);
        // The order of adding is the member index: 0 is 503, 1 is 501 and 2 is 999. It differs
        // from the order of the ids, so a lookup by id order would show.
        seven->AddMember(503);
        seven->AddMember(501);
        seven->AddMember(999);
        AddFamily(8, 2);
        // Resolve is given no family and takes its number from here.
        gGameFlowFlags.currentFamily = 7;
    }
    void TearDown() override
    {
        // The selections outlive a test and may point at objects local to its body, which are
        // already gone by now.
        RegistrySelection::SetPlayerSelection(0, nullptr);
        RegistrySelection::SetPlayerSelection(1, nullptr);
        NeighborhoodTest::TearDown();
    }

    Neighbor* first = nullptr;
    Neighbor* second = nullptr;
    Neighbor* third = nullptr;
};

TEST_F(NeighborRefTest, ResolveFindsTheCurrentFamilysMemberByIndexAndStoresIt)
{
    struct Case {
        u32       index;
        Neighbor* expected;
    };
    const Case cases[] = {{0, third}, {1, first}, {2, nullptr} /* a person without a record */,
                          {3, nullptr} /* past the end */, {0x80000000u, nullptr} /* negative as a member index */};
    for (const Case& c : cases) {
        NeighborRef reference;
        reference.index = c.index;
        reference.neighbor = second;   // a stale answer is replaced, by null too
        EXPECT_EQ(NeighborRef::Resolve(reference), c.expected) << "index " << c.index;
        EXPECT_EQ(reference.neighbor, c.expected) << "index " << c.index;
        EXPECT_EQ(reference.index, c.index);
    }
}

TEST_F(NeighborRefTest, ResolveFindsNothingWithoutTheFamilyOrTheNeighbourhood)
{
    NeighborRef reference;
    gGameFlowFlags.currentFamily = 8;   // exists, no members
    // Index 0 is already past the end of a family with no members.
    EXPECT_EQ(NeighborRef::Resolve(reference), nullptr);
    gGameFlowFlags.currentFamily = 9;   // no such family
    EXPECT_EQ(NeighborRef::Resolve(reference), nullptr);
    gGameFlowFlags.currentFamily = 7;
    // This success also stores third in the reference, which gives the last check below something
    // to replace.
    EXPECT_EQ(NeighborRef::Resolve(reference), third) << "the same reference resolves once the family is back";
    gNeighborhood = nullptr;
    EXPECT_EQ(NeighborRef::Resolve(reference), nullptr);
    // The stored answer is overwritten with null even when there is no neighbourhood to search.
    EXPECT_EQ(reference.neighbor, nullptr);
}

TEST_F(NeighborRefTest, ResolveFromSelectionTakesThePlayersSelectedPersonsNeighbourId)
{
    RecordingObject playerOnePerson, playerTwoPerson;
    playerOnePerson.SetNeighborId(third->GetId());
    playerTwoPerson.SetNeighborId(99);   // no such record
    RegistrySelection::SetPlayerSelection(0, &playerOnePerson);
    RegistrySelection::SetPlayerSelection(1, &playerTwoPerson);

    NeighborRef reference;
    // For this call the index is a player number, not a position in the family.
    reference.index = 0;
    EXPECT_EQ(NeighborRef::ResolveFromSelection(reference), third);
    // Resolve stores what it finds; this call only returns it, so a caller must keep the result
    // itself.
    EXPECT_EQ(reference.neighbor, nullptr) << "the answer is not stored";
    reference.index = 1;
    // Player 1 has a selection, but its neighbour id 99 matches no record.
    EXPECT_EQ(NeighborRef::ResolveFromSelection(reference), nullptr);
    reference.index = 2;   // no such player
    EXPECT_EQ(NeighborRef::ResolveFromSelection(reference), nullptr);

    RegistrySelection::SetPlayerSelection(0, nullptr);
    reference.index = 0;
    EXPECT_EQ(NeighborRef::ResolveFromSelection(reference), nullptr) << "no selection";
    // The selection is put back so that the absent neighbourhood is the only reason left for the
    // null.
    RegistrySelection::SetPlayerSelection(0, &playerOnePerson);
    gNeighborhood = nullptr;
    EXPECT_EQ(NeighborRef::ResolveFromSelection(reference), nullptr) << "no neighbourhood";
}

TEST(NeighborRef, ClearZeroesBothWords)
{
    // Only the address of this neighbour matters: it gives the reference a non-null pointer to
    // clear.
    Neighbor someone;
    NeighborRef reference;
    reference.index = 5;
    reference.neighbor = &someone;
    reference.Clear();
    EXPECT_EQ(reference.index, 0u);
    EXPECT_EQ(reference.neighbor, nullptr);
}

} // namespace neighborref_test
