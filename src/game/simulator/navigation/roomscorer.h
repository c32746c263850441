// Room scoring: what each room of the current lot holds, turned into a score and a light level.
//
// `RoomScorer` owns one `Room` record a room id. The room manager's build hands each room its tiles
// (`ResetAllRooms`, `GetOrCreateRoom`, `Room::AddTile`, `AddSplitTile` for tiles a diagonal wall divides,
// `RelabelGroup`), which leaves the rooms dirty; world messages and kUpdate mark them dirty again. A rescore
// counts each dirty room's tiles (floor halves, walls and what covers them) and the objects on them (light
// sources, people, impact), then scores it: indoor rooms from -100 to 100 with a light level from 0 to 1,
// outdoor rooms by their good objects and impact, unclamped. Afterwards the scorer holds the lot's outdoor
// score and has written the indoor area to simulation global 27; a room whose effective light changed is
// announced with message 237. Every score and light stays finite: a fraction over an empty count (no floor,
// no walls, no area) is taken as 0.
//
// The tuning values come from tuning table 3 of the global resource file, read once at the first rescore of
// the run; every name missing there keeps its default. Lookups by an id above 65530 find nothing, and the
// per-room operations do nothing for an id without a room. One scorer is active at a time (`GetActive`):
// the world manager makes it at its start and deletes it at its shutdown. Rooms, the split-tile map and the
// tuning values are touched on the Application thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "base/e_types.h"
#include "math/e_vector.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/regiongraph.h"

class RoomScorer;

// One tile's walls as room scoring counts them, read from the room manager's wall record. Straight edges
// are the bits 0x1, 0x2, 0x4 and 0x8 (slots 0 to 3), the diagonals 0x10 and 0x20; a diagonal tile has no
// straight edge. Sides are numbered 1 to 4 (slot side - 1).
struct RoomTileWalls {
    static constexpr u32 kDiagonal16 = 0x10;    // tested with sides 2 and 4
    static constexpr u32 kDiagonal32 = 0x20;    // tested with sides 1 and 3

    u32 edges = 0;
    u16 edgePattern[4] = {0, 0, 0, 0};          // the wall kind of each straight edge (1 is a plain wall)
    u16 secondSide[4] = {0, 0, 0, 0};           // what covers each straight edge on its second side
    u16 diagonalPattern = 0;                    // the wall kind of the diagonal
    u16 diagonalSide[4] = {0, 0, 0, 0};         // what covers the diagonal on its face towards each side
    u16 floorForSide[4] = {0, 0, 0, 0};         // the floor of the half on each side
};

// What room scoring reads of one object on a room's tile.
struct RoomObjectFacts {
    s16      category = 0;              // 2 a person, 8 a portal
    s16      lightFlags = 0;            // data field 40: bit 0x400 a light source
    s16      lightAmount = 0;           // data field 51
    s16      lightType = 0;             // data field 16: 1 places a point light
    s16      field39 = 0;
    s16      impact = 0;                // data field 7, the room impact
    s16      kind = 0;                  // data field 59
    EVector3 lightPosition = {0.0f, 0.0f, 0.0f};   // world position of a point light
};

// The counters of a room's last count; `Room::Reset` clears them.
struct RoomCounts {
    s32 floorHalves = 0;          // 2 a tile, 1 a tile cut by a diagonal wall
    s32 coveredFloorHalves = 0;
    s32 objectCount = 0;
    s32 windowLight = 0;          // light amounts of portals (windows and doors)
    s32 lampLight = 0;            // light amounts of every other light source
    s32 field39Sum = 0;
    s32 impact = 0;
    s32 goodObjects = 0;          // objects whose impact is 0 or more
    s32 kind4Count = 0;           // objects whose data field 59 is 4
    s32 kind5to7Count = 0;        // ... is 5, 6 or 7
    s32 walls = 0;                // wall edges that count as walls
    s32 coveredWalls = 0;
    s32 lightSources = 0;         // light sources that are not portals
    s32 people = 0;
};

// The room scoring tuning: each low value with the span to its high value.
struct RoomTuning {
    f32 lightFactor = 30.0f;            // "object light contribution factor"
    f32 areaClip = 60.0f;               // "area clip to score"
    f32 areaLow = -30.0f;               // "area score for zero tiles"
    f32 areaSpan = 60.0f;               // "area score for clip tile" - low
    f32 lightLow = -20.0f;              // "light score for 0.0"
    f32 lightSpan = 40.0f;              // "light score for 1.0" - low
    f32 impactAreaMin = 10.0f;          // "room impact effective area min"
    f32 impactAreaMax = 45.0f;          // "room impact effective area max"
    f32 impactMultiplier = 10.0f;       // "room impact multiplier"
    f32 outdoorImpactFactor = 2.0f;     // "outdoor room impact factor"
    f32 outdoorGoodFactor = 1.0f;       // "outdoor good object count factor"
    f32 outdoorDivisor = 3.0f;          // "outdoor object divisor"
    f32 daylightBonus = 0.0f;           // "outdoor daylight bonus"
    f32 dawnDuskBonus = -20.0f;         // "outdoor dawn/dusk bonus"
    f32 nightBonus = -50.0f;            // "outdoor nighttime bonus"
    f32 floorLow = -40.0f;              // "floor score for 0%"
    f32 floorSpan = 40.0f;              // "floor score for 100%" - low
    f32 wallLow = -40.0f;               // "wall score for 0%"
    f32 wallSpan = 40.0f;               // "wall score for 100%" - low
};

class Room {
public:
    static constexpr f32 kOccupiedLight = 0.8f;

    Room(u16 id, RoomScorer* owner);
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    void    Reset();                                   // dirty, unused, counters, score and light cleared
    void    AddTile(const TileLocation& tile);         // resets, appends, dirty and used
    bool    ContainsTile(const TileLocation& tile) const;   // by x and y
    bool    IsOutdoors();                              // cached until the next reset
    s32     GetAreaInTiles() const { return mCounts.floorHalves / 2; }
    f32     GetObjectDensity() const;                  // objects / floor halves; 0 without floor
    f32     GetPortalFactor() const;                   // 1.0 to 1.25
    f32     GetEffectiveLight() const;
    void    SetOccupied(u32 flag);
    s32     CountPeople() const;
    const RegionRectList& GetRegionRects();            // filled by the route planner when empty
    void    Score();

    // The counting a rescore does for each tile of the room, and for each object on it.
    void    CountTileWalls(const RoomTileWalls& walls, bool floorCovered);
    void    CountObject(const RoomObjectFacts& object);

    u16     GetId() const { return mId; }
    u16     GetGroup() const { return mGroup; }
    void    SetGroup(u16 group) { mGroup = group; }
    const std::vector<TileLocation>& GetTiles() const { return mTiles; }
    const std::vector<EVector3>& GetLightPositions() const { return mLightPositions; }
    bool    IsUsed() const { return mUsed != 0; }
    void    SetUsed(bool used) { mUsed = used ? 1 : 0; }
    bool    IsDirty() const { return mDirty != 0; }
    void    SetDirty(bool dirty) { mDirty = dirty ? 1 : 0; }
    f32     GetColour(s32 channel) const { return channel >= 0 && channel < 3 ? mColour[channel] : 0.0f; }
    void    SetColour(s32 channel, f32 value);         // 0 red, 1 green, 2 blue; marks the colour set
    bool    IsColourSet() const { return mColourSet != 0; }
    f32     GetLightAdjust() const { return mLightAdjust; }
    f32     GetScore() const { return mScore; }
    f32     GetLight() const { return mLight; }
    u32     GetOccupiedMark() const { return mOccupied; }
    RoomScorer* GetOwner() const { return mOwner; }
    const RoomCounts& GetCounts() const { return mCounts; }
    RoomCounts& GetCounts() { return mCounts; }        // what a count fills and Score reads

    void    ClearRegionCache() { mRegionCache.Clear(); }
    void    ClearTiles() { mTiles.clear(); }

    // The route planner's filling of a room's region cache (null: none yet; the cache stays empty).
    using RegionFill = void (*)(Room& room, RegionRectList& cache);
    static void SetRegionFill(RegionFill fill);

private:
    u16                      mId;
    u16                      mGroup = 0;
    std::vector<TileLocation> mTiles;
    std::vector<EVector3>    mLightPositions;
    RegionRectList           mRegionCache;
    u32                      mUsed = 0;
    f32                      mColour[3] = {1.0f, 1.0f, 1.0f};
    u32                      mColourSet = 0;
    f32                      mLightAdjust = 0.0f;
    RoomCounts               mCounts;
    f32                      mScore = 0.0f;
    f32                      mLight = 0.0f;
    u32                      mDirty = 0;
    u32                      mOutdoorKnown = 0;
    u32                      mOutdoor = 0;
    u32                      mOccupied = 0;
    RoomScorer*              mOwner;
};

class RoomScorer {
public:
    static constexpr u16 kLastRoomId = 65530;       // ids above are never rooms
    static constexpr u16 kNoSecondRoom = 65535;     // room B of a split tile that has only room A
    static constexpr s16 kTuningTableId = 3;

    RoomScorer();                                   // becomes the active scorer
    ~RoomScorer();                                  // destroys every room; no scorer is active afterwards
    RoomScorer(const RoomScorer&) = delete;
    RoomScorer& operator=(const RoomScorer&) = delete;
    static RoomScorer* GetActive();                 // null: none

    Room*   FindRoom(s32 id) const;                 // null for a negative id, one above 65530 or no room
    Room*   GetOrCreateRoom(u16 id);                // reset (or new) and used; null when out of memory
    void    MarkRoomDirty(s32 id);
    void    MarkAllRoomsDirty();                    // every used room
    void    RescoreDirtyRooms();
    void    Update();                               // rescores while dirty, then the world manager's worth
    u32     AddSplitTile(const TileLocation& tile, u16 room, u32 side);   // 0: the entry was removed
    bool    GetSplitTileRooms(const TileLocation& tile, u16* roomA, u16* roomB, u32* sideA, u32* sideB) const;
    bool    GetRoomsAtTile(const TileLocation& tile, Room** roomA, Room** roomB, u32* sideA, u32* sideB) const;
    void    ResetAllRooms();                        // the start of a room build
    void    DeleteAllRooms();
    void    ClearRegionCaches();
    void    RelabelGroup(s32 id, u16 group);
    s32     GetGroupRoot(s32 id) const;
    void    SetRoomColour(s32 id, u32 allOthers, f32 value);
    void    SetRoomColourChannel(s32 id, u32 allOthers, s32 channel, f32 value);
    void    DumpStatistics() const;                 // to the debug text stream

    bool    IsDirty() const { return mDirty != 0; }
    f32     GetOutdoorScore() const { return mOutdoorScore; }
    f32     GetOutdoorScoreSum() const { return mOutdoorScoreSum; }
    u32     RoomCount() const { return u32(mRooms.size()); }
    // Calls fn(Room&) for every room, in ascending id order.
    template <typename Fn> void ForEachRoom(Fn&& fn) const
    {
        for (const auto& entry : mRooms)
            fn(*entry.second);
    }

    // The tuning in use: the defaults until the first rescore of the run has read the table.
    static const RoomTuning& GetTuning();
    // Back to the defaults; the next rescore reads the table again (a global resource file loaded anew).
    static void ForgetTuning();
    // Daylight on the lot: the time-of-day phase's factor times the simulator's outdoor light intensity.
    static f32 GetDaylight();

private:
    struct SplitTile {
        u16 roomA;
        u32 sideA;
        u16 roomB;
        u32 sideB;
    };

    void    RescoreRoom(Room& room);

    std::map<u16, std::unique_ptr<Room>> mRooms;
    std::map<TileLocation, SplitTile>    mSplitTiles;
    u32     mDirty = 0;
    f32     mOutdoorScore = 0.0f;
    f32     mOutdoorScoreSum = 0.0f;
};
