// A lot with doors for the door and portal-score tests: the placement lot (object module, room manager of
// 39 by 39 tiles, placeable objects) plus door parts whose wall pattern, tile offset and door-part flag a test
// chooses, and people standing in rooms. Positions are set without placing unless a test places.
#pragma once

#include <map>

#include "../objects/placement_fixture.h"
#include "simulator/navigation/door.h"
#include "simulator/navigation/portalscores.h"

namespace doortest {

using placementtest::Centre;

// A door part whose type's door-part flag (type attribute 15) a test sets.
class TestDoor : public Door {
public:
    TestDoor(ObjectType* type, IMultiTileObject* lead, ObjectModuleImpl* module)
        : WorldObjectImpl(type, module), Door(type, lead, module)
    {
    }
    s16 GetTypeAttribute(s32 n) override { return n == 15 ? s16(doorPart ? 1 : 0) : Door::GetTypeAttribute(n); }

    bool doorPart = true;
};

class DoorTest : public placementtest::PlacementTest {
public:
    static constexpr s16 kPattern = 5;   // the pattern every test door stands in

    // A door part under the id, standing at the centre of tile (x, y) in the room, joined to the lead (none:
    // it leads). Its tile offset within the door is (offsetX, offsetY); field 13 = 1 puts it in the wall edge
    // 0x2 while it faces direction 0.
    TestDoor* MakeDoor(s32 id, s32 x, s32 y, u16 room, TestDoor* lead = nullptr, s32 offsetX = 0, s32 offsetY = 0,
                       bool doorPart = true)
    {
        const s16 offset = s16(u16((u8(offsetX) << 8) | u8(offsetY)));
        ObjectType* type = TypeWith({{10, 1}, {11, offset}, {46, kPattern}}, 8);
        TestDoor* door = new TestDoor(type, lead, &module);
        door->doorPart = doorPart;   // before it is added: the module lists door parts as they come
        if (module.AddObject(door, id, 1) == 0) {
            delete door;
            return nullptr;
        }
        door->InitAfterCreate();
        door->SetObjectData(4, 1);
        door->SetObjectData(42, 0x3);
        door->SetObjectData(13, 1);
        door->SetObjectData(29, s16(room));
        *door->GetPosition() = Centre(x, y);
        return door;
    }
    // Two parts of one door: the lead at (x, y) in room a, its partner one tile further in y, in room b.
    std::pair<TestDoor*, TestDoor*> MakeDoorPair(s32 id, s32 x, s32 y, u16 a, u16 b)
    {
        TestDoor* lead = MakeDoor(id, x, y, a);
        TestDoor* partner = MakeDoor(id + 1, x, y + 1, b, lead, 0, 1);
        lead->UpdatePartOffsets();
        return {lead, partner};
    }
    // A person standing at the centre of tile (x, y) in the room.
    RecordingPerson* MakePerson(s32 id, s32 x, s32 y, u16 room)
    {
        RecordingPerson* person = PlacePerson(id);
        if (!person)
            return nullptr;
        person->InitAfterCreate();
        person->SetObjectData(29, s16(room));
        *person->GetPosition() = Centre(x, y);
        return person;
    }
    // A plain object standing at the centre of tile (x, y) in the room.
    RecordingObject* MakeThing(s32 id, s32 x, s32 y, u16 room)
    {
        RecordingObject* thing = Make(id);
        if (!thing)
            return nullptr;
        thing->SetObjectData(29, s16(room));
        *thing->GetPosition() = Centre(x, y);
        return thing;
    }
    // A wall record with the given pattern on each edge (0: no wall there).
    static TileWalls Walls(u16 e1, u16 e2, u16 e4, u16 e8) { return roomtest::Walls(e1, e2, e4, e8); }
    // The pattern of the wall on edge 1 << edgeIndex of the tile; 0 without a wall there.
    u16 EdgePattern(s32 x, s32 y, s32 edgeIndex) const
    {
        const TileWalls walls = rooms.GetTileWalls(TileLocation(x, y, 1));
        const u32 bit = 1u << edgeIndex;
        return walls.HasEdges(bit) ? walls.GetEdgePattern(bit) : 0;
    }
};

} // namespace doortest
