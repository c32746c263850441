// Stand-in for the lot presentation as the game registry uses it: the lot level with its engine level and
// object manager, the per-player camera directors, the balloon list and the lot rating.
//
// The real pieces come with the lot presentation. Until then each keeps or counts what it is asked, so that
// the registry's calls can be checked: the lot level records its lot and origin, its rebuilds and geometry
// releases (its geometry state word is 1 while built geometry exists); the object manager the instances
// registered with it and the models made; the balloon list its balloons; the rating the fire-code usage it
// reports (`gHouseRating`, null while there is none). Making and ending of the level, directors, list and
// rating show in the stand-in trace. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "graphics/e_level.h"

class EKin;
class WorldObjectImpl;

// The lot view's object manager.
class LotObjectManager {
public:
    void    RegisterCharacter(EKin* instance);
    // Makes the object's model instance, unless the object already has a presentation.
    void    CreateModelInstance(WorldObjectImpl* object);
    void    RemoveInstance(ERInstance* instance);
    void    Refresh() { ++refreshes; }

    std::vector<EKin*>            characters;
    std::vector<WorldObjectImpl*> models;
    std::vector<ERInstance*>      removed;
    u32                           refreshes = 0;
};

class LotLevel {
public:
    LotLevel(s32 lot, f32 originX, f32 originY);
    ~LotLevel();

    void    RebuildWallsAndFloors() { ++rebuilds; }
    void    ReleaseBuiltGeometry();             // the built geometry goes; the state word becomes 0
    void    UnloadObjectModels() { ++modelUnloads; }
    u32     GetGeometryState() const { return geometryState; }
    ERLevel*          GetLevel() { return &mLevel; }
    LotObjectManager* GetObjectManager() { return &mObjects; }

    s32     lot;
    f32     origin[2];
    u32     geometryState = 1;
    u32     rebuilds = 0;
    u32     geometryReleases = 0;
    u32     modelUnloads = 0;

private:
    ERLevel          mLevel;
    LotObjectManager mObjects;
};

// The director of scripted camera moves over one player's lot camera.
class CameraDirector {
public:
    explicit CameraDirector(s32 player);
    ~CameraDirector();
    s32     player;
};

class Balloon;

class BalloonList {
public:
    BalloonList();
    ~BalloonList();
    Balloon* Find(u32 id) const;          // null when none has the id
    void     Add(Balloon* balloon);
    void     Remove(Balloon* balloon);

    std::vector<Balloon*> balloons;
};

class Balloon {
public:
    explicit Balloon(u32 id) : id(id) {}
    u32 id;
};

// The lot rating: the fire-code usage is the used fraction of the lot's fire-code limit.
class HouseRating {
public:
    static void Compute(HouseRating* rating) { ++rating->computeCount; }
    f32     GetFireCodeUsage() const { return fireCodeUsage; }

    f32     fireCodeUsage = 0.0f;
    u32     computeCount = 0;
};

extern HouseRating* gHouseRating;
