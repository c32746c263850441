// Doors: the door the object module makes, the door component and partner, the scores a door keeps, the
// wall patterns it writes and restores, its placement rules, and its saved scores.
#include <gtest/gtest.h>

#include <vector>

#include "../../support/recon_bytes.h"
#include "door_fixture.h"
#include "simulator/core/recon.h"

namespace door_test {

using doortest::Centre;
using doortest::DoorTest;
using doortest::TestDoor;
using recontest::LE;

// ---- The door object ------------------------------------------------------------------------------------

TEST_F(DoorTest, TheModuleMakesADoorForAPortalPartAndItAnswersAsOne)
{
    recording::RemoveMakers();   // the module's own classes
    // Attribute 46 comes back as the wall pattern and 81 as the definition word, which is why both
    // get distinctive values here. The plain type below has neither, and its object must have no
    // door facet.
    ObjectType* portal = TypeWith({{10, 1}, {46, 3}, {81, 42}}, 8);
    ObjectType* table = TypeWith({{10, 1}}, 4);
    WorldObjectImpl* door = module.CreateObject(portal, nullptr);
    WorldObjectImpl* part = module.CreateObject(table, nullptr);
    ASSERT_TRUE(door && part);
    EXPECT_EQ(door->GetTypeTag(), 0x444F4F52u);   // 'DOOR'
    EXPECT_EQ(part->GetTypeTag(), 0x584D544Fu);   // 'XMTO'
    ASSERT_NE(DoorFacetOf(door), nullptr);
    EXPECT_EQ(DoorFacetOf(door)->GetDoor(), door);
    EXPECT_EQ(DoorFacetOf(door)->GetWallPattern(), 3);
    EXPECT_EQ(DoorFacetOf(door)->GetDefinitionWord81(), 42);
    EXPECT_EQ(DoorFacetOf(part), nullptr);
    EXPECT_NE(MultiTileFacetOf(door), nullptr) << "a door is a multi-tile part";
    EXPECT_TRUE(door->IsPortal());
    // Neither object was added to the module under an id, so the test deletes them itself.
    delete door;
    delete part;
}

TEST_F(DoorTest, ThePartnerIsTheNextDoorPartRoundTheGroup)
{
    // One group of three parts, of which the middle lacks the door-part flag, and one door
    // standing alone. The walk starts after the asking part, skips unflagged parts and wraps
    // round, so the middle part can still find a partner though it can't be one. A lone door gets
    // null, not itself.
    TestDoor* lead = MakeDoor(1, 5, 5, 1);
    TestDoor* middle = MakeDoor(2, 5, 6, 1, lead, 0, 1, false);   // not a door part
    TestDoor* last = MakeDoor(3, 5, 7, 2, lead, 0, 2);
    TestDoor* alone = MakeDoor(4, 9, 9, 1);
    ASSERT_TRUE(lead && middle && last && alone);
    EXPECT_EQ(lead->GetPartner(), static_cast<IDoor*>(last)) << "a part without the flag is passed over";
    EXPECT_EQ(last->GetPartner(), static_cast<IDoor*>(lead)) << "the walk wraps to the lead";
    EXPECT_EQ(middle->GetPartner(), static_cast<IDoor*>(last));
    EXPECT_EQ(alone->GetPartner(), nullptr);
    EXPECT_EQ(lead->GetWallPattern(), kPattern);
}

TEST_F(DoorTest, ScoresReadZeroOutsideTheirEntriesAndGrowWithNotComputed)
{
    TestDoor* door = MakeDoor(1, 5, 5, 1);
    ASSERT_TRUE(door);
    // Routes count from 1, so writing route 3 makes three entries; the two before it are filled
    // with 10001, the value for a score not yet computed. Reading past the entries gives 0
    // instead, which keeps a missing entry distinct from an uncomputed one.
    door->SetScore(3, 12.5f);
    EXPECT_EQ(door->GetScoreCount(), 3);
    struct Case {
        s32 route;
        f32 want;
    };
    const Case cases[] = {{0, 0.0f}, {-1, 0.0f}, {1, 10001.0f}, {2, 10001.0f}, {3, 12.5f}, {4, 0.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(door->GetScore(c.route), c.want) << "route " << c.route;
    // Valid routes are 1 to 9999. The values tried are the ones just outside, 0 and 10000, and two
    // far outside; none may write or grow the list.
    for (s32 route : {0, -5, 10000, 32767})
        door->SetScore(route, 1.0f);
    EXPECT_EQ(door->GetScoreCount(), 3) << "no write outside the route ids";
    door->SetScore(9999, 2.0f);
    EXPECT_EQ(door->GetScoreCount(), 9999);
}

// ---- Walls and placement ------------------------------------------------------------------------------------

struct PlaceCase {
    const char* name;
    TileWalls   walls;      // at the door's tile (5, 5)
    FinePoint   point;
    bool        allowed;
    // The refusal code expected in the global placement result, or 0 where placing is allowed and
    // nothing is written over the cleared result.
    s32         code;
};

TEST_F(DoorTest, ADoorStandsOnlyInAPlainWallAtATileCentre)
{
    const FinePoint centre = Centre(5, 5);
    const PlaceCase cases[] = {
        {"plain wall at the centre", Walls(0, 1, 0, 0), centre, true, 0},
        {"off the centre", Walls(0, 1, 0, 0), {centre.first + 3, centre.second}, false, 3},
        // On the corner the footprint crosses the plain wall line: the generic test's wall scan refuses first.
        {"on a tile corner", Walls(0, 1, 0, 0), {centre.first - 8, centre.second - 8}, false, 7},
        {"another door in the wall", Walls(0, 5, 0, 0), centre, false, 22},
        // The door asks for a wall on its edge 2 (wall-placement bit 1): the generic wall rule misses it.
        {"no wall on the door's edge", Walls(1, 0, 1, 1), centre, false, 6},
        {"both wrong: the wall counts first", Walls(0, 7, 0, 0), {centre.first + 1, centre.second}, false, 22},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The door is made away from the tile under test and only asked about it, so its own
        // position doesn't matter to the answer. Its edge is 0x2, the second argument of Walls,
        // and pattern 1 is plain wall.
        TestDoor* door = MakeDoor(1, 20, 20, 1);
        ASSERT_TRUE(door);
        rooms.SetTileWalls(TileLocation(5, 5, 1), c.walls);
        // The result is global: without this an allowed case would show the code of the refusal
        // before it.
        gPlacementResult.Clear();
        EXPECT_EQ(door->CanPlaceAt(c.point, 1, nullptr, -1), c.allowed);
        EXPECT_EQ(gPlacementResult.code, c.code);
        // Frees id 1 so that the next case can make its door under the same id.
        module.KillObject(1);
    }
}

TEST_F(DoorTest, APartAsksItsLeadAndTheGroupTestKeepsItsOwnCode)
{
    // The partner's offset is one tile in y, so asking it about (5, 6) puts the lead at (5, 5).
    // Both tiles then have to hold a plain wall on edge 0x2; the lead's tile has one from the
    // start, and only the partner's tile changes between the first two questions.
    auto [lead, partner] = MakeDoorPair(1, 20, 20, 1, 2);
    ASSERT_TRUE(lead && partner);
    rooms.SetTileWalls(TileLocation(5, 5, 1), Walls(0, 1, 0, 0));
    rooms.SetTileWalls(TileLocation(5, 6, 1), Walls(0, 3, 0, 0));   // under the partner: not plain
    EXPECT_FALSE(partner->CanPlaceAt(Centre(5, 6), 1, nullptr, -1));
    EXPECT_EQ(gPlacementResult.code, 22);
    rooms.SetTileWalls(TileLocation(5, 6, 1), Walls(0, 1, 0, 0));
    gPlacementResult.Clear();
    EXPECT_TRUE(partner->CanPlaceAt(Centre(5, 6), 1, nullptr, -1)) << "the lead is tested at (5, 5)";
    EXPECT_FALSE(lead->CanPlaceAt(Centre(5, 5), 1, lead, 0));
    EXPECT_EQ(gPlacementResult.code, 16) << "a group never goes into a container";
    // Column 38 is the last of the 39 and already counts as off the lot for placing. Pattern 9
    // would be refused with 22 if the wall were looked at, so code 1 shows which test runs first.
    rooms.SetTileWalls(TileLocation(38, 5, 1), Walls(0, 9, 0, 0));
    EXPECT_FALSE(lead->CanPlaceAt(Centre(38, 5), 1, nullptr, -1));
    EXPECT_EQ(gPlacementResult.code, 1) << "off the lot before any wall is read";
}

TEST_F(DoorTest, PlacingMarksTheWallEdgesAndRemovingPutsPlainWallBack)
{
    auto [lead, partner] = MakeDoorPair(1, 20, 20, 1, 2);
    ASSERT_TRUE(lead && partner);
    // The lead's tile has plain wall on edges 0x1 and 0x2, to show that the neighbouring edge
    // keeps its pattern. The partner's tile has wall on edge 0x4 alone, so neither marking nor
    // restoring may create one on 0x2.
    rooms.SetTileWalls(TileLocation(5, 5, 1), Walls(1, 1, 0, 0));
    rooms.SetTileWalls(TileLocation(5, 6, 1), Walls(0, 0, 1, 0));   // no wall on the partner's edge
    lead->PlaceAt(Centre(5, 5), 1, nullptr, -1);
    EXPECT_EQ(EdgePattern(5, 5, 1), kPattern);
    EXPECT_EQ(EdgePattern(5, 5, 0), 1) << "only the door's edge";
    EXPECT_EQ(EdgePattern(5, 6, 1), 0) << "an edge without a wall stays without one";
    // Only the lead was placed; the partner leaves column 20 because the group moves together.
    EXPECT_EQ(partner->GetPosition()->first, Centre(5, 6).first);

    lead->RemoveFromWorld();
    EXPECT_EQ(EdgePattern(5, 5, 1), 1);
    EXPECT_EQ(EdgePattern(5, 6, 1), 0);
}

TEST_F(DoorTest, TheWallEdgeTurnsWithTheFacingAndTheEdgeRingIsLeftAlone)
{
    TestDoor* door = MakeDoor(1, 20, 20, 1);
    ASSERT_TRUE(door);
    // Directions count in eighths of a turn, so 2 is a quarter. EdgePattern takes the edge's
    // index, not its bit: edge 0x4 is index 2 and edge 0x2 is index 1.
    door->SetObjectData(1, 2);   // a quarter turn: edge 0x2 becomes 0x4
    rooms.SetTileWalls(TileLocation(7, 7, 1), Walls(1, 1, 1, 1));
    *door->GetPosition() = Centre(7, 7);
    door->MarkWallEdges();
    EXPECT_EQ(EdgePattern(7, 7, 2), kPattern);
    EXPECT_EQ(EdgePattern(7, 7, 1), 1);

    // The same facing and the same plain walls as before, so the column is the one thing that can
    // keep edge 0x4 from being marked.
    rooms.SetTileWalls(TileLocation(0, 7, 1), Walls(1, 1, 1, 1));
    *door->GetPosition() = Centre(0, 7);
    door->MarkWallEdges();
    EXPECT_EQ(EdgePattern(0, 7, 2), 1) << "the outermost column is never marked";
}

TEST_F(DoorTest, PlacingOrRemovingAnyDoorWipesEveryScoreOfEveryDoor)
{
    TestDoor* other = MakeDoor(1, 20, 20, 1);
    TestDoor* door = MakeDoor(2, 20, 22, 1);
    ASSERT_TRUE(other && door);
    rooms.SetTileWalls(TileLocation(5, 5, 1), Walls(0, 1, 0, 0));
    // Sets scores on both doors, growing the first to four entries and the second to two. The
    // values used, 3 and 1101, differ from 10001, so an entry that was not wiped stands out.
    auto score = [&](f32 value) {
        other->SetScore(1, value);
        other->SetScore(4, value);
        door->SetScore(2, value);
    };
    // Wiping resets entries to 10001 but doesn't drop them: a door whose list had been emptied
    // would read 0 and fail here. The first door is never placed or removed itself, so its entries
    // show that the wipe reaches beyond the door that changed.
    auto wiped = [&] {
        return other->GetScore(1) == 10001.0f && other->GetScore(4) == 10001.0f && door->GetScore(2) == 10001.0f &&
               door->GetScore(1) == 10001.0f;
    };
    score(3.0f);
    door->PlaceAt(Centre(5, 5), 1, nullptr, -1);
    EXPECT_TRUE(wiped()) << "placing";
    score(1101.0f);
    door->RemoveFromWorld();
    EXPECT_TRUE(wiped()) << "removing";
}

TEST_F(DoorTest, RecordsBeforeVersion52RewriteTheWallPatternsAfterLoading)
{
    struct Case {
        s32 version;
        u16 want;
    };
    // Versions 51 and 52 are the two sides of the limit. From 52 on the wall keeps the plain
    // pattern set just below, because loading leaves it alone.
    for (const Case& c : {Case{20, kPattern}, Case{51, kPattern}, Case{52, 1}, Case{97, 1}}) {
        SCOPED_TRACE(c.version);
        TestDoor* door = MakeDoor(1, 5, 5, 1);
        ASSERT_TRUE(door);
        rooms.SetTileWalls(TileLocation(5, 5, 1), Walls(0, 1, 0, 0));
        door->AfterLoad(c.version, false);
        EXPECT_EQ(EdgePattern(5, 5, 1), c.want);
        module.KillObject(1);
    }
}

// ---- Saved scores ----------------------------------------------------------------------------------------

struct Pass {
    s32  error;
    // Bytes read from the record. Kept beside the corrupt mark because a bad count stops the
    // reading early without being the same thing as a stream error.
    u32  position;
    bool corrupt;
};

// Streams the bytes into the door's scores and returns the stream's end state. The stream works on
// a local copy, which must live until the results are taken; they are plain values, so nothing
// points into it afterwards.
Pass LoadScores(Door& door, const std::vector<u8>& bytes, s32 version)
{
    std::vector<u8> copy = bytes;
    Recon recon;
    recon.Init(copy.data(), u32(copy.size()), Recon::kLoad);
    door.StreamScores(&recon, version);
    return {recon.GetError(), recon.GetPosition(), door.IsRecordCorrupt()};
}

TEST_F(DoorTest, StoredScoresLoadByRecordVersion)
{
    // A count of three and the floats 1.5, 10001 and -42, 16 bytes in all. Read as whole numbers
    // the same words would be huge, so a version that kept them would not yield the zeros expected
    // below.
    const std::vector<u8> three = LE().u32v(3).u32v(0x3FC00000).u32v(0x461C4400).u32v(0xC2280000).bytes;
    struct Case {
        s32 version;
        u32 consumed;
        std::vector<f32> want;
    };
    const Case cases[] = {
        {14, 0, {}},                                  // no scores in the record
        {15, 16, {0.0f, 0.0f, 0.0f}},                 // whole numbers read and dropped
        {20, 16, {0.0f, 0.0f, 0.0f}},
        {37, 16, {0.0f, 0.0f, 0.0f}},
        {38, 16, {1.5f, 10001.0f, -42.0f}},           // the floats themselves
        {97, 16, {1.5f, 10001.0f, -42.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TestDoor* door = MakeDoor(1, 5, 5, 1);
        ASSERT_TRUE(door);
        const Pass pass = LoadScores(*door, three, c.version);
        EXPECT_EQ(pass.error, 0);
        EXPECT_EQ(pass.position, c.consumed);
        // The count has to be checked on its own: an entry of 0 and a missing entry both read as
        // 0.
        ASSERT_EQ(door->GetScoreCount(), s32(c.want.size()));
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(door->GetScore(s32(i) + 1), c.want[i]);
        module.KillObject(1);
    }
}

TEST_F(DoorTest, AStoredCountIsCutOrGrownAndOneBeyondTheRouteIdsMarksTheRecordCorrupt)
{
    TestDoor* door = MakeDoor(1, 5, 5, 1);
    ASSERT_TRUE(door);
    // Five entries before loading, so the stored count of one has to shrink the list. The record
    // is 4 bytes of count and 4 of float, 0x40000000 being 2.0.
    door->SetScore(5, 3.0f);
    const Pass cut = LoadScores(*door, LE().u32v(1).u32v(0x40000000).bytes, 97);
    EXPECT_EQ(cut.position, 8u);
    EXPECT_EQ(door->GetScoreCount(), 1);
    EXPECT_EQ(door->GetScore(1), 2.0f);
    EXPECT_FALSE(cut.corrupt);

    // The count is checked before the list is resized or a score is read: the position stays at 4
    // and the single entry from the load above survives.
    const Pass tooMany = LoadScores(*door, LE().u32v(10000).u32v(0x40000000).bytes, 97);
    EXPECT_TRUE(tooMany.corrupt);
    EXPECT_EQ(tooMany.position, 4u) << "nothing read after the count";
    EXPECT_EQ(door->GetScoreCount(), 1) << "the door keeps what it had";

    TestDoor* most = MakeDoor(2, 5, 5, 1);
    ASSERT_TRUE(most);
    // The largest count that is accepted, with no floats after it. The list is grown to it first
    // and the reading fails afterwards, so the entries exist while the stream carries the error.
    const Pass short9999 = LoadScores(*most, LE().u32v(9999).bytes, 97);
    EXPECT_FALSE(short9999.corrupt) << "9999 is a route id's worth";
    EXPECT_EQ(most->GetScoreCount(), 9999);
    EXPECT_NE(short9999.error, 0) << "a short record is the stream's error";
}

TEST_F(DoorTest, SavedScoresLoadBackAndMeasureAsTheySave)
{
    TestDoor* door = MakeDoor(1, 5, 5, 1);
    TestDoor* again = MakeDoor(2, 5, 5, 1);
    ASSERT_TRUE(door && again);
    door->SetScore(2, 7.25f);
    door->SetScore(4, 1101.0f);
    // Larger than needed, with a filler byte. Four scores take 4 + 4 * 4 = 20 bytes, and the
    // buffer is cut to that size before loading so the load sees just what was saved.
    std::vector<u8> bytes(64, 0xEE);
    Recon save;
    save.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
    door->StreamScores(&save, 97);
    Recon measure;
    // A measuring stream has no buffer, but the same method runs over it and advances its
    // position. Save and measure must agree, or a buffer sized by measuring would not fit the
    // record.
    measure.InitMeasure();
    door->StreamScores(&measure, 97);
    EXPECT_EQ(save.GetPosition(), 20u);
    EXPECT_EQ(measure.GetPosition(), save.GetPosition());
    bytes.resize(save.GetPosition());
    LoadScores(*again, bytes, 97);
    ASSERT_EQ(again->GetScoreCount(), 4);
    for (s32 route = 1; route <= 4; ++route)
        EXPECT_EQ(again->GetScore(route), door->GetScore(route)) << route;
}

TEST_F(DoorTest, TheWholeRecordCarriesTheGroupFieldsThenTheScores)
{
    auto [lead, partner] = MakeDoorPair(1, 5, 5, 1, 2);
    ASSERT_TRUE(lead && partner);
    // Saving the partner instead of the lead gives the group fields something to prove: the lead
    // they name is another object. The score for route 3 also creates entries 1 and 2 as 10001,
    // the two 0x461C4400 words in the tail.
    partner->SetScore(3, 42.5f);
    std::vector<u8> bytes(2048, 0);
    Recon save;
    save.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
    partner->Stream(&save, 97, false);
    ASSERT_EQ(save.GetError(), 0);
    bytes.resize(save.GetPosition());
    // The scores close the record: the count, then three floats.
    const std::vector<u8> tail(bytes.end() - 16, bytes.end());
    EXPECT_EQ(tail, LE().u32v(3).u32v(0x461C4400).u32v(0x461C4400).u32v(0x422A0000).bytes);

    // A door that leads itself, so a lead equal to the first door afterwards can come only from
    // the loaded record. The end position must equal the record's size, which catches a field that
    // is saved but not loaded.
    TestDoor* again = MakeDoor(3, 9, 9, 1);
    ASSERT_TRUE(again);
    Recon load;
    load.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    again->Stream(&load, 97, false);
    EXPECT_EQ(load.GetError(), 0);
    EXPECT_EQ(load.GetPosition(), bytes.size());
    EXPECT_FALSE(again->IsRecordCorrupt());
    EXPECT_EQ(again->GetLeadPart(), lead) << "the group fields came first";
    ASSERT_EQ(again->GetScoreCount(), 3);
    EXPECT_EQ(again->GetScore(3), 42.5f);
}

} // namespace door_test
