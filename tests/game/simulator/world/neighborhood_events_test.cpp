// The neighbourhood hands want/fear events to its neighbour records: to every neighbour but one, to the
// household's and the current family's, and to the records of the live objects on the lot. Each pass
// answers the greatest result, and a visible platinum want fulfilled by a passed event passes it on again.
#include "neighborhood_fixture.h"

#include <cmath>
#include <map>

#include "../../support/wantfear_builders.h"
#include "simulator/core/calendar.h"
#include "simulator/people/motivetuning.h"

namespace ngbhtest {
namespace neighborhood_events_test {

// Events of category 7 are a platinum want's, those of category 8 an ordinary want's; each has a hidden
// want that listens to it and needs 5 more of them.
constexpr u16 kEvent = 7;
constexpr u16 kOrdinaryEvent = 8;
constexpr u16 kListening = 1;          // listens to kEvent
constexpr u16 kPlatinum = 2;           // a platinum want for kEvent
constexpr u16 kOrdinary = 3;           // an ordinary want for kOrdinaryEvent
constexpr u16 kListeningOrdinary = 4;  // listens to kOrdinaryEvent
constexpr u16 kStart = 5;
constexpr s16 kPoints = 40;

class NeighborhoodEventsTest : public NeighborhoodTest {
protected:
    void SetUp() override
    {
        NeighborhoodTest::SetUp();
        book.CategoryOf(kEvent).kind = WantFear::kKindPlatinum;
        book.CategoryOf(kOrdinaryEvent);
        const std::pair<u16, u16> wants[] = {{kListening, kEvent}, {kPlatinum, kEvent}, {kOrdinary, kOrdinaryEvent},
                                             {kListeningOrdinary, kOrdinaryEvent}};
        for (const auto& [id, category] : wants) {
            wftest::Definition& definition = book.Define(id).definitions[0];
            definition.category = category;
            definition.points = kPoints;
            // Never chosen for a slot at random, so a refill after a fulfilment leaves the counts alone.
            definition.weight = wftest::Weight::Scoring(0);
        }
        // The listening wants are never picked for a slot (pinned) nor replaced (they score 128).
        for (u16 id : {kListening, kListeningOrdinary}) {
            book.Define(id).definitions[0].flags = 1;
            book.Define(id).definitions[0].weight = wftest::Weight::Scoring(128);
        }
        book.Rebuild();
    }

    void TearDown() override
    {
        neighborhood.Clear();
        book.Drop();
        NeighborhoodTest::TearDown();
    }

    // A neighbour whose pool position 0 holds a listening want: what reaches it shows in its count.
    Neighbor* Listener(u32 typeId, u16 listening = kListening)
    {
        Neighbor* neighbor = AddPerson(typeId);
        WantFear& entry = neighbor->GetWantsFears().GetEntry(0);
        entry = book.Entry(listening);
        entry.SetCount(kStart);
        moods[neighbor] = neighbor->GetMoodScaled();
        return neighbor;
    }

    static u16 Remaining(const Neighbor* neighbor) { return neighbor->GetWantsFears().GetEntry(0).GetCount(); }

    // Shows a want in want slot 0, from pool position 1.
    void ShowWant(Neighbor* neighbor, u16 id)
    {
        neighbor->GetWantsFears().GetEntry(1) = book.Entry(id);
        neighbor->GetWantsFears().ShowInSlot(0, 1);
    }

    // The neighbour was rewarded once for a fulfilled want: its stored mood rose by the points.
    bool Fulfilled(const Neighbor* neighbor)
    {
        const f32 rise = f32(kPoints) / MotiveTuning::Get().aspirationPointsPerMeterPoint;
        return std::fabs(neighbor->GetMoodScaled() - (moods[neighbor] + rise)) < 0.01f;
    }

    wftest::Book book;
    std::map<const Neighbor*, f32> moods;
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
    EXPECT_TRUE(Fulfilled(a));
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
    Neighbor* inHousehold = Listener(0x601, kListeningOrdinary);
    Neighbor* inFamily = Listener(0x602, kListeningOrdinary);
    Neighbor* outsider = Listener(0x603, kListeningOrdinary);
    Neighbor* except = Listener(0x604, kListeningOrdinary);
    Family* household = AddFamily(5);
    Family* current = AddFamily(6);
    Family* other = AddFamily(7);
    ASSERT_EQ(neighborhood.AddFamilyMember(inHousehold, household), 0);
    ASSERT_EQ(neighborhood.AddFamilyMember(except, household), 0);
    ASSERT_EQ(neighborhood.AddFamilyMember(inFamily, current), 0);
    ASSERT_EQ(neighborhood.AddFamilyMember(outsider, other), 0);

    // Neither an active household nor a current family: nobody.
    EXPECT_EQ(neighborhood.PassWantFearEventToHousehold(WantFearEvent{kOrdinaryEvent, 0, 1}, nullptr), 0);
    for (const Neighbor* n : {inHousehold, inFamily, outsider, except})
        EXPECT_EQ(Remaining(n), kStart);

    manager->SetActiveHousehold(household);
    gGameFlowFlags.currentFamily = 6;
    ShowWant(inFamily, kOrdinary);
    EXPECT_EQ(neighborhood.PassWantFearEventToHousehold(WantFearEvent{kOrdinaryEvent, 0, 1}, except), 2);
    EXPECT_EQ(Remaining(inHousehold), kStart - 1);
    EXPECT_EQ(Remaining(inFamily), kStart - 1);
    EXPECT_TRUE(Fulfilled(inFamily));
    EXPECT_EQ(Remaining(outsider), kStart);
    EXPECT_EQ(Remaining(except), kStart);

    // Either one alone is enough.
    gGameFlowFlags.currentFamily = 0;
    EXPECT_EQ(neighborhood.PassWantFearEventToHousehold(WantFearEvent{kOrdinaryEvent, 0, 1}, nullptr), 1);
    EXPECT_EQ(Remaining(inHousehold), kStart - 2);
    EXPECT_EQ(Remaining(except), kStart - 1);
    EXPECT_EQ(Remaining(inFamily), kStart - 1);
    manager->SetActiveHousehold(nullptr);
    gGameFlowFlags.currentFamily = 7;
    EXPECT_EQ(neighborhood.PassWantFearEventToHousehold(WantFearEvent{kOrdinaryEvent, 0, 1}, nullptr), 1);
    EXPECT_EQ(Remaining(outsider), kStart - 1);
    EXPECT_EQ(Remaining(inHousehold), kStart - 2);
}

TEST_F(NeighborhoodEventsTest, TheLotPassReachesTheRecordsOfLiveObjectsButTheGivenPerson)
{
    Neighbor* onLot = Listener(0x701, kListeningOrdinary);
    Neighbor* skipped = Listener(0x702, kListeningOrdinary);
    Neighbor* away = Listener(0x703, kListeningOrdinary);
    RecordingPerson* first = PlacePerson(1, 0x701);
    first->SetNeighborId(onLot->GetId());
    RecordingPerson* second = PlacePerson(2, 0x702);
    second->SetNeighborId(skipped->GetId());
    skipped->SetLivePerson(second);
    PlaceGeneric(3);                                      // an object without a record
    PlaceGeneric(4, 0x704)->SetNeighborId(99);            // a record that does not exist

    ShowWant(onLot, kOrdinary);
    EXPECT_EQ(neighborhood.PassWantFearEventOnLot(WantFearEvent{kOrdinaryEvent, 0, 1}, skipped), 2);
    EXPECT_EQ(Remaining(onLot), kStart - 1);
    EXPECT_TRUE(Fulfilled(onLot));
    EXPECT_EQ(Remaining(skipped), kStart);
    EXPECT_EQ(Remaining(away), kStart);

    // A neighbour who is not on the lot skips nobody.
    EXPECT_EQ(neighborhood.PassWantFearEventOnLot(WantFearEvent{kOrdinaryEvent, 0, 1}, away), 1);
    EXPECT_EQ(Remaining(onLot), kStart - 2);
    EXPECT_EQ(Remaining(skipped), kStart - 1);
    EXPECT_EQ(Remaining(away), kStart);

    // Without an object module there is no lot.
    ObjectModuleImpl* fixtureModule = gObjectModule;
    gObjectModule = nullptr;
    EXPECT_EQ(neighborhood.PassWantFearEventOnLot(WantFearEvent{kOrdinaryEvent, 0, 1}, nullptr), 0);
    gObjectModule = fixtureModule;
    EXPECT_EQ(Remaining(onLot), kStart - 2);
}

} // namespace ngbhtest

} // namespace neighborhood_events_test
