// The lot's per-tile lists of the objects whose footprint reaches each tile, as the simulation drives them.
//
// An object's footprint is registered when it is placed or moved and taken off before it moves; the object
// module empties the lists and registers every object that is not a person again after the walls change;
// an object that is destroyed leaves every list; the interaction tests ask for the rectangle from which a
// directed person may use an interaction. The lot presentation implements the lists (its footprint
// geometry, which reads walls and objects) and installs their maker at start-up
// (`RoomManager::SetFootprintMaker`); the room manager makes one of the lot's size with its other grids.
// Without a maker the manager has none and every caller skips it. Application thread only.
#pragma once

#include <memory>

#include "base/e_types.h"

class Interaction;
class WorldObjectImpl;

class FootprintGrid {
public:
    virtual ~FootprintGrid() = default;

    virtual void UpdateObjectFootprint(WorldObjectImpl* object) = 0;   // adds; older entries stay
    virtual void RemoveObjectFootprint(WorldObjectImpl* object) = 0;   // off the cells its rectangle covers now
    virtual void ForgetObject(const WorldObjectImpl* object) = 0;      // off every cell
    virtual void Clear() = 0;                                          // every cell emptied
    // The rectangle of an interaction of the target, {x end, y end, x start, y start} in fine units (x the
    // position's second component, y its first).
    virtual void GetInteractionRect(WorldObjectImpl* target, Interaction* entry, s32 out[4]) = 0;
};

using FootprintGridMaker = std::unique_ptr<FootprintGrid> (*)(s32 width, s32 height);
