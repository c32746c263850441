// The scene's room and wall queries answered by the lot's room scorer and room manager: each query through
// the real room records and grids, the answers without them, and the level's light grid sharing a room's
// outdoor light by the area the scorer counted.
#include "simulator/navigation/sceneroomqueries.h"

#include <gtest/gtest.h>

#include "../../support/room_builders.h"
#include "scene/e_level.h"
#include "scene/e_light.h"
#include "scene/e_roomqueries.h"
#include "scene/e_timeofday.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/navigation/tilewalls.h"

namespace sceneroomqueries_test {

void RoomLocate(u32 context, s32 mode, s16* floor, s16* room)
{
    if (mode != 0)
        return;
    *floor = 0;
    *room = s16(s32(context));
}

class SceneRoomQueriesTest : public testing::Test {
protected:
    void SetUp() override { InstallSceneRoomQueries(true); }
    void TearDown() override
    {
        InstallSceneRoomQueries(false);
        DestroyRoomManager();
    }

    // A room whose floor counts `tiles` whole tiles.
    Room* MakeRoom(u16 id, s32 tiles, u16 group)
    {
        Room* room = scorer.GetOrCreateRoom(id);
        EXPECT_NE(room, nullptr);
        room->GetCounts().floorHalves = 2 * tiles;
        room->SetGroup(group);
        return room;
    }

    roomtest::GridStorage storage;
    RoomScorer            scorer;
};

TEST_F(SceneRoomQueriesTest, AreasAndMergedRoomsComeFromTheActiveScorersRooms)
{
    MakeRoom(1, 10, 1);
    MakeRoom(2, 4, 1);     // shares room 1's lights
    EXPECT_EQ(ESceneRoomArea(1), 10);
    EXPECT_EQ(ESceneRoomArea(2), 4);
    EXPECT_EQ(ESceneMergedRoom(2), 1);
    EXPECT_EQ(ESceneMergedRoom(1), 1);
    // Rooms the scorer does not have answer the unknown values.
    EXPECT_EQ(ESceneRoomArea(9), 0);
    EXPECT_EQ(ESceneMergedRoom(9), 9);
    EXPECT_EQ(ESceneRoomArea(70000), 0);
    EXPECT_EQ(ESceneRoomBrightness(9), 1.0f);
    const f32 brightness = ESceneRoomBrightness(1);
    EXPECT_GE(brightness, 1.0f);
    EXPECT_LE(brightness, 1.25f);
}

TEST_F(SceneRoomQueriesTest, TilesAnswerTheRoomManagersRoomIdsAndWallEdges)
{
    EXPECT_EQ(ESceneRoomAtTile(5, 6), 0) << "no room manager yet";
    CreateRoomManager();
    gRoomManager->SetRoomId(TileLocation(5, 6, 1), 3);
    TileWalls walls;
    walls.AddEdge(TileWalls::kEdge4);
    walls.SetEdgePattern(1, TileWalls::kEdge4);
    gRoomManager->SetTileWalls(TileLocation(5, 6, 1), walls);
    EXPECT_EQ(ESceneRoomAtTile(5, 6), 3);
    EXPECT_EQ(ESceneTileWallEdges(5, 6), TileWalls::kEdge4);
    EXPECT_EQ(ESceneTileWallEdges(6, 6), TileWalls::kEdge1) << "the wall seen from the neighbour";
    // Coordinates that a tile's byte cannot hold are off the lot, not a wrapped-round tile.
    EXPECT_EQ(ESceneRoomAtTile(5 + 256, 6), 0);
    EXPECT_EQ(ESceneRoomAtTile(-1, 6), 0);
    EXPECT_EQ(ESceneTileWallEdges(5, 6 - 256), 0u);
}

TEST_F(SceneRoomQueriesTest, WithoutTheQueriesTheSceneAnswersUnknown)
{
    MakeRoom(1, 10, 4);
    InstallSceneRoomQueries(false);
    EXPECT_EQ(ESceneRoomArea(1), 0);
    EXPECT_EQ(ESceneMergedRoom(1), 1);
    EXPECT_EQ(ESceneRoomBrightness(1), 1.0f);
}

TEST_F(SceneRoomQueriesTest, TheLightGridSharesTheOutdoorsByTheAreaTheScorerCounted)
{
    MakeRoom(1, 8, 1);
    MakeRoom(2, 0, 2);     // no floor counted
    ERLevel level;
    level.SetRoomCount(3);
    EIPortalPointLight doors[2];
    for (u32 i = 0; i < 2; ++i) {
        doors[i].locate = RoomLocate;
        doors[i].locateContext = i + 1;
        doors[i].locate2 = RoomLocate;
        doors[i].locate2Context = 0;
        const f32 at[3] = {4.0f + f32(i), 4.0f, 2.0f};
        doors[i].SetPosition(at);
        level.AddListed(&doors[i]);
    }
    level.Update();
    const f32 strength = doors[0].GetStrength();   // 0.24 x 1.75^2
    EXPECT_FLOAT_EQ(level.lightGrid.Room(1).outdoorShare, strength / 8.0f * gLevelLightSettings.outdoorFactor);
    EXPECT_FLOAT_EQ(level.lightGrid.Room(2).outdoorShare, gLevelLightSettings.outdoorFactor)
        << "a room without floor area takes the whole share when an opening lets the outdoors in";
    for (EIPortalPointLight& door : doors)
        level.UnlinkInstance(&door);
}

} // namespace sceneroomqueries_test
