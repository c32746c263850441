// The wall manipulator on the sample house as the disc lays it out (tools/sample_disc/house.txt through the
// generator's own layout), with the game's own build-tool world: a run drawn on the lot's open ground builds
// its walls, and a commit the lot refuses leaves the wall array byte for byte as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "buildtools/buildtoolworld.h"
#include "buildtools/wallmanipulator.h"
#include "sample_neighborhood.h"
#include "sample_objects.h"
#include "sample_openings.h"
#include "simulator/navigation/roommanager.h"
#include "wall_tool_fixture.h"
#include "tree_paths.h"

namespace samplehouse_walls_test {
namespace {

// The game's world with what a test must see: the sounds, and a lot check that may be made to refuse.
class GameWorld : public BuildToolWorld {
public:
    bool AcceptsWalls(bool fences) override { return !refuse && BuildToolWorld::AcceptsWalls(fences); }
    void PlaySound(u32 id) override { sounds.push_back(id); }
    bool refuse = false;
    std::vector<u32> sounds;
};

class SampleHouseWalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        sampledisc::HouseSource house;
        std::vector<sampledisc::ObjectSource> objects;
        sampledisc::LotSource lot;
        std::vector<sampledisc::OpeningObject> openings;
        std::string problem;
        ASSERT_TRUE(sampledisc::ReadHouseSource(treepaths::SampleDiscSources(), &house, &problem)) << problem;
        ASSERT_TRUE(sampledisc::ReadObjectSources(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
        ASSERT_TRUE(sampledisc::ReadLotSource(treepaths::SampleDiscSources(), &lot, &problem)) << problem;
        ASSERT_TRUE(sampledisc::ReadOpeningObjects(treepaths::SampleDiscSources(), house, lot, objects, &openings,
                                                   &problem))
            << problem;
        rooms = std::make_unique<RoomManager>(house.width, house.height);
        ASSERT_NE(rooms->GetWallArray(), nullptr);
        sampledisc::LayOutHouse(house, openings, *rooms);
        previousRooms = gRoomManager;
        gRoomManager = rooms.get();
        BuildToolWorld::Install(&world);
    }
    void TearDown() override
    {
        BuildToolWorld::Install(nullptr);
        gRoomManager = previousRooms;
    }
    std::vector<u8> Walls() const
    {
        const NewArray2D* array = rooms->GetWallArray();
        return std::vector<u8>(array->Data(), array->Data() + array->DataBytes());
    }
    s32 EdgeCount() const
    {
        s32 count = 0;
        for (s32 x = 0; x < rooms->GetWidth(); ++x)
            for (s32 y = 0; y < rooms->GetHeight(); ++y) {
                const TileWalls walls = rooms->GetTileWalls(walltooltest::Tile(x, y));
                count += ((walls.edges & TileWalls::kEdge1) ? 1 : 0) + ((walls.edges & TileWalls::kEdge2) ? 1 : 0);
            }
        return count;
    }
    // Anchors a three-segment run at the first grid point from which one is valid.
    bool AnchorOpenRun()
    {
        for (s32 a = 2; a + 4 < rooms->GetWidth(); ++a)
            for (s32 b = 2; b + 4 < rooms->GetHeight(); ++b) {
                tool.targetPosition[0] = f32(a), tool.targetPosition[1] = f32(b);
                tool.OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
                tool.targetPosition[1] = f32(b + 3);
                tool.Update(1.0f / 60.0f);
                if (tool.GetSegmentCount() == 3 && (tool.GetFlags() & WallManipulator::kValid))
                    return true;
                tool.OnCommandPressed(EICMD_CANCEL, 1.0f);
                tool.Update(1.0f / 60.0f);
            }
        return false;
    }

    walltooltest::Listener<WallToolEvent> listener;
    roomtest::GridStorage storage;
    std::unique_ptr<RoomManager> rooms;
    RoomManager* previousRooms = nullptr;
    GameWorld world;
    WallManipulator tool;
};

TEST_F(SampleHouseWalls, ARunOnTheOpenGroundBuildsAndARefusedOneLeavesTheWallsAsTheyWere)
{
    WallManipulatorEnterParams params;
    params.user = &listener;
    params.listener = &decltype(listener)::Receive;
    params.budget = 10;
    tool.Enter(params);
    const s32 before = EdgeCount();
    ASSERT_GT(before, 0) << "the house stands on the lot";

    // A free run on the ground round the house; the lot refuses its first commit.
    ASSERT_TRUE(AnchorOpenRun());
    world.refuse = true;
    const std::vector<u8> walls = Walls();
    tool.OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    tool.Update(1.0f / 60.0f);
    EXPECT_EQ(Walls(), walls);
    EXPECT_EQ(world.sounds.back(), WallManipulator::kSoundRefused);
    EXPECT_EQ(tool.GetRemainingBudget(), 10);

    world.refuse = false;
    tool.OnCommandPressed(EICMD_ACCEPT_1, 1.0f);
    tool.Update(1.0f / 60.0f);
    EXPECT_EQ(world.sounds.back(), WallManipulator::kSoundBuild);
    EXPECT_EQ(EdgeCount(), before + 3);
    EXPECT_EQ(tool.GetRemainingBudget(), 7);
    ASSERT_NE(listener.Last(InteractorEvent::kCommit), nullptr);
    EXPECT_EQ(listener.Last(InteractorEvent::kCommit)->amount, -3);
}

} // namespace
} // namespace samplehouse_walls_test
