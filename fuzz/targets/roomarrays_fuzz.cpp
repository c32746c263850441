// The room grids of a house: any bytes as its three 'Arry' chunks (floors 11, walls 12, flags 8) loaded by
// the room manager at a version the input chooses.
//
// A house is either refused, with the manager's size and grids as they were, or taken whole: a size within
// 8..64 (39 x 39 for an old 64 x 64 house), every grid of that size with its own element size, every tile's
// walls readable, and the grids saved again load back to the same bytes.
//
// Input: one version byte, then three parts (fuzz::Split): the floors, walls and flags chunks.
#include <cstring>

#include "../../tests/game/support/memory_resfile.h"
#include "fuzz_target.h"
#include "lot/arrayhooks.h"
#include "simulator/navigation/roommanager.h"

namespace {

constexpr u32 kArry = MakeResType("Arry");
constexpr s16 kChunks[3] = {RoomManager::kFloorsChunk, RoomManager::kWallsChunk, RoomManager::kFlagsChunk};

void SetUp() { InstallArrayAllocator(); }

bool SameGrid(const NewArray2D* a, const NewArray2D* b)
{
    return a && b && a->GetRows() == b->GetRows() && a->GetColumns() == b->GetColumns() &&
           a->GetElementSize() == b->GetElementSize() && a->DataBytes() == b->DataBytes() &&
           std::memcmp(a->Data(), b->Data(), a->DataBytes()) == 0;
}

bool HasSize(const NewArray2D* grid, s32 elementSize, s32 width, s32 height)
{
    return grid && grid->Data() && grid->GetElementSize() == elementSize && grid->GetRows() == width &&
           grid->GetColumns() == height;
}

void Input(const u8* data, size_t size)
{
    if (size < 1)
        return;
    const u32 version = data[0];
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data + 1, size - 1, 3);
    recontest::MemoryResFile file;
    for (s32 i = 0; i < 3; ++i)
        if (!parts[size_t(i)].empty())
            file.Put(kArry, kChunks[i], parts[size_t(i)]);

    RoomManager rooms;
    rooms.SetFloor(TileLocation(3, 3, 1), 77);
    NewArray2D* const floorsBefore = rooms.GetFloorArray();
    NewArray2D* const wallsBefore = rooms.GetWallArray();
    const s32 result = rooms.LoadArrays(file, version);
    const s32 w = rooms.GetWidth(), h = rooms.GetHeight();
    if (result != 0) {
        if (w != 39 || h != 39 || rooms.GetFloorArray() != floorsBefore || rooms.GetWallArray() != wallsBefore ||
            rooms.GetFloor(TileLocation(3, 3, 1)) != 77)
            fuzz::Fail("a refused house changed the grids");
        return;
    }
    if (w < 8 || w > 64 || h < 8 || h > 64)
        fuzz::Fail("a house of a size outside 8..64 was taken");
    if (version <= 80 && (w == 64 || h == 64) && w == h)
        fuzz::Fail("an old house of 64 x 64 kept its size");
    if (!HasSize(rooms.GetFloorArray(), 1, w, h) || !HasSize(rooms.GetWallArray(), 8, w, h) ||
        rooms.GetInfluenceMap() == nullptr || rooms.GetInfluenceMap()->GetWidth() != w)
        fuzz::Fail("a taken house's grids do not match its size");
    u32 edges = 0;
    for (s32 x = 0; x < w; ++x)
        for (s32 y = 0; y < h; ++y)
            edges |= rooms.GetTileWalls(TileLocation(x, y, 1)).edges;
    if (edges > 0xFF)
        fuzz::Fail("a tile's walls hold more than a byte of edges");
    bool has = false;
    rooms.ComputeArchitectureValue(&has);

    recontest::MemoryResFile saved;
    if (rooms.StreamArrays(saved) != 0)
        fuzz::Fail("taken grids could not be saved");
    RoomManager again;
    if (again.LoadArrays(saved, 97) != 0)
        fuzz::Fail("saved grids do not load back");
    if (!SameGrid(rooms.GetFloorArray(), again.GetFloorArray()) ||
        !SameGrid(rooms.GetWallArray(), again.GetWallArray()))
        fuzz::Fail("saved grids load back different");
}

fuzz::Bytes Chunk(s32 elementSize, s32 width, s32 height, u8 fill)
{
    NewArray2D grid(elementSize, width, height, RefString(""));
    grid.Fill(fill);
    recontest::MemoryResFile file;
    grid.SaveAsResource(file, kArry, 1, 1);
    if (file.entries.empty())
        return {};
    const ResourceBlob* blob = file.entries.at(0).blob;
    return fuzz::Bytes(blob->data, blob->data + blob->size);
}

void Seeds(const fuzz::Seeds& out)
{
    InstallArrayAllocator();
    auto house = [](u8 version, const fuzz::Bytes& floors, const fuzz::Bytes& walls, const fuzz::Bytes& flags) {
        fuzz::Bytes bytes{version};
        const fuzz::Bytes joined = fuzz::Join({floors, walls, flags});
        bytes.insert(bytes.end(), joined.begin(), joined.end());
        return bytes;
    };
    {
        RoomManager rooms(12, 10);
        rooms.SetFloor(TileLocation(4, 4, 1), 3);
        TileWalls walls;
        walls.AddEdge(TileWalls::kEdge4);
        walls.SetEdgePattern(1, TileWalls::kEdge4);
        rooms.SetTileWalls(TileLocation(5, 5, 1), walls);
        recontest::MemoryResFile file;
        rooms.StreamArrays(file);
        fuzz::Bytes chunks[3];
        for (s32 i = 0; i < 3; ++i)
            for (const recontest::MemoryResFile::Entry& e : file.entries)
                if (e.type == kArry && e.id == kChunks[i])
                    chunks[i] = fuzz::Bytes(e.blob->data, e.blob->data + e.blob->size);
        out.Add("house", house(97, chunks[0], chunks[1], chunks[2]));
    }
    out.Add("old-house-64", house(80, Chunk(1, 64, 64, 0), Chunk(8, 64, 64, 0), Chunk(1, 64, 64, 0)));
    // A house whose walls take 20 bytes at one byte a tile: read as 8-byte cells they would run past the
    // block, so the house is refused.
    out.Add("walls-element-size-1", house(97, Chunk(1, 10, 10, 1), Chunk(1, 10, 2, 0xFF), Chunk(1, 10, 10, 0)));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
