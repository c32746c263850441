// Neighbour references against a stand-in neighbourhood with families, and the players' selections.
#include <gtest/gtest.h>

#include "simulator/world/neighborref.h"
#include "stubs/objm_registry_stub.h"
#include "stubs/wm_gameflow_stub.h"
#include "stubs/world_neighborhood_stub.h"
#include "stubs/world_treeobject_stub.h"

namespace {

// A neighbourhood of three neighbours (ids 1 to 3, persons 501 to 503, the second slot empty: id 2 is
// absent) and two families: 7 with members 503, 501 and 999 (a person with no neighbour), and 8 empty.
class NeighborRefTest : public testing::Test {
protected:
    void SetUp() override
    {
        first.personId = 501;
        third.personId = 503;
        neighborhood.neighbors = {&first, nullptr, &third};
        seven.members = {503, 501, 999};
        neighborhood.families = {&eight, &seven};
        gNeighborhood = &neighborhood;
        gGameFlowFlags.currentFamily = 7;
    }
    void TearDown() override
    {
        gNeighborhood = nullptr;
        gGameFlowFlags = GameFlowFlags();
        RegistrySelection::SetPlayerSelection(0, nullptr);
        RegistrySelection::SetPlayerSelection(1, nullptr);
    }

    Neighbor     first, third;
    Family       seven{7}, eight{8};
    Neighborhood neighborhood;
};

TEST_F(NeighborRefTest, ResolveFindsTheCurrentFamilysMemberByIndexAndStoresIt)
{
    struct Case {
        u32       index;
        Neighbor* expected;
    };
    const Case cases[] = {{0, &third}, {1, &first}, {2, nullptr} /* person without a neighbour */,
                          {3, nullptr} /* past the end */, {0x80000000u, nullptr} /* negative as a member index */};
    for (const Case& c : cases) {
        NeighborRef reference;
        reference.index = c.index;
        reference.neighbor = &first;   // a stale answer is replaced, by null too
        EXPECT_EQ(NeighborRef::Resolve(reference), c.expected) << "index " << c.index;
        EXPECT_EQ(reference.neighbor, c.expected) << "index " << c.index;
        EXPECT_EQ(reference.index, c.index);
    }
}

TEST_F(NeighborRefTest, ResolveFindsNothingWithoutTheFamilyOrTheNeighbourhood)
{
    NeighborRef reference;
    gGameFlowFlags.currentFamily = 8;   // exists, no members
    EXPECT_EQ(NeighborRef::Resolve(reference), nullptr);
    gGameFlowFlags.currentFamily = 9;   // no such family
    EXPECT_EQ(NeighborRef::Resolve(reference), nullptr);
    gGameFlowFlags.currentFamily = 7;
    EXPECT_EQ(NeighborRef::Resolve(reference), &third) << "the same reference resolves once the family is back";
    gNeighborhood = nullptr;
    EXPECT_EQ(NeighborRef::Resolve(reference), nullptr);
    EXPECT_EQ(reference.neighbor, nullptr);
}

TEST_F(NeighborRefTest, ResolveFromSelectionTakesThePlayersSelectedPersonsNeighbourId)
{
    WorldObjectImpl playerOnePerson, playerTwoPerson;
    playerOnePerson.neighborId = 3;
    playerTwoPerson.neighborId = 2;   // an empty slot
    RegistrySelection::SetPlayerSelection(0, &playerOnePerson);
    RegistrySelection::SetPlayerSelection(1, &playerTwoPerson);

    NeighborRef reference;
    reference.index = 0;
    EXPECT_EQ(NeighborRef::ResolveFromSelection(reference), &third);
    EXPECT_EQ(reference.neighbor, nullptr) << "the answer is not stored";
    reference.index = 1;
    EXPECT_EQ(NeighborRef::ResolveFromSelection(reference), nullptr);
    reference.index = 2;   // no such player
    EXPECT_EQ(NeighborRef::ResolveFromSelection(reference), nullptr);

    RegistrySelection::SetPlayerSelection(0, nullptr);
    reference.index = 0;
    EXPECT_EQ(NeighborRef::ResolveFromSelection(reference), nullptr) << "no selection";
}

TEST(NeighborRef, ClearZeroesBothWords)
{
    Neighbor someone;
    NeighborRef reference;
    reference.index = 5;
    reference.neighbor = &someone;
    reference.Clear();
    EXPECT_EQ(reference.index, 0u);
    EXPECT_EQ(reference.neighbor, nullptr);
}

} // namespace
