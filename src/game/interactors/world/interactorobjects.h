// The object helpers of the grab, place and sell tools: whether an object may be moved or deleted, the lead
// of a multi-tile group, turning an object in place, the placement tests of a held object (on the tile
// alone, or in a slot of an object already standing there), putting a held object down where it is, and
// what the lot rebuilds after an object came or went.
//
// Objects are the simulation's (the object module's); positions are fine positions (sixteenths of a tile,
// first the row, second the column, as the objects keep them). Failures are answered by the result and by
// the program-wide placement failure code the objects' own tests leave (`gPlacementResult`); 11 (the tile
// is taken) is the one code after which a container's slot is tried, 36 the code left when an object that
// fits only slot kind 4 finds no slot. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "simulator/objects/objectlocation.h"

class IKinInstance;
class ObjectType;
class WorldObjectImpl;

namespace InteractorUtil {

// Object data fields the helpers rely on.
constexpr s32 kFieldDirection = 1;      // facing 0..7
constexpr s32 kFieldSlotKinds = 4;      // mask of the slot kinds the object fits (kind k: bit k - 1)
constexpr s32 kFieldStructural = 16;    // 1: placing or removing the object rebuilds walls and floors
constexpr s32 kFieldTurnStep = 23;
constexpr s32 kFieldMoveFlags = 43;     // bit value 8: the object may be moved or deleted
constexpr s16 kMayMove = 8;

constexpr s32 kPlaceTileTaken = 11;     // placement failure codes
constexpr s32 kPlaceNoSlot = 36;

// Where a held object would go into another object's slot: the container's id, the slot, whether the record
// was filled, and (an input) whether the object is also turned to the direction found.
struct SlotPlacement {
    u16 container = 0;
    s16 slot = 0;
    u32 found = 0;
    u32 turn = 0;
};

// While alive, the room manager writes no walls: a tool is lifting, moving, turning or deleting an object.
// The flag is put back as it was, so that a tool that holds it up around a longer move keeps it.
class MovingByTool {
public:
    MovingByTool();
    ~MovingByTool();
    MovingByTool(const MovingByTool&) = delete;
    MovingByTool& operator=(const MovingByTool&) = delete;

private:
    u32 mWas;
};

// A new object of the catalogue type with that id, made by the object module; null when the type is unknown
// or the module made none.
WorldObjectImpl* CreateObjectOfType(u32 typeId);
// The same from the type itself, answering the new object's lead (a multi-tile group's lead part).
WorldObjectImpl* CreateObjectFromType(ObjectType* type);
// The interface words (component kind 10) of the object with that id; null when no object has it.
void*    GetObjectComponentById(s16 id);

// False unless the object's field 43 has bit value 8; then false when it (or, for a multi-tile object, any
// part of its group) holds an object in slot 0.
bool     CanMoveObject(WorldObjectImpl* object);
// Deletes a movable object through the object module and has the world manager update the lot's worth;
// false, changing nothing, for one CanMoveObject refuses.
bool     DeleteObject(WorldObjectImpl* object);
// The lead part of a multi-tile object's group, else the object itself; null for null.
WorldObjectImpl* GetLeadObject(WorldObjectImpl* object);
// Turns the object one step at a time (at most eight) until it faces the direction; an object on the lot
// is lifted first and put back where it stood when its placement test passes there.
void     TurnObjectTo(s32 direction, WorldObjectImpl* object);

// The position is moved to its tile's centre; `level` gets the object's level; true when the object's free
// and tile placement tests both pass there.
bool     CanPlaceAtTile(WorldObjectImpl* object, FinePoint* position, s32* level);
bool     CanPlaceGroup(WorldObjectImpl* object, FinePoint* position);     // the test for the group's lead
// The tile test, then (after failure code 11, for a single-tile object) the slots of the objects on the
// tile whose kind the object fits: the first that takes it fills the record (and turns the object when
// the record asks; a turn step of 0 turns nothing).
bool     CanPlaceSingle(WorldObjectImpl* object, FinePoint* position, SlotPlacement* record);
// False for null and for an object on the lot; else the single or the group test.
bool     CanPlace(WorldObjectImpl* object, FinePoint* position, SlotPlacement* record);
// Puts the object down on the centre of its tile (into the slot the test found, if any): lifted first when
// on the lot, then dropped when the placement test passes and the tile is on the lot's grid; true then.
bool     PutDownInPlace(WorldObjectImpl* object);

// The drawn models of an object: its own, or every part's for a multi-tile group; each appended once.
void     CollectObjectModels(WorldObjectImpl* object, std::vector<IKinInstance*>* list);
// The ids of the owners of the lot's object models highlighted for player 1 (which nonzero: display bit 8)
// or player 0 (which zero: bit 1), in the object manager's order; `ids` is emptied first.
void     CollectFlaggedObjectIds(std::vector<s16>* ids, s32 which);
// The invalid-placement look (display bit 4) off (`on`) or on, on the object's models: every part's for a
// group, else its own and those of the objects stacked in its first container slot, one on another.
void     SetObjectModelsState(WorldObjectImpl* object, bool on);

// The rooms are built again, and walls and floors too when the object is structural (field 16 is 1, it
// has a lot-model record, or its definition marks walls or floors).
void     RefreshAfterObjectChange(WorldObjectImpl* object);
// Walls and floors are rebuilt for null or a structural object (field 16 is 1).
void     RefreshWallsIfStructural(WorldObjectImpl* object);

}  // namespace InteractorUtil
