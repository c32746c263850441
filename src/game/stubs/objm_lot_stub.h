// Stand-in for the lot presentation pieces the object module and the game registry use: the footprint
// geometry (a footprint redraw, and the rectangle from which a directed person may use an interaction).
//
// The real pieces come with the lot presentation; until then each records what it is asked. Application
// thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "scene/e_level.h"
#include "simulator/objects/objectlocation.h"
#include "base/e_ring.h"

class EKin;
class ERenderDevice;
class Interaction;
class LotLevel;
class TileObjectGrid;
class WorldObjectImpl;

namespace FootprintGeometry {
void UpdateObjectFootprint(TileObjectGrid* grid, WorldObjectImpl* object);
extern ERing<WorldObjectImpl*> sUpdated;   // stand-in: every object redrawn, in order
// Takes the object's footprint off the geometry before it moves (objects that are not persons).
void RemoveObjectFootprint(TileObjectGrid* grid, WorldObjectImpl* object);
extern ERing<WorldObjectImpl*> sRemoved;   // stand-in: every object taken off, in order
// The footprint rectangle of an interaction of the target, {x end, y end, x start, y start} in fine units,
// from the room manager's geometry context. Stand-in: `sInteractionRect` for every call, each call recorded.
void GetInteractionRect(TileObjectGrid* context, WorldObjectImpl* target, Interaction* entry, s32 out[4]);
extern s32 sInteractionRect[4];
struct RectRequest {
    TileObjectGrid*  context;
    WorldObjectImpl* target;
    Interaction*     entry;
};
extern ERing<RectRequest> sRectRequests;
} // namespace FootprintGeometry

