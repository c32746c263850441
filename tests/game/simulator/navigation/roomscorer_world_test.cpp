// Room scoring in a running house: the rescore counting the room manager's tiles and the objects standing
// on them, the outdoor test over the rooms of tiles, the people of the object module, the portal factor, the
// update with the worth that follows, the statistics text and the tuning table.
#include "simulator/navigation/roomscorer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/room_builders.h"
#include "../../support/objectdata_test_support.h"
#include "../../support/recording_object.h"
#include "../../support/tuning_builders.h"
#include "../world/objectmodule_fixture.h"
#include "foundation/debugstream.h"
#include "lot/arrayhooks.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/worldmanager.h"

namespace roomscorer_world_test {

// The tuning is read once a run, at the first rescore; each case starts from the defaults again.
const bool kTuningReset = casereset::AfterEachCase(&RoomScorer::ForgetTuning);

// Collects the debug text stream while installed.
void Collect(const char* text, u32 length, void* context)
{
    static_cast<std::string*>(context)->append(text, length);
}

// A world manager made and initialised over a database holding the types the tests place: it makes the
// room manager, the globals, the object module and the scorer. A recorder hears every broadcast.
class RoomScorerWorldTest : public testing::Test {
protected:
    static constexpr u32 kFurniture = 0x100;
    static constexpr u32 kPersonType = 0x200;
    static constexpr u32 kPortal = 0x300;

    void SetUp() override
    {
        heaptest::GiveMainHeap();
        InstallArrayAllocator();   // the room manager's tile arrays
        gObjectDatabase = &database;
        AddType({.typeId = kFurniture, .kind = 4});
        AddType({.typeId = kPersonType, .kind = 2});
        AddType({.typeId = kPortal, .kind = 8});
        manager = WorldManager::Create();
        ASSERT_NE(manager, nullptr);
        gWorldManager = manager;
        manager->Init();
        scorer = RoomScorer::GetActive();
        ASSERT_NE(scorer, nullptr);
        recorder = std::make_unique<MessageRecorder>();
    }

    void TearDown() override
    {
        DebugStream::SetSink(nullptr, nullptr);
        recorder.reset();
        WorldManager::Destroy(manager);
        gWorldManager = nullptr;
        gObjectDatabase = nullptr;
    }

    void AddType(const objmtest::TypeSpec& spec)
    {
        records.push_back(std::make_unique<std::vector<u8>>(spec.Record()));
        database.AddType(records.back()->data(), "type", "file", nullptr, 1, nullptr);
    }

    // An object of a type standing on a tile (its centre), registered in the module's tile map.
    WorldObjectImpl* Stand(u32 typeId, s32 x, s32 y)
    {
        ObjectType* type = database.FindTypeById(typeId);
        WorldObjectImpl* object = typeId == kPersonType
                                      ? static_cast<WorldObjectImpl*>(new recording::RecordingPerson(type, gObjectModule))
                                      : new recording::RecordingObject(type, gObjectModule);
        *object->GetPosition() = {y * 16 + 8, x * 16 + 8};
        EXPECT_NE(gObjectModule->AddObject(object, 0, 1), 0);
        gObjectModule->SetTileObjectId(TileLocation(x, y, 1), object->GetObjectId());
        return object;
    }

    // An object held in the holder's next container slot.
    WorldObjectImpl* Hold(WorldObjectImpl* holder, u32 typeId)
    {
        auto* held = new recording::RecordingObject(database.FindTypeById(typeId), gObjectModule);
        EXPECT_NE(gObjectModule->AddObject(held, 0, 1), 0);
        held->SetObjectData(26, holder->GetObjectId());
        static_cast<recording::RecordingObject*>(holder)->AddSlot(1, held->GetObjectId());
        return held;
    }

    // Room `id` made of the tiles x0..x1 by y0..y1, as the room manager's build hands them over.
    Room* Build(u16 id, s32 x0, s32 x1, s32 y0, s32 y1)
    {
        Room* room = scorer->GetOrCreateRoom(id);
        for (s32 y = y0; y <= y1; ++y)
            for (s32 x = x0; x <= x1; ++x)
                room->AddTile(TileLocation(x, y, 1));
        return room;
    }

    std::vector<std::unique_ptr<std::vector<u8>>> records;
    ObjectDatabase   database;
    WorldManager*    manager = nullptr;
    RoomScorer*      scorer = nullptr;
    std::unique_ptr<MessageRecorder> recorder;
};

TEST_F(RoomScorerWorldTest, ARescoreCountsTheTilesWallsFloorsAndTheObjectsStandingOnThemOrHeld)
{
    // A 6 x 10 room with a plain wall along its x = 1 side and nothing else: -70.
    Room* room = Build(1, 1, 6, 1, 10);
    const TileWalls wall = roomtest::Walls(1, 0, 0, 0);
    for (s32 y = 1; y <= 10; ++y)
        gRoomManager->SetTileWalls(TileLocation(1, y, 1), wall);
    scorer->RescoreDirtyRooms();
    EXPECT_EQ(room->GetScore(), -70.0f);
    EXPECT_EQ(room->GetCounts().walls, 10);
    EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobalIndoorArea), 60);
    EXPECT_EQ(recorder->Count(237), 0u) << "its light stayed 0";

    // A floor on the rows y = 1..5 (half the tiles), a lamp holding a box, a window and a person.
    for (s32 y = 1; y <= 5; ++y)
        for (s32 x = 1; x <= 6; ++x)
            gRoomManager->SetFloor(TileLocation(x, y, 1), 2);
    WorldObjectImpl* lamp = Stand(kFurniture, 2, 2);
    lamp->SetObjectData(40, 0x400);
    lamp->SetObjectData(51, 100);
    lamp->SetObjectData(16, 1);
    WorldObjectImpl* box = Hold(lamp, kFurniture);
    box->SetObjectData(7, 6);
    box->SetObjectData(59, 4);
    box->SetObjectData(39, 3);
    WorldObjectImpl* window = Stand(kPortal, 1, 5);
    window->SetObjectData(40, 0x400);
    window->SetObjectData(51, 50);
    window->SetObjectData(7, -2);
    Stand(kPersonType, 3, 3);
    Stand(kFurniture, 9, 9);   // outside the room

    scorer->MarkAllRoomsDirty();
    scorer->RescoreDirtyRooms();
    const RoomCounts& c = room->GetCounts();
    EXPECT_EQ(c.floorHalves, 120);
    EXPECT_EQ(c.coveredFloorHalves, 60);
    EXPECT_EQ(c.walls, 10);
    EXPECT_EQ(c.objectCount, 4);
    EXPECT_EQ(c.people, 1);
    EXPECT_EQ(c.lightSources, 1);
    EXPECT_EQ(c.lampLight, 100);
    EXPECT_EQ(c.windowLight, 50);
    EXPECT_EQ(c.impact, 4);
    EXPECT_EQ(c.goodObjects, 3);
    EXPECT_EQ(c.kind4Count, 1);
    EXPECT_EQ(c.field39Sum, 3);
    // Light: 100 / 100 / 60 tiles x 30 = 0.5 (no daylight for the window); impact 4 x 10 / 45.
    EXPECT_FLOAT_EQ(room->GetLight(), 0.5f);
    EXPECT_NEAR(room->GetScore(), 30.0f + 0.0f + 40.0f / 45.0f - 20.0f - 40.0f, 1e-4f);
    ASSERT_EQ(room->GetLightPositions().size(), 1u);
    const EVector3 expected = TileMath::TileCoordToWorld(2 * 16 + 8, 2 * 16 + 8, 1);
    EXPECT_EQ(room->GetLightPositions()[0].x, expected.x);
    EXPECT_EQ(room->GetLightPositions()[0].y, expected.y + 5.0f);
    EXPECT_EQ(room->GetLightPositions()[0].z, expected.z);
    EXPECT_EQ(recorder->heard, (std::vector<std::pair<u32, u32>>{{237, 1}})) << "its light changed";

    // Nothing changed: a second rescore announces nothing and keeps one light position.
    recorder->heard.clear();
    scorer->MarkRoomDirty(1);
    scorer->RescoreDirtyRooms();
    EXPECT_EQ(recorder->Count(237), 0u);
    EXPECT_EQ(room->GetLightPositions().size(), 1u);
}

TEST_F(RoomScorerWorldTest, AnOutdoorRoomCountsTheObjectsOnItsTileButNotItsWallsOrFloor)
{
    gWorldGlobals->SetGlobal(kGlobalPeriod, 0);
    Room* yard = Build(3, 5, 5, 5, 5);   // one tile that names no room: outdoors
    const TileWalls wall = roomtest::Walls(0, 1, 0, 0);
    gRoomManager->SetTileWalls(TileLocation(5, 5, 1), wall);
    gRoomManager->SetFloor(TileLocation(5, 5, 1), 1);
    WorldObjectImpl* tree = Stand(kFurniture, 5, 5);
    tree->SetObjectData(7, 6);
    for (s16 impact : {2, 1, 0, 3, 0, 0}) {
        WorldObjectImpl* held = Hold(tree, kFurniture);
        held->SetObjectData(7, impact);
    }
    scorer->RescoreDirtyRooms();
    ASSERT_TRUE(yard->IsOutdoors());
    EXPECT_EQ(yard->GetCounts().floorHalves, 2);
    EXPECT_EQ(yard->GetCounts().coveredFloorHalves, 0);
    EXPECT_EQ(yard->GetCounts().walls, 0);
    EXPECT_EQ(yard->GetCounts().objectCount, 7);
    EXPECT_EQ(yard->GetScore(), 31.0f);     // 7 good objects, impact 12
    EXPECT_EQ(scorer->GetOutdoorScore(), 31.0f / 3.0f);
    EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobalIndoorArea), 0);
}

struct OutdoorCase {
    const char*         what;
    std::vector<u16>    roomOfTile;   // of the room's tiles, in order (none: no room)
    std::vector<u8>     tileFlags;
    bool                outdoor;
};

TEST_F(RoomScorerWorldTest, TheFirstTileThatNamesTheRoomDecidesWhetherItIsOutdoors)
{
    constexpr u16 kNone = 0;
    const OutdoorCase cases[] = {
        {"the first tile naming it is outdoor", {6, 6, 6}, {0x4, 0, 0}, true},
        {"the outdoor bit among other flags", {6, 6}, {0x24, 0}, true},
        {"the first tile naming it is indoor", {6, 6, 6}, {0, 0x4, 0x4}, false},
        {"tiles of other rooms are passed over", {2, kNone, 6, 6}, {0, 0, 0x4, 0}, true},
        {"a room whose tiles name other rooms", {2, 3}, {0x4, 0x4}, false},
        {"one tile naming no room", {kNone}, {0}, true},
        {"one tile naming another room", {2}, {0x4}, true},
        {"one tile naming the room decides by its flag", {6}, {0}, false},
    };
    for (const OutdoorCase& c : cases) {
        scorer->DeleteAllRooms();
        Room* room = scorer->GetOrCreateRoom(6);
        for (size_t i = 0; i < c.roomOfTile.size(); ++i) {
            const TileLocation tile(s32(i) + 1, 7, 1);
            room->AddTile(tile);
            gRoomManager->SetRoomId(tile, c.roomOfTile[i]);
            gRoomManager->SetTileFlags(tile, c.tileFlags[i]);
        }
        EXPECT_EQ(room->IsOutdoors(), c.outdoor) << c.what;
        // The answer is kept until the room is reset.
        gRoomManager->SetTileFlags(TileLocation(1, 7, 1), c.outdoor ? 0 : 0x4);
        gRoomManager->SetRoomId(TileLocation(1, 7, 1), 6);
        EXPECT_EQ(room->IsOutdoors(), c.outdoor) << c.what;
        room->Reset();
        room->SetUsed(true);
        EXPECT_NE(room->IsOutdoors(), c.outdoor) << c.what;
    }
}

TEST_F(RoomScorerWorldTest, APlainTileGivesTheRoomOfTheTileTwiceWithoutSides)
{
    Room* kitchen = Build(8, 1, 2, 1, 1);
    const TileLocation tile(2, 1, 1);
    gRoomManager->SetRoomId(tile, 8);
    Room* a = nullptr;
    Room* b = nullptr;
    u32 sideA = 9, sideB = 9;
    EXPECT_FALSE(scorer->GetRoomsAtTile(tile, &a, &b, &sideA, &sideB));
    EXPECT_EQ(a, kitchen);
    EXPECT_EQ(b, kitchen);
    EXPECT_EQ(sideA, 0u);
    EXPECT_EQ(sideB, 0u);
    gRoomManager->SetRoomId(tile, 65531);   // a tile split between rooms, not in the split map
    EXPECT_FALSE(scorer->GetRoomsAtTile(tile, &a, &b, nullptr, nullptr));
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
}

TEST_F(RoomScorerWorldTest, PeopleCountInTheirRoomUnlessFlaggedOut)
{
    Room* room = Build(4, 1, 3, 1, 3);
    struct Person {
        s16 room;
        s16 flags;   // person data 74
    };
    const Person persons[] = {{4, 0}, {4, 3}, {4, 4}, {4, 0x7FFC}, {5, 0}, {-4, 0}};
    for (const Person& p : persons) {
        WorldObjectImpl* object = Stand(kPersonType, 10, 10);
        object->SetObjectData(29, p.room);
        PersonFacetOf(object)->SetPersonData(74, p.flags);
    }
    EXPECT_EQ(room->CountPeople(), 2);
    EXPECT_EQ(Build(5, 5, 5, 5, 6)->CountPeople(), 1);
}

TEST_F(RoomScorerWorldTest, ThePortalFactorGrowsWithThePortalsOnTheRoomsTilesUpToAQuarter)
{
    Room* room = Build(2, 1, 4, 1, 1);
    Stand(kPortal, 1, 1);
    Stand(kPortal, 3, 1);
    Stand(kFurniture, 2, 1);
    Stand(kPortal, 6, 6);   // not the room's
    EXPECT_EQ(room->GetPortalFactor(), 1.0f) << "no area counted yet";
    scorer->RescoreDirtyRooms();
    EXPECT_EQ(room->GetPortalFactor(), 1.125f);
    room->GetCounts().floorHalves = 2;   // more portals than tiles of area
    EXPECT_EQ(room->GetPortalFactor(), 1.25f);
}

TEST_F(RoomScorerWorldTest, MessageTenTwelveWritesTheRoomStatisticsToTheDebugStream)
{
    Build(3, 1, 2, 1, 2);
    Build(7, 4, 4, 4, 4);
    Build(9, 6, 6, 6, 6)->SetUsed(false);
    std::string text;
    DebugStream::SetSink(&Collect, &text);
    EXPECT_EQ(MessageListener::Broadcast(kMsgRoomStatistics, 0), 1u);
    EXPECT_EQ(text, "\n\nRoom Statistics\n"
                    "------------ Room #3\nID = 3, Used:  YES, TileCount = 4\n"
                    "------------ Room #7\nID = 7, Used:  YES, TileCount = 1\n");

    text.clear();
    scorer->DeleteAllRooms();
    scorer->DumpStatistics();
    EXPECT_EQ(text, "\n\nRoom Statistics\n");
}

TEST_F(RoomScorerWorldTest, UpdateRescoresOnlyWhileDirtyAndThenBringsTheWorthUpToDate)
{
    Room* room = Build(1, 1, 2, 1, 2);
    room->GetCounts().walls = 9;          // a stale count that a rescore replaces
    gWorldGlobals->SetGlobal(kGlobalWorthUpdated, 0);
    scorer->Update();                     // the build left the room dirty, but the scorer is clean
    EXPECT_EQ(room->GetCounts().walls, 9);
    EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobalWorthUpdated), 0);

    scorer->MarkRoomDirty(1);
    scorer->Update();
    EXPECT_EQ(room->GetCounts().walls, 0);
    EXPECT_FALSE(scorer->IsDirty());
    EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobalWorthUpdated), 1);

    // In mode 1 the world manager keeps the worth as it is.
    gWorldGlobals->SetGlobal(kGlobalWorthUpdated, 0);
    gWorldGlobals->SetGlobal(kGlobalMode, 1);
    scorer->MarkAllRoomsDirty();
    scorer->Update();
    EXPECT_FALSE(room->IsDirty());
    EXPECT_EQ(gWorldGlobals->GetGlobal(kGlobalWorthUpdated), 0);
}

TEST_F(RoomScorerWorldTest, TheScorerLivesFromTheWorldManagersInitToItsShutdown)
{
    Build(1, 1, 1, 1, 1);
    manager->Shutdown();
    EXPECT_EQ(RoomScorer::GetActive(), nullptr);
    manager->Init();
    ASSERT_NE(RoomScorer::GetActive(), nullptr);
    EXPECT_EQ(RoomScorer::GetActive()->RoomCount(), 0u);
}

// The room tuning read from table 3 of the global resource file at the first rescore.
class RoomTuningTest : public objtest::ObjectDataFixture {};

TEST_F(RoomTuningTest, TheFirstRescoreReadsTableThreeByNameAndKeepsTheDefaultsOfMissingNames)
{
    objtest::Kins kins;
    objtest::Source plain;
    plain.definitions = {{0x11110005, 1, 4}};
    objtest::Source global;
    global.definitions = {{0x22220006, 2, 4}};
    global.extra = [](objtest::Area& image, u32 record) {
        tunetest::AddTuningTables(image, record,
                                  {{2, std::vector<tunetest::TuningEntry>{{"area clip to score", 5.0f}}},
                                   {3, std::vector<tunetest::TuningEntry>{{"area clip to score", 30.0f},
                                                                          {"outdoor object divisor", 0.0f},
                                                                          {"outdoor nighttime bonus", -10.0f},
                                                                          {"wall score for 100%", -10.0f}}}});
    };
    kins.sources = {plain, global};
    kins.global = 1;
    Load(kins);
    ASSERT_EQ(GetGlobalResFileIndex(), 1);

    EXPECT_EQ(RoomScorer::GetTuning().areaClip, 60.0f) << "the defaults until the first rescore";
    RoomScorer scorer;
    Room* room = scorer.GetOrCreateRoom(1);
    for (s32 x = 1; x <= 40; ++x)
        room->AddTile(TileLocation(x % 20, x / 20, 1));
    Room* yard = scorer.GetOrCreateRoom(2);
    yard->AddTile(TileLocation(30, 30, 1));
    scorer.RescoreDirtyRooms();

    const RoomTuning& t = RoomScorer::GetTuning();
    EXPECT_EQ(t.areaClip, 30.0f);
    EXPECT_EQ(t.outdoorDivisor, 0.0f);
    EXPECT_EQ(t.nightBonus, -10.0f);
    EXPECT_EQ(t.wallLow, -40.0f);
    EXPECT_EQ(t.wallSpan, 30.0f);
    EXPECT_EQ(t.lightFactor, 30.0f);
    EXPECT_EQ(t.impactAreaMax, 45.0f);
    EXPECT_EQ(t.floorSpan, 40.0f);
    // Area 40 reaches the clip at 30: 30 - 20 (light) - 40 (floor) - 40 (no walls).
    EXPECT_EQ(room->GetScore(), -70.0f);
    // A divisor of 0 leaves the outdoor rooms out of the outdoor score instead of dividing by it.
    EXPECT_EQ(scorer.GetOutdoorScore(), 0.0f);
}

} // namespace roomscorer_world_test
