// The level's light grid: which lights light which spot of the lot.
//
// Per room (indexes 0..39, room 0 the outdoors) the grid keeps a record with the room's ambient and
// directional light and its ranges in one shared table of lights: entries 0..255 hold portal lights (lights in
// a door or window between two rooms), entries 256..511 point lights. Over the lot a grid of 63 x 63 tile-corner
// cells lists, for each of up to four rooms touching a cell, the four lights that light that spot best.
// Models, characters and walls read their lights with `GatherLights`; the shadow code reads a dominant light
// direction; a portal light takes its colour from the lights of the room on its far side.
//
// The level rebuilds the grid on its update when a listed instance was added or removed, a room mark was
// made, or a point light changed tile or room (EILight::sLightsMoved); every other update refreshes the
// colours and positions from the lights. The grid keeps pointers to the level's lights: the level's
// listed-instance list must hold every light the grid was built from until the next update rebuilds it.
//
// Room indexes of 40 or more are left out of the rebuild (with a line in the log), and every query for a
// room outside the rebuilt rooms answers no lights. Positions outside the grid give empty answers.
// Application thread only.
#pragma once

#include "base/e_types.h"

class EILight;
class EIAmbLight;
class EIDirLight;
class EInstance;
class EList;
class ERenderDevice;
struct ELightBlock;

// One light of the table: what its GetLightParams gives (point-light colours held in 0..2 a channel).
struct ELightEntry {
    f32      position[3];
    f32      range;
    f32      colour[3];
    EILight* light;
};

// The lights of one draw.
struct ELightSet {
    f32         ambient[3];
    u32         reserved;             // not written by the grid
    f32         directionalColour[3];
    f32         direction[3];
    u32         modelWords[4];        // the model code's own
    ELightEntry points[4];
    u32         hasDirectional;
    u32         pointCount;
};

class ELightGrid {
public:
    // The device's light block of a light set: the ambient colour, the directional light when the set has
    // one (one directional light, else none) and its point lights (at most four; position, range, colour).
    static void ToLightBlock(const ELightSet& lights, ELightBlock* out);
    // Sends a light set to the device as its light block (the order table's light-set hook).
    static void LoadLightSet(ERenderDevice* device, const ELightSet* lights);

    static constexpr u32 kMaxRooms = 40;
    static constexpr s32 kCells = 63;               // cells 0..62 on each axis
    static constexpr s32 kPortalCapacity = 256;
    static constexpr s32 kPointFirst = 256;         // the point half of the table
    static constexpr s32 kTableSize = 512;
    static constexpr u32 kSourcesPerPortal = 8;
    static constexpr u8  kEmptySlot = 0xFF;
    static constexpr u16 kNoLight = 0xFFFF;
    static constexpr u32 kMaxBlend = 12;

    struct RoomLights {
        f32         ambientDirection[3];    // always zero
        f32         ambientRange;           // always zero
        f32         ambientColour[3];       // colour x intensity
        EIAmbLight* ambientLight;
        f32         direction[3];
        f32         directionalRange;       // always zero
        f32         directionalColour[3];
        EIDirLight* directionalLight;
        f32         outdoorShare;           // room 0: 1.0; else min(opening strength / area, 1) x outdoor factor
        s32         portalRange[2];         // first, end into the portal half
        s32         pointRange[2];          // first, end into the point half
    };

    struct Cell {
        u8  rooms[4];                       // kEmptySlot: free
        u16 ids[4][4];                      // per slot, best first; kNoLight: none
    };

    ELightGrid() { Clear(); }

    // Every cell empty, every room record reset, the counters zero; marks the grid for a rebuild.
    void Clear();
    // Marks room in the cell (x, y): the first slot holding room or free takes it (its lights cleared); a
    // cell whose four slots hold other rooms, or x or y outside 0..62, is left alone.
    void AddRoomToCell(s32 x, s32 y, s32 room);
    bool IsRoomInCell(const f32* position, s32 room) const;
    // The four light ids of room's slot in the cell at the position (clamped into the grid), or four
    // kNoLight.
    const u16* CellLights(const f32* position, s32 room) const;

    // The lights of the instance's room (its locate, or locate2 when `second`; a negative room is 0) at
    // the position. A room outside the rebuilt rooms gives an empty set.
    void GatherLights(const EInstance* instance, const f32* position, ELightSet* out, bool second) const;
    void GetOutdoorLight(f32* ambient, f32* directionalColour, f32* direction) const;
    const ELightSet& GetOutdoorLights() const { return mOutdoorLights; }
    // Tints every point light of the room (0..roomCount-1) with the colour.
    void SetRoomPointColour(s32 room, const f32* colour);
    // The direction a shadow of the instance falls along in the room; a negative room (or one outside the
    // rebuilt rooms) leaves `out` alone. The Blend form always blends the twelve lights around the point.
    void GetShadowLightDirection(const EInstance* instance, f32* out, s32 room) const;
    void GetShadowLightDirectionBlend(const EInstance* instance, f32* out, s32 room) const;

    // The ids and weights of the lights of room around (x, y), from the three corner cells of the tile half
    // the point lies in: at most twelve pairs; 0 when the point lies outside the grid.
    u32 BlendLights(f32 x, f32 y, s32 room, u16* ids, f32* weights) const;

    // The level's per-update pass over its listed instances: a rebuild when marked (or a light moved),
    // otherwise a refresh.
    void Update(const EList& lights, s32 levelRoomCount);
    void Rebuild(const EList& lights, s32 levelRoomCount);
    void Refresh();

    const ELightEntry& Entry(s32 index) const { return mLights[index]; }
    const RoomLights&  Room(s32 room) const { return mRooms[room]; }
    const Cell&        GetCell(s32 x, s32 y) const { return mCells[x][y]; }
    const ELightEntry* PortalSource(s32 portal, u32 i) const { return mPortalSources[portal][i]; }
    s32                GetRoomCount() const { return mRoomCount; }
    s32                GetRebuiltRooms() const;   // rooms with a record: min(roomCount, 40)
    s32                PortalCount() const { return mPortalEnd - mPortalFirst; }
    s32                PointCount() const { return mPointEnd - mPointFirst; }

    u32 dirty = 1;
    u32 settled = 0;
    u32 rebuildCount = 0;
    u32 quietFrames = 0;

private:
    void ResetRooms();
    void RefreshEntry(s32 index, bool point);
    void RefreshRoom(s32 room);
    void RefreshPortalColour(s32 index);
    s32  FarRoom(const EILight* light) const;         // -1: not a rebuilt room
    // The n strongest lights of table[first, end) at (x, y), best first; ids -1 for empty slots.
    void Strongest(s32 first, s32 end, f32 x, f32 y, u32 n, s32* ids, f32* scores) const;
    f32  Strength(s32 index, f32 x, f32 y) const;
    void AssignCell(s32 x, s32 y, u32 slot);
    void SumShadow(const EInstance* instance, f32* out, s32 room, bool blend) const;
    void RenewOutdoorLights();

    s32              mPortalFirst = 0;
    s32              mPortalEnd = 0;
    s32              mPointFirst = kPointFirst;
    s32              mPointEnd = kPointFirst;
    ELightEntry      mLights[kTableSize];
    const ELightEntry* mPortalSources[kPortalCapacity][kSourcesPerPortal];
    s32              mRoomCount = 0;
    RoomLights       mRooms[kMaxRooms];
    Cell             mCells[kCells][kCells];
    ELightSet        mOutdoorLights;
};
