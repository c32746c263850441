// Stand-in per-tile object lists (see lotp_tileobjectgrid_stub.h).
#include "stubs/lotp_tileobjectgrid_stub.h"

#include <algorithm>

// Keeps a list of object references for each tile in one flat array, column after column. In a
// grid 4 wide and 3 high, tile (2, 1) is cell 2 * 3 + 1 = 7. A negative size becomes 0, which puts
// every tile off the grid.
TileObjectGrid::TileObjectGrid(s32 width, s32 height)
    : mWidth(width > 0 ? width : 0), mHeight(height > 0 ? height : 0),
      mCells(size_t(mWidth) * size_t(mHeight))
{
}

void TileObjectGrid::Add(s32 x, s32 y, u32 reference)
{
    // Tested before the index is formed, because a negative coordinate would turn into a huge
    // size_t.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    std::vector<u32>& cell = mCells[size_t(x) * size_t(mHeight) + size_t(y)];
    if (std::find(cell.begin(), cell.end(), reference) == cell.end())
        cell.push_back(reference);
}

void TileObjectGrid::Remove(s32 x, s32 y, u32 reference)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    std::vector<u32>& cell = mCells[size_t(x) * size_t(mHeight) + size_t(y)];
    cell.erase(std::remove(cell.begin(), cell.end(), reference), cell.end());
}

// The pointer refers to the live list, so a later Add or Remove on that tile changes what the
// caller sees.
const std::vector<u32>* TileObjectGrid::Cell(s32 x, s32 y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return nullptr;
    return &mCells[size_t(x) * size_t(mHeight) + size_t(y)];
}

void TileObjectGrid::Clear()
{
    for (std::vector<u32>& cell : mCells)
        cell.clear();
}
