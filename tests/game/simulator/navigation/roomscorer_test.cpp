// Room scoring on its own: the score and light of a room from its counts, the counting of a tile's walls,
// the split-tile map, room lookups, groups, colours, resets, the region cache and occupancy.
#include "simulator/navigation/roomscorer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../world/worldglobals_fixture.h"
#include "simulator/world/simulatorstartup.h"
#include "simulator/world/worldglobals.h"

namespace roomscorer_test {

// A scorer, simulation globals (day unless a test changes global 4) and the simulator's light state, and a
// recorder of broadcasts.
class RoomScorerTest : public testing::Test {
protected:
    // The fixture's members already exist when this runs, so the scorer has made itself active
    // before the heap and the world pointers are set. A test may make rooms only after this point.
    void SetUp() override
    {
        heaptest::GiveMainHeap();   // region caches take their storage from MainHeap
        globals.Init();
        // Period 0 is day, where outdoor light counts in full and the outdoor score gets no bonus
        // or penalty. Tests that loop over phases overwrite it.
        globals.SetGlobal(kGlobalPeriod, 0);
        gWorldGlobals = &globals;
        gSimulatorLightState = &light;
    }
    // The pointers refer to members of this fixture, which are destroyed after this returns, so
    // they are cleared while the objects still exist. The region fill is static to Room and would
    // otherwise carry over into the next test.
    void TearDown() override
    {
        gWorldGlobals = nullptr;
        gSimulatorLightState = nullptr;
        Room::SetRegionFill(nullptr);
    }

    // A room of `tiles` tiles in a row; with two or more it is indoors (no tile names its room).
    Room* MakeRoom(u16 id, s32 tiles)
    {
        // An existing record with this id is reused with its tiles kept, so calling this twice for
        // one id would add to its tiles. Rooms made here also share the tiles from (1, 1) on, so
        // tests of tile lookups use other tiles.
        Room* room = scorer.GetOrCreateRoom(id);
        EXPECT_NE(room, nullptr);
        for (s32 i = 0; i < tiles; ++i)
            room->AddTile(TileLocation(1 + i, 1, 1));
        return room;
    }

    // Declared before the scorer, so the globals and the light state are destroyed after it.
    WorldGlobals        globals;
    SimulatorLightState light;
    RoomScorer          scorer;
    MessageRecorder     recorder;
};

// Counts are written straight into a room, so a case tests the arithmetic alone and needs no tiles
// or objects to match. Floor is counted in halves: 120 halves are 60 tiles.
struct ScoreCase {
    const char* what;
    RoomCounts  counts;
    f32         score;
};

// The expected values fit a sum of five parts: area - 30 with a top of 30, light * 40 - 20, floor
// and walls at 40 * covered fraction - 40 each, and impact * 10 / area with that area held in
// 10..45. The bare 60 tile room gives 30 - 20 - 40 - 40 = -70. With 20 tiles, all covered and
// impact 30, it is -10 - 20 + 15 = -15.
TEST_F(RoomScorerTest, AnIndoorRoomAddsItsAreaLightImpactFloorAndWallScoresClampedToAHundred)
{
    auto counts = [](s32 halves, s32 coveredHalves, s32 walls, s32 coveredWalls, s32 impact, s32 lamp) {
        RoomCounts c;
        c.floorHalves = halves;
        c.coveredFloorHalves = coveredHalves;
        c.walls = walls;
        c.coveredWalls = coveredWalls;
        c.impact = impact;
        c.lampLight = lamp;
        return c;
    };
    const ScoreCase cases[] = {
        {"a bare 6 x 10 room", counts(120, 0, 32, 0, 0, 0), -70.0f},
        {"the same at area 80: the area score stays 30", counts(160, 0, 36, 0, 0, 0), -70.0f},
        {"area 30, floor and walls covered", counts(60, 60, 20, 20, 0, 0), -20.0f},
        {"impact 30 in 5 tiles is divided by 10", counts(10, 10, 8, 8, 30, 0), -25.0f - 20.0f + 30.0f},
        {"impact 30 in 20 tiles is divided by 20", counts(40, 40, 12, 12, 30, 0), -10.0f - 20.0f + 15.0f},
        {"impact 30 in 100 tiles is divided by 45", counts(200, 200, 40, 40, 30, 0),
         30.0f - 20.0f + 300.0f / 45.0f},
        {"half the floor and three walls in four covered", counts(120, 60, 32, 24, 0, 0), 30.0f - 20.0f - 20.0f - 10.0f},
        {"a high impact stops at 100", counts(120, 120, 32, 32, 500, 0), 100.0f},
        {"a low impact stops at -100", counts(120, 120, 32, 32, -500, 0), -100.0f},
        {"no counted walls: the wall fraction is 0", counts(120, 120, 0, 0, 0, 0), 30.0f - 20.0f - 40.0f},
        {"one floor half: area 0, no light from lamps", counts(1, 1, 0, 0, 0, 100), -30.0f - 20.0f - 40.0f},
        {"no floor at all: -130, held at -100", counts(0, 0, 0, 0, 0, 0), -100.0f},
    };
    // Two tiles make the room indoor. Its tiles play no part in the score here, since the counts
    // are replaced for each case.
    Room* room = MakeRoom(1, 2);
    for (const ScoreCase& c : cases) {
        // The whole record is replaced, so nothing of the previous case is left. Score() works
        // from these counts and does not recount the tiles.
        room->GetCounts() = c.counts;
        room->Score();
        EXPECT_NEAR(room->GetScore(), c.score, 1e-4f) << c.what;
        EXPECT_FALSE(room->IsOutdoors()) << c.what;
        // The one row with lamp light has a single floor half, which is area 0 in whole tiles.
        // Light is shared out over the area, so such a room must come out dark instead of dividing
        // by zero.
        if (c.counts.lampLight == 0 || c.counts.floorHalves < 2) {
            EXPECT_EQ(room->GetLight(), 0.0f) << c.what;
        }
    }
}

// Window and lamp light are sums over the room's objects. Both are spread over the floor as amount
// * 0.3 / area, so in 60 tiles a lamp sum of 100 gives 0.5.
struct LightCase {
    const char* what;
    s16         phase;         // simulation global 4
    f32         intensity;     // the outdoor light intensity
    s32         halves;
    s32         window;
    s32         lamp;
    f32         light;
};

// The window part is multiplied by the daylight and then capped at it. The daylight is the outdoor
// intensity, halved in phases 1 and 3 and zero in phase 2. A window sum of 1000 in 60 tiles at
// intensity 0.8 is 5 * 0.8 = 4, capped to 0.8. Lamps are added after the cap, which is how
// twilight at 0.5 plus a lamp at 0.5 reaches 1.
TEST_F(RoomScorerTest, LightIsWindowsUpToTheDaylightPlusLampsWithTheEndsSnapped)
{
    const LightCase cases[] = {
        {"a lamp just under 0.01 gives 0", 0, 0.0f, 62, 0, 1, 0.0f},          // 0.3 / 31
        {"a lamp at 0.0107 stays", 0, 0.0f, 56, 0, 1, 0.3f / 28.0f},
        {"a lamp at 0.995 gives 1", 0, 0.0f, 120, 0, 199, 1.0f},
        {"a lamp at 0.5", 0, 0.0f, 120, 0, 100, 0.5f},
        {"windows without outdoor light give nothing", 0, 0.0f, 120, 1000, 0, 0.0f},
        {"windows by day", 0, 1.0f, 120, 100, 0, 0.5f},
        {"windows by day stop at the daylight", 0, 0.8f, 120, 1000, 0, 0.8f},
        {"windows at dawn or dusk get half the daylight", 1, 1.0f, 120, 1000, 0, 0.5f},
        {"the other twilight phase", 3, 1.0f, 120, 1000, 0, 0.5f},
        {"windows at night get none; lamps still shine", 2, 1.0f, 120, 1000, 100, 0.5f},
        {"an unknown phase counts as day", 7, 0.6f, 120, 1000, 0, 0.6f},
        {"windows by day scale with the daylight", 0, 0.5f, 120, 100, 0, 0.25f},
        {"capped windows plus a lamp reach 1", 1, 1.0f, 120, 1000, 100, 1.0f},
    };
    Room* room = MakeRoom(1, 2);
    for (const LightCase& c : cases) {
        // Phase and intensity are set before Score(), because the room's light is worked out there
        // and GetLight() returns the stored result.
        globals.SetGlobal(kGlobalPeriod, c.phase);
        light.outdoorLightIntensity = c.intensity;
        RoomCounts counts;
        counts.floorHalves = c.halves;
        counts.coveredFloorHalves = c.halves;
        // One bare wall fixes the wall part at -40, and the fully covered floor makes the floor
        // part 0. What varies between cases is then the area and the light.
        counts.walls = 1;
        counts.windowLight = c.window;
        counts.lampLight = c.lamp;
        room->GetCounts() = counts;
        room->Score();
        EXPECT_NEAR(room->GetLight(), c.light, 1e-6f) << c.what;
        // The rest of the score is that of a floored room of that area with one bare wall; the light adds
        // its share.
        const f32 area = f32(c.halves / 2);
        // For area 60 and light 0.5 this is 30 - 20 + 20 - 40 = -10. The areas in the table stay
        // at 60 or below, so the cap on the area part does not show here and the sum stays inside
        // -100..100.
        EXPECT_NEAR(room->GetScore(), area - 30.0f - 20.0f + c.light * 40.0f - 40.0f, 1e-4f) << c.what;
    }
}

// An outdoor room scores good objects + 2 * impact: 7 + 2 * 12 = 31. The rows 300 and -200 lie
// outside the range an indoor room is held to. Floor, walls and lamps do not enter.
TEST_F(RoomScorerTest, AnOutdoorRoomScoresGoodObjectsAndImpactUnclampedWithTheDaylightAsItsLight)
{
    struct Case {
        s32 good;
        s32 impact;
        f32 score;
    };
    const Case cases[] = {{7, 12, 31.0f}, {300, 0, 300.0f}, {0, -100, -200.0f}, {0, 0, 0.0f}};
    Room* room = MakeRoom(4, 1);
    // A single tile that names no room makes the room outdoors. If this failed, the cases below
    // would run through the indoor formula.
    ASSERT_TRUE(room->IsOutdoors());
    globals.SetGlobal(kGlobalPeriod, 1);
    light.outdoorLightIntensity = 0.75f;
    for (const Case& c : cases) {
        RoomCounts counts;
        counts.floorHalves = 2;
        counts.goodObjects = c.good;
        counts.impact = c.impact;
        counts.lampLight = 500;   // lamps do not light the outdoors
        room->GetCounts() = counts;
        room->Score();
        EXPECT_EQ(room->GetScore(), c.score) << c.good << " " << c.impact;
        // Phase 1 halves the intensity: 0.75 / 2 = 0.375. These values are exact in binary
        // floating point, so the test compares them without a tolerance.
        EXPECT_EQ(room->GetLight(), 0.375f);
    }
}

// Three rooms of 31 sum to 93, and 93 / 3 = 31 by day. Phases 1 and 3 then take off 20 and phase 2
// takes off 50, while the unknown phase 5 counts as day.
TEST_F(RoomScorerTest, TheOutdoorScoreIsTheOutdoorRoomsOverTheDivisorPlusThePhaseBonus)
{
    struct Case {
        s16 phase;
        f32 score;
    };
    const Case cases[] = {{0, 31.0f}, {1, 11.0f}, {2, -19.0f}, {3, 11.0f}, {5, 31.0f}};
    for (u16 id : {2, 3, 5}) {
        Room* room = MakeRoom(id, 1);
        room->GetCounts().goodObjects = 7;
        room->GetCounts().impact = 12;
        room->Score();
        room->SetDirty(false);   // kept as scored: the rescore only sums them
    }
    // An indoor room stands beside the outdoor ones to show that its score stays out of the
    // outdoor sum, while its 6 floor halves give the indoor area of 3 tiles.
    Room* indoor = MakeRoom(9, 3);
    indoor->GetCounts().floorHalves = 6;
    indoor->Score();
    indoor->SetDirty(false);
    for (const Case& c : cases) {
        globals.SetGlobal(kGlobalPeriod, c.phase);
        // No room is dirty, yet the totals are worked out afresh, so a change of phase reaches the
        // outdoor score without marking any room.
        scorer.RescoreDirtyRooms();
        EXPECT_EQ(scorer.GetOutdoorScoreSum(), 93.0f) << c.phase;
        EXPECT_EQ(scorer.GetOutdoorScore(), c.score) << c.phase;
        EXPECT_EQ(globals.GetGlobal(kGlobalIndoorArea), 3) << "only the indoor room's area";
    }

    // The outdoor score is clamped, the rooms' own scores are not.
    for (u16 id : {2, 3, 5}) {
        Room* room = scorer.FindRoom(id);
        room->GetCounts().goodObjects = 200;
        room->Score();
        // A dirty room would be counted again from its tiles by the next rescore, and the 200 good
        // objects written by hand would be lost.
        room->SetDirty(false);
    }
    globals.SetGlobal(kGlobalPeriod, 0);
    scorer.RescoreDirtyRooms();
    EXPECT_EQ(scorer.FindRoom(2)->GetScore(), 224.0f);
    // Each room has 200 + 2 * 12 = 224, so the average is 224 as well. The clamp to 100 applies to
    // the result and not to the rooms that went into it.
    EXPECT_EQ(scorer.GetOutdoorScore(), 100.0f);
}

// The expected record fills just the four fields named below. The objects' counts are not
// compared, because counting walls is a step of its own.
struct WallCase {
    const char*   what;
    RoomTileWalls walls;
    bool          floorCovered;
    RoomCounts    counted;   // floor halves, covered halves, walls, covered walls
};

// Bit i of `edges` says that edge i exists and index i of both lists belongs to it. Entries left
// out keep the value of a default record, so a case names the edges up to the last one it needs.
RoomTileWalls Straight(u32 edges, std::vector<u16> patterns, std::vector<u16> second = {})
{
    RoomTileWalls w;
    w.edges = edges;
    for (size_t i = 0; i < patterns.size(); ++i)
        w.edgePattern[i] = patterns[i];
    for (size_t i = 0; i < second.size(); ++i)
        w.secondSide[i] = second[i];
    return w;
}

// The lists are indexed from 0 while the case names count sides from 1, so {0, 6} puts covering 6
// on side 2. `edge` is the bit 0x10 or 0x20 and selects which diagonal the tile has.
RoomTileWalls Diagonal(u32 edge, u16 pattern, std::vector<u16> faces, std::vector<u16> floors)
{
    RoomTileWalls w;
    w.edges = edge;
    w.diagonalPattern = pattern;
    for (size_t i = 0; i < faces.size(); ++i)
        w.diagonalSide[i] = faces[i];
    for (size_t i = 0; i < floors.size(); ++i)
        w.floorForSide[i] = floors[i];
    return w;
}

RoomCounts Counted(s32 halves, s32 coveredHalves, s32 walls, s32 coveredWalls)
{
    RoomCounts c;
    c.floorHalves = halves;
    c.coveredFloorHalves = coveredHalves;
    c.walls = walls;
    c.coveredWalls = coveredWalls;
    return c;
}

// A tile without a diagonal has two floor halves that are covered together. With a diagonal the
// room owns one half, and its covering comes from the two sides the room can face: 2 and 4 for bit
// 0x10, 1 and 3 for bit 0x20. A wall counts when its edge bit is set and its kind is in the wall
// set, and it is covered when its second side is not 0.
TEST_F(RoomScorerTest, ATileCountsItsFloorHalvesWallsAndWhatCoversThem)
{
    const WallCase cases[] = {
        {"no walls, bare floor", {}, false, Counted(2, 0, 0, 0)},
        {"no walls, covered floor", {}, true, Counted(2, 2, 0, 0)},
        {"a plain wall on edge 1", Straight(0x1, {1}), false, Counted(2, 0, 1, 0)},
        {"a wall covered on its second side", Straight(0x2, {0, 3}, {0, 5}), true, Counted(2, 2, 1, 1)},
        {"a kind outside the wall set", Straight(0x4, {0, 0, 4}, {0, 0, 7}), false, Counted(2, 0, 0, 0)},
        {"four edges, two covered", Straight(0xF, {1, 22, 23, 15}, {0, 9, 0, 2}), false, Counted(2, 0, 4, 2)},
        {"a pattern without its edge bit", Straight(0x1, {1, 1, 1, 1}), false, Counted(2, 0, 1, 0)},
        {"diagonal 16 covered towards side 2", Diagonal(0x10, 1, {0, 6}, {}), false, Counted(1, 0, 1, 1)},
        {"diagonal 16 covered towards side 4", Diagonal(0x10, 1, {0, 0, 0, 6}, {}), false, Counted(1, 0, 1, 1)},
        {"diagonal 16 is not covered by side 1 or 3", Diagonal(0x10, 1, {6, 0, 6}, {2, 0, 2}), true,
         Counted(1, 0, 1, 0)},
        {"diagonal 16 with a floor towards side 4", Diagonal(0x10, 1, {}, {0, 0, 0, 3}), false, Counted(1, 1, 1, 0)},
        {"diagonal 32 covered towards side 3", Diagonal(0x20, 5, {0, 0, 6}, {}), false, Counted(1, 0, 1, 1)},
        {"diagonal 32 with a floor towards side 1", Diagonal(0x20, 5, {}, {8}), false, Counted(1, 1, 1, 0)},
        {"diagonal 32 is not covered by side 2 or 4", Diagonal(0x20, 5, {0, 6, 0, 6}, {0, 3, 0, 3}), false,
         Counted(1, 0, 1, 0)},
        {"a diagonal of a kind outside the set", Diagonal(0x20, 4, {6, 6, 6, 6}, {1}), false, Counted(1, 1, 0, 0)},
        {"a diagonal ignores the tile's floor covering", Diagonal(0x10, 0, {}, {}), true, Counted(1, 0, 0, 0)},
    };
    for (const WallCase& c : cases) {
        // A new room for each case, since CountTileWalls adds to the counts it finds. A room built
        // directly like this is not in the scorer's table.
        Room room(1, &scorer);
        room.CountTileWalls(c.walls, c.floorCovered);
        const RoomCounts& got = room.GetCounts();
        EXPECT_EQ(got.floorHalves, c.counted.floorHalves) << c.what;
        EXPECT_EQ(got.coveredFloorHalves, c.counted.coveredFloorHalves) << c.what;
        EXPECT_EQ(got.walls, c.counted.walls) << c.what;
        EXPECT_EQ(got.coveredWalls, c.counted.coveredWalls) << c.what;
    }
}

// The same set decides for straight and diagonal walls. Every kind from 0 to 39 is tried, so
// adding a kind in that range to either path without the other fails here.
TEST_F(RoomScorerTest, OnlyTheWallSetsKindsCountAsWalls)
{
    const std::vector<u16> wallKinds = {1, 3, 5, 6, 7, 8, 9, 15, 22, 23};
    for (u16 kind = 0; kind < 40; ++kind) {
        Room straight(1, &scorer);
        straight.CountTileWalls(Straight(0x8, {0, 0, 0, kind}), false);
        Room diagonal(2, &scorer);
        diagonal.CountTileWalls(Diagonal(0x20, kind, {}, {}), false);
        const s32 expected = std::find(wallKinds.begin(), wallKinds.end(), kind) != wallKinds.end() ? 1 : 0;
        EXPECT_EQ(straight.GetCounts().walls, expected) << kind;
        EXPECT_EQ(diagonal.GetCounts().walls, expected) << kind;
    }
}

// The category chooses the counter: 4 a lamp, 8 a window, 2 a person. Bit 0x400 of the light flags
// marks a light source, and without it neither the amount nor the position is taken.
TEST_F(RoomScorerTest, EachObjectCountsByCategoryLightAndFields)
{
    RoomObjectFacts lamp;
    lamp.category = 4;
    lamp.lightFlags = 0x401;
    lamp.lightAmount = 60;
    lamp.lightType = 1;
    lamp.lightPosition = {3.0f, 5.5f, 4.5f};
    lamp.impact = 2;
    lamp.field39 = 5;
    lamp.kind = 4;
    RoomObjectFacts window = lamp;
    window.category = 8;
    window.lightAmount = 40;
    window.kind = 6;
    RoomObjectFacts person;
    person.category = 2;
    person.impact = -3;
    person.field39 = -1;
    person.kind = 7;
    // It still counts as a light source although it adds no light, which is why lightSources is 2
    // while lampLight stays 60. Light type 2 keeps its position out of the list.
    RoomObjectFacts darkLamp = lamp;   // a light source without light
    darkLamp.lightAmount = 0;
    darkLamp.lightType = 2;
    darkLamp.kind = 5;
    RoomObjectFacts notALight = lamp;  // a light amount without the light-source bit
    // 0x3FF sets every bit below 0x400, so the amount of 60 must be ignored for want of that
    // single bit. The other fields still count.
    notALight.lightFlags = 0x3FF;
    notALight.kind = 8;

    Room room(1, &scorer);
    for (const RoomObjectFacts& object : {lamp, window, person, darkLamp, notALight})
        room.CountObject(object);
    const RoomCounts& c = room.GetCounts();
    EXPECT_EQ(c.objectCount, 5);
    EXPECT_EQ(c.lampLight, 60);
    EXPECT_EQ(c.windowLight, 40);
    EXPECT_EQ(c.lightSources, 2);   // the lamps, not the window
    EXPECT_EQ(c.people, 1);
    EXPECT_EQ(c.kind4Count, 1);
    // The kinds 6, 7 and 5 of the window, the person and the dark lamp. Kind 8 falls in neither
    // counter.
    EXPECT_EQ(c.kind5to7Count, 3);
    EXPECT_EQ(c.impact, 2 + 2 - 3 + 2 + 2);
    EXPECT_EQ(c.goodObjects, 4);
    EXPECT_EQ(c.field39Sum, 5 + 5 - 1 + 5 + 5);
    ASSERT_EQ(room.GetLightPositions().size(), 2u);   // light sources of light type 1: the lamp and the window
    for (const EVector3& position : room.GetLightPositions())
        EXPECT_EQ(position.y, 5.5f);
}

// The map works like a toggle: a new room is put into the entry, and a room already in it removes
// the whole entry, the other room included. A caller that adds the same tile and room twice
// therefore ends up with no entry.
TEST_F(RoomScorerTest, SplitTilesKeepTwoRoomsWithTheirSidesAndTheSameRoomTwiceRemovesTheEntry)
{
    const TileLocation tile(4, 6, 1);
    u16 a = 99, b = 99;
    u32 sideA = 99, sideB = 99;
    EXPECT_FALSE(scorer.GetSplitTileRooms(tile, &a, &b, &sideA, &sideB));
    // A failed lookup still writes its outputs, setting all four to 0, so the 99s set above do not
    // survive.
    EXPECT_EQ(std::vector<u32>({a, b, sideA, sideB}), std::vector<u32>({0, 0, 0, 0}));

    EXPECT_EQ(scorer.AddSplitTile(tile, 5, 2), 1u);
    EXPECT_TRUE(scorer.GetSplitTileRooms(tile, &a, &b, &sideA, &sideB));
    // Until a second room comes, room B reads 65535 and its side is the one opposite side A, here
    // 2 and 4. The second room then brings its own side, which need not be the opposite one.
    EXPECT_EQ(std::vector<u32>({a, b, sideA, sideB}), std::vector<u32>({5, 65535, 2, 4}));
    EXPECT_EQ(scorer.AddSplitTile(tile, 6, 3), 1u);
    EXPECT_TRUE(scorer.GetSplitTileRooms(tile, &a, &b, &sideA, &sideB));
    EXPECT_EQ(std::vector<u32>({a, b, sideA, sideB}), std::vector<u32>({5, 6, 2, 3}));
    EXPECT_EQ(scorer.AddSplitTile(tile, 5, 2), 0u);
    EXPECT_FALSE(scorer.GetSplitTileRooms(tile, &a, &b, &sideA, &sideB));

    // The opposite side of each side, as room B's side until a second room comes.
    const u32 opposite[][2] = {{1, 3}, {2, 4}, {3, 1}, {4, 2}, {0, 0}, {5, 0}};
    for (const auto& pair : opposite) {
        const TileLocation other(10, s32(pair[0]), 1);
        scorer.AddSplitTile(other, 7, pair[0]);
        scorer.GetSplitTileRooms(other, &a, &b, &sideA, &sideB);
        EXPECT_EQ(sideB, pair[1]) << pair[0];
        EXPECT_EQ(scorer.AddSplitTile(other, 7, pair[0]), 0u) << "the same tile and room twice";
        // Null outputs are accepted here, so a caller can ask merely whether the tile is split.
        EXPECT_FALSE(scorer.GetSplitTileRooms(other, nullptr, nullptr, nullptr, nullptr));
    }
}

TEST_F(RoomScorerTest, RoomsAtATileAreTheSplitTilesRoomsOrTheRoomOfTheTile)
{
    Room* five = MakeRoom(5, 2);
    Room* six = MakeRoom(6, 2);
    const TileLocation half(3, 3, 1), divided(4, 3, 1), plain(8, 8, 1);
    scorer.AddSplitTile(half, 5, 1);
    scorer.AddSplitTile(divided, 5, 1);
    scorer.AddSplitTile(divided, 6, 4);

    Room* a = nullptr;
    Room* b = nullptr;
    u32 sideA = 99, sideB = 99;
    EXPECT_TRUE(scorer.GetRoomsAtTile(divided, &a, &b, &sideA, &sideB));
    EXPECT_EQ(a, five);
    EXPECT_EQ(b, six);
    EXPECT_EQ(sideA, 1u);
    EXPECT_EQ(sideB, 4u);
    // With one room known the lookup answers as for an undivided tile: both pointers name that
    // room and both sides are 0. Callers can use the second pointer without checking whether the
    // tile is really divided.
    EXPECT_TRUE(scorer.GetRoomsAtTile(half, &a, &b, &sideA, &sideB));   // no second room yet
    EXPECT_EQ(a, five);
    EXPECT_EQ(b, five);
    EXPECT_EQ(sideA, 0u);
    EXPECT_EQ(sideB, 0u);
    EXPECT_FALSE(scorer.GetRoomsAtTile(plain, &a, &b, &sideA, &sideB));   // no tile names a room here
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
}

TEST_F(RoomScorerTest, IdsAboveTheLastRoomIdAndNegativeIdsAreNeverFound)
{
    MakeRoom(1, 2);
    MakeRoom(65530, 2);
    // The u16 counter wraps from 65535 to 0, which ends the loop, so room 0 is not requested here.
    for (u16 id = 65531; id != 0; ++id)
        scorer.GetOrCreateRoom(id);
    EXPECT_NE(scorer.FindRoom(1), nullptr);
    EXPECT_NE(scorer.FindRoom(65530), nullptr);
    // The lookup must test the range before narrowing to 16 bits. As a u16, -65535 would become 1
    // and find the room made above. The ids 0 and 2 are in range but were not made.
    for (s32 id : {65531, 65532, 65533, 65534, 65535, 65536, -1, -5, -65535, 0, 2})
        EXPECT_EQ(scorer.FindRoom(id), nullptr) << id;
    scorer.MarkRoomDirty(65533);   // nothing to mark: the scorer stays clean
    // This clears the dirty state left by making the rooms, so the check after the second mark
    // shows that the mark itself changed nothing.
    scorer.RescoreDirtyRooms();
    scorer.MarkRoomDirty(65533);
    EXPECT_FALSE(scorer.IsDirty());
}

// Asking for an existing id acts as the start of a new count: counts and score go to 0 and the
// room becomes used and dirty, in the same record. Pointers held from earlier stay usable.
TEST_F(RoomScorerTest, GetOrCreateRoomClearsAnExistingRecordAndKeepsItsTilesAndGroup)
{
    Room* room = MakeRoom(3, 4);
    room->SetGroup(8);
    room->GetCounts().walls = 7;
    room->Score();
    room->SetDirty(false);
    room->SetUsed(false);
    EXPECT_EQ(scorer.GetOrCreateRoom(3), room);
    EXPECT_TRUE(room->IsUsed());
    EXPECT_TRUE(room->IsDirty());
    EXPECT_EQ(room->GetCounts().walls, 0);
    EXPECT_EQ(room->GetScore(), 0.0f);
    EXPECT_EQ(room->GetTiles().size(), 4u);
    EXPECT_EQ(room->GetGroup(), 8);

    Room* fresh = scorer.GetOrCreateRoom(4);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsUsed());
    EXPECT_EQ(fresh->GetGroup(), 0);
    EXPECT_EQ(fresh->GetOwner(), &scorer);
    for (s32 channel = 0; channel < 3; ++channel)
        EXPECT_EQ(fresh->GetColour(channel), 1.0f);
    EXPECT_FALSE(fresh->IsColourSet());
    EXPECT_EQ(scorer.RoomCount(), 2u);
}

TEST_F(RoomScorerTest, MarkingDirtyMarksUsedRoomsAndTheScorerAndARescoreCleansThem)
{
    Room* used = MakeRoom(1, 2);
    Room* other = MakeRoom(2, 2);
    Room* unused = MakeRoom(3, 2);
    // New rooms start dirty, so they are cleaned first. The third room is put out of use only
    // afterwards, because a rescore passes over unused rooms and would leave it dirty.
    scorer.RescoreDirtyRooms();
    unused->SetUsed(false);
    EXPECT_FALSE(scorer.IsDirty());
    for (Room* room : {used, other, unused})
        EXPECT_FALSE(room->IsDirty());

    scorer.MarkRoomDirty(2);
    EXPECT_TRUE(scorer.IsDirty());
    EXPECT_TRUE(other->IsDirty());
    EXPECT_FALSE(used->IsDirty());
    scorer.RescoreDirtyRooms();
    EXPECT_FALSE(scorer.IsDirty());
    EXPECT_FALSE(other->IsDirty());

    scorer.MarkAllRoomsDirty();
    EXPECT_TRUE(scorer.IsDirty());
    EXPECT_TRUE(used->IsDirty());
    EXPECT_TRUE(other->IsDirty());
    // MarkAllRoomsDirty skips rooms that are not in use.
    EXPECT_FALSE(unused->IsDirty());
}

TEST_F(RoomScorerTest, ARebuildHandsTheRoomsTheirTilesAnewAndEmptiesTheSplitTiles)
{
    // The room build: reset, then each room with its tiles.
    auto build = [this](s32 tiles) {
        // The reset has to come first. It empties the used rooms' tile lists, or the second build
        // would give 120 tiles, and it empties the split map, where adding the same tile and room
        // again would remove the entry.
        scorer.ResetAllRooms();
        Room* room = scorer.GetOrCreateRoom(1);
        // Rows of eight tiles, so that all 60 are different: seven full rows and four tiles in the
        // eighth.
        for (s32 i = 0; i < tiles; ++i)
            room->AddTile(TileLocation(1 + i % 8, 1 + i / 8, 1));
        scorer.AddSplitTile(TileLocation(9, 9, 1), 1, 2);
        return room;
    };
    Room* room = build(60);
    Room* left = MakeRoom(2, 2);
    left->SetUsed(false);          // an old room the last build left unused keeps its tiles
    scorer.RescoreDirtyRooms();
    EXPECT_EQ(room->GetAreaInTiles(), 60);
    room = build(60);
    EXPECT_EQ(room->GetTiles().size(), 60u);
    scorer.RescoreDirtyRooms();
    EXPECT_EQ(room->GetAreaInTiles(), 60);
    EXPECT_EQ(globals.GetGlobal(kGlobalIndoorArea), 60);
    EXPECT_EQ(left->GetTiles().size(), 2u);

    scorer.ResetAllRooms();
    EXPECT_FALSE(room->IsUsed());
    // A reset room is dirty but not used, and the rescore below passes it over, so the indoor area
    // falls to 0.
    EXPECT_TRUE(room->IsDirty());
    EXPECT_TRUE(room->GetTiles().empty());
    EXPECT_FALSE(scorer.GetSplitTileRooms(TileLocation(9, 9, 1), nullptr, nullptr, nullptr, nullptr));
    scorer.RescoreDirtyRooms();    // unused rooms are neither scored nor counted
    EXPECT_EQ(globals.GetGlobal(kGlobalIndoorArea), 0);

    scorer.DeleteAllRooms();
    EXPECT_EQ(scorer.RoomCount(), 0u);
    EXPECT_EQ(scorer.FindRoom(1), nullptr);
}

TEST_F(RoomScorerTest, ALotOfOnlyOutdoorRoomsHasNoIndoorArea)
{
    // A leftover value, to show that the rescore writes 0 when there is no indoor room instead of
    // leaving the global alone.
    globals.SetGlobal(kGlobalIndoorArea, 55);
    MakeRoom(1, 1);
    MakeRoom(2, 1);
    scorer.RescoreDirtyRooms();
    EXPECT_EQ(globals.GetGlobal(kGlobalIndoorArea), 0);
    EXPECT_EQ(scorer.FindRoom(1)->GetAreaInTiles(), 1);   // outdoors every tile is two halves
}

// The root is the room's group if a room with that id exists, and otherwise the id that was asked
// for. Room 4 names group 9, which has no room, so its root is 4. Ids without a room, negative
// ones too, come back unchanged.
TEST_F(RoomScorerTest, GroupsAreRelabelledByTheGroupOfTheNamedRoomAndFindTheirRoot)
{
    for (u16 id : {1, 2, 3, 4})
        MakeRoom(id, 2);
    scorer.FindRoom(1)->SetGroup(1);
    scorer.FindRoom(2)->SetGroup(1);
    scorer.FindRoom(3)->SetGroup(3);
    scorer.FindRoom(4)->SetGroup(9);   // no room 9
    struct Case {
        s32 id;
        s32 root;
    };
    for (const Case& c : {Case{2, 1}, Case{1, 1}, Case{3, 3}, Case{4, 4}, Case{8, 8}, Case{-3, -3}})
        EXPECT_EQ(scorer.GetGroupRoot(c.id), c.root) << c.id;

    // The first argument is a room, not a group. Room 2 is in group 1, so the rooms of group 1,
    // which are 1 and 2, move to group 3. Room 4 keeps its 9.
    scorer.RelabelGroup(2, 3);
    scorer.RelabelGroup(77, 4);   // no room 77: nothing
    std::vector<u16> groups;
    for (u16 id : {1, 2, 3, 4})
        groups.push_back(scorer.FindRoom(id)->GetGroup());
    EXPECT_EQ(groups, (std::vector<u16>{3, 3, 3, 9}));
    EXPECT_EQ(scorer.GetGroupRoot(1), 3);
}

// The second argument picks the target: 0 the named room, 1 every used room except the named one.
// Any successful change also sets the colour flag, even if just one channel was written.
TEST_F(RoomScorerTest, ColoursGoToTheNamedUsedRoomOrToEveryOtherUsedRoom)
{
    for (u16 id : {1, 2, 3, 4})
        MakeRoom(id, 2);
    scorer.FindRoom(4)->SetUsed(false);
    // An unused room is still found by its id, which lets room 4 be read here although colours are
    // not written to it.
    auto colours = [this](u16 id) {
        const Room* room = scorer.FindRoom(id);
        return std::vector<f32>{room->GetColour(0), room->GetColour(1), room->GetColour(2),
                                room->IsColourSet() ? 1.0f : 0.0f};
    };

    scorer.SetRoomColour(2, 0, 0.5f);
    EXPECT_EQ(colours(2), (std::vector<f32>{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(colours(1), (std::vector<f32>{1.0f, 1.0f, 1.0f, 0.0f}));

    scorer.SetRoomColourChannel(2, 1, 1, 0.25f);
    EXPECT_EQ(colours(1), (std::vector<f32>{1.0f, 0.25f, 1.0f, 1.0f}));
    EXPECT_EQ(colours(3), (std::vector<f32>{1.0f, 0.25f, 1.0f, 1.0f}));
    EXPECT_EQ(colours(2), (std::vector<f32>{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(colours(4), (std::vector<f32>{1.0f, 1.0f, 1.0f, 0.0f})) << "unused rooms are left alone";

    scorer.SetRoomColour(4, 0, 0.1f);              // the named room is not in use
    scorer.SetRoomColourChannel(3, 0, 3, 0.1f);    // no such channel
    scorer.SetRoomColourChannel(3, 0, -1, 0.1f);
    EXPECT_EQ(colours(4), (std::vector<f32>{1.0f, 1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(colours(3), (std::vector<f32>{1.0f, 0.25f, 1.0f, 1.0f}));
}

// Counts the route planner's fills of a region cache and gives each room one rectangle.
s32 gFills = 0;
// The fill is installed as a function pointer and cannot carry state, hence the counter outside
// it. The first value of the rectangle is read back as xMin, so the room's id shows which room was
// filled.
void FillOne(Room& room, RegionRectList& cache)
{
    ++gFills;
    cache.PushBack(RegionRect{room.GetId(), 0, 16, 16, 1});
}

TEST_F(RoomScorerTest, TheRegionCacheIsFilledOnFirstRequestAndAgainAfterItWasCleared)
{
    Room* room = MakeRoom(2, 2);
    // A request made before a fill is installed must not count as done, because the next request
    // after installing one is expected to fill the cache.
    EXPECT_TRUE(room->GetRegionRects().IsEmpty()) << "no planner: the cache stays empty";
    gFills = 0;
    Room::SetRegionFill(&FillOne);
    ASSERT_EQ(room->GetRegionRects().Count(), 1u);
    EXPECT_EQ(room->GetRegionRects()[0].xMin, 2);
    EXPECT_EQ(gFills, 1);
    // Dirty marks concern the score. The rectangles are rebuilt after an explicit clear, so a
    // change that affects them needs ClearRegionCaches as well.
    scorer.MarkAllRoomsDirty();
    scorer.RescoreDirtyRooms();
    EXPECT_EQ(room->GetRegionRects().Count(), 1u) << "a rescore keeps the cache";
    EXPECT_EQ(gFills, 1);
    scorer.ClearRegionCaches();
    EXPECT_EQ(room->GetRegionRects().Count(), 1u);
    EXPECT_EQ(gFills, 2);
}

struct EffectiveCase {
    const char* what;
    u32         occupied;
    s32         lightSources;
    s32         people;
    s32         lamp;     // light = lamp / 200 in the room of 60 tiles
    f32         effective;
};

// The effective light is raised to 0.8 when the room is occupied, holds people and has no light
// source. It is a lower bound and not a fixed value, so a room at 170 / 200 = 0.85 keeps its own
// light.
TEST_F(RoomScorerTest, AnOccupiedRoomWithPeopleButNoLightSourcesIsLitToPointEight)
{
    const EffectiveCase cases[] = {
        {"occupied, a person, no light source", 1, 0, 1, 60, 0.8f},
        {"already brighter", 1, 0, 1, 170, 0.85f},
        {"nobody counted", 1, 0, 0, 60, 0.3f},
        {"a light source of its own", 1, 1, 2, 60, 0.3f},
        {"not occupied", 0, 0, 1, 60, 0.3f},
    };
    Room* room = MakeRoom(1, 2);
    for (const EffectiveCase& c : cases) {
        RoomCounts counts;
        counts.floorHalves = 120;
        counts.lampLight = c.lamp;
        counts.lightSources = c.lightSources;
        counts.people = c.people;
        room->GetCounts() = counts;
        room->Score();
        room->SetOccupied(c.occupied);
        EXPECT_NEAR(room->GetEffectiveLight(), c.effective, 1e-6f) << c.what;
    }
}

// Message 237 carries the room's id and is sent when the mark really changes in a room that has no
// light source and is not bright already. The mark itself is stored in the other indoor cases too,
// just without the message.
TEST_F(RoomScorerTest, AChangeOfOccupancyAnnouncesTheRoomWhenItHasNoLightOfItsOwn)
{
    Room* room = MakeRoom(6, 2);
    room->GetCounts().floorHalves = 120;
    room->GetCounts().lampLight = 100;   // light 0.5
    room->Score();
    // Drops what was heard while the room was made and scored, so the list compared below holds
    // the occupancy messages alone.
    recorder.heard.clear();
    room->SetOccupied(1);
    room->SetOccupied(1);                // no change
    room->SetOccupied(0);
    EXPECT_EQ(recorder.heard, (std::vector<std::pair<u32, u32>>{{237, 6}, {237, 6}}));
    EXPECT_EQ(room->GetOccupiedMark(), 0u);

    recorder.heard.clear();
    room->GetCounts().lightSources = 1;  // lit by its own lamp
    room->SetOccupied(1);
    EXPECT_EQ(room->GetOccupiedMark(), 1u);
    room->GetCounts().lightSources = 0;
    room->GetCounts().lampLight = 180;   // light 0.9
    // The light has to be scored again before the mark changes, as SetOccupied judges the stored
    // light: 180 / 200 = 0.9 is bright enough that nothing is sent.
    room->Score();
    room->SetOccupied(0);
    EXPECT_EQ(room->GetOccupiedMark(), 0u);
    EXPECT_EQ(recorder.Count(237), 0u);

    Room* outdoor = MakeRoom(7, 1);
    outdoor->SetOccupied(1);
    EXPECT_EQ(outdoor->GetOccupiedMark(), 0u) << "an outdoor room takes no mark";
    EXPECT_EQ(recorder.Count(237), 0u);
}

// The answer is cached, so each change to the tiles has to drop it. Here one tile gives true, and
// a second tile must turn it to false although the question was already answered.
TEST_F(RoomScorerTest, AnUnusedRoomIsNotOutdoorsAndTheAnswerIsKeptUntilTheNextReset)
{
    Room* room = MakeRoom(1, 1);
    EXPECT_TRUE(room->IsOutdoors());      // one tile that names no room
    room->AddTile(TileLocation(9, 9, 1));
    EXPECT_FALSE(room->IsOutdoors()) << "adding a tile resets the answer";
    room->SetUsed(false);
    EXPECT_FALSE(room->IsOutdoors());
    Room lone(2, &scorer);
    EXPECT_FALSE(lone.IsOutdoors());
    EXPECT_TRUE(room->ContainsTile(TileLocation(9, 9, 4))) << "tiles compare without the level";
    EXPECT_FALSE(room->ContainsTile(TileLocation(9, 8, 1)));
}

TEST_F(RoomScorerTest, ObjectDensityIsObjectsPerFloorHalfAndZeroWithoutFloor)
{
    Room* room = MakeRoom(1, 2);
    room->GetCounts().objectCount = 3;
    // The floor count is still 0 here, so the division is skipped and the result is 0. With 12
    // halves it is 3 / 12 = 0.25.
    EXPECT_EQ(room->GetObjectDensity(), 0.0f);
    room->GetCounts().floorHalves = 12;
    EXPECT_EQ(room->GetObjectDensity(), 0.25f);
}

// Making a scorer replaces the active one and deleting it sets the pointer to null. The earlier
// scorer is not put back although it still exists, so a second one made for a short time leaves
// none active.
TEST_F(RoomScorerTest, TheScorerIsActiveFromItsMakingToItsDeletion)
{
    EXPECT_EQ(RoomScorer::GetActive(), &scorer);
    {
        RoomScorer other;
        other.GetOrCreateRoom(3);
        EXPECT_EQ(RoomScorer::GetActive(), &other);
    }
    EXPECT_EQ(RoomScorer::GetActive(), nullptr);
}

} // namespace roomscorer_test
