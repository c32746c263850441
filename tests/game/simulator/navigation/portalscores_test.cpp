// Portal route scores: route ids, the cost search between doors, the door a person takes next, passage marks
// and blocks, the travel distance through doors and the score dump.
#include <gtest/gtest.h>

#include <string>

#include "door_fixture.h"
#include "../../support/append_capture.h"
#include "io/e_filesystem.h"

namespace portalscores_test {

using doortest::Centre;
using doortest::DoorTest;
using doortest::TestDoor;

constexpr f32 kNear = 0.001f;

// The distance in tiles between tiles dx and dy apart, as every object measures it (the approximate root).
f32 Tiles(f32 dx, f32 dy) { return WorldObjectImpl::ApproximateRoot(dx * dx + dy * dy); }

// Three rooms in a row along y: room 1 (y < 5), room 2 (y 6 to 9), room 3 (y > 10). Door A joins rooms 1
// and 2 at x = 5, door B joins rooms 1 and 2 at x = 15, door C joins rooms 2 and 3 at x = 10; room 4 has a
// door D that leads nowhere.
class PortalTest : public DoorTest {
protected:
    void SetUp() override
    {
        DoorTest::SetUp();
        std::tie(a1, a2) = MakeDoorPair(1, 5, 5, 1, 2);
        std::tie(b1, b2) = MakeDoorPair(3, 15, 5, 1, 2);
        std::tie(c2, c3) = MakeDoorPair(5, 10, 10, 2, 3);
        d4 = MakeDoor(7, 30, 30, 4);
        ASSERT_TRUE(a1 && a2 && b1 && b2 && c2 && c3 && d4);
    }

    TestDoor *a1 = nullptr, *a2 = nullptr, *b1 = nullptr, *b2 = nullptr, *c2 = nullptr, *c3 = nullptr;
    TestDoor* d4 = nullptr;
};

// ---- Route ids -----------------------------------------------------------------------------------------

TEST_F(PortalTest, ANewRouteIdIsTheLowestNoPersonOrDoorHolds)
{
    EXPECT_EQ(PortalScores::NewRouteId(&module), 1);
    RecordingPerson* person = MakePerson(20, 5, 2, 1);
    ASSERT_TRUE(person);
    person->SetObjectData(6, 1);
    a2->SetObjectData(6, 2);
    b1->SetObjectData(6, 4);
    EXPECT_EQ(PortalScores::NewRouteId(&module), 3);
    person->SetObjectData(6, 3);
    EXPECT_EQ(PortalScores::NewRouteId(&module), 1);
}

TEST_F(PortalTest, BeginningARouteGivesAnIdOnceAndForgetsEveryEarlierMark)
{
    RecordingPerson* person = MakePerson(20, 5, 2, 1);
    ASSERT_TRUE(person);
    a1->SetObjectData(6, 1);
    EXPECT_TRUE(PortalScores::BeginRoute(&module, person, c3));
    EXPECT_EQ(person->GetObjectData(6), 2);
    a1->SetScore(2, 1001.0f);
    c3->SetScore(2, 1101.0f);
    d4->SetScore(1, 5.0f);
    EXPECT_TRUE(PortalScores::BeginRoute(&module, person, c3));
    EXPECT_EQ(person->GetObjectData(6), 2) << "the person keeps its id";
    for (TestDoor* door : {a1, a2, b1, b2, c2, c3, d4})
        EXPECT_EQ(door->GetScore(2), 10001.0f) << door->GetObjectId();
    EXPECT_EQ(d4->GetScore(1), 5.0f) << "another route id is not touched";
}

// ---- The cost search ---------------------------------------------------------------------------------------

TEST_F(PortalTest, TheCostToADoorSumsTheWalksBetweenDoorsPlusOneAPassage)
{
    EXPECT_EQ(Door::GetCostTo(a1, a1), 0.0f);
    const s16 route = a1->GetObjectData(6);
    EXPECT_NE(route, 0) << "the first question gives the door a route id";
    struct Case {
        TestDoor* to;
        f32 want;
    };
    // a1 -> a2: one tile and a passage; a2 -> c2 across room 2; c2 -> c3: a tile and a passage; a2 -> b2 along
    // room 2; a1 -> b1 within room 1, shorter than round through room 2.
    const f32 toA2 = Tiles(0, 1) + 1.0f;
    const f32 toC2 = toA2 + Tiles(5, 4) + 1.0f;
    const Case cases[] = {{a2, toA2},
                          {c2, toC2},
                          {c3, toC2 + Tiles(0, 1) + 1.0f},
                          {b2, toA2 + Tiles(10, 0) + 1.0f},
                          {b1, Tiles(10, 0) + 1.0f},
                          {d4, 10000.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(Door::GetCostTo(a1, c.to), c.want, kNear) << c.to->GetObjectId();
    EXPECT_EQ(a1->GetObjectData(6), route);
    EXPECT_EQ(Door::GetCostTo(d4, a1), 10000.0f) << "a door that leads nowhere reaches nothing";
    EXPECT_EQ(Door::GetCostTo(d4, d4), 0.0f);
    b1->SetObjectData(6, 12000);   // an id no score holds
    EXPECT_EQ(Door::GetCostTo(b1, b1), 10000.0f);
    EXPECT_EQ(b1->GetObjectData(6), 12000);
}

TEST_F(PortalTest, CostsAreKeptUntilTheNextWipe)
{
    const f32 before = Door::GetCostTo(a1, c3);
    *c2->GetPosition() = Centre(30, 10);   // the door moves without being placed: nothing is recomputed
    EXPECT_EQ(Door::GetCostTo(a1, c3), before);
    PortalScores::ResetAll(&module);
    EXPECT_GT(Door::GetCostTo(a1, c3), before + 10.0f);
}

// ---- Choosing a door --------------------------------------------------------------------------------------

TEST_F(PortalTest, APersonGoesThroughTheDoorWithTheShortestEstimate)
{
    RecordingPerson* person = MakePerson(20, 5, 2, 1);
    RecordingObject* bed = MakeThing(21, 14, 8, 2);
    ASSERT_TRUE(person && bed);
    PortalScores::BeginRoute(&module, person, bed);
    const s32 route = person->GetObjectData(6);
    EXPECT_EQ(PortalScores::ChooseDoor(&module, person, bed), static_cast<IDoor*>(a1));
    // Through A: to it, across, then from a2 to the bed (shorter than on to b2 or c2 first). Through B: to
    // it, across, from b2 to the bed.
    const f32 across = Tiles(0, 1) + 1.0f;
    EXPECT_NEAR(a1->GetScore(route), Tiles(0, 3) + across + Tiles(9, 2), kNear);
    EXPECT_NEAR(b1->GetScore(route), Tiles(10, 3) + across + Tiles(1, 2), kNear);
    EXPECT_EQ(a2->GetScore(route), 10001.0f) << "only the doors of the person's room are scored";
    *bed->GetPosition() = Centre(16, 8);
    PortalScores::BeginRoute(&module, person, bed);
    EXPECT_EQ(PortalScores::ChooseDoor(&module, person, bed), static_cast<IDoor*>(b1));
}

TEST_F(PortalTest, ADoorThatLeadsAwayFromTheTargetGetsNoEstimate)
{
    RecordingPerson* person = MakePerson(20, 10, 9, 2);   // beside c2, whose other side is the dead end room 3
    RecordingObject* chair = MakeThing(21, 5, 2, 1);
    ASSERT_TRUE(person && chair);
    PortalScores::BeginRoute(&module, person, chair);
    const s32 route = person->GetObjectData(6);
    EXPECT_EQ(PortalScores::ChooseDoor(&module, person, chair), static_cast<IDoor*>(a2));
    EXPECT_EQ(c2->GetScore(route), 10000.0f) << "from c3 room 1 is further than from c2";
    EXPECT_NEAR(a2->GetScore(route), Tiles(5, 3) + Tiles(0, 1) + 1.0f + Tiles(0, 3), kNear);
}

TEST_F(PortalTest, ADoorWithoutAPartnerInThePersonsRoomGetsNoEstimateAndIsNotChosen)
{
    TestDoor* lone = MakeDoor(9, 4, 4, 1);   // nearer the person than door A, but leads nowhere
    RecordingPerson* person = MakePerson(20, 5, 2, 1);
    RecordingObject* bed = MakeThing(21, 14, 8, 2);
    ASSERT_TRUE(lone && person && bed);
    PortalScores::BeginRoute(&module, person, bed);
    const s32 route = person->GetObjectData(6);
    EXPECT_EQ(PortalScores::ChooseDoor(&module, person, bed), static_cast<IDoor*>(a1));
    EXPECT_EQ(lone->GetScore(route), 10000.0f);
}

TEST_F(PortalTest, EstimatesAreCappedAndAFarRoomIsReachedThroughTheRoomsBetween)
{
    RecordingPerson* person = MakePerson(20, 5, 2, 1);
    RecordingObject* lamp = MakeThing(21, 10, 14, 3);
    RecordingObject* far = MakeThing(22, 10, 2000, 3);
    ASSERT_TRUE(person && lamp && far);
    PortalScores::BeginRoute(&module, person, lamp);
    EXPECT_EQ(PortalScores::ChooseDoor(&module, person, lamp), static_cast<IDoor*>(a1));
    PortalScores::BeginRoute(&module, person, far);
    EXPECT_NE(PortalScores::ChooseDoor(&module, person, far), nullptr);
    EXPECT_EQ(a1->GetScore(person->GetObjectData(6)), 1000.0f);
    RecordingObject* nowhere = MakeThing(23, 30, 31, 4);
    ASSERT_TRUE(nowhere);
    PortalScores::BeginRoute(&module, person, nowhere);
    EXPECT_EQ(PortalScores::ChooseDoor(&module, person, nowhere), nullptr) << "no door of room 1 leads to room 4";
    EXPECT_EQ(a1->GetScore(person->GetObjectData(6)), 10000.0f);
}

TEST_F(PortalTest, AComputedScoreBeatsAPassedDoorAndABlockedDoorIsNeverChosen)
{
    RecordingPerson* person = MakePerson(20, 5, 2, 1);
    RecordingObject* bed = MakeThing(21, 14, 8, 2);
    ASSERT_TRUE(person && bed);
    person->SetObjectData(6, 9);
    struct Case {
        f32 a, b;
        TestDoor* want;
    };
    const Case cases[] = {
        {1001.0f, 900.0f, b1},   {1001.0f, 1000.0f, b1},  {1001.0f, 1101.0f, a1},  {1002.0f, 1001.0f, b1},
        {1101.0f, 1101.0f, nullptr}, {10000.0f, 1101.0f, nullptr}, {0.0f, 0.0f, a1},
    };
    for (const Case& c : cases) {
        a1->SetScore(9, c.a);
        b1->SetScore(9, c.b);
        EXPECT_EQ(PortalScores::ChooseDoor(&module, person, bed), c.want ? static_cast<IDoor*>(c.want) : nullptr)
            << c.a << " " << c.b;
    }
}

TEST_F(PortalTest, WithoutARouteIdEveryScoreReadsZeroAndNoDoorIsChosen)
{
    RecordingPerson* person = MakePerson(20, 5, 2, 1);
    RecordingObject* bed = MakeThing(21, 14, 8, 2);
    ASSERT_TRUE(person && bed);
    a1->SetScore(1, 4.0f);
    EXPECT_EQ(a1->GetScore(0), 0.0f);
    EXPECT_EQ(PortalScores::ChooseDoor(&module, person, bed), nullptr);
    PortalScores::MarkDoorTaken(&module, person, a1);
    PortalScores::BlockDoor(&module, person, b1);
    PortalScores::SetAll(&module, 7.0f, 0);
    EXPECT_EQ(a1->GetScoreCount(), 1) << "nothing is written for route id 0";
    EXPECT_EQ(b1->GetScoreCount(), 0);
}

// ---- Passing through -------------------------------------------------------------------------------------

TEST_F(PortalTest, APassageMarksTheDoorAndItsPartnerAndASecondOneBlocksThem)
{
    RecordingPerson* person = MakePerson(20, 5, 2, 1);
    ASSERT_TRUE(person);
    person->SetObjectData(6, 3);
    PortalScores::MarkDoorTaken(&module, person, a1);
    EXPECT_EQ(a1->GetScore(3), 1001.0f);
    EXPECT_EQ(a2->GetScore(3), 1001.0f);
    PortalScores::MarkDoorTaken(&module, person, b2);   // counted from the marks of the person's room
    EXPECT_EQ(b2->GetScore(3), 1002.0f);
    EXPECT_EQ(b1->GetScore(3), 1002.0f);
    c2->SetScore(3, 1050.0f);   // a mark outside the person's room does not count
    PortalScores::MarkDoorTaken(&module, person, c3);
    EXPECT_EQ(c3->GetScore(3), 1003.0f);
    PortalScores::MarkDoorTaken(&module, person, a2);
    EXPECT_EQ(a1->GetScore(3), 1101.0f);
    EXPECT_EQ(a2->GetScore(3), 1101.0f);
    PortalScores::MarkDoorTaken(&module, person, a1);
    EXPECT_EQ(a1->GetScore(3), 1101.0f) << "a blocked door stays blocked";
}

TEST_F(PortalTest, BlockingADoorForgetsTheRestOfTheRouteButKeepsBlocksAndDeadEnds)
{
    RecordingPerson* person = MakePerson(20, 5, 2, 1);
    ASSERT_TRUE(person);
    person->SetObjectData(6, 2);
    struct Case {
        TestDoor* door;
        f32 before, after;
    };
    const Case cases[] = {{b1, 0.0f, 10001.0f}, {b2, 1100.0f, 10001.0f}, {c2, 1101.0f, 1101.0f},
                          {c3, 10000.0f, 10000.0f}, {d4, 250.5f, 10001.0f}};
    for (const Case& c : cases)
        c.door->SetScore(2, c.before);
    PortalScores::BlockDoor(&module, person, a1);
    EXPECT_EQ(a1->GetScore(2), 1101.0f);
    EXPECT_EQ(a2->GetScore(2), 1101.0f);
    for (const Case& c : cases)
        EXPECT_EQ(c.door->GetScore(2), c.after) << c.door->GetObjectId();
}

// ---- Travel distance ------------------------------------------------------------------------------------

TEST_F(PortalTest, TravelBetweenRoomsGoesThroughTheBestPairOfDoors)
{
    RecordingObject* chair = MakeThing(20, 5, 2, 1);
    RecordingObject* sofa = MakeThing(21, 10, 14, 3);
    RecordingObject* stool = MakeThing(22, 8, 2, 1);
    RecordingObject* box = MakeThing(23, 30, 32, 4);
    ASSERT_TRUE(chair && sofa && stool && box);
    // chair -> a1; a1 -> c3 through room 2; c3 -> sofa.
    const f32 passage = Tiles(0, 1) + 1.0f;
    const f32 want = Tiles(0, 3) + (passage + Tiles(5, 4) + 1.0f + passage) + Tiles(0, 3);
    EXPECT_NEAR(PortalScores::GetTravelDistance(&module, chair, sofa), want, kNear);
    EXPECT_NEAR(chair->GetTravelDistanceTo(sofa), want, kNear);
    EXPECT_EQ(chair->GetTravelDistanceTo(stool), Tiles(3, 0)) << "one room: the straight line";
    EXPECT_EQ(chair->GetTravelDistanceTo(box), 10000.0f);
    RecordingObject* shed = MakeThing(24, 1, 1, 5);   // a room without doors
    ASSERT_TRUE(shed);
    EXPECT_EQ(PortalScores::GetTravelDistance(&module, shed, chair), 10000.0f);
}

// ---- The dump --------------------------------------------------------------------------------------------

using dumptest::AppendCapture;

TEST_F(PortalTest, TheDumpAppendsEveryPortalsScoreForTheRouteId)
{
    AppendCapture::captured.clear();
    PortalScores::Dump(&module, 2);   // the host file service opens nothing: nothing happens
    EXPECT_TRUE(AppendCapture::captured.empty());
    // A writable device, chosen over the host opener for the file system's own device.
    AppendCapture::Attach("PortalScores.txt");
    a1->SetScore(2, 12.75f);
    a2->SetScore(2, 1101.0f);
    c2->SetScore(2, -3.5f);
    d4->doorPart = false;   // listed as a portal without the door-part flag
    RecordingObject* bed = MakeThing(20, 14, 8, 2);
    ASSERT_TRUE(bed);
    PortalScores::Dump(&module, 2);
    EXPECT_EQ(AppendCapture::opens, 1u);
    EXPECT_EQ(AppendCapture::captured, "Scores for route id 2\n"
                       "0001 : 12\n"
                       "0002 : 1101\n"
                       "0003 : 0\n"
                       "0004 : 0\n"
                       "0005 : -3\n"
                       "0006 : 0\n"
                       "0007 : 0 (no portal)\n"
                       "\n\n");
}

} // namespace portalscores_test

namespace portalscores_test {

// Every route id taken: one person and 9998 doors hold them all.
TEST_F(DoorTest, WithEveryRouteIdTakenNothingIsWrittenForRouteIdZero)
{
    heaptest::GiveMainHeap(12u << 20);   // room for ten thousand objects
    RecordingPerson* holder = MakePerson(1, 3, 3, 1);
    RecordingPerson* walker = MakePerson(2, 4, 3, 1);
    ASSERT_TRUE(holder && walker);
    holder->SetObjectData(6, 1);
    ObjectType* type = TypeWith({{10, 1}, {46, kPattern}}, 8);
    std::vector<TestDoor*> doors;
    for (s32 route = 2; route <= Door::kMaxRouteId; ++route) {
        TestDoor* door = new TestDoor(type, nullptr, &module);
        ASSERT_NE(module.AddObject(door, route + 1, 1), 0);
        door->InitAfterCreate();
        door->SetObjectData(6, s16(route));
        door->SetObjectData(29, 1);
        doors.push_back(door);
    }
    EXPECT_EQ(PortalScores::NewRouteId(&module), 0);
    EXPECT_TRUE(PortalScores::BeginRoute(&module, walker, holder));
    EXPECT_EQ(walker->GetObjectData(6), 0);
    EXPECT_EQ(PortalScores::ChooseDoor(&module, walker, holder), nullptr);

    walker->SetObjectData(6, 2);     // the walker takes the first door's id: every id is held again
    doors[0]->SetObjectData(6, 0);   // and the first door has none
    EXPECT_EQ(Door::GetCostTo(doors[0], doors[0]), 10000.0f) << "no id: unreachable, even from itself";
    EXPECT_EQ(doors[0]->GetObjectData(6), 0);
    for (TestDoor* door : {doors[0], doors[1], doors[2]})
        EXPECT_EQ(door->GetScoreCount(), 0) << "no score was written";
}

} // namespace portalscores_test
