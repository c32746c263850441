// One tile's wall record: edge bits, the packed cell, rotation, and the rules for adding an edge.
#include "simulator/navigation/tilewalls.h"

#include <gtest/gtest.h>

namespace tilewalls_test {

// The four straight bits move up one place per turn and wrap from 0x8 to 0x1, so 0x5 becomes 0xA.
// The two diagonal bits change places on an odd turn and stay on an even one, so 0x20 comes back
// after two turns. The static mask function and a whole record must agree in every row.
TEST(TileWallsTest, QuarterTurnsMoveStraightEdgesRoundAndSwapTheDiagonalsOnOddTurns)
{
    const struct {
        u32 mask;
        u32 turns;
        u32 expected;
    } cases[] = {
        {0x1, 1, 0x2},   {0x1, 2, 0x4},   {0x1, 3, 0x8},   {0x1, 4, 0x1},   {0x8, 1, 0x1},
        {0x20, 1, 0x10}, {0x20, 2, 0x20}, {0x20, 3, 0x10}, {0x10, 1, 0x20}, {0x5, 1, 0xA},
        {0x0, 3, 0x0},   {0x3F, 1, 0x3F},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TileWalls::RotateMask(c.mask, c.turns), c.expected) << c.mask << " by " << c.turns;
        TileWalls walls;
        // Writing the field directly lets the table use masks such as 0x3F, which combine straight
        // edges with both diagonals.
        walls.edges = c.mask;
        walls.Rotate(c.turns);
        EXPECT_EQ(walls.edges, c.expected) << "the record, " << c.mask << " by " << c.turns;
        // The record keeps its turn count modulo 4, so four turns leave rotation at 0.
        EXPECT_EQ(walls.rotation, c.turns & 3);
    }
    // Side 0 is the face of a straight wall and has no place to move to. Sides 1 to 4 belong to
    // diagonals and go round, so 3 becomes 4 and 4 wraps to 1.
    EXPECT_EQ(TileWalls::RotateSide(0, 3), 0u);
    EXPECT_EQ(TileWalls::RotateSide(3, 1), 4u);
    EXPECT_EQ(TileWalls::RotateSide(4, 1), 1u);
    TileWalls::InitRotationTables();   // built again: the same tables
    EXPECT_EQ(TileWalls::RotateMask(0x1, 3), 0x8u);
}

// A record with two straight walls: kinds, faces and flags differ on each.
TileWalls StraightRecord()
{
    // Each value is different, so a kind, face or flag that lands on the wrong edge after a turn
    // cannot pass for the right one.
    TileWalls walls;
    walls.AddEdge(TileWalls::kEdge1);
    walls.AddEdge(TileWalls::kEdge4);
    walls.SetEdgePattern(7, TileWalls::kEdge1);
    walls.SetEdgePattern(9, TileWalls::kEdge4);
    walls.SetSidePattern(21, TileWalls::kEdge1, 0);
    walls.SetSidePattern(23, TileWalls::kEdge4, 0);
    walls.SetEdgeFlags(2, TileWalls::kEdge1);
    walls.SetEdgeFlags(1, TileWalls::kEdge4);
    return walls;
}

// A diagonal record: kind 8, faces 31 (side 1) and 33 (side 3), floors 41 (half 1) and 43 (half 3).
TileWalls DiagonalRecord()
{
    // Diagonal 32 separates sides 1 and 3, diagonal 16 sides 2 and 4. An odd turn therefore has to
    // change the diagonal and its side numbers together.
    TileWalls walls;
    walls.AddEdge(TileWalls::kDiagonal32);
    walls.SetEdgePattern(8, TileWalls::kDiagonal32);
    walls.SetSidePattern(31, TileWalls::kDiagonal32, 1);
    walls.SetSidePattern(33, TileWalls::kDiagonal32, 3);
    walls.SetPatternForSide(41, 1);
    walls.SetPatternForSide(43, 3);
    return walls;
}

// Values are looked up under the turned edge and side, which shows that they moved with their
// wall. Unrotate must then bring back the record as it was built, using the turn count that the
// record itself remembers.
TEST(TileWallsTest, KindsFacesFlagsAndHalfFloorsTravelWithTheirEdgesAndUnrotatingRestoresThem)
{
    for (u32 r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        TileWalls straight = StraightRecord();
        straight.Rotate(r);
        // For r = 1 edge 1 becomes edge 2 and edge 4 becomes edge 8, so kind 7 is expected on edge
        // 2 and kind 9 on edge 8.
        const u32 from1 = TileWalls::RotateMask(TileWalls::kEdge1, r);
        const u32 from4 = TileWalls::RotateMask(TileWalls::kEdge4, r);
        EXPECT_EQ(straight.edges, from1 | from4);
        EXPECT_EQ(straight.GetEdgePattern(from1), 7);
        EXPECT_EQ(straight.GetEdgePattern(from4), 9);
        EXPECT_EQ(straight.GetSidePattern(from1, 0), 21);
        EXPECT_EQ(straight.GetSidePattern(from4, 0), 23);
        EXPECT_EQ(straight.GetEdgeFlags(from1), 2u);
        EXPECT_EQ(straight.GetEdgeFlags(from4), 1u);
        straight.Unrotate();
        // A freshly built record is the reference, so the comparison does not depend on the record
        // that was turned.
        const TileWalls original = StraightRecord();
        EXPECT_EQ(straight.rotation, 0u);
        EXPECT_EQ(straight.edges, original.edges);
        EXPECT_EQ(straight.edgeFlags, original.edgeFlags);
        for (u32 bit : {TileWalls::kEdge1, TileWalls::kEdge4}) {
            EXPECT_EQ(straight.GetEdgePattern(bit), original.GetEdgePattern(bit));
            EXPECT_EQ(straight.GetSidePattern(bit, 0), original.GetSidePattern(bit, 0));
        }

        TileWalls diagonal = DiagonalRecord();
        diagonal.Rotate(r);
        // For r = 1 this is diagonal 16: face 31 and floor 41 move from side 1 to side 2, face 33
        // and floor 43 from side 3 to side 4.
        const u32 to = TileWalls::RotateMask(TileWalls::kDiagonal32, r);
        EXPECT_EQ(diagonal.edges, to);
        EXPECT_EQ(diagonal.GetEdgePattern(to), 8);
        EXPECT_EQ(diagonal.GetSidePattern(to, TileWalls::RotateSide(1, r)), 31);
        EXPECT_EQ(diagonal.GetSidePattern(to, TileWalls::RotateSide(3, r)), 33);
        EXPECT_EQ(diagonal.GetPatternForSide(TileWalls::RotateSide(1, r)), 41);
        EXPECT_EQ(diagonal.GetPatternForSide(TileWalls::RotateSide(3, r)), 43);
        diagonal.Unrotate();
        EXPECT_EQ(diagonal.rotation, 0u);
        EXPECT_EQ(diagonal.edges, TileWalls::kDiagonal32);
        EXPECT_EQ(diagonal.GetEdgePattern(TileWalls::kDiagonal32), 8);
        EXPECT_EQ(diagonal.GetSidePattern(TileWalls::kDiagonal32, 1), 31);
        EXPECT_EQ(diagonal.GetSidePattern(TileWalls::kDiagonal32, 3), 33);
        EXPECT_EQ(diagonal.GetPatternForSide(1), 41);
        EXPECT_EQ(diagonal.GetPatternForSide(3), 43);
    }
}

// Two rules are covered. Within the tile a diagonal tolerates no other edge, though adding the
// diagonal that is already there is allowed. Towards a neighbour, a straight edge is refused when
// that neighbour has a diagonal, and diagonals across the other edges do not matter.
TEST(TileWallsTest, CanAddEdgeRefusesADiagonalBesideAnyOtherEdgeAndAnEdgeTowardsANeighboursDiagonal)
{
    const struct {
        const char* what;
        u32 edges;
        u32 neighbours[4];   // across 0x8, 0x4, 0x1, 0x2
        u32 turns;           // the record is turned after its edges were set
        u32 bit;
        bool allowed;
    } cases[] = {
        {"diagonal 16 beside edge 1", 0x1, {0, 0, 0, 0}, 0, 0x10, false},
        {"edge 1 beside diagonal 32", 0x20, {0, 0, 0, 0}, 0, 0x1, false},
        {"a second diagonal", 0x10, {0, 0, 0, 0}, 0, 0x20, false},
        {"the same diagonal again", 0x10, {0, 0, 0, 0}, 0, 0x10, true},
        {"edge 4 towards a diagonal", 0x0, {0, 1, 0, 0}, 0, 0x4, false},
        {"edge 4 with the diagonal across edge 1", 0x0, {0, 0, 1, 0}, 0, 0x4, true},
        {"edge 1 with the diagonal across edge 1", 0x0, {0, 0, 1, 0}, 0, 0x1, false},
        {"edge 8 with the diagonal across edge 8", 0x0, {1, 0, 0, 0}, 0, 0x8, false},
        {"edge 2 with the diagonal across edge 2", 0x0, {0, 0, 0, 1}, 0, 0x2, false},
        // Turned once, the unrotated edge 4 is the record's edge 8.
        {"turned: unrotated edge 4 towards a diagonal", 0x0, {0, 1, 0, 0}, 1, 0x8, false},
        {"turned: the record's edge 4 is unrotated edge 2", 0x0, {0, 1, 0, 0}, 1, 0x4, true},
        {"no neighbour diagonal", 0x5, {0, 0, 0, 0}, 0, 0x2, true},
    };
    for (const auto& c : cases) {
        TileWalls walls;
        walls.edges = c.edges;
        for (u32 i = 0; i < 4; ++i)
            walls.neighborDiagonal[i] = c.neighbours[i];
        // The turn comes after the neighbour flags are set, because the flags keep their unrotated
        // order. After one turn, a request for 0x8 means unrotated edge 4 and reads entry 1, which
        // refuses it. A request for 0x4 means unrotated edge 2 and reads entry 3, which is clear.
        walls.Rotate(c.turns);
        EXPECT_EQ(walls.CanAddEdge(c.bit), c.allowed) << c.what;
    }
}

// Edge flags have storage for straight edges alone. A diagonal reads the fixed value 3, and
// writing to one must leave the stored flags of the others as they were.
TEST(TileWallsTest, DiagonalFlagsReadThreeAndCannotBeStoredAndTheEdgeWalkEndsAfterThirtyTwo)
{
    TileWalls walls;
    walls.AddEdge(TileWalls::kDiagonal16);
    // Edge 2 has no wall in this record, yet its flags are stored and read back; setting flags
    // does not depend on the edge being present.
    walls.SetEdgeFlags(2, TileWalls::kEdge2);
    EXPECT_EQ(walls.GetEdgeFlags(TileWalls::kDiagonal16), 3u);
    // Comparing the whole flag field catches a diagonal write that spills into the bits of any
    // straight edge.
    const u32 before = walls.edgeFlags;
    walls.SetEdgeFlags(1, TileWalls::kDiagonal16);
    walls.SetEdgeFlags(0, TileWalls::kDiagonal32);
    EXPECT_EQ(walls.edgeFlags, before);
    EXPECT_EQ(walls.GetEdgeFlags(TileWalls::kEdge2), 2u);

    // Zero is both the answer for an empty mask and the end of the walk, which is why the loop
    // below can stop on it. Mask 0x2D visits 0x1, 0x4, 0x8 and 0x20 in rising order and skips the
    // clear bits.
    EXPECT_EQ(TileWalls::NextEdge(0x3F, 0x20), 0u);
    EXPECT_EQ(TileWalls::FirstEdge(0), 0u);
    EXPECT_EQ(TileWalls::FirstEdge(TileWalls().edges), 0u);
    std::vector<u32> visited;
    for (u32 e = TileWalls::FirstEdge(0x2D); e != 0; e = TileWalls::NextEdge(0x2D, e))
        visited.push_back(e);
    EXPECT_EQ(visited, (std::vector<u32>{0x1, 0x4, 0x8, 0x20}));
}

TEST(TileWallsTest, ARecordFromACellTakesEachByteToItsFieldAndHalfFloorsOnlyOnADiagonal)
{
    // Byte i holds 10 + i, so a value read from the record tells which byte it came from: 14 is
    // byte 4.
    WallCell straight;
    for (u8 i = 0; i < 8; ++i)
        straight.bytes[i] = u8(10 + i);
    // Byte 0 is the edge mask and needs a real one: 0x3 puts walls on edges 1 and 2.
    straight.bytes[0] = 0x3;
    // The four flags are set for the neighbours across 0x1 and 0x4, which end up in entries 2 and
    // 1.
    const TileWalls s(straight, 1, 0, 0, 1);
    EXPECT_EQ(s.edges, 0x3u);
    EXPECT_EQ(s.edgeFlags, 11u);
    EXPECT_EQ(s.GetEdgePattern(TileWalls::kEdge1), 12);
    EXPECT_EQ(s.GetEdgePattern(TileWalls::kEdge2), 13);
    // The faces lie in bytes 4 to 7 in the order of edges 1, 2, 8, 4. They are taken over for
    // edges without a wall too, as edges 8 and 4 show here.
    EXPECT_EQ(s.GetSidePattern(TileWalls::kEdge1, 0), 14);
    EXPECT_EQ(s.GetSidePattern(TileWalls::kEdge2, 0), 15);
    EXPECT_EQ(s.GetSidePattern(TileWalls::kEdge8, 0), 16);
    EXPECT_EQ(s.GetSidePattern(TileWalls::kEdge4, 0), 17);
    EXPECT_EQ(s.GetSidePattern(TileWalls::kDiagonal16, 2), 0) << "no diagonal: no diagonal faces";
    // Neighbour flags arrive in the order across 0x1, 0x2, 0x8, 0x4 and are kept across 0x8, 0x4, 0x1, 0x2.
    EXPECT_EQ(s.neighborDiagonal[0], 0u);
    EXPECT_EQ(s.neighborDiagonal[1], 1u);
    EXPECT_EQ(s.neighborDiagonal[2], 1u);
    EXPECT_EQ(s.neighborDiagonal[3], 0u);

    WallCell diagonal = straight;
    // With a diagonal in the mask the same bytes change meaning: byte 3 is the diagonal's kind,
    // bytes 2 and 4 are the floors of halves 2 and 4, and bytes 6 and 7 are the faces on those
    // sides.
    diagonal.bytes[0] = 0x10;
    const TileWalls d(diagonal, 0, 0, 0, 0);
    EXPECT_EQ(d.GetEdgePattern(TileWalls::kDiagonal16), 13);
    EXPECT_EQ(d.GetSidePattern(TileWalls::kDiagonal16, 2), 16);
    EXPECT_EQ(d.GetSidePattern(TileWalls::kDiagonal16, 4), 17);
    EXPECT_EQ(d.GetPatternForSide(2), 12);
    EXPECT_EQ(d.GetPatternForSide(4), 14);
    EXPECT_FALSE(d.HasSolidDiagonal()) << "kind 13 is see-through";
    EXPECT_TRUE(d.HasSeeThroughDiagonal());
}

// Covers the small mappings that other wall code builds on. A diagonal is its own opposite, and a
// mask with two bits, such as 0x3, has no opposite and answers 0.
TEST(TileWallsTest, EdgeHelpersMapOppositesDirectionsAndSteps)
{
    EXPECT_EQ(TileWalls::OppositeEdge(0x1), 0x4u);
    EXPECT_EQ(TileWalls::OppositeEdge(0x8), 0x2u);
    EXPECT_EQ(TileWalls::OppositeEdge(0x20), 0x20u);
    EXPECT_EQ(TileWalls::OppositeEdge(0x3), 0u);
    // Directions go in pairs, two to an edge. Number 9, outside the eight, answers edge 1.
    const u32 byDirection[] = {0x1, 0x1, 0x2, 0x2, 0x20, 0x20, 0x10, 0x10};
    for (s32 d = 0; d < 8; ++d)
        EXPECT_EQ(TileWalls::DirectionToEdge(d), byDirection[d]) << d;
    EXPECT_EQ(TileWalls::DirectionToEdge(9), 0x1u);
    const struct {
        // Edge 1 leads to the smaller x and edge 2 to the smaller y, with 4 and 8 the other way. A
        // diagonal lies inside its tile, so stepping across it leaves the location unchanged.
        u32 bit;
        s32 x, y;
    } steps[] = {{0x1, 4, 5}, {0x2, 5, 4}, {0x4, 6, 5}, {0x8, 5, 6}, {0x10, 5, 5}};
    for (const auto& s : steps) {
        TileLocation at(5, 5, 1);
        TileWalls::StepAcrossEdge(s.bit, at);
        EXPECT_EQ(at.GetX(), s.x) << s.bit;
        EXPECT_EQ(at.GetY(), s.y) << s.bit;
        EXPECT_EQ(at.GetLevel(), 1);
    }
    // Solid and see-through depend on the wall's kind as well as its presence: kind 12 on edge 2
    // is see-through, and edge 1 without a wall is not solid either.
    TileWalls glass;
    glass.AddEdge(0x2);
    glass.SetEdgePattern(12, 0x2);
    EXPECT_TRUE(glass.HasSeeThroughWall(0x2));
    EXPECT_FALSE(glass.HasSolidWall(0x2));
    EXPECT_FALSE(glass.HasSolidWall(0x1)) << "no wall there";
}

} // namespace tilewalls_test
