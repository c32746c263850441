// Stand-in for the lot presentation pieces the object module and the game registry use: the lot rating, the
// lot view's object manager, and the footprint geometry (a footprint redraw, and the rectangle from
// which a directed person may use an interaction).
//
// The real pieces come with the lot presentation; until then each records what it is asked. The object
// manager is reached through `gLotObjectManager` (null: none). Application thread only.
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

class HouseRating {
public:
    static void Compute(HouseRating* rating);
    f32     GetFireCodeUsage() const { return fireCodeUsage; }   // the used fraction of the fire-code limit
    u32     computeCount = 0;
    f32     fireCodeUsage = 0.0f;
};

// The lot view's object manager: registered character instances, models made for objects, instances
// removed, refreshes, and the entries dropped when every object is killed; and what the lot level asks of it
// (its display list set up, the models refreshed, every model taken out of a level, every model told that
// the lot moved).
class LotObjectManager {
public:
    LotObjectManager() = default;
    explicit LotObjectManager(LotLevel* owner) : owner(owner) {}
    void    DropStaleEntries() { ++drops; }
    void    RegisterCharacter(EKin* instance) { characters.push_back(instance); }
    void    CreateModelInstance(WorldObjectImpl* object) { models.push_back(object); }
    void    RemoveInstance(EInstance* instance) { removed.push_back(instance); }
    void    Refresh() { ++refreshes; }
    void    Init() { ++inits; }
    void    RefreshModels() { ++modelRefreshes; }
    void    RemoveAllFromLevel(ERLevel* level) { removedFrom.push_back(level); }
    void    NotifyAllMoved() { ++moves; }
    LotLevel* owner = nullptr;
    u32     drops = 0;
    std::vector<EKin*>            characters;
    std::vector<WorldObjectImpl*> models;
    std::vector<EInstance*>       removed;
    u32     refreshes = 0;
    u32     inits = 0;
    u32     modelRefreshes = 0;
    std::vector<ERLevel*>         removedFrom;
    u32     moves = 0;
};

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

extern LotObjectManager* gLotObjectManager;
