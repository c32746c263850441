// The walls of one tile: which edges carry a wall, the kind of each wall, what covers each wall face and, on
// a tile split by a diagonal wall, the floor of each half. `TileWalls` is the working copy build tools,
// room building, object placement and routing read and edit; the room manager keeps walls packed in one
// 8-byte `WallCell` a tile and hands out records built from those cells.
//
// Edge bits (fixed; they appear in stored data):
//   0x1 the x-1 edge, 0x2 the y-1 edge, 0x4 the x+1 edge, 0x8 the y+1 edge,
//   0x10 the diagonal from corner (x+1, y) to corner (x, y+1), 0x20 the diagonal from (x, y) to (x+1, y+1).
// The slot of a bit is the index of its lowest set bit (0x1 -> 0 .. 0x20 -> 5).
// Sides: side 1 faces edge 0x1, 2 edge 0x2, 3 edge 0x4, 4 edge 0x8; side 0 is the face of a straight edge
// that looks into this tile. Diagonal 0x20 has halves 1 and 3, diagonal 0x10 halves 2 and 4.
//
// A record can be turned by quarter turns so that callers test walls in the frame of an object facing one
// of four ways; `Unrotate` turns it back. A bit argument is a single edge bit; callers keep to this.
#pragma once

#include "base/e_types.h"
#include "simulator/core/tilelocation.h"

// The packed walls of one tile (the room manager's grid; saved as they are, bytes never swapped):
//   byte 0 edge mask; byte 1 the 2-bit flags of edge 0x1 (bits 0-1) and edge 0x2 (bits 2-3);
//   straight edges: 2 kind of edge 0x1, 3 kind of edge 0x2, 4 face of edge 0x1, 5 face of edge 0x2,
//     6 face of edge 0x8, 7 face of edge 0x4 (faces toward this tile);
//   diagonal: 2 floor of half 1 (0x20) or 2 (0x10), 3 kind of the diagonal, 4 floor of half 3 or 4,
//     6 face on side 2 (0x10) or 1 (0x20), 7 face on side 4 (0x10) or 3 (0x20).
// The kind and flags of walls on edges 0x4 and 0x8 live in the neighbours' cells.
struct WallCell {
    u8 bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    u8   Edges() const { return bytes[0]; }
    bool IsEmpty() const
    {
        for (u8 b : bytes)
            if (b != 0)
                return false;
        return true;
    }
    bool operator==(const WallCell& other) const
    {
        for (s32 i = 0; i < 8; ++i)
            if (bytes[i] != other.bytes[i])
                return false;
        return true;
    }
};
static_assert(sizeof(WallCell) == 8, "a wall cell is stored as 8 bytes");

class TileWalls {
public:
    static constexpr u32 kEdge1 = 0x1;
    static constexpr u32 kEdge2 = 0x2;
    static constexpr u32 kEdge4 = 0x4;
    static constexpr u32 kEdge8 = 0x8;
    static constexpr u32 kDiagonal16 = 0x10;
    static constexpr u32 kDiagonal32 = 0x20;
    static constexpr u32 kDiagonals = kDiagonal16 | kDiagonal32;
    static constexpr u32 kAllPatterns = 255;   // `SetEdgePattern` mask for all six slots

    TileWalls() = default;
    // From a packed cell and whether the neighbours across edges 0x1, 0x2, 0x8 and 0x4 (in this argument
    // order) have a diagonal. The kinds and flags of edges 0x4 and 0x8 are the caller's to fill.
    TileWalls(const WallCell& cell, u32 diagonalAcross1, u32 diagonalAcross2, u32 diagonalAcross8,
              u32 diagonalAcross4);
    void    CopyFrom(const TileWalls& other) { *this = other; }

    // Rebuilds the rotation tables (they are built before first use; building them again gives the same).
    static void InitRotationTables();

    // ---- Edge bits ----
    static u32  FirstEdge(u32 walls);              // the lowest set edge bit, 0 when none
    static u32  NextEdge(u32 walls, u32 bit);      // the next set bit above `bit` while below 0x20, else 0
    static u32  OppositeEdge(u32 bit);             // 1 <-> 4, 2 <-> 8, diagonals themselves, else 0
    static u32  DirectionToEdge(s32 direction);    // the edge parallel to a tile direction
    static void StepAcrossEdge(u32 bit, TileLocation& location);   // to the neighbour across a straight edge
    static u32  RotateMask(u32 mask, u32 quarterTurns);   // every bit turned (0x1 -> 0x2 -> 0x4 -> 0x8)
    static u32  RotateSide(u32 side, u32 quarterTurns);   // side 0 stays; 1..4 move round
    static bool IsSeeThroughKind(u32 kind);        // kinds 2, 12, 13, 14: no solid wall
    static bool IsStraddleKind(u32 kind);          // kinds 3, 5, 6, 15, 23: a footprint may straddle it
    static bool IsMountingKind(u32 kind);          // kinds 1, 7, 8, 9, 22: can carry a wall object

    // ---- Queries ----
    bool    HasEdges(u32 mask) const { return (edges & mask) == mask; }
    bool    HasAnyEdge() const { return edges != 0; }
    bool    HasDiagonal() const { return (edges & kDiagonals) != 0; }
    bool    HasSolidWall(u32 bit) const;
    bool    HasSeeThroughWall(u32 bit) const;
    bool    HasSolidDiagonal() const;
    bool    HasSeeThroughDiagonal() const;
    u16     GetEdgePattern(u32 bit) const;
    void    SetEdgePattern(u16 value, u32 mask);
    u16     GetSidePattern(u32 bit, u32 side) const;
    void    SetSidePattern(u16 value, u32 mask, u32 side);
    u16     GetPatternForSide(u32 side) const;                 // the floor of a diagonal tile's half
    u16     SetPatternForSide(u16 value, u32 side);            // the previous value
    u32     GetEdgeFlags(u32 bit) const;                       // 2 bits; 3 for a diagonal
    void    SetEdgeFlags(u32 value, u32 bit);                  // a diagonal is ignored

    // ---- Editing ----
    bool    CanAddEdge(u32 bit) const;
    u32     AddEdge(u32 bit);          // does not refuse: callers ask `CanAddEdge` first
    bool    RemoveEdge(u32 bit);       // whether it was set
    void    ClearEdges() { edges = 0; }

    // ---- Rotation ----
    void    Rotate(u32 quarterTurns);
    void    Unrotate();

    // Fields in their fixed order.
    u32     edges = 0;
    u32     edgeFlags = 0;                       // 2 bits an edge: 0x1, 0x2, 0x4, 0x8 in turn
    u16     patterns[6] = {0, 0, 0, 0, 0, 0};    // wall kind by edge slot; slot 0: floor of half 1 or 2
    u16     sidePatterns[8] = {0, 0, 0, 0, 0, 0, 0, 0};   // faces; slot 0: floor of half 3 or 4 on a diagonal
    u32     rotation = 0;                        // quarter turns since the record was read
    u32     neighborDiagonal[4] = {0, 0, 0, 0};  // across edges 0x8, 0x4, 0x1, 0x2; unrotated frame
};
