// The lot level: the presentation of the one lot (house) that is loaded.
//
// It holds the lot's engine level (`ERLevel`, a counted reference) and builds into it what the 3D world shows
// of the lot: the wall structure, the floors, the object models through the object manager, and one ambient
// light per room. Each frame `Update` reads the simulation clock, runs the house's rain schedule, evaluates
// the house's time-of-day lighting keys into the level's sun and ambient lights and into the room lights and the
// sky table into the level's two scene colours (lot/lotsky.h), and lets the level update; `Draw` runs once per player view. After walls or rooms change, the walls, floors and
// room lights are rebuilt in place.
//
// Exactly one lot level exists at a time: the game registry makes it when a house is entered (`gLotLevel`
// names it while it lives) and deletes it when the lot is left. Without a level (the house has none, or it
// was unloaded) loading, updating, drawing and rebuilding do nothing but the clock bookkeeping; every
// operation also tests for a missing wall set and object manager, since an unload leaves neither.
//
// The purge button: button 0x200 newly pressed on the first player's controller (read without claiming it)
// purges up to three unused quick-data resources at the start of the update.
//
// Rain: the house's window (minutes of the day, extended by 35 minutes at its end) or the "force_rain" option
// (0 follows the window, 1 forces rain of kind 2 for 20 minutes, any other value forbids rain) switch the
// rain effect: a shower (lot/lotrainshower.h) of the rain's kind, fading in over 10 minutes, holding for the
// rain's duration and fading out over 10, advanced by the minutes each frame passes (by half of them in each
// view of a two-player game); the behaviour primitive can switch the rain too. The intensity handed on fades in from 5 to 25
// minutes after rain starts and out from 5 to 35 minutes after it stops.
//
// The world axes are swapped against the tile axes: the centre of tile (x, y) lies at world
// (y + origin y, x + origin x). Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "lot/lotobjectmanager.h"
#include "lot/lotsky.h"
#include "scene/e_instance.h"
#include "scene/e_timeofday.h"

class EIAmbLight;
class EILight;
class ERLevel;
class ERModel;
class LotRainShower;
class TileLocation;
class TileWalls;
class WallSet;
struct EOrderRecord;
class ERenderDevice;

// What the lot level reads from the layers above it (a null member answers 0, or no level). The level
// request answers a counted reference for the lot level (it releases it at its unload).
struct LotLevelServices {
    u32      (*houseLevelId)(const char* levelName);   // the "HouseData" level id of a name, 0 when absent
    ERLevel* (*requestLevel)(u32 id);                  // the "levels" set's request of a level; null: none
    s32      (*forceRain)();                           // the "force_rain" option
    s32      (*currentView)();                         // the view index of the lot camera being drawn
    bool     (*readSky)(std::vector<LotSkyKey>* keys);  // the disc's sky table (lot/lotsky.h); false: none
};

// A house's rain window: minutes of the day; a start beyond the day means the house never rains.
struct LotRainWindow {
    f32 start;
    f32 end;
    u32 kind;
};

class LotLevel {
public:
    static constexpr s32 kHouses = 16;
    static constexpr u32 kWallModes = 3;
    static constexpr f32 kOriginDefault = 0.5f;

    // Origin as (y, x), house number 1..16 (clamped for the tables), the level (null: requested by the
    // house's level name), whether to make the object manager and the walls, a word that is not used, and
    // the empty-lot flag (nonzero: loading and rebuilding make walls only).
    LotLevel(f32 originY, f32 originX, s32 house, ERLevel* level, u32 makeObjectManager, u32 makeWalls,
             u32 unused, u32 emptyLot);
    ~LotLevel();
    LotLevel(const LotLevel&) = delete;
    LotLevel& operator=(const LotLevel&) = delete;

    // The services the layers above install; the level source and the option source are set apart, each
    // leaving the other as it is.
    static void SetLevelSource(u32 (*houseLevelId)(const char* levelName), ERLevel* (*requestLevel)(u32 id));
    static void SetForceRainSource(s32 (*forceRain)());
    static void SetViewSource(s32 (*currentView)());
    // Read once by each lot level as it takes its level.
    static void SetSkySource(bool (*readSky)(std::vector<LotSkyKey>* keys));

    // "house 01" .. "house 16" for the number clamped into 1..16.
    static const char* GetHouseLevelName(s32 house);
    const char*        GetLevelName() const { return GetHouseLevelName(mHouse); }
    static const LotRainWindow& GetRainWindow(s32 house);
    static bool IsMinuteInWindow(s32 t, s32 a, s32 b);

    void Load();
    void Update();
    void Draw(ERenderDevice* device);   // once per player view
    void RebuildWallsAndFloors();
    void DestroyWalls();
    void UnloadContents();
    void AddToScene(EOrderRecord* record);
    void StartRain();
    void StopRain();
    void RoomEffectHook() {}
    void SetWallMode(u32 mode);
    // Wall editing for the build tools (the wall set's, see lot/walls.h); none of them rebuilds: the tool
    // calls RebuildWallsAndFloors after its change. Without a wall set a removal does nothing.
    bool AcceptsWalls(u32 fences);                                   // rooms rebuilt, then the build limits
    u32  RemoveWallSegment(const TileLocation& tile, TileWalls& walls, u32 edge);   // a blocking opening's id
    bool RemoveWallRun(u32 edge, const TileLocation& first, const TileLocation& last);
    u32  CountRoomWalls(u16 room) const;                             // 0: the room has no wall faces
    // 0 -> 1 -> 2 -> 0 (anything else -> 0); the walls and the scene's model draw follow it.
    void CycleWallMode();
    // Up to three resources of the "quickdatas" set that nobody holds are purged (Update runs it when the
    // first player newly presses button 0x200).
    static void PurgeQuickData();
    void CopyRoomColourToLight(EILight* light) const;

    // The character list: the scene instances of the people on the lot, in the order they were added. An
    // instance stays its maker's while listed; RemoveCharacter takes it out and deletes it. A null instance or
    // one listed already is not added; one that is not listed is neither removed nor deleted.
    void       AddCharacter(EInstance* instance);
    s32        GetCharacterCount() const { return s32(mCharacters.size()); }
    EInstance* GetCharacter(s32 index) const;            // null outside 0..count-1
    bool       RemoveCharacter(EInstance* instance);     // true when it was listed (and is now deleted)

    // The room light locate callback: both outputs the room id (context).
    static void RoomLightLocate(u32 context, s32 mode, s16* first, s16* second);

    // The scene level's two colours (background, second), RGB 0..1, for the lot view's clear: the sky at the
    // time of day of the last update; black without a level or a sky table.
    const f32* GetSceneColour(s32 index) const;
    const std::vector<LotSkyKey>& GetSkyKeys() const { return mSkyKeys; }

    ERLevel*          GetLevel() const { return mLevel; }
    // The model resource of the "models" set whose id is the level's, when it was resident at construction
    // (looked up without loading and without a reference); null otherwise and after an unload.
    ERModel*          GetLotModel() const { return mLotModel; }
    LotObjectManager* GetObjectManager() const { return mObjectManager; }
    WallSet*          GetWalls() const { return mWalls; }
    u32               GetWallMode() const { return mWallMode; }
    bool              IsRaining() const { return mRaining != 0; }
    f32               GetRainIntensity() const { return mRainIntensity; }
    LotRainShower*    GetRainEffect() const { return mRainEffect; }
    f32               GetOriginX() const { return mOriginX; }
    f32               GetOriginY() const { return mOriginY; }
    s32               GetHouseNumber() const { return mHouse; }
    bool              IsReady() const { return mReady != 0; }
    bool              IsLoaded() const { return mContentsLoaded != 0; }
    bool              IsUpdating() const { return mUpdating != 0; }
    s32               GetRoomIdCount() const { return mRoomIdCount; }
    EIAmbLight*       GetRoomLight(s32 room) const;
    f32               GetElapsedMinutes() const { return mElapsedMinutes; }
    f32               GetTimeOfDay() const { return mTimeOfDay; }
    const ELightingDescription& GetLighting() const { return mLighting; }

private:
    void LoadContents();
    s32  CountRooms() const;
    void ResetLightTables(s32 count);
    void CreateRoomLights();
    void DestroyRoomLights();
    void UpdateRoomLights(const ELightingDescription& description);
    void UpdateRain();
    void UpdateSky();
    void MarkRainChange();
    void ReadClock(s32* hour, s32* minute, s32* second) const;
    void InstallLevel();

    u32               mEmptyLot;
    LotObjectManager* mObjectManager = nullptr;
    WallSet*          mWalls = nullptr;
    u32               mUpdating = 0;
    u32               mContentsLoaded = 0;
    u32               mReady = 0;
    ERLevel*          mLevel = nullptr;
    ERModel*          mLotModel = nullptr;
    u32               mWallMode = 1;
    EIAmbLight**      mRoomLights = nullptr;
    s32               mRoomIdCount = 0;
    u32               mRaining = 0;
    s32               mRainChangeMinute = 0;
    u32               mRainChanged = 0;
    f32               mRainIntensity = 0.0f;
    f32               mPreviousMinute = 0.0f;
    f32               mElapsedMinutes = 0.0f;
    f32               mTimeOfDay = 0.0f;
    f32               mOriginX;
    f32               mOriginY;
    s32               mHouse;
    EInstance         mAnchor;
    LotRainShower*    mRainEffect = nullptr;
    u32               mShowerStarted = 0;   // the schedule's rain is on (with or without a shower made)
    std::vector<EInstance*> mCharacters;
    ELightingDescription mLighting = {};
    std::vector<LotSkyKey> mSkyKeys;
};

extern LotLevel* gLotLevel;   // the lot level that exists, null when none
