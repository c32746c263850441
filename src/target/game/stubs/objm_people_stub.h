// Stand-in for the people, autonomy and navigation objects the object module uses: the person and door
// objects, the room manager of the loaded lot and the passive-influence map.
//
// A `Person` is a simulation object with a person facet; the module asks it to forget removed objects,
// whether it is available and whether a motive is critical, pushes interactions on its action queue and
// tells it about rooms and routes. A `Door` is a multi-tile part with a portal facet. The real classes come
// with the people subsystem; until then each answers what a test sets and records what it is told. The room
// manager and the influence map are reached through `gRoomManager` and `gInfluenceMap` (null: none).
// Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "stubs/world_treeobject_stub.h"

// An interaction pushed on a person's action queue: the object whose tree runs, the icon object, the
// priority and the four arguments.
struct PushedInteraction {
    WorldObjectImpl* stackObject;
    WorldObjectImpl* iconObject;
    s32              priority;
    s16              arguments[4];
};

class Person : public WorldObjectImpl {
public:
    Person(ObjectType* type, ObjectModuleImpl* module);
    ~Person() override;

    void    ForgetObject(WorldObjectImpl* object) { forgotObjects.push_back(object); }
    void    ForgetObjectHistory(WorldObjectImpl* object) { forgotHistory.push_back(object); }
    bool    IsMotiveCritical() const { return motiveCritical; }
    bool    IsAvailable(s32 player) const;           // stand-in: `available` unless field 34 is set or off the lot
    // Builds the action (no icon object for pushed interactions) and appends it to the action queue.
    void    PushInteraction(WorldObjectImpl* stackObject, WorldObjectImpl* iconObject, s32 priority,
                            const s16 arguments[4]);
    void    ClearRoomRouteData() { ++routeDataClears; }
    void    OnRoomChanged() { ++roomChanges; }

    // Stand-in only.
    std::vector<WorldObjectImpl*> forgotObjects;
    std::vector<WorldObjectImpl*> forgotHistory;
    std::vector<PushedInteraction> actionQueue;
    bool    motiveCritical = false;
    bool    available = true;
    u32     routeDataClears = 0;
    u32     roomChanges = 0;

private:
    ObjectFacet mPersonFacet;
};

// The person object of a person facet interface, or null.
Person* PersonFacetOf(const WorldObjectImpl* object);

class Door : public MultiTileWorldObject {
public:
    Door(ObjectType* type, WorldObjectImpl* lead, ObjectModuleImpl* module);
    ~Door() override;

    static void RecomputePortalScores() { ++sPortalScoreRuns; }
    static u32  sPortalScoreRuns;

private:
    ObjectFacet mPortalFacet;
};

class RoomManager {
public:
    s32     GetWidth() const { return width; }
    s32     GetHeight() const { return height; }
    bool    IsOutsideLot(const TileLocation& tile) const;   // x < 1, x >= width - 1, y < 1 or y >= height - 1
    void    ClearFootprintGrid() { ++footprintClears; }
    void*   GetFootprintGrid() { return this; }

    s32     width = 39;
    s32     height = 39;
    u32     footprintClears = 0;
};

class InfluenceMap {
public:
    void    RebuildSourcesForObject(WorldObjectImpl* object) { rebuilt.push_back(object); }
    void    Reset() { ++resets; }

    std::vector<WorldObjectImpl*> rebuilt;
    u32     resets = 0;
};

extern RoomManager*  gRoomManager;
extern InfluenceMap* gInfluenceMap;
