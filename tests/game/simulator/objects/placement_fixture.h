// A lot for the placement tests: the object module with a room manager (39 by 39 tiles unless a test
// changes it) and its passive-influence grid, and generic objects of types whose definition words a test chooses. Every
// object is made placeable on the ground floor (data field 4 allows slot kind 1, field 42 has 0x1 and 0x2).
// The room manager keeps real footprint lists. The placement result, the wall stand-ins and the placement
// hooks are reset before and after each test.
#pragma once

#include <map>

#include "../../support/room_builders.h"
#include "../world/objectmodule_fixture.h"
#include "footprints/footprintgeometry.h"
#include "simulator/objects/placement.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "lot/arrayhooks.h"

namespace placementtest {

inline FinePoint Centre(s32 x, s32 y) { return {(y << 4) | 8, (x << 4) | 8}; }
inline TileLocation Tile(s32 x, s32 y) { return TileLocation(x, y, 1); }

class PlacementTest : public objmtest::ObjectModuleTest {
public:
    void SetUp() override
    {
        ObjectModuleTest::SetUp();
        InstallArrayAllocator();
        ResetPlacement();
        gRoomManager = &rooms;
        gInfluenceMap = rooms.GetInfluenceMap();
    }
    void TearDown() override
    {
        ResetPlacement();
        gRoomManager = nullptr;
        gInfluenceMap = nullptr;
        ObjectModuleTest::TearDown();
    }
    static void ResetPlacement()
    {
        gPlacementResult.Clear();
        Placement::SetHooks(PlacementHooks{});
    }

    // Runs a primitive on the object's top frame through the generic dispatcher: the result, or -1000 - code
    // after an error, which must also have set the global tree-error flag and been reported to the object once.
    template <class Recording> static s32 RunPrimitiveOn(Recording* object, s16 opcode, const s16 operands[4])
    {
        object->ClearErrorCode();
        TreeErrorFlag = 0;
        const u32 reports = object->treeErrorReports;
        const s64 result = object->WorldObjectImpl::ExecutePrimitive(object->GetTopFrame(), opcode, operands);
        if (result == -1) {
            EXPECT_EQ(TreeErrorFlag, 1u);
            EXPECT_EQ(object->treeErrorReports, reports + 1);
            return -1000 - object->GetErrorCode();
        }
        EXPECT_EQ(object->GetErrorCode(), 0);
        return s32(result);
    }

    // A type of that kind (definition word 9) with the given definition words, under a type id of its own.
    ObjectType* TypeWith(const std::map<s32, s16>& words, s16 kind = 4, u32 typeId = 0)
    {
        static u32 next = 0x3000;
        objmtest::TypeSpec spec{.typeId = typeId != 0 ? typeId : next++, .kind = kind};
        std::vector<u8> record = spec.Record();
        for (const auto& [word, value] : words) {
            record[size_t(2 * word)] = u8(u16(value) >> 8);
            record[size_t(2 * word + 1)] = u8(value);
        }
        records.push_back(std::make_unique<std::vector<u8>>(record));
        database.AddType(records.back()->data(), "type", "file", nullptr, 1, nullptr);
        return database.FindTypeById(spec.typeId);
    }

    // A generic object under the id, parked nowhere yet, placeable on the ground floor.
    template <class T = RecordingObject> T* Make(s32 id, const std::map<s32, s16>& words = {}, s16 kind = 4, u32 typeId = 0)
    {
        T* object = new T(TypeWith(words, kind, typeId), &module);
        if (module.AddObject(object, id, 1) == 0) {
            delete object;
            return nullptr;
        }
        object->InitAfterCreate();
        object->SetObjectData(4, 1);
        object->SetObjectData(42, 0x3);
        object->SetFinePosition(kParkedFineCoordinate, kParkedFineCoordinate);
        return object;
    }

    s16 Registered(s32 x, s32 y) { return module.GetTileObjectId(Tile(x, y)); }

    // The room manager makes its footprint lists through the lot presentation's real maker.
    struct FootprintMaker {
        FootprintMaker() { RoomManager::SetFootprintMaker(&FootprintGeometry::Make); }
        ~FootprintMaker() { RoomManager::SetFootprintMaker(nullptr); }
    };

    roomtest::GridStorage gridStorage;
    FootprintMaker footprintMaker;
    RoomManager  rooms;
    roomtest::BuildSets buildSets;   // empty unless a test adds entries
};

} // namespace placementtest
