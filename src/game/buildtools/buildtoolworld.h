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
    // After an accepted floor change: the rooms are built again, the registry rebuilds the lot and the
    // world manager updates the lot's value.
    virtual void  AfterFloorChange();
    virtual void  PlaySound(u32 id);

    static BuildToolWorld& Get();                   // the installed world, or the game's
    static void            Install(BuildToolWorld* world);   // null: the game's again
};
