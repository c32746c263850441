// The neighbourhood hands want/fear events to its neighbour records: to every neighbour but one, to the
// household's and the current family's, and to the records of the live objects on the lot. Each pass
// answers the greatest result, and a visible platinum want fulfilled by a passed event passes it on again.
#include "neighborhood_fixture.h"

#include <memory>

#include "stubs/e_stubtrace.h"
#include "stubs/nbr_wantfear_stub.h"
#include "simulator/core/calendar.h"

namespace ngbhtest {
namespace {

constexpr u16 kEvent = 7;
constexpr u16 kListening = 1;   // a hidden want for the event that needs 5 more of them
constexpr u16 kPlatinum = 2;    // a platinum want for the event
constexpr u16 kOrdinary = 3;    // an ordinary want for the event
constexpr u16 kStart = 5;

class NeighborhoodEventsTest : public NeighborhoodTest {
protected:
    void SetUp() override
    {
        NeighborhoodTest::SetUp();
        gWantsAndFearsService = &service;
        for (u16 id : {kListening, kPlatinum, kOrdinary}) {
            WantFearDefinition& definition = service.Define(id);
            definition.kindWord = id;
            definition.eventKind = kEvent;
        }
        service.Define(kPlatinum).kind = WantFearDefinition::kPlatinum;
        // The listening want is never picked for a slot (finished) nor replaced (it scores 128), so a refill
        // after a fulfilment leaves its count alone.
        WantFearDefinition& listening = service.Define(kListening);
        listening.finished = true;
        listening.descriptor[10] = listening.descriptor[11] = 127;
    }

    void TearDown() override
    {
        neighborhood.Clear();
        ownedService.reset();
        gWantsAndFearsService = nullptr;
        EStubTraceLog().clear();   // the service's making and end are traced
        NeighborhoodTest::TearDown();
    }

    // A neighbour whose pool position 0 holds the listening want: what reaches it shows in its count.
    Neighbor* Listener(u32 typeId)
    {
        Neighbor* neighbor = AddPerson(typeId);
        neighbor->GetWantsFears().GetEntry(0).Set(kListening, 0, service.FindDefinition(kListening), kStart);
        return neighbor;
    }

    static u16 Remaining(const Neighbor* neighbor) { return neighbor->GetWantsFears().GetEntry(0).GetRemaining(); }

    // Shows a want of the definition in want slot 0, from pool position 1.
    void ShowWant(Neighbor* neighbor, u16 id)
    {
        neighbor->GetWantsFears().GetEntry(1).Set(id, 0, service.FindDefinition(id), 0);
        neighbor->GetWantsFears().ShowInSlot(0, 1);
    }

    bool Fulfilled(u16 id, const Neighbor* neighbor) const
    {
        for (const auto& [fulfilledId, by] : service.fulfilled)
            if (fulfilledId == id && by == neighbor)
                return true;
        return false;
    }

    std::unique_ptr<WantsAndFearsService> ownedService = std::make_unique<WantsAndFearsService>();
    WantsAndFearsService& service = *ownedService;
};

TEST_F(NeighborhoodEventsTest, AnEventReachesEveryOtherNeighbourAndPlatinumPassesItOn)
{
    Neighbor* a = Listener(0x501);
    Neighbor* b = Listener(0x502);
    AddPerson(0x503);
    Neighbor* c = Listener(0x504);
    neighborhood.SetNeighborSlot(3, nullptr);   // an empty slot is passed over

    EXPECT_EQ(neighborhood.PassWantFearEvent(WantFearEvent{kEvent, 0, 1}, b), 1);
    EXPECT_EQ(Remaining(a), kStart - 1);
    EXPECT_EQ(Remaining(b), kStart);
    EXPECT_EQ(Remaining(c), kStart - 1);
    EXPECT_EQ(neighborhood.PassWantFearEvent(WantFearEvent{kEvent + 1, 0, 1}, nullptr), 0);
    EXPECT_EQ(Remaining(a), kStart - 1);

    // A fulfils its visible platinum want (2, the greatest) and passes the event to everyone but itself: B
    // hears it from A only, C from both the neighbourhood and A.
    ShowWant(a, kPlatinum);
    EXPECT_EQ(neighborhood.PassWantFearEvent(WantFearEvent{kEvent, 0, 1}, b), 2);
    EXPECT_TRUE(Fulfilled(kPlatinum, a));
    EXPECT_EQ(Remaining(a), kStart - 2);
    EXPECT_EQ(Remaining(b), kStart - 1);
    EXPECT_EQ(Remaining(c), kStart - 3);

    // No exception: every neighbour.
    EXPECT_EQ(neighborhood.PassWantFearEvent(WantFearEvent{kEvent, 0, 1}, nullptr), 1);
    EXPECT_EQ(Remaining(a), kStart - 3);
    EXPECT_EQ(Remaining(b), kStart - 2);
    EXPECT_EQ(Remaining(c), kStart - 4);
}

TEST_F(NeighborhoodEventsTest, TheHouseholdPassReachesTheActiveHouseholdAndTheCurrentFamily)
{
    Neighbor* inHousehold = Listener(0x601);
    Neighbor* inFamily = Listener(0x602);
    Neighbor* outsider = Listener(0x603);
    Neighbor* except = Listener(0x604);
    Family* household = AddFamily(5);
    Family* current = AddFamily(6);
    Family* other = AddFamily(7);
    ASSERT_EQ(neighborhood.AddFamilyMember(inHousehold, household), 0);
    ASSERT_EQ(neighborhood.AddFamilyMember(except, household), 0);
    ASSERT_EQ(neighborhood.AddFamilyMember(inFamily, current), 0);
    ASSERT_EQ(neighborhood.AddFamilyMember(outsider, other), 0);

    // Neither an active household nor a current family: nobody.
    EXPECT_EQ(neighborhood.PassWantFearEventToHousehold(WantFearEvent{kEvent, 0, 1}, nullptr), 0);
    for (const Neighbor* n : {inHousehold, inFamily, outsider, except})
        EXPECT_EQ(Remaining(n), kStart);

    manager->SetActiveHousehold(household);
    gGameFlowFlags.currentFamily = 6;
    ShowWant(inFamily, kOrdinary);
    EXPECT_EQ(neighborhood.PassWantFearEventToHousehold(WantFearEvent{kEvent, 0, 1}, except), 2);
    EXPECT_EQ(Remaining(inHousehold), kStart - 1);
    EXPECT_EQ(Remaining(inFamily), kStart - 1);
    EXPECT_TRUE(Fulfilled(kOrdinary, inFamily));
    EXPECT_EQ(Remaining(outsider), kStart);
    EXPECT_EQ(Remaining(except), kStart);

    // Either one alone is enough.
    gGameFlowFlags.currentFamily = 0;
    EXPECT_EQ(neighborhood.PassWantFearEventToHousehold(WantFearEvent{kEvent, 0, 1}, nullptr), 1);
    EXPECT_EQ(Remaining(inHousehold), kStart - 2);
    EXPECT_EQ(Remaining(except), kStart - 1);
    EXPECT_EQ(Remaining(inFamily), kStart - 1);
    manager->SetActiveHousehold(nullptr);
    gGameFlowFlags.currentFamily = 7;
    EXPECT_EQ(neighborhood.PassWantFearEventToHousehold(WantFearEvent{kEvent, 0, 1}, nullptr), 1);
    EXPECT_EQ(Remaining(outsider), kStart - 1);
    EXPECT_EQ(Remaining(inHousehold), kStart - 2);
}

TEST_F(NeighborhoodEventsTest, TheLotPassReachesTheRecordsOfLiveObjectsButTheGivenPerson)
{
    Neighbor* onLot = Listener(0x701);
    Neighbor* skipped = Listener(0x702);
    Neighbor* away = Listener(0x703);
    RecordingPerson* first = PlacePerson(1, 0x701);
    first->SetNeighborId(onLot->GetId());
    RecordingPerson* second = PlacePerson(2, 0x702);
    second->SetNeighborId(skipped->GetId());
    skipped->SetLivePerson(second);
    PlaceGeneric(3);                                      // an object without a record
    PlaceGeneric(4, 0x704)->SetNeighborId(99);            // a record that does not exist

    ShowWant(onLot, kOrdinary);
    EXPECT_EQ(neighborhood.PassWantFearEventOnLot(WantFearEvent{kEvent, 0, 1}, skipped), 2);
    EXPECT_EQ(Remaining(onLot), kStart - 1);
    EXPECT_TRUE(Fulfilled(kOrdinary, onLot));
    EXPECT_EQ(Remaining(skipped), kStart);
    EXPECT_EQ(Remaining(away), kStart);

    // A neighbour who is not on the lot skips nobody.
    EXPECT_EQ(neighborhood.PassWantFearEventOnLot(WantFearEvent{kEvent, 0, 1}, away), 1);
    EXPECT_EQ(Remaining(onLot), kStart - 2);
    EXPECT_EQ(Remaining(skipped), kStart - 1);
    EXPECT_EQ(Remaining(away), kStart);

    // Without an object module there is no lot.
    ObjectModuleImpl* fixtureModule = gObjectModule;
    gObjectModule = nullptr;
    EXPECT_EQ(neighborhood.PassWantFearEventOnLot(WantFearEvent{kEvent, 0, 1}, nullptr), 0);
    gObjectModule = fixtureModule;
    EXPECT_EQ(Remaining(onLot), kStart - 2);
}

} // namespace
} // namespace ngbhtest
