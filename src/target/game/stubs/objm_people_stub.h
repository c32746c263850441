// Stand-in for the people, autonomy and navigation objects the object module uses: the person and door
// objects, the room manager of the loaded lot and the passive-influence map.
//
// A `PersonObject` is a simulation object with a person facet (`Person`); the module asks the person to
// forget removed objects, whether it is available and whether a motive is critical, pushes interactions on
// its action queue and tells it about rooms and routes. A `Door` is a multi-tile part with a portal facet. The real classes come
// with the people subsystem; until then each answers what a test sets and records what it is told. The room
// manager and the influence map are reached through `gRoomManager` and `gInfluenceMap` (null: none).
// Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "stubs/interactions_person_stub.h"
#include "stubs/world_treeobject_stub.h"

// The person object: a simulation object whose person facet is the `Person` stand-in (which the object
// data's stand-ins declared first; the people subsystem makes them one class).
class PersonObject : public WorldObjectImpl, public Person {
public:
    PersonObject(ObjectType* type, ObjectModuleImpl* module);
    ~PersonObject() override;

private:
    ObjectFacet mPersonFacet;
};

// The person facet of an object, or null.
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

class ResFile;

// The room manager's arrays, its architecture value and its making and deleting are the world manager's
// (stand-ins in stubs/wm_people_stub.cpp, which write each to the stand-ins' trace).
class RoomManager {
public:
    RoomManager();
    ~RoomManager();
    RoomManager(const RoomManager&) = delete;
    RoomManager& operator=(const RoomManager&) = delete;

    s32     LoadArrays(ResFile& file, u32 version);     // 0
    s32     StreamArrays(ResFile& file, u32 version);   // 0
    s32     GetArchitectureValue(u32* flag) const { if (flag) *flag = 0; return architectureValue; }
    s32     GetWidth() const { return width; }
    s32     GetHeight() const { return height; }
    bool    IsOutsideLot(const TileLocation& tile) const;   // x < 1, x >= width - 1, y < 1 or y >= height - 1
    void    ClearFootprintGrid() { ++footprintClears; }
    void*   GetFootprintGrid() { return this; }
    void*   GetGeometryContext() { return &geometryContext; }   // what the footprint geometry reads

    s32     width = 39;
    s32     height = 39;
    u32     footprintClears = 0;
    s32     architectureValue = 0;
    u32     geometryContext = 0;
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
