// Disc traces across the lot: which tile edges block, where a disc stops or slides against walls (straight,
// diagonal, openings, the outer ring) and against object footprints.
#include <gtest/gtest.h>

#include "../simulator/objects/placement_fixture.h"
#include "footprints/tilegrid.h"

namespace tilegrid_test {

using placementtest::Centre;
using placementtest::Tile;

// Puts walls, lot flags and objects into the inherited room data, then questions TileGrid about
// them. Its functions are static and get no grid as an argument, so the setup has to come before
// the query. IsBlockingEdge judges a single tile edge, while the two traces move a disc, return
// whether it was stopped and write the place it ends. Traces work in world units with the axes
// swapped against the tiles: world x runs along tile y and world y along tile x.
class TileGridTest : public placementtest::PlacementTest {
protected:
    // Works on a local copy of the tile's walls: edges already there stay, and nothing reaches the
    // room until SetTileWalls puts the copy back.
    void SetWall(s32 x, s32 y, u32 edge, u16 pattern)
    {
        TileWalls walls = rooms.GetTileWalls(Tile(x, y));
        walls.AddEdge(edge);
        walls.SetEdgePattern(pattern, edge);
        rooms.SetTileWalls(Tile(x, y), walls);
    }
};

TEST_F(TileGridTest, BlockingEdgesFollowTheRingTheLotFlagAndTheWallPattern)
{
    SetWall(5, 5, TileWalls::kEdge2, 1);
    SetWall(6, 5, TileWalls::kEdge2, 2);     // fence
    SetWall(7, 5, TileWalls::kEdge2, 22);    // two-tile opening
    // Each pattern gets its own tile, (10, 5) to (14, 5), in the order of the door rows below; 23,
    // for example, stands at (14, 5).
    const u16 doors[] = {3, 5, 6, 15, 23};
    for (s32 i = 0; i < 5; ++i)
        SetWall(10 + i, 5, TileWalls::kEdge2, doors[i]);
    // This tile has no wall, so a blocked edge there can come only from the flag.
    rooms.SetTileFlags(Tile(20, 20), RoomManager::kTileNotOnLot);
    struct Case {
        const char* what;
        s32 x, y;
        // Lifts walls and the lot flag but not the outer ring or the outside of the grid. Those
        // rows set it to true to show that they block even then.
        bool passWalls;
        u32 edge;
        s32 blocks;
    } const cases[] = {
        {"wall", 5, 5, false, TileWalls::kEdge2, 1},
        {"wall passed", 5, 5, true, TileWalls::kEdge2, 0},
        {"another edge of the wall's tile", 5, 5, false, TileWalls::kEdge8, 0},
        {"fence", 6, 5, false, TileWalls::kEdge2, 1},
        {"two-tile opening", 7, 5, false, TileWalls::kEdge2, 1},
        {"door 3", 10, 5, false, TileWalls::kEdge2, 0},
        {"door 5", 11, 5, false, TileWalls::kEdge2, 0},
        {"door 6", 12, 5, false, TileWalls::kEdge2, 0},
        {"door 15", 13, 5, false, TileWalls::kEdge2, 0},
        {"door 23", 14, 5, false, TileWalls::kEdge2, 0},
        {"not on the lot", 20, 20, false, TileWalls::kEdge4, 1},
        {"not on the lot, passed", 20, 20, true, TileWalls::kEdge4, 0},
        {"outer ring", 0, 10, true, TileWalls::kEdge4, 1},
        {"outer ring far side", 38, 10, true, TileWalls::kEdge1, 1},
        {"off the grid", 10, -1, true, TileWalls::kEdge8, 1},
        {"open floor", 9, 9, false, TileWalls::kEdge1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TileGrid::IsBlockingEdge(c.x, c.y, c.passWalls, c.edge), c.blocks) << c.what;
}

// Walls across the path of a disc moving along world x (tile y) at world y 5.5 (tile x 5): on the low-x
// edge (edge 2) of tile (5, 6), the line world x = 6.
TEST_F(TileGridTest, ADiscStopsOrSlidesAtAWallAndPassesAnOpening)
{
    struct Case {
        const char* what;
        u16 pattern;
        bool passWalls;
        bool slide;
        s32 touched;
        // The leading point starts at 4.75 and meets x = 6 after 1.25 of 2, t = 0.625, with the
        // centre at 5.75. Sliding takes the remaining 0.75 times 1.01 off the end at 6.5, which
        // gives 5.7425.
        f32 x;   // the result's world x (y stays 5.5)
    } const cases[] = {
        {"stops", 1, false, false, 1, 5.75f},
        {"slides", 1, false, true, 1, 6.5f - 2.0f * 0.375f * 1.01f},
        {"fence", 2, false, false, 1, 5.75f},
        {"door", 3, false, false, 0, 0.0f},
        {"passing walls", 1, true, false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        // Resizing away and back drops the wall of the previous row, so each pattern is tried
        // alone.
        ASSERT_EQ(rooms.Resize(30, 30, 0), 1);
        ASSERT_EQ(rooms.Resize(39, 39, 0), 1);   // empty grids
        SetWall(5, 6, TileWalls::kEdge2, c.pattern);
        // A place no trace here can produce; rows without a contact check that it is still there.
        Vec2 result = {-1.0f, -1.0f};
        EXPECT_EQ(TileGrid::TraceSegmentAgainstWalls({4.5f, 5.5f}, {6.5f, 5.5f}, c.slide, c.passWalls, &result, 0.25f),
                  c.touched) << c.what;
        if (c.touched) {
            EXPECT_NEAR(result.x, c.x, 1e-5f) << c.what;
            EXPECT_NEAR(result.y, 5.5f, 1e-5f) << c.what;
        } else {
            EXPECT_EQ(result.x, -1.0f) << c.what << ": the result is left alone";
        }
    }
}

TEST_F(TileGridTest, AMotionAlongAnEdgeEightWallMeetsOnlyItsEndPoints)
{
    // Edge 8 of tile (5, 5): the line world x = 6 from y 5 to 6. The disc overlaps the line and moves along it.
    SetWall(5, 5, TileWalls::kEdge8, 1);
    Vec2 result = {-1.0f, -1.0f};
    EXPECT_EQ(TileGrid::TraceSegmentAgainstWalls({5.9f, 5.3f}, {5.9f, 5.6f}, false, false, &result, 0.25f), 0)
        << "no face contact with d.x = 0";
    // The corner is 0.1 beside the path, so the rim touches when the centre is sqrt(0.0625 -
    // 0.01), about 0.229, short of it, near y = 5.77. The motion above ended at 5.6 and never got
    // there.
    ASSERT_EQ(TileGrid::TraceSegmentAgainstWalls({5.9f, 5.3f}, {5.9f, 6.8f}, false, false, &result, 0.25f), 1)
        << "the end point (6, 6) stops it";
    EXPECT_NEAR(result.x, 5.9f, 1e-5f);
    EXPECT_LT(result.y, 6.0f);
    EXPECT_GT(result.y, 5.6f);
}

TEST_F(TileGridTest, TheOuterRingStopsADiscEvenWhenWallsArePassed)
{
    Vec2 result;
    ASSERT_EQ(TileGrid::TraceSegmentAgainstWalls({5.5f, 3.5f}, {5.5f, 0.2f}, false, true, &result, 0.25f), 1);
    EXPECT_NEAR(result.x, 5.5f, 1e-5f);
    // The ring's inner border is the line world y = 1, and the centre stops one radius of 0.25
    // before it.
    EXPECT_NEAR(result.y, 1.25f, 1e-4f);
}

TEST_F(TileGridTest, DiagonalsBlockFromBothSidesWhateverTheirPatternUnlessWallsArePassed)
{
    // Diagonal 16 of tile (5, 5): from world (5, 6) to (6, 5).
    SetWall(5, 5, TileWalls::kDiagonal16, 3);
    Vec2 result;
    for (const auto& [from, to] : {std::pair{Vec2{5.1f, 5.1f}, Vec2{5.9f, 5.9f}}, std::pair{Vec2{5.9f, 5.9f}, Vec2{5.1f, 5.1f}}}) {
        ASSERT_EQ(TileGrid::TraceSegmentAgainstWalls(from, to, false, false, &result, 0.1f), 1);
        // The diagonal is the line x + y = 11. A distance of 0.1 from it changes the sum by 0.1
        // times the square root of 2, below 11 for the disc coming from the low corner and above
        // it for the other.
        EXPECT_NEAR(result.x + result.y, from.x < to.x ? 11.0f - 0.1f * 1.41421356f : 11.0f + 0.1f * 1.41421356f, 1e-4f);
    }
    EXPECT_EQ(TileGrid::TraceSegmentAgainstWalls({5.1f, 5.1f}, {5.9f, 5.9f}, false, true, &result, 0.1f), 0);
}

TEST_F(TileGridTest, ADiscStopsAtAnObjectsFootprintButNotAtAPerson)
{
    RecordingObject* table = Make(1);
    table->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    ASSERT_EQ(Registered(10, 10), 1);
    // Along world x at world y 10.5: the table covers world x 10..11.
    Vec2 result;
    // The leading point goes from 8.75 to the table's side at 10, 1.25 of 4, so t = 0.3125 and the
    // centre stops at 9.75.
    ASSERT_EQ(TileGrid::TraceSegmentAgainstObjects({8.5f, 10.5f}, {12.5f, 10.5f}, false, &result, 0.25f), 1);
    EXPECT_NEAR(result.x, 9.75f, 1e-5f);
    EXPECT_NEAR(result.y, 10.5f, 1e-5f);
    ASSERT_EQ(TileGrid::TraceSegmentAgainstObjects({8.5f, 10.5f}, {12.5f, 10.5f}, true, &result, 0.25f), 1);
    // The part left after the contact is 2.75; times 1.01 it is 2.7775, and the disc ends at
    // 9.7225.
    EXPECT_NEAR(result.x, 12.5f - 4.0f * (1.0f - 0.3125f) * 1.01f, 1e-4f) << "slides back along world -x";
    EXPECT_EQ(TileGrid::TraceSegmentAgainstObjects({8.5f, 12.5f}, {12.5f, 12.5f}, false, &result, 0.25f), 0)
        << "a row beside it";

    RecordingPerson* person = Make<RecordingPerson>(2, {}, 2);
    person->PlaceAt(Centre(10, 20), 1, nullptr, -1);
    // Shows that the person really is registered on the tile, so the 0 below means it was passed
    // over, not absent.
    ASSERT_EQ(Registered(10, 20), 2);
    EXPECT_EQ(TileGrid::TraceSegmentAgainstObjects({8.5f, 20.5f}, {12.5f, 20.5f}, false, &result, 0.25f), 0);
}

} // namespace tilegrid_test
