// The room manager: the architecture of the current lot as per-tile grids (floor, packed walls, a flag
// byte and the room id of each tile), plus the per-tile footprint lists and the influence map that other
// code fills. It hands out and stores walls as `TileWalls` records, answers the tile queries of the whole
// simulation, saves and loads its three persistent grids as 'Arry' chunks of the house data, resizes and
// shifts the lot, prices the architecture for the lot's worth and builds the rooms.
//
// One manager exists: the world manager makes it at start-up (`CreateRoomManager`, 39 x 39) and deletes
// it at shutdown (`DestroyRoomManager`); every user reaches it through `gRoomManager`. Grids are indexed
// [x][y] (x selects a column of `height` elements); a tile's level is ignored by every grid access.
//
// Tile flag bits: 0x1 interior, 0x2 reached by the outdoor flood, 0x4 outdoors, 0x8 under an object (set
// by the simulation objects), 0x10 not part of the lot (people may not stand there), 0x20 not buildable,
// 0x40 kept, 0x80 cleared by room building.
//
// Grid accessors marked "no range test" rely on the caller to pass a tile on the grid (asked first with
// `IsOffGrid` or `IsOnBorder`); debug builds assert it.
//
// It listens to message 145 (build the rooms; the argument is the level) and 258 (shift the lot contents;
// x is the signed low 16 bits of the argument, y the signed high 16 bits).
//
// Application thread only; no lock.
#pragma once

#include <memory>

#include "base/e_types.h"
#include "simulator/core/messagelistener.h"
#include "simulator/core/newarray2d.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/influencemap.h"
#include "simulator/navigation/tilewalls.h"
#include "simulator/navigation/footprintgrid.h"

class ResFile;

// The build-set tables of the game data the manager prices and classifies tiles with ("WallSet",
// "FloorSet", "FenceSet"): each a counted array of entry addresses inside a quick-data image, entries
// big-endian. The game registry installs the hook at start-up; without it every table is empty.
enum class BuildSet : u32 { kWall = 0, kFloor = 1, kFence = 2 };
struct BuildSetEntry {
    bool found = false;
    u32  price = 0;      // WallSet, FloorSet: first word; FenceSet: second word
    u32  category = 0;   // FloorSet: fifth word
    u32  kind = 0;       // FenceSet: fourth word
    bool removable = false;   // FloorSet: byte 20 not 0 (erasing takes the floor off); false when shorter
};
struct RoomManagerHooks {
    u32  (*entryCount)(BuildSet set) = nullptr;
    bool (*entry)(BuildSet set, u32 index, BuildSetEntry* out) = nullptr;   // false: outside the table
};

// The message that shifts the lot contents, and its argument.
constexpr u32 kMsgShiftLot = 258;
constexpr u32 ShiftArgument(s32 dx, s32 dy) { return (u32(u16(s16(dy))) << 16) | u16(s16(dx)); }

class RoomManager : public MessageListener {
public:
    static constexpr s32 kMinDimension = 8;
    static constexpr s32 kMaxDimension = 64;
    static constexpr s32 kStartDimension = 39;
    static constexpr s16 kFlagsChunk = 8;
    static constexpr s16 kFloorsChunk = 11;
    static constexpr s16 kWallsChunk = 12;
    static constexpr u16 kSplitTileRoom = 65531;   // a tile a diagonal wall splits between two rooms
    static constexpr u8  kFloorSplit = 255;        // the halves carry their floors in the wall cell

    // Tile flags.
    static constexpr u8 kTileInterior = 0x1;
    static constexpr u8 kTileFlooded = 0x2;
    static constexpr u8 kTileOutdoors = 0x4;
    static constexpr u8 kTileUnderObject = 0x8;
    static constexpr u8 kTileNotOnLot = 0x10;
    static constexpr u8 kTileNotBuildable = 0x20;

    RoomManager(s32 width = kStartDimension, s32 height = kStartDimension);   // refused sizes give no grids
    ~RoomManager() override;
    RoomManager(const RoomManager&) = delete;
    RoomManager& operator=(const RoomManager&) = delete;

    static void SetHooks(const RoomManagerHooks& hooks);   // the registry's build sets
    static const RoomManagerHooks& Hooks();
    // The maker of the footprint lists (the lot presentation's); without one the manager keeps none.
    static void SetFootprintMaker(FootprintGridMaker maker);

    // ---- Persistence ----
    // The three persistent grids of a house as read from its file and checked against each other.
    struct HouseGrids {
        std::unique_ptr<NewArray2D> floors;
        std::unique_ptr<NewArray2D> walls;
        std::unique_ptr<NewArray2D> flags;
        s32                         width = 0;
        s32                         height = 0;
        bool                        absent = false;   // the file holds none of the three
    };
    s32     StreamArrays(ResFile& file);                 // 0 or the first chunk's error; later ones unwritten
    s32     LoadArrays(ResFile& file, u32 version);      // 0 or the error; a refused house keeps the grids
    // LoadArrays in two steps, for a house loader that reads the grids before it lets go of anything:
    // ReadArrays reads and checks them, changing no manager (0 or the error, `grids` filled only on 0; a
    // file that holds none of the three answers kResFileNoSuchResource with `grids.absent` set);
    // AdoptArrays takes grids ReadArrays answered 0 for, as LoadArrays would with the house's version.
    static s32 ReadArrays(ResFile& file, HouseGrids& grids);
    void    AdoptArrays(HouseGrids&& grids, u32 version);
    u32     HandleMessage(u32 message, u32 argument) override;
    s32     Resize(s32 width, s32 height, s32 keep);     // 1 done (also unchanged), 0 refused

    // ---- Size and bounds ----
    s32     GetWidth() const { return mWidth; }
    s32     GetHeight() const { return mHeight; }
    static s32 GetMaxDimension() { return kMaxDimension; }
    bool    IsOutsideLotBounds(const TileLocation& tile) const;   // the bounding box of the last build
    bool    IsOnBorder(const TileLocation& tile) const;           // the outermost ring or off the grid
    bool    IsOffGrid(const TileLocation& tile) const;
    bool    IsNearBorder(const TileLocation& tile, s32 wide) const;   // within 2 (wide) or 1 of the edge
    s32     GetLotMinX() const { return mLotMinX; }
    s32     GetLotMaxX() const { return mLotMaxX; }
    s32     GetLotMinY() const { return mLotMinY; }
    s32     GetLotMaxY() const { return mLotMaxY; }

    // ---- Floors ----
    NewArray2D* GetFloorArray() const { return mFloors.get(); }
    u8      GetFloor(const TileLocation& tile) const;             // no range test
    u8      SetFloor(const TileLocation& tile, u8 value);         // the previous value; no range test
    bool    IsSpecialFloor(const TileLocation& tile) const;       // FloorSet category 8 or 9
    // The FloorSet category of the tile's floor pattern; -1 off the grid or for a pattern outside the table.
    s32     GetFloorCategory(const TileLocation& tile) const;

    // ---- Walls ----
    NewArray2D* GetWallArray() const { return mWalls.get(); }
    TileWalls GetTileWalls(const TileLocation& tile) const;       // empty off the grid
    void    SetTileWalls(const TileLocation& tile, TileWalls walls);   // nothing off the grid
    bool    HasWallEdges(const TileLocation& tile, u32 mask) const;   // no range test
    bool    HasAnyWall(const TileLocation& tile) const;                // no range test
    WallCell* GetWallCell(const TileLocation& tile) const;             // no range test
    void    SetWallCell(const TileLocation& tile, const WallCell& cell);   // no range test

    // ---- Other grids ----
    FootprintGrid*  GetFootprintGeometry() const { return mFootprints.get(); }   // null without a maker
    InfluenceMap*   GetInfluenceMap() const { return mInfluence.get(); }
    void    RemakeInfluenceMap();                                  // a new empty map of the grid's size
    u16     GetRoomId(const TileLocation& tile) const;             // 0 off the grid or without the grid
    void    SetRoomId(const TileLocation& tile, u16 id);           // no range test
    u8      GetTileFlags(const TileLocation& tile) const;          // no range test
    void    SetTileFlags(const TileLocation& tile, u8 value);      // no range test
    bool    IsOutdoors(const TileLocation& tile) const { return (GetTileFlags(tile) & kTileOutdoors) != 0; }

    // ---- Rooms and worth ----
    // Floods the grid into rooms (level 0 means 1): room ids, flags 1, 2 and 4, the scorer's rooms, groups and
    // split tiles, then message 236 with the argument and the lot bounding box (roombuilder.cpp).
    void    BuildRooms(s32 level);
    u16     GetRoomIdAt(const TileLocation& tile) const;   // a split tile answers its first registered room
    u32     ComputeArchitectureValue(bool* hasArchitecture) const;
    bool    CanBuildAt(const TileLocation& tile) const;    // free placement, or flag 0x20 clear; no range test
    void    FreeArrays();
    void    ShiftContents(const TileLocation& offset);

private:
    u8*     FloorAt(s32 x, s32 y) const;
    u8*     FlagsAt(s32 x, s32 y) const;
    WallCell* CellAt(s32 x, s32 y) const;                   // null off the grid or without the grid
    u32     DiagonalAt(s32 x, s32 y) const;                 // 1 when the on-grid cell holds a diagonal
    void    MakeDerivedGrids(s32 width, s32 height);       // room ids, footprint lists, influence map
    bool    HasGrids() const;                               // room ids, flags and walls of the lot's size
    void    ComputeLotBounds();                             // the box of the tiles with flag 0x10 clear
    void    TidyWallEdges();

    s32     mWidth = 0;
    s32     mHeight = 0;
    s32     mLotMinX = 0;
    s32     mLotMaxX = 0;
    s32     mLotMinY = 0;
    s32     mLotMaxY = 0;
    std::unique_ptr<NewArray2D> mFloors;
    std::unique_ptr<NewArray2D> mRoomIds;
    std::unique_ptr<NewArray2D> mFlags;
    std::unique_ptr<NewArray2D> mWalls;
    std::unique_ptr<FootprintGrid> mFootprints;
    std::unique_ptr<InfluenceMap> mInfluence;
};

// The worth a fence of wall kind `kind` adds from each of its tiles: 1 for a wall that is not see-through,
// else 0.8 times the price of the first FenceSet entry of that kind (0 when none).
s32 FenceValueOfKind(u32 kind);

void CreateRoomManager();    // 39 x 39, published in gRoomManager
void DestroyRoomManager();   // deletes it when present and clears the pointer

extern RoomManager* gRoomManager;

// While not 0 the room manager writes no walls: the object grab and place tools set it to 1 around placing an
// object and back to what it was afterwards (`InteractorUtil::MovingByTool`).
extern u32 gSuppressWallWrites;

// The walls of a tile; none without the room manager.
inline TileWalls TileWallsAt(s32 x, s32 y, s32 level)
{
    return gRoomManager ? gRoomManager->GetTileWalls(TileLocation(x, y, level)) : TileWalls();
}
