// The footprint lists: the rectangle of an object (margins from its size or its part, the definition's group
// offset, facing, position, clamping), registration in the tiles the object reaches without crossing a wall,
// removal, and an object's destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../simulator/objects/placement_fixture.h"
#include "footprints/footprintgeometry.h"

namespace footprintgeometry_test {

using placementtest::Centre;
using placementtest::Tile;

// A generic object whose tile span (its size plus one on each axis) a test chooses.
class SizedObject : public RecordingObject {
public:
    SizedObject(ObjectType* type, ObjectModuleImpl* module) : RecordingObject(type, module) {}
    void GetTileSpan(s32* x, s32* y) override
    {
        *x = spanX;
        *y = spanY;
    }
    s32 spanX = 1;
    s32 spanY = 1;
};

class FootprintGeometryTest : public placementtest::PlacementTest {
protected:
    FootprintGeometry& Footprints() { return *static_cast<FootprintGeometry*>(rooms.GetFootprintGeometry()); }

    // The objects listed on a tile, in order.
    std::vector<WorldObjectImpl*> Listed(s32 x, s32 y)
    {
        const FootprintGeometry::Cell* cell = Footprints().CellAt(x, y);
        return cell ? cell->Objects() : std::vector<WorldObjectImpl*>{};
    }
    bool IsListed(s32 x, s32 y, WorldObjectImpl* object)
    {
        const std::vector<WorldObjectImpl*> objects = Listed(x, y);
        return std::count(objects.begin(), objects.end(), object) == 1;
    }

    // A solid wall (pattern 1 unless given) along the low-x edge (edge 1) of tile column x, rows y0..y1.
    void WallBefore(s32 x, s32 y0, s32 y1, u16 pattern = 1)
    {
        for (s32 y = y0; y <= y1; ++y) {
            TileWalls walls = rooms.GetTileWalls(Tile(x, y));
            walls.AddEdge(TileWalls::kEdge1);
            walls.SetEdgePattern(pattern, TileWalls::kEdge1);
            rooms.SetTileWalls(Tile(x, y), walls);
        }
    }
};

TEST_F(FootprintGeometryTest, TheRectangleFollowsSizeOffsetFacingAndPositionAndIsClampedToTheLot)
{
    struct Case {
        const char* what;
        s32 lot;                 // width and height in tiles
        s32 spanX, spanY;
        s16 facing;
        s16 groupOffset;         // definition word 11
        s32 first, second;       // fine position
        FineRect expected;       // {hi0, hi1, lo0, lo1}
    } const cases[] = {
        {"one tile", 39, 1, 1, 0, 0, 400, 400, {424, 424, 360, 360}},
        {"3 x 2 facing 4, clamped", 16, 3, 2, 4, 0, 80, 48, {120, 88, 40, 0}},
        {"3 x 2 facing 2", 39, 3, 2, 2, 0, 200, 200, {256, 240, 160, 160}},
        {"3 x 2 facing 6", 39, 3, 2, 6, 0, 200, 200, {240, 240, 144, 160}},
        {"odd facings turn nothing", 39, 3, 2, 3, 0, 200, 200, {240, 256, 160, 160}},
        {"group offset 0x0102", 39, 1, 1, 0, 0x0102, 400, 400, {392, 408, 328, 344}},
        {"past the high edges", 16, 1, 1, 0, 0, 250, 250, {256, 256, 210, 210}},
        // 4 s + 4 for s = 63 is 256: kept at 255 it reaches 1028 and the far low bound stays just inside.
        {"size 63 keeps a whole margin", 64, 64, 1, 4, 0, 500, 1030, {540, 1024, 476, 2}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(rooms.Resize(c.lot, c.lot, 0), 1) << c.what;
        SizedObject* object = Make<SizedObject>(1, {{11, c.groupOffset}});
        ASSERT_TRUE(object);
        object->spanX = c.spanX;
        object->spanY = c.spanY;
        object->SetObjectData(1, c.facing);
        object->SetFinePosition(c.second, c.first);
        FineRect rect;
        Footprints().GetFootprintRect(object, nullptr, &rect);
        EXPECT_EQ(rect.firstMax, c.expected.firstMax) << c.what;
        EXPECT_EQ(rect.secondMax, c.expected.secondMax) << c.what;
        EXPECT_EQ(rect.firstMin, c.expected.firstMin) << c.what;
        EXPECT_EQ(rect.secondMin, c.expected.secondMin) << c.what;
        module.KillObject(1);
    }
}

TEST_F(FootprintGeometryTest, APartWithItsOwnFootprintGivesItsOffsetAndMargins)
{
    RecordingObject* object = Make(1);
    object->SetFinePosition(400, 400);
    FootprintPart part;
    part.ownFootprint = true;
    part.offset[0] = 1;                              // one tile along tile x
    part.margins[0] = 2;                             // m_lo0
    part.margins[1] = 0;                             // m_hi1
    part.margins[2] = 1;                             // m_hi0
    part.margins[3] = 0;                             // m_lo1
    FineRect rect;
    Footprints().GetFootprintRect(object, &part, &rect);
    EXPECT_EQ(rect.firstMax, 400 + 12);
    EXPECT_EQ(rect.secondMax, 400 + 8 + 16);
    EXPECT_EQ(rect.firstMin, 400 - 16);
    EXPECT_EQ(rect.secondMin, 400 - 8 + 16);
}

TEST_F(FootprintGeometryTest, AnObjectRegistersOnceInTheTilesItReaches)
{
    RecordingObject* lamp = Make(1);
    lamp->SetPosition(Centre(10, 10), 1);
    // The rectangle runs from 2.5 tiles below the tile centre to 1.5 above: tiles 8..11 on both axes.
    for (s32 x = 6; x <= 13; ++x)
        for (s32 y = 6; y <= 13; ++y)
            EXPECT_EQ(IsListed(x, y, lamp), x >= 8 && x <= 11 && y >= 8 && y <= 11) << x << ", " << y;
    Footprints().UpdateObjectFootprint(lamp);
    EXPECT_EQ(Listed(10, 10), (std::vector<WorldObjectImpl*>{lamp})) << "registering twice lists it once";
}

TEST_F(FootprintGeometryTest, RemovalTakesOneObjectOffAndKeepsTheOthersInOrder)
{
    RecordingObject* a = Make(1);
    RecordingObject* b = Make(2);
    RecordingObject* c = Make(3);
    for (RecordingObject* object : {a, b, c})
        object->SetPosition(Centre(10, 10), 1);
    ASSERT_EQ(Listed(10, 10), (std::vector<WorldObjectImpl*>{a, b, c}));
    Footprints().RemoveObjectFootprint(b);
    EXPECT_EQ(Listed(10, 10), (std::vector<WorldObjectImpl*>{a, c}));
    EXPECT_EQ(Listed(8, 8), (std::vector<WorldObjectImpl*>{a, c}));
    b->SetPosition(Centre(20, 20), 1);
    EXPECT_TRUE(IsListed(20, 20, b));
    Footprints().Clear();
    EXPECT_TRUE(Listed(10, 10).empty());
    EXPECT_TRUE(Listed(20, 20).empty());
}

TEST_F(FootprintGeometryTest, ATileBehindAWallIsNotRegisteredUnlessTheWallHasAnOpening)
{
    struct Case {
        const char* what;
        u16 pattern;
        bool behind;
    } const cases[] = {{"solid wall", 1, false}, {"fence", 2, false}, {"door", 3, true}, {"window", 23, true}};
    for (const Case& c : cases) {
        ASSERT_EQ(rooms.Resize(30, 30, 0), 1);
        ASSERT_EQ(rooms.Resize(39, 39, 0), 1);   // new, empty grids
        WallBefore(11, 5, 14, c.pattern);
        RecordingObject* lamp = Make(1);
        lamp->SetPosition(Centre(10, 10), 1);
        EXPECT_TRUE(IsListed(10, 10, lamp)) << c.what;
        EXPECT_TRUE(IsListed(8, 9, lamp)) << c.what;
        EXPECT_EQ(IsListed(11, 10, lamp), c.behind) << c.what;
        EXPECT_EQ(IsListed(11, 11, lamp), c.behind) << c.what;
        module.KillObject(1);
    }
}

TEST_F(FootprintGeometryTest, OnlyObjectsOnTheLotRegister)
{
    RecordingObject* parked = Make(1);
    Footprints().UpdateObjectFootprint(parked);   // at the parked position, off the lot
    for (s32 x = 0; x < 39; ++x)
        for (s32 y = 0; y < 39; ++y)
            ASSERT_TRUE(Listed(x, y).empty()) << x << ", " << y;
}

TEST_F(FootprintGeometryTest, CellsOffTheGridAreNull)
{
    ASSERT_EQ(rooms.Resize(20, 12, 0), 1);
    EXPECT_EQ(Footprints().CellAt(-1, 0), nullptr);
    EXPECT_EQ(Footprints().CellAt(0, -1), nullptr);
    EXPECT_EQ(Footprints().CellAt(20, 0), nullptr);
    EXPECT_EQ(Footprints().CellAt(0, 12), nullptr);
    EXPECT_NE(Footprints().CellAt(19, 11), nullptr);
    EXPECT_NE(Footprints().CellAt(0, 0), nullptr);
}

TEST_F(FootprintGeometryTest, ADestroyedObjectLeavesEveryCell)
{
    RecordingObject* lamp = Make(1);
    RecordingObject* chair = Make(2);
    lamp->SetPosition(Centre(10, 10), 1);
    chair->SetPosition(Centre(10, 10), 1);
    // Moved without its footprint going with it: removal by its current rectangle would miss tile (10, 10).
    lamp->SetFinePosition(Centre(30, 30).second, Centre(30, 30).first);
    module.KillObject(1);
    for (s32 x = 0; x < 39; ++x)
        for (s32 y = 0; y < 39; ++y)
            ASSERT_FALSE(IsListed(x, y, lamp)) << x << ", " << y;
    EXPECT_EQ(Listed(10, 10), (std::vector<WorldObjectImpl*>{chair}));
}

TEST_F(FootprintGeometryTest, TheInteractionRectangleIsTheTargetsFootprintInXYOrder)
{
    RecordingObject* target = Make(1);
    target->SetFinePosition(300, 200);   // second 300 (x), first 200 (y)
    s32 rect[4] = {0, 0, 0, 0};
    Footprints().GetInteractionRect(target, nullptr, rect);
    EXPECT_EQ(rect[0], 324);   // x end
    EXPECT_EQ(rect[1], 224);   // y end
    EXPECT_EQ(rect[2], 260);   // x start
    EXPECT_EQ(rect[3], 160);   // y start
}

} // namespace footprintgeometry_test
