// Stand-in tile arrays of the room manager (see stubs/objm_people_stub.h): the three 'Arry' chunks of a
// house, loaded and saved through NewArray2D, and the tile queries the house operations use.
#include <string>

#include "base/e_endian.h"
#include "simulator/core/resfile.h"
#include "stubs/objm_people_stub.h"
#include "stubs/wm_trace_stub.h"

namespace {

// Stores a house's room flags, floors and walls in three tile arrays made on demand, and each
// tile's room number in a separate plain vector. Array access goes through SlotOf, which turns an
// array id into a slot, and TileByte, which finds a tile's bytes; only level 1 has any. Setters
// make the array before writing, while getters answer a default when it is absent. Loading and
// saving cover the three arrays but not the room numbers. A table of rotated wall masks, built at
// compile time, closes the file.
constexpr u32 kArrayTypeId = MakeResType("Arry");
constexpr s32 kGroundLevel = 1;
// The three tables and mArrays share one slot index, so an entry moved in one must move in the
// others.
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
    // An existing array is kept, so width and height count only when it is first made; changing
    // them later does not resize it.
    if (!mArrays[slot])
        mArrays[slot] = std::make_unique<NewArray2D>(kElementSizes[slot], height, width, RefString(kNames[slot]));
    return mArrays[slot].get();
}

u8* RoomManager::TileByte(s32 array, s32 x, s32 y, s32 level) const
{
    const s32 slot = SlotOf(array);
    if (slot < 0 || level != kGroundLevel || !mArrays[slot])
        return nullptr;
    // The row comes first, matching the height-then-width order used in MakeArray.
    return mArrays[slot]->Element(y, x);
}

u8 RoomManager::GetRoomFlags(s32 x, s32 y, s32 level) const
{
    const u8* at = TileByte(kRoomFlagsId, x, y, level);
    return at ? *at : 0;
}

void RoomManager::SetRoomFlags(s32 x, s32 y, s32 level, u8 flags)
{
    // On other levels TileByte refuses the write, so no array is made for it.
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
    // A result of 0 can mean either that the tile has no storage or that its previous floor was 0.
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
        // After the first nonzero result the remaining arrays are skipped and that result is
        // returned; an array that was never made writes no chunk.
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
    // Row by row: with width 64, tile x 3, y 2 is entry 2 * 64 + 3 = 131.
    return mRooms[size_t(y * width + x)];
}

void RoomManager::SetRoomOfTile(const TileLocation& tile, u16 room)
{
    const s32 x = tile.GetX(), y = tile.GetY();
    if (x < 0 || x >= width || y < 0 || y >= height)
        return;
    // A tile count that no longer matches resets every entry to kNoRoom before this one is set, so
    // earlier room numbers are lost.
    if (mRooms.size() != size_t(width * height))
        mRooms.assign(size_t(width * height), kNoRoom);
    mRooms[size_t(y * width + x)] = room;
}

namespace {

// One quarter turn of an edge mask: edge bits 0x1 -> 0x2 -> 0x4 -> 0x8 -> 0x1, diagonals 0x10 <-> 0x20.
constexpr u32 TurnOnce(u32 mask)
{
    const u32 edges = mask & 0xF;
    // The highest edge bit wraps round: 0x18 gives 0x1 from edge 0x8 and 0x20 from diagonal 0x10,
    // together 0x21.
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

// Turns wrap modulo 4, so 5 turns equal 1, and mask bits above 0x3F are dropped.
u32 TileWalls::RotateMask(u32 mask, u32 quarterTurns) { return kRotatedMasks.masks[quarterTurns & 3][mask & 0x3F]; }
