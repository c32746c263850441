// What placing objects asks of the game registry once it has started: its free-placement flag (the option
// enable_all_objects_moveable) lets the pick-up, sell and tile-placement tests pass without their checks, and
// a search for a free tile without a point of its own starts under player 1's cursor->
#include <memory>
#include <vector>

#include "../support/room_builders.h"
#include "../support/recording_object.h"
#include "registry_fixture.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objects/placement.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/simulatorstartup.h"
#include "simulator/world/worldglobals.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "interactor_tools.h"

using namespace registrytest;

namespace gameregistry_placement_test {

FinePoint Centre(s32 x, s32 y) { return {(y << 4) | 8, (x << 4) | 8}; }

// A started registry over a 39 by 39 lot of the test's own: the simulator the start-up brought up goes down
// again and the test's globals, object module and room manager take its place.
class RegistryPlacementTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        PutDisc();
        registry = std::make_unique<GameRegistry>();
        registry->Init();
        registry->Start();
        SimulatorShutdown();
        globals.Init();
        gWorldGlobals = &globals;
        gObjectDatabase = &database;
        gObjectModule = &module;
        module.Init();
        gRoomManager = &rooms;
        gPlacementResult.Clear();
        interactor_tools::ResetTools();
        cursor = interactor_tools::Activate(0, kInteractorWall);
        ASSERT_NE(cursor, nullptr);
    }
    void TearDown() override
    {
        interactor_tools::ShutdownTools();
        module.Shutdown();
        // The lot is the test's own: out of the globals before the registry's shutdown ends the simulator.
        gRoomManager = nullptr;
        gWorldGlobals = nullptr;
        gObjectModule = nullptr;
        gObjectDatabase = nullptr;
        RegistryFixture::TearDown();
        Placement::SetHooks(PlacementHooks{});
        gPlacementResult.Clear();
    }

    // A generic object under the id, of a type of its own, placeable on the ground floor (slot kind 1, field
    // 42 bits 0x1 and 0x2) and, when `movable`, one that may be picked up and sold (field 43 bits 0x2, 0x8).
    RecordingObject* Make(s16 id, bool movable)
    {
        records.push_back(std::make_unique<Bytes>(TypeRecord{.typeId = 0x2000u + u32(id), .kind = 4}.Record()));
        database.AddType(records.back()->data(), "type", "file", nullptr, 1, nullptr);
        RecordingObject* object = new RecordingObject(database.FindTypeById(0x2000u + u32(id)), &module);
        EXPECT_EQ(module.AddObject(object, id, 1), id);
        object->SetObjectData(4, 0x11);   // slot kinds 1 and 5
        object->SetObjectData(42, 0x3);
        object->SetObjectData(43, movable ? 0xA : 0);
        return object;
    }

    void SetFreePlacement(u32 on) { registry->GetOptions().enable_all_objects_moveable = on; }

    WorldGlobals     globals;
    std::vector<std::unique_ptr<Bytes>> records;   // the types' records outlive the database
    ObjectDatabase   database;
    ObjectModuleImpl module;
    roomtest::GridStorage gridStorage;   // before the room manager, which takes its grids at once
    RoomManager      rooms;
    RecordingTool* cursor = nullptr;   // player 1's wall tool
};

TEST_F(RegistryPlacementTest, TheFreePlacementFlagLetsThePickUpSellAndTileTestsPass)
{
    RecordingObject* statue = Make(1, false);
    RecordingObject* vase = Make(2, true);
    RecordingObject* counter = Make(3, true);
    ASSERT_TRUE(statue && vase && counter);
    statue->PlaceAt(Centre(10, 10), 1, nullptr, -1);
    counter->AddSlot(5, 0);   // a slot of kind 5 takes nothing placed from a tile
    counter->SetObjectData(28, 10);
    counter->PlaceAt(Centre(12, 12), 1, nullptr, -1);
    rooms.SetTileFlags(TileLocation(14, 14, 1), 0x20);   // not usable

    struct Answers {
        bool pickUp, sell, intoSlotKind5, ontoUnusableTile, tileUsable;
    };
    auto ask = [&]() {
        Answers a;
        a.pickUp = statue->CanPickUp();
        a.sell = statue->CanSell();
        a.intoSlotKind5 = vase->CanPlaceOnTile(Centre(12, 12), 1, counter, 0);
        a.ontoUnusableTile = vase->CanPlaceOnTile(Centre(14, 14), 1, nullptr, -1);
        a.tileUsable = rooms.CanBuildAt(TileLocation(14, 14, 1));
        return a;
    };
    const struct {
        u32  flag;
        bool expected;
    } cases[] = {{0, false}, {1, true}, {0, false}, {0x10000, true}};
    for (const auto& c : cases) {
        SetFreePlacement(c.flag);
        const Answers a = ask();
        EXPECT_EQ(a.pickUp, c.expected) << c.flag;
        EXPECT_EQ(a.sell, c.expected) << c.flag;
        EXPECT_EQ(a.intoSlotKind5, c.expected) << c.flag;
        EXPECT_EQ(a.ontoUnusableTile, c.expected) << c.flag;
        EXPECT_EQ(a.tileUsable, c.expected) << c.flag;
    }
    SetFreePlacement(0);
    EXPECT_FALSE(statue->CanPickUp());
    EXPECT_EQ(gPlacementResult.code, 37) << "without the flag the checks run and leave their code";
}

TEST_F(RegistryPlacementTest, ASearchWithoutAPointStartsUnderPlayerOnesCursor)
{
    RecordingObject* chair = Make(1, true);
    RecordingObject* table = Make(2, true);
    ASSERT_TRUE(chair && table);
    FreeTileSearch search;
    search.hasPoint = 0;
    search.avoidRegisteredObjects = 1;

    // The lot origin is (0.5, 0.5): the cursor at (7.6, 12.4) is over tile (7, 12), x before y.
    const struct {
        bool    withCursor;
        f32     x, y;
        s32     fineX, fineY;   // the reference point
        s32     tileX, tileY;   // where the search ends
    } cases[] = {
        {true, 7.6f, 12.4f, 112, 192, 7, 12},
        {true, 12.4f, 7.6f, 192, 112, 12, 7},
        {true, 30.2f, 5.9f, 480, 80, 30, 5},
        {true, -3.0f, 5.0f, -48, 80, 19, 19},   // off the lot: the lot's centre tile
        {false, 7.6f, 12.4f, 0, 0, 19, 19},     // no cursor tool: (0, 0), off the lot
    };
    for (const auto& c : cases) {
        if (c.withCursor)
            ASSERT_EQ(interactor_tools::Activate(0, kInteractorWall), cursor);
        else
            interactor_tools::Deactivate(0);
        cursor->position[0] = c.x;
        cursor->position[1] = c.y;
        FinePoint reference{-1, -1};
        registry->GetReferencePoint(&reference);
        EXPECT_EQ(reference.second, c.fineX) << c.x;
        EXPECT_EQ(reference.first, c.fineY) << c.y;
        FinePoint out{};
        ASSERT_TRUE(chair->FindFreeTileNear(search, &out)) << c.x << " " << c.y;
        EXPECT_EQ(out.second, Centre(c.tileX, c.tileY).second) << c.x << " " << c.y;
        EXPECT_EQ(out.first, Centre(c.tileX, c.tileY).first) << c.x << " " << c.y;
    }

    // The tile under the cursor taken, the search walks on from it: (-1, 0) is the spiral's next step.
    ASSERT_EQ(interactor_tools::Activate(0, kInteractorWall), cursor);
    cursor->position[0] = 7.6f;
    cursor->position[1] = 12.4f;
    table->PlaceAt(Centre(7, 12), 1, nullptr, -1);
    FinePoint out{};
    ASSERT_TRUE(chair->FindFreeTileNear(search, &out));
    EXPECT_EQ(out.second, Centre(6, 12).second);
    EXPECT_EQ(out.first, Centre(6, 12).first);
}

} // namespace gameregistry_placement_test
