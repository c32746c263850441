// The lot's wall openings: the opening source answered from the real object module's tile objects, with real
// doors (the objects that carry the door component), and wall piece selection through it.
#include <gtest/gtest.h>

#include "lot/wallopenings.h"
#include "simulator/navigation/door.h"
#include "tile_objects.h"

namespace wallopenings_test {

using WallPiece::OpeningAnswer;

class WallOpeningsTest : public ::testing::Test {
protected:
    void SetUp() override { objects.Install(); }
    void TearDown() override
    {
        WallPiece::SetOpeningSource({});
        objects.Remove();
    }

    ObjectType* Type(u32 id, s16 kind, s16 group, s16 openingKind)
    {
        objmtest::TypeSpec spec;
        spec.typeId = id;
        spec.kind = kind;
        spec.group = group;
        spec.groupPosition = -1;
        spec.openingKind = openingKind;
        if (!objects.database.FindTypeById(id)) {
            objects.records.push_back(std::make_unique<std::vector<u8>>(spec.Record()));
            objects.database.AddType(objects.records.back()->data(), "type", "file", nullptr, 1, nullptr);
        }
        return objects.database.FindTypeById(id);
    }
    // A door (or window) part of opening kind `kind` of type `id` on tile (x, y).
    Door* StandDoor(s32 x, s32 y, u32 id, s16 kind)
    {
        auto* door = new Door(Type(id, WorldObjectImpl::kCategoryPortal, 7, kind), nullptr, &objects.module);
        if (objects.module.AddObject(door, 0, 1) == 0) {
            ADD_FAILURE() << "the module refused the door";
            return nullptr;
        }
        objects.module.SetTileObjectId(TileLocation(x, y, 1), door->GetObjectId());
        return door;
    }
    void StandChair(s32 x, s32 y)
    {
        objmtest::TypeSpec spec;
        spec.typeId = 0x00C4A112;
        objects.Stand(x, y, spec);
    }

    lottest::TileObjects objects;
};

TEST_F(WallOpeningsTest, ASingleTileOpeningIsTheDoorOnTheTileWithItsDefinitionsKind)
{
    Door* window = StandDoor(3, 3, 0x0D00A001, 1);
    StandChair(4, 3);
    struct Case {
        s32                    x;
        OpeningAnswer::Result  result;
        u32                    kind;
        void*                  object;
    } cases[] = {
        {3, OpeningAnswer::kFound, 1, static_cast<WorldObjectImpl*>(window)},
        {4, OpeningAnswer::kNoOpening, 0, nullptr},   // a chair is no opening
        {5, OpeningAnswer::kNoObjects, 0, nullptr},
    };
    for (const Case& c : cases) {
        const OpeningAnswer answer = WallOpenings::Find(TileLocation(c.x, 3, 1), TileWalls::kEdge8, false);
        EXPECT_EQ(answer.result, c.result) << "tile x " << c.x;
        EXPECT_EQ(answer.kind, c.kind) << "tile x " << c.x;
        EXPECT_EQ(answer.object, c.object) << "tile x " << c.x;
    }
}

TEST_F(WallOpeningsTest, AWideOpeningWantsAPartnerOfTheSameDefinitionAcrossTheEdge)
{
    // Tiles (2, 2) and (2, 3) share edge 8 of (2, 2): a pair of one type. (5, 2) and (5, 3) hold two types.
    Door* near = StandDoor(2, 2, 0x0E00B001, 3);
    StandDoor(2, 3, 0x0E00B001, 3);
    Door* lone = StandDoor(5, 2, 0x0E00B002, 2);
    StandDoor(5, 3, 0x0E00B003, 4);
    const OpeningAnswer paired = WallOpenings::Find(TileLocation(2, 2, 1), TileWalls::kEdge8, true);
    EXPECT_EQ(paired.result, OpeningAnswer::kFound);
    EXPECT_EQ(paired.kind, 3u);
    EXPECT_EQ(paired.object, static_cast<WorldObjectImpl*>(near));
    // Without a partner the last object examined answers; here it is the lone door itself.
    const OpeningAnswer alone = WallOpenings::Find(TileLocation(5, 2, 1), TileWalls::kEdge8, true);
    EXPECT_EQ(alone.result, OpeningAnswer::kFound);
    EXPECT_EQ(alone.kind, 2u);
    EXPECT_EQ(alone.object, static_cast<WorldObjectImpl*>(lone));
    StandChair(7, 2);
    EXPECT_EQ(WallOpenings::Find(TileLocation(7, 2, 1), TileWalls::kEdge8, true).result, OpeningAnswer::kNoOpening);
}

// Wall piece selection through the source the game installs: a face over a door takes the door kind's piece,
// a face over an opening pattern whose tile holds no door takes the plain piece and reads as a plain wall.
TEST_F(WallOpeningsTest, AFaceOverADoorTakesItsKindsPieceThroughTheInstalledSource)
{
    WallPiece::SetOpeningSource(WallOpenings::Source());
    StandDoor(3, 3, 0x0D00A001, 1);
    StandChair(4, 3);
    const u32 lone = WallPiece::MaskToPiece(12);   // no walls round the face
    TileWalls walls;
    walls.AddEdge(TileWalls::kEdge8);
    walls.SetEdgePattern(3, TileWalls::kEdge8);
    f32 rotation = 0.0f;
    EXPECT_EQ(WallPiece::ChooseModel(TileLocation(3, 3, 1), walls, TileWalls::kEdge8, 1, &rotation),
              WallPiece::kOpeningWallModels[1].ids[lone]);
    EXPECT_EQ(walls.GetEdgePattern(TileWalls::kEdge8), 3);
    EXPECT_EQ(WallPiece::ChooseModel(TileLocation(4, 3, 1), walls, TileWalls::kEdge8, 1, &rotation),
              WallPiece::kPlainWallModels[lone]);
    EXPECT_EQ(walls.GetEdgePattern(TileWalls::kEdge8), 1) << "an opening pattern without its object";
}

} // namespace wallopenings_test
