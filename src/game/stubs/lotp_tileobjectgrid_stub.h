// Stand-in for the lot presentation's per-tile object lists (the room manager makes one of the lot's size
// and frees it; the simulation objects fill it through the footprint code).
//
// A grid of width x height cells, each a list of 32-bit object references without duplicates, indexed
// [x][y]. Cells outside the grid are ignored by every operation. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class TileObjectGrid {
public:
    TileObjectGrid(s32 width, s32 height);

    s32     GetWidth() const { return mWidth; }
    s32     GetHeight() const { return mHeight; }
    void    Add(s32 x, s32 y, u32 reference);        // nothing when already there or off the grid
    void    Remove(s32 x, s32 y, u32 reference);
    const std::vector<u32>* Cell(s32 x, s32 y) const;   // null off the grid
    void    Clear();                                 // every list emptied

private:
    s32     mWidth;
    s32     mHeight;
    std::vector<std::vector<u32>> mCells;            // x * height + y
};
