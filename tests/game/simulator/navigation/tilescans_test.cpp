// The wall scans of object placement over a real room manager: footprints crossing wall lines and the wall
// rule of a placement with its failure codes.
#include "simulator/navigation/tilescans.h"

#include <gtest/gtest.h>

#include <ostream>

#include "../../support/room_builders.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/placement.h"

namespace tilescans_test {

// Tile coordinates on level 1, the same level the tests below pass to the scans; a wall set on
// another level would not take part in them.
TileLocation At(s32 x, s32 y) { return TileLocation(x, y, 1); }
// Fine coordinates count 16 to a tile, so tile 5 covers 80 to 95 and its middle is (5 << 4) | 8 =
// 88. The y value is written before the x value, here and in the footprint below.
FinePoint Centre(s32 x, s32 y) { return {(y << 4) | 8, (x << 4) | 8}; }
// A footprint by its x and y ranges (ends exclusive).
FineRect Footprint(s32 x0, s32 x1, s32 y0, s32 y1) { return FineRect{y1, x1, y0, x0}; }

// Builds a record whose one wall is a diagonal. roomtest::Walls cannot express this, as its
// arguments are the kinds of the straight edges.
TileWalls Diagonal(u32 edge, u16 kind)
{
    TileWalls walls;
    walls.AddEdge(edge);
    walls.SetEdgePattern(kind, edge);
    return walls;
}

// The scans take no room manager as an argument, so the fixture puts its own behind the global
// pointer and starts each test with a cleared placement result.
class TileScansTest : public testing::Test {
protected:
    void SetUp() override
    {
        gRoomManager = &rooms;
        gPlacementResult.Clear();
    }
    void TearDown() override
    {
        // The manager is a member of the fixture and dies with it, so the global pointer must be
        // cleared before that.
        gRoomManager = nullptr;
        gPlacementResult.Clear();
    }

    roomtest::GridStorage storage;
    RoomManager rooms;
};

// ---- Footprints and wall lines ----

struct CrossCase {
    const char* name;
    TileWalls   walls;      // on tile (5, 5)
    FineRect    footprint;
    bool        crosses;
};
// googletest finds this overload by argument type and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.name; }

class FootprintCrossing : public TileScansTest, public testing::WithParamInterface<CrossCase> {};

TEST_P(FootprintCrossing, AnswersFromTheWallLines)
{
    const CrossCase& c = GetParam();
    rooms.SetTileWalls(At(5, 5), c.walls);
    EXPECT_EQ(FootprintCrossesWall(c.footprint, 1), c.crosses);
}

// Touching a line is not crossing it, because the ends are exclusive: 70 to 80 stops at 79 and 80
// to 90 starts beyond the line, while 75 to 85 has tiles' space on both sides. Kinds 5 and 23 let
// the same footprint through where kind 1 stops it. Beside diagonal 32, the offsets from the
// tile's corner are 10 to 15 in x and 1 to 5 in y, clear of the line where both offsets are equal.
INSTANTIATE_TEST_SUITE_P(
    Walls, FootprintCrossing,
    testing::Values(
        // The wall on edge 1 of (5, 5) is the line x = 80.
        CrossCase{"EndsExactlyOnTheLine", roomtest::Walls(1, 0, 0, 0), Footprint(70, 80, 84, 90), false},
        CrossCase{"StartsExactlyOnTheLine", roomtest::Walls(1, 0, 0, 0), Footprint(80, 90, 84, 90), false},
        CrossCase{"StraddlesASolidWall", roomtest::Walls(1, 0, 0, 0), Footprint(75, 85, 84, 90), true},
        CrossCase{"StraddlesADoorKind", roomtest::Walls(5, 0, 0, 0), Footprint(75, 85, 84, 90), false},
        CrossCase{"StraddlesAnArchKind", roomtest::Walls(23, 0, 0, 0), Footprint(75, 85, 84, 90), false},
        // Edge 2 of (5, 5) is the line y = 80; reached through the neighbour's edge 8 as well.
        CrossCase{"AcrossTheYLine", roomtest::Walls(0, 1, 0, 0), Footprint(84, 90, 75, 85), true},
        CrossCase{"ThroughTheNeighboursEdge8", roomtest::Walls(0, 1, 0, 0), Footprint(84, 90, 70, 80), false},
        CrossCase{"OverDiagonal32", Diagonal(TileWalls::kDiagonal32, 1), Footprint(85, 91, 85, 91), true},
        CrossCase{"BesideDiagonal32", Diagonal(TileWalls::kDiagonal32, 1), Footprint(90, 95, 81, 85), false},
        CrossCase{"OverDiagonal16", Diagonal(TileWalls::kDiagonal16, 1), Footprint(85, 91, 85, 91), true},
        CrossCase{"NoWalls", TileWalls(), Footprint(70, 100, 70, 100), false}),
    [](const testing::TestParamInfo<CrossCase>& info) { return info.param.name; });

// ---- The wall rule ----

struct RuleCase {
    const char* name;
    TileWalls   walls;      // on tile (5, 5)
    s32         facing;
    s32         bits;
    s32         answer;
    // A placement that answers 1 goes with code 0, and one that answers 0 with a non-zero code.
    s32         code;       // the placement result's code afterwards
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class WallRule : public TileScansTest, public testing::WithParamInterface<RuleCase> {};

TEST_P(WallRule, AnswersWithItsCode)
{
    const RuleCase& c = GetParam();
    rooms.SetTileWalls(At(5, 5), c.walls);
    EXPECT_EQ(CheckWallPlacement(Centre(5, 5), 1, c.facing, c.bits), c.answer);
    EXPECT_EQ(gPlacementResult.code, c.code);
}

// As the rows show, bits 1 and 256 ask for and forbid a wall on edge 2, 32 and 16 ask for and
// forbid a corner, 64 asks for a diagonal and 128 permits one. A required wall can fail in two
// ways: code 6 when it is missing, code 22 when its kind cannot carry. Code 7 is shared by a
// diagonal that is not permitted and a forbidden wall. For facing 2, three quarter turns take edge
// 4 through 8 and 1 to 2.
INSTANTIATE_TEST_SUITE_P(
    Rules, WallRule,
    testing::Values(
        RuleCase{"NoBitsOnAPlainTile", TileWalls(), 0, 0, 1, 0},
        RuleCase{"NoBitsOnADiagonalTile", Diagonal(TileWalls::kDiagonal16, 1), 0, 0, 0, 7},
        RuleCase{"DiagonalAllowed", Diagonal(TileWalls::kDiagonal16, 1), 0, 128, 1, 0},
        RuleCase{"DiagonalRequiredAndMissing", TileWalls(), 0, 64, 0, 23},
        RuleCase{"DiagonalRequiredAndThere", Diagonal(TileWalls::kDiagonal32, 1), 0, 64 | 128, 1, 0},
        RuleCase{"CornerRequiredAndMissing", roomtest::Walls(1, 0, 0, 0), 0, 32, 0, 4},
        RuleCase{"CornerRequiredAndThere", roomtest::Walls(1, 1, 0, 0), 0, 32, 1, 0},
        RuleCase{"CornerForbidden", roomtest::Walls(0, 0, 1, 1), 0, 16, 0, 5},
        RuleCase{"RequiredWallMissing", roomtest::Walls(1, 0, 0, 0), 0, 1, 0, 6},
        RuleCase{"RequiredWallOfASeeThroughKind", roomtest::Walls(0, 2, 0, 0), 0, 1, 0, 22},
        RuleCase{"RequiredWallThatCarries", roomtest::Walls(0, 22, 0, 0), 0, 1, 1, 0},
        RuleCase{"ForbiddenWallThere", roomtest::Walls(0, 1, 0, 0), 0, 256, 0, 7},
        RuleCase{"ForbiddenWallElsewhere", roomtest::Walls(1, 0, 0, 0), 0, 256, 1, 0},
        // Facing 2 turns the tile three quarter turns: its edge 4 becomes the edge 2 the bit asks for.
        RuleCase{"TurnedToTheFacing", roomtest::Walls(0, 0, 7, 0), 2, 1, 1, 0},
        RuleCase{"NotTurnedAtFacing0", roomtest::Walls(0, 0, 7, 0), 0, 1, 0, 6}),
    [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

} // namespace tilescans_test
