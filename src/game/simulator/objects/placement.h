// What a placement test leaves behind and what placing an object asks of the layers above the simulator.
//
// The placement result is one program-wide record: the failure code of the last placement test that failed
// and the object that stood in the way (null when none). The tests that fail write it; `CanPickUp` and
// `CanPlaceOnTile` clear it first; the build tools and the route planner read it after a failed test.
// Codes: 1 off the lot / tile not usable / a tile a person may not stand on, 2 level outside 1..3, 7 a wall
// through the footprint, 9 and 10 the tile-flag rule, 11 occupied or not allowed, 13 no such container
// slot, 14 container too small, 19 and 20 ground-floor openness rules, 22 two wall objects on one side,
// 24 slot kind not allowed, 31 not above the ground floor, 37 cannot be picked up, 38 in use, 39 the tile
// is not usable, 41 and 42 upper-floor openness rules; the wall rule may leave codes of its own.
//
// The game registry and the HUD sit above the simulator, so they answer through hooks that the registry
// installs at start-up: the free-placement mode (the pick-up, sell and tile-placement tests pass without
// their checks, and the room manager counts every tile usable), the reference point (the fine point of the
// tile the player points at: the start of a free-tile search without a point), and the closing of the
// interaction menus owned by an object parked off the lot. A missing hook answers: no free placement, no
// reference point (the search starts at the lot's centre tile), nothing to close.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/objects/objectlocation.h"

class WorldObject;

struct PlacementResult {
    s32          code = 0;
    WorldObject* blocker = nullptr;

    void Clear()
    {
        code = 0;
        blocker = nullptr;
    }
    bool Fail(s32 failure)   // writes the code; answers false for the caller to return
    {
        code = failure;
        return false;
    }
};

extern PlacementResult gPlacementResult;

struct PlacementHooks {
    u32  (*freePlacementMode)() = nullptr;
    bool (*referencePoint)(FinePoint* out) = nullptr;   // false: none
    void (*closeMenusOwnedBy)(WorldObject* object) = nullptr;
};

namespace Placement {
void SetHooks(const PlacementHooks& hooks);
bool IsFreePlacementMode();
bool GetReferencePoint(FinePoint* out);
void CloseMenusOwnedBy(WorldObject* object);
} // namespace Placement
