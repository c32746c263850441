// Stand-in tile arrays of the room manager (see stubs/objm_people_stub.h): the three 'Arry' chunks of a
// house, loaded and saved through NewArray2D, and the tile queries the house operations use.
#include <string>

#include "base/e_endian.h"
#include "simulator/core/resfile.h"
#include "simulator/objects/placement.h"
#include "stubs/objm_people_stub.h"
#include "stubs/wm_trace_stub.h"

namespace {

constexpr u32 kArrayTypeId = MakeResType("Arry");
constexpr s32 kGroundLevel = 1;
constexpr s32 kIds[3] = {RoomManager::kRoomFlagsId, RoomManager::kFloorsId, RoomManager::kWallsId};
constexpr s32 kElementSizes[3] = {1, 1, TileWalls::kEdges * 2};
const char* const kNames[3] = {"RoomFlags", "Floors", "Walls"};

s32 SlotOf(s32 id)
{
    for (s32 i = 0; i < 3; ++i)
        if (kIds[i] == id)
            return i;
    return -1;
}

} // namespace

NewArray2D* RoomManager::MakeArray(s32 array)
{
    const s32 slot = SlotOf(array);
    if (slot < 0)
        return nullptr;
    if (!mArrays[slot])
        mArrays[slot] = std::make_unique<NewArray2D>(kElementSizes[slot], height, width, RefString(kNames[slot]));
    return mArrays[slot].get();
}

u8* RoomManager::TileByte(s32 array, s32 x, s32 y, s32 level) const
{
    const s32 slot = SlotOf(array);
    if (slot < 0 || level != kGroundLevel || !mArrays[slot])
        return nullptr;
    return mArrays[slot]->Element(y, x);
}

u8 RoomManager::GetRoomFlags(s32 x, s32 y, s32 level) const
{
    const u8* at = TileByte(kRoomFlagsId, x, y, level);
    return at ? *at : 0;
}

void RoomManager::SetRoomFlags(s32 x, s32 y, s32 level, u8 flags)
{
    if (level == kGroundLevel)
        MakeArray(kRoomFlagsId);
    if (u8* at = TileByte(kRoomFlagsId, x, y, level))
        *at = flags;
}

u8 RoomManager::GetFloor(s32 x, s32 y, s32 level) const
{
    const u8* at = TileByte(kFloorsId, x, y, level);
    return at ? *at : 0;
}

u8 RoomManager::SetFloor(s32 x, s32 y, s32 level, u8 floor)
{
    if (level == kGroundLevel)
        MakeArray(kFloorsId);
    u8* at = TileByte(kFloorsId, x, y, level);
    if (!at)
        return 0;
    const u8 old = *at;
    *at = floor;
    return old;
}

TileWalls RoomManager::GetTileWalls(s32 x, s32 y, s32 level) const
{
    TileWalls walls;
    if (const u8* at = TileByte(kWallsId, x, y, level))
        for (s32 e = 0; e < TileWalls::kEdges; ++e)
            walls.edges[e] = EBE::Read16(at + 2 * e);
    return walls;
}

void RoomManager::SetTileWalls(s32 x, s32 y, s32 level, const TileWalls& walls)
{
    if (level == kGroundLevel)
        MakeArray(kWallsId);
    if (u8* at = TileByte(kWallsId, x, y, level))
        for (s32 e = 0; e < TileWalls::kEdges; ++e)
            EBE::Write16(at + 2 * e, walls.edges[e]);
}

// The chunks in the order the room data saves them: 11, 12, 8. A chunk the file lacks leaves its array.
s32 RoomManager::LoadArrays(ResFile& file, u32 version)
{
    WorldStandIns::Record("RoomManager LoadArrays " + std::to_string(version));
    for (s32 id : {kFloorsId, kWallsId, kRoomFlagsId}) {
        if (!file.FindResource(kArrayTypeId, s16(id), nullptr))
            continue;
        NewArray2D* array = MakeArray(id);
        if (array)
            array->LoadFromResource(file, kArrayTypeId, s16(id));
    }
    return 0;
}

s32 RoomManager::StreamArrays(ResFile& file, u32 version)
{
    WorldStandIns::Record("RoomManager StreamArrays " + std::to_string(version));
    s32 result = 0;
    for (s32 id : {kFloorsId, kWallsId, kRoomFlagsId}) {
        const s32 slot = SlotOf(id);
        if (mArrays[slot] && result == 0)
            result = mArrays[slot]->SaveAsResource(file, kArrayTypeId, s16(id), 1);
    }
    return result;
}

u8 RoomManager::GetTileFlags(const TileLocation& tile) const { return GetRoomFlags(tile.GetX(), tile.GetY(), kGroundLevel); }

void RoomManager::SetTileFlags(const TileLocation& tile, u8 flags)
{
    SetRoomFlags(tile.GetX(), tile.GetY(), kGroundLevel, flags);
}

u16 RoomManager::GetRoomOfTile(const TileLocation& tile) const
{
    const s32 x = tile.GetX(), y = tile.GetY();
    if (mRooms.empty() || x < 0 || x >= width || y < 0 || y >= height)
        return kNoRoom;
    return mRooms[size_t(y * width + x)];
}

void RoomManager::SetRoomOfTile(const TileLocation& tile, u16 room)
{
    const s32 x = tile.GetX(), y = tile.GetY();
    if (x < 0 || x >= width || y < 0 || y >= height)
        return;
    if (mRooms.size() != size_t(width * height))
        mRooms.assign(size_t(width * height), kNoRoom);
    mRooms[size_t(y * width + x)] = room;
}

namespace {

// One quarter turn of an edge mask: edge bits 0x1 -> 0x2 -> 0x4 -> 0x8 -> 0x1, diagonals 0x10 <-> 0x20.
constexpr u32 TurnOnce(u32 mask)
{
    const u32 edges = mask & 0xF;
    return ((edges << 1) & 0xF) | (edges >> 3) | ((mask & 0x10) << 1) | ((mask & 0x20) >> 1);
}

struct RotatedMasks {
    u8 masks[4][64] = {};
    constexpr RotatedMasks()
    {
        for (u32 mask = 0; mask < 64; ++mask) {
            u32 turned = mask;
            for (u32 turns = 0; turns < 4; ++turns) {
                masks[turns][mask] = u8(turned);
                turned = TurnOnce(turned);
            }
        }
    }
};

constexpr RotatedMasks kRotatedMasks;

} // namespace

u32 TileWalls::RotateMask(u32 mask, u32 quarterTurns) { return kRotatedMasks.masks[quarterTurns & 3][mask & 0x3F]; }

// ---- doors ----

bool TileWalls::HasEdges(u32 mask) const
{
    if ((mask & ~0xFu) != 0)
        return false;   // a diagonal: the stand-in record has none
    for (s32 e = 0; e < kEdges; ++e)
        if ((mask & (1u << e)) != 0 && edges[e] == 0)
            return false;
    return true;
}

u16 TileWalls::GetEdgePattern(u32 edge) const
{
    for (s32 e = 0; e < kEdges; ++e)
        if ((edge & (1u << e)) != 0)
            return edges[e];
    return 0;
}

void TileWalls::SetEdgePattern(u16 pattern, u32 mask)
{
    for (s32 e = 0; e < kEdges; ++e)
        if ((mask & (1u << e)) != 0)
            edges[e] = pattern;
}

bool RoomManager::IsTileOnEdgeRing(const TileLocation& tile) const
{
    if (IsTileOutsideGrid(tile))
        return false;
    return tile.GetX() == 0 || tile.GetY() == 0 || tile.GetX() == width - 1 || tile.GetY() == height - 1;
}

// ---- end doors ----

// ---- What placing objects asks of the lot ----

namespace {

// The index of an in-grid tile, or -1.
s32 GridIndex(const RoomManager& rooms, const TileLocation& tile)
{
    return rooms.IsTileOutsideGrid(tile) ? -1 : tile.GetY() * rooms.width + tile.GetX();
}

u8 ReadTileByte(const std::vector<u8>& bytes, s32 index)
{
    return index >= 0 && size_t(index) < bytes.size() ? bytes[size_t(index)] : 0;
}

void WriteTileByte(std::vector<u8>& bytes, s32 index, s32 count, u8 value)
{
    if (index < 0)
        return;
    if (bytes.size() != size_t(count))
        bytes.assign(size_t(count), 0);
    bytes[size_t(index)] = value;
}

} // namespace

s32 sWallPlacementAnswer = 1;
s32 sWallPlacementCode = 0;
ERing<WallPlacementQuestion> sWallPlacementQuestions;
WallRect sWallRect;

bool RoomManager::IsPointOffLot(const FinePoint& point) const
{
    return IsOutsideLot(TileLocation(FineToTile(point.second), FineToTile(point.first), kGroundLevel));
}

bool RoomManager::IsTileOutsideGrid(const TileLocation& tile) const
{
    return tile.GetX() < 0 || tile.GetX() >= width || tile.GetY() < 0 || tile.GetY() >= height;
}

bool RoomManager::IsTileUsable(const TileLocation& tile) const
{
    return Placement::IsFreePlacementMode() || (GetTileFlags(tile) & kProtectedTile) == 0;
}

bool RoomManager::IsOpenTile(const TileLocation& tile) const
{
    const u16 room = GetRoomOfTile(tile);
    if (room >= mRoomKinds.size())
        return false;
    const u8 kind = mRoomKinds[room];
    return kind == 8 || kind == 9;
}

u8 RoomManager::GetSecondTileFlags(const TileLocation& tile) const
{
    return ReadTileByte(mSecondFlags, GridIndex(*this, tile));
}

void RoomManager::SetSecondTileFlags(const TileLocation& tile, u8 flags)
{
    WriteTileByte(mSecondFlags, GridIndex(*this, tile), width * height, flags);
}

bool RoomManager::HasTileFlag4(const TileLocation& tile) const { return (GetSecondTileFlags(tile) & 0x4) != 0; }

void RoomManager::SetRoomKind(u16 room, u8 kind)
{
    if (mRoomKinds.size() <= room)
        mRoomKinds.resize(size_t(room) + 1, 0);
    mRoomKinds[room] = kind;
}

u32 RoomManager::GetTileWallMask(const TileLocation& tile) const
{
    const TileWalls walls = GetTileWalls(tile.GetX(), tile.GetY(), kGroundLevel);
    u32 mask = 0;
    for (s32 e = 0; e < TileWalls::kEdges; ++e)
        if (walls.edges[e] != 0)
            mask |= 1u << e;
    return mask | (ReadTileByte(mDiagonals, GridIndex(*this, tile)) & 0x30);
}

void RoomManager::SetTileDiagonals(const TileLocation& tile, u8 diagonals)
{
    WriteTileByte(mDiagonals, GridIndex(*this, tile), width * height, u8(diagonals & 0x30));
}

s32 CheckWallPlacement(const FinePoint& point, s32 level, s32 direction, s32 wallBits)
{
    sWallPlacementQuestions.push_back({point, level, direction, wallBits});
    if (sWallPlacementAnswer != 1)
        gPlacementResult.code = sWallPlacementCode;
    return sWallPlacementAnswer;
}

bool FootprintCrossesWall(const FineRect& footprint, s32 level)
{
    const FineRect& wall = sWallRect.rect;
    return sWallRect.level != 0 && level == sWallRect.level && footprint.firstMin < wall.firstMax &&
           wall.firstMin < footprint.firstMax && footprint.secondMin < wall.secondMax &&
           wall.secondMin < footprint.secondMax;
}
