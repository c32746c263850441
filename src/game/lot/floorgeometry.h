// The floors' geometry: packed runs of floor tiles, the vertex spans a room's runs cover, the vertex block
// of one run and the lighting of its colours.
//
// A run is a horizontal stretch of one row (tile x) of the lot over columns (tile y) first..last, all of one
// floor pattern and one light room. Packed (`FloorRun::Pack`, the value kept in the run lists) it is one
// word: room byte, row byte, first column byte, last column byte, most significant first. A column byte
// holds the column in bits 0..5; bits 6 and 7 are the half-tile flags of a tile that a diagonal wall splits
// into two triangles: on the first column the run begins with the tile's second triangle, on the last it
// ends with the first one. The flag says which edge keeps the triangle's lone vertex: 0x40 the near edge
// (row side x - 0.5), 0x80 the far edge (x + 0.5).
//
// Vertex block of a run (one block of geometry memory, four arrays each starting on a 32-byte boundary and
// padded to a multiple of 32 bytes, in this order): positions (4 x f32 a vertex: x, y, z = 0, w = 0),
// colours (RGBA bytes), texture coordinates (2 x f32: u, v) and, only when the pattern's shader needs them,
// normals (4 signed bytes, each 0, 0, 127, 0). The floats are host words: the block is handed to the
// graphics processor as it is and never stored. Vertices go along the run as a triangle strip, near vertex
// then far vertex of each column; positions are in tile units with X along the columns and Y along the rows.
#pragma once

#include "base/e_types.h"

struct FloorRun {
    static constexpr u8 kColumnMask = 0x3F;
    static constexpr u8 kHalfNear = 0x40;
    static constexpr u8 kHalfFar = 0x80;
    static constexpr u8 kHalfFlags = kHalfNear | kHalfFar;

    u8 room = 0;
    u8 row = 0;
    u8 first = 0;   // column | half-tile flag
    u8 last = 0;

    u32 Pack() const { return u32(room) << 24 | u32(row) << 16 | u32(first) << 8 | last; }
    static FloorRun Unpack(u32 word) { return {u8(word >> 24), u8(word >> 16), u8(word >> 8), u8(word)}; }

    u32  FirstColumn() const { return first & kColumnMask; }
    u32  LastColumn() const { return last & kColumnMask; }
    u8   StartFlag() const { return first & kHalfFlags; }
    u8   EndFlag() const { return last & kHalfFlags; }
    // Tiles the run touches (a half tile counts as one); 0 for a run whose last column lies before its first.
    u32  Tiles() const { return LastColumn() >= FirstColumn() ? LastColumn() - FirstColumn() + 1 : 0; }
    // 2N + 2 vertices, one fewer for a half-tile start and one fewer for a half-tile end; 0 for no tiles.
    u32  VertexCount() const;
};

struct FloorVertexSpan {
    u8 row;
    u8 first;
    u8 last;
};

namespace FloorGeometry {

constexpr u32 kAlignment = 32;
constexpr s32 kVertexSide = 64;   // vertex rows and columns 0..63: every corner of a 64 x 64 lot

// The byte layout of a run's vertex block.
struct Layout {
    u32 vertices = 0;
    u32 positions = 0;   // offsets into the block
    u32 colours = 0;
    u32 uvs = 0;
    u32 normals = 0;     // == size when the block holds none
    u32 size = 0;
};
Layout LayoutFor(u32 vertices, bool normals);

// Writes the run's vertices into `block` (laid out by LayoutFor (run.VertexCount (), normals)) with the
// origin added to X (originY) and Y (originX), colours 7F 7F 7F 7F; widens `box` (min xyz, max xyz) by each
// vertex, starting it with the first one when `*boxSet` is false.
void WriteRun(const FloorRun& run, f32 originX, f32 originY, bool normals, u8* block, f32* box, bool* boxSet);

// The vertex (row, column) of each strip vertex of the run, in strip order; answers the count written
// (at most `capacity`).
u32 StripVertices(const FloorRun& run, u8* rows, u8* columns, u32 capacity);

// The vertex spans of a room's runs (rows ascending): the vertex columns the runs' tiles touch, row by
// row, as maximal stretches (a half-tile start also takes the column before it, on one of its two vertex rows). Answers the number written; stops with `*full` set when `capacity` runs out.
u32 BuildVertexSpans(const FloorRun* runs, u32 count, FloorVertexSpan* out, u32 capacity, bool* full);

// One colour channel: min(255, truncate(bias + scale x sum)), never below 0.
u8 ColourChannel(f32 bias, f32 scale, f32 sum);

// A point light's share at a floor vertex: d = light - point; k = 1 / |d| (the processor's estimate);
// lambert max(0, dz k), attenuation min(1, (range k)^2). A light at the point itself gives nothing.
f32 PointLightWeight(const f32* lightPosition, f32 range, f32 column, f32 row);

} // namespace FloorGeometry
