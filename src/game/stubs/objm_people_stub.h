// Stand-in for the navigation pieces the object module uses (persons are simulator/people/person.h, doors
// simulator/navigation/door.h, the passive-influence grid simulator/navigation/influencemap.h): the room
// manager of the loaded lot.
//
// The real one comes with the people subsystem; until then it answers what a test sets and records what it
// is told. It is reached through `gRoomManager` (null: none). Application thread only.
#pragma once

#include <memory>
#include <vector>

#include "base/e_types.h"
#include "simulator/core/newarray2d.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/influencemap.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/objects/worldobjectimpl.h"
#include "stubs/world_treeobject_stub.h"
#include "base/e_ring.h"

class ResFile;

// The room manager's architecture value and its making and deleting are the world manager's (stand-ins in
// stubs/wm_people_stub.cpp, which write each to the stand-ins' trace); its arrays' loading and saving write
// there too.
// The wall record of one tile; all zero means no walls.
class TileWalls {
public:
    static constexpr s32 kEdges = 4;
    TileWalls() = default;
    // An edge mask (edges 0x1, 0x2, 0x4, 0x8 in turn, diagonals 0x10 and 0x20) turned by quarter turns (0..3,
    // taken modulo 4): each turn moves every edge to the next and swaps the diagonals. Bits above 0x20 are
    // dropped. Callers compare two turned masks; only their equality matters.
    static u32 RotateMask(u32 mask, u32 quarterTurns);
    void    CopyFrom(const TileWalls& other) { *this = other; }
    bool    IsEmpty() const { return edges[0] == 0 && edges[1] == 0 && edges[2] == 0 && edges[3] == 0; }
    // ---- doors: the edge operations a door uses on a tile's record (edge bit 1 << i is edges[i]; the
    // stand-in record has no diagonals) ----
    bool    HasEdges(u32 mask) const;                 // every edge of the mask has a wall
    u16     GetEdgePattern(u32 edge) const;           // the pattern of the edge's lowest bit; 0 no wall
    void    SetEdgePattern(u16 pattern, u32 mask);    // every edge of the mask
    // ---- end doors ----
    u16     edges[kEdges] = {0, 0, 0, 0};
};

// The room manager keeps three tile arrays of the ground floor (level 1), saved as 'Arry' 8 (room-flag
// bytes; bit 0x20 protects a tile), 11 (floor bytes) and 12 (one `TileWalls` record a tile, big-endian
// 16-bit edges), each height rows by width columns. The stand-in makes them on first use, loads and saves
// them through `NewArray2D` (stubs/lots_rooms_stub.cpp), and ignores other levels.
class RoomManager {
public:
    static constexpr s32 kRoomFlagsId = 8;
    static constexpr s32 kFloorsId = 11;
    static constexpr s32 kWallsId = 12;
    static constexpr u8  kProtectedTile = 0x20;

    u8      GetRoomFlags(s32 x, s32 y, s32 level) const;          // 0 outside the arrays
    void    SetRoomFlags(s32 x, s32 y, s32 level, u8 flags);
    u8      GetFloor(s32 x, s32 y, s32 level) const;
    u8      SetFloor(s32 x, s32 y, s32 level, u8 floor);          // the old value
    TileWalls GetTileWalls(s32 x, s32 y, s32 level) const;
    void    SetTileWalls(s32 x, s32 y, s32 level, const TileWalls& walls);

    // The tile's flag byte (the room-flag array; the level is not used): 0x4 outdoor, 0x8 under an object of
    // tile kind 6, 0x10 no person may stand there, 0x20 not usable. 0 outside the lot.
    u8      GetTileFlags(const TileLocation& tile) const;
    void    SetTileFlags(const TileLocation& tile, u8 flags);
    // The id of the room that holds the tile; kNoRoom for a tile of no room (every tile until one is set).
    static constexpr u16 kNoRoom = 0xFFFB;
    u16     GetRoomOfTile(const TileLocation& tile) const;
    void    SetRoomOfTile(const TileLocation& tile, u16 room);   // stand-in: the room builder's answer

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
    // ---- doors: the outermost row and column of the grid, where no door marks a wall ----
    bool    IsTileOnEdgeRing(const TileLocation& tile) const;
    // ---- end doors ----

    // ---- What placing objects asks of the lot ----
    bool    IsTileOffLot(const TileLocation& tile) const { return IsOutsideLot(tile); }
    bool    IsPointOffLot(const FinePoint& point) const;      // the point's tile on level 1
    bool    IsTileOutsideGrid(const TileLocation& tile) const;   // outside 0 .. width - 1, 0 .. height - 1
    bool    IsTileUsable(const TileLocation& tile) const;     // free-placement mode, or flag 0x20 clear
    bool    IsOpenTile(const TileLocation& tile) const;       // the tile's room has room kind 8 or 9
    bool    HasTileFlag4(const TileLocation& tile) const;     // bit 0x4 of the second flag byte
    u8      GetSecondTileFlags(const TileLocation& tile) const;
    void    SetSecondTileFlags(const TileLocation& tile, u8 flags);
    void    SetRoomKind(u16 room, u8 kind);                   // stand-in: the room table's kind of a room
    // The tile's wall edge mask: 0x1, 0x2, 0x4, 0x8 for the edges that have a wall, 0x10 and 0x20 for the
    // two diagonals. Stand-in: the edges come from the wall records, the diagonals from `SetTileDiagonals`.
    u32     GetTileWallMask(const TileLocation& tile) const;
    u8      GetTileWallByte(const TileLocation& tile) const { return u8(GetTileWallMask(tile) & 0xF); }   // edges only
    void    SetTileDiagonals(const TileLocation& tile, u8 diagonals);
    void*   GetFootprintGeometry() { return GetFootprintGrid(); }
    void    ClearFootprintGrid() { ++footprintClears; }
    void*   GetFootprintGrid() { return this; }
    void*   GetGeometryContext() { return &geometryContext; }   // what the footprint geometry reads

    // The passive-influence grid the room manager owns: made with the manager (width by height) and made
    // anew by `RemakeInfluenceMap`, which the real manager does whenever its arrays change size.
    InfluenceMap* GetInfluenceMap() { return mInfluenceMap.get(); }
    void    RemakeInfluenceMap();

    s32     width = 39;
    s32     height = 39;
    u32     footprintClears = 0;
    s32     architectureValue = 0;
    u32     geometryContext = 0;

private:
    u8*     TileByte(s32 array, s32 x, s32 y, s32 level) const;   // null outside or without the array
    NewArray2D* MakeArray(s32 array);
    std::unique_ptr<NewArray2D> mArrays[3];                       // 'Arry' 8, 11, 12
    std::vector<u16> mRooms;                                      // y * width + x, made on the first set
    std::vector<u8>  mSecondFlags;                                // y * width + x, made on the first set
    std::vector<u8>  mDiagonals;                                  // y * width + x, made on the first set
    std::vector<u8>  mRoomKinds;                                  // by room id
    std::unique_ptr<InfluenceMap> mInfluenceMap;
};

// The wall rule of a placement: 1 when an object of that direction and wall-placement bits may stand at
// the point and level; otherwise it leaves its own code in the placement result. Stand-in: answers
// `sWallPlacementAnswer`, leaving `sWallPlacementCode` when that is not 1, and records every question.
struct WallPlacementQuestion {
    FinePoint point;
    s32       level;
    s32       direction;
    s32       wallBits;
};
s32  CheckWallPlacement(const FinePoint& point, s32 level, s32 direction, s32 wallBits);
extern s32 sWallPlacementAnswer;
extern s32 sWallPlacementCode;
extern ERing<WallPlacementQuestion> sWallPlacementQuestions;
// Whether a wall runs through a footprint at a level. Stand-in: true when the rectangle overlaps
// `sWallRect` (no wall while its level is 0).
bool FootprintCrossesWall(const FineRect& footprint, s32 level);
struct WallRect {
    FineRect rect;
    s32      level = 0;
};
extern WallRect sWallRect;

extern RoomManager*  gRoomManager;
