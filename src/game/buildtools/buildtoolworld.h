// What the build-mode cursor tools read and change of the running game: the room manager's grids, the tiles
// of a room, the floor pattern catalogue, whether the objects on a tile let a floor be laid under them, the
// lot's floor check, the rebuild after a change, and the UI sounds. `BuildToolWorld::Get` answers the game's
// own (the room manager, the room scorer, the registry's "floortiles" table, the object module, the lot's
// floors and the world manager); a test installs its own. Without a service every answer is the safe one (no
// grid, no room, no pattern, a check that fails). Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "simulator/core/tilelocation.h"

class RoomManager;
class TileWalls;

// One object standing on a tile, as the wall tools test it.
struct WallTileObject {
    bool person = false;
    s16  category = 0;        // 8 a door or window, 9 a mouse
    u16  sides = 0;           // data field 13: the sides the object covers (high nibble) or needs (low)
    s16  field34 = 0;         // 0: the object takes part in the wall tests of a tile
    s16  field62 = 0;         // above 0: the object keeps walls off its tile
    s32  direction = 0;       // facing, 0..7
};

class BuildToolWorld {
public:
    virtual ~BuildToolWorld() = default;

    virtual RoomManager* Rooms();                                  // null without a lot
    // The tiles of the room with the id; false (and nothing) for id 0, a split tile's id or no such room.
    virtual bool  RoomTiles(u16 room, std::vector<TileLocation>* out);
    virtual u32   FloorPatternCount();
    virtual bool  IsFloorRemovable(u32 pattern);                   // byte 20 of the record; false when absent
    // Every object standing on the tile has bit value 1 set in its data field 42 (true with none).
    virtual bool  ObjectsAcceptFloor(const TileLocation& tile);
    virtual bool  CanBuildFloors();                                // the lot's floor needs fewer than 400 runs
    // After an accepted floor or wall change: the rooms are built again, the registry rebuilds the lot and
    // the world manager updates the lot's value.
    virtual void  AfterBuildChange();
    virtual void  RebuildRooms();

    // ---- Walls ----
    virtual void  ObjectsOnTile(const TileLocation& tile, std::vector<WallTileObject>* out);
    // The lot accepts the wall structure now in the room manager (fences: the fence limit only).
    virtual bool  AcceptsWalls(bool fences);
    // Takes the edge out of the tile's walls through the lot (a door or window in it goes too) and writes
    // the record back.
    virtual void  RemoveWallSegment(const TileLocation& tile, TileWalls& walls, u32 edge);
    // Takes the lot's wall run of the edge that holds both tiles out; false when there is none.
    virtual bool  RemoveWallRun(u32 edge, const TileLocation& first, const TileLocation& last);
    virtual void  HighlightWall(const TileLocation& tile, u32 edge, bool on);
    // The lot's rooms that have tiles, and those of them that are not outdoors.
    virtual void  CountRooms(s32* rooms, s32* indoor);
    virtual bool  FreeItems();                                     // the "enable_free_items" option
    // After a commit that changed the walls: the new-room event when rooms were added, and the object
    // module's update after a build.
    virtual void  AfterWallCommit(bool newRoom);
    virtual void  Broadcast(u32 message, u32 argument);
    // The wall faces the lot's wall structure holds for the room (0 without walls).
    virtual u32   CountRoomWalls(u16 room);
    // The rooms of a split tile's two halves with their half codes; false when the tile has no entry.
    virtual bool  SplitTileRooms(const TileLocation& tile, u16* first, u16* second, u32* firstHalf, u32* secondHalf);
    // After wall faces were painted: the lot's value, the dirty rooms scored again, then as after a build.
    virtual void  AfterPaintChange();
    virtual void  PlaySound(u32 id);

    static BuildToolWorld& Get();                   // the installed world, or the game's
    static void            Install(BuildToolWorld* world);   // null: the game's again
};
