// Builders for the room manager's walls and build sets in tests: wall records by edge kind, edge masks
// written straight into a tile's cell, and a small table of build-set entries installed as the manager's
// hooks.
#pragma once

#include <vector>

#include "../../support/heap_test_support.h"
#include "lot/arrayhooks.h"
#include "simulator/navigation/roommanager.h"

namespace roomtest {

// MainHeap's memory and the grids' storage functions, for a room manager made after this (declare it before
// the manager in a fixture): without them the manager has no grids.
struct GridStorage {
    GridStorage()
    {
        heaptest::GiveMainHeap();
        InstallArrayAllocator();
    }
};

// A record with a wall of the given kind on each straight edge whose kind is not 0 (edges 0x1, 0x2, 0x4,
// 0x8 in argument order).
inline TileWalls Walls(u16 kind1, u16 kind2, u16 kind4, u16 kind8)
{
    TileWalls walls;
    const u16 kinds[4] = {kind1, kind2, kind4, kind8};
    for (u32 slot = 0; slot < 4; ++slot)
        if (kinds[slot] != 0) {
            walls.AddEdge(1u << slot);
            walls.SetEdgePattern(kinds[slot], 1u << slot);
        }
    return walls;
}

// Writes an edge mask into byte 0 of the tile's cell and nothing else (a mask the record rules would not
// make, a straight edge beside a diagonal, included).
inline void SetEdgeMask(RoomManager& rooms, const TileLocation& tile, u8 mask)
{
    WallCell cell = *rooms.GetWallCell(tile);
    cell.bytes[0] = mask;
    rooms.SetWallCell(tile, cell);
}

// Build-set entries by table, installed as the room manager's hooks while the object lives.
class BuildSets {
public:
    BuildSets()
    {
        sCurrent = this;
        RoomManagerHooks hooks;
        hooks.entryCount = [](BuildSet set) { return u32(sCurrent->Table(set).size()); };
        hooks.entry = [](BuildSet set, u32 index, BuildSetEntry* out) {
            const std::vector<BuildSetEntry>& table = sCurrent->Table(set);
            if (index >= table.size())
                return false;
            *out = table[index];
            return true;
        };
        RoomManager::SetHooks(hooks);
    }
    ~BuildSets()
    {
        RoomManager::SetHooks(RoomManagerHooks());
        sCurrent = nullptr;
    }
    BuildSets(const BuildSets&) = delete;
    BuildSets& operator=(const BuildSets&) = delete;

    // Entries are made up to `index`, the ones in between empty but present.
    void Floor(u32 index, u32 price, u32 category = 0) { At(floors, index) = {true, price, category, 0}; }
    void Wall(u32 index, u32 price) { At(walls, index) = {true, price, 0, 0}; }
    void Fence(u32 price, u32 kind) { fences.push_back({true, price, 0, kind}); }

    const std::vector<BuildSetEntry>& Table(BuildSet set) const
    {
        return set == BuildSet::kWall ? walls : set == BuildSet::kFloor ? floors : fences;
    }

private:
    static BuildSetEntry& At(std::vector<BuildSetEntry>& table, u32 index)
    {
        if (table.size() <= index)
            table.resize(index + 1, BuildSetEntry{true, 0, 0, 0});
        return table[index];
    }
    std::vector<BuildSetEntry> walls, floors, fences;
    static inline BuildSets* sCurrent = nullptr;
};

} // namespace roomtest
