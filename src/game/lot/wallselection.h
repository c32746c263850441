// Wall piece selection: which of the nine piece models a wall face shows, and how it is turned.
//
// A face's piece index (0..8) comes from how the wall goes on at its two ends: past the end (nothing set),
// a free end beside a perpendicular wall that leaves the corner on the far side (the joined bit, 1 or 2),
// or a free end (the free bit, 4 or 8); `MaskToPiece` turns the 4-bit mask into the index. Every test is a
// solid-wall test: see-through walls (fences) count as no wall. The neighbours' walls are read from the
// room manager at level 1; the face tile's own record is the one handed in (a copy the caller owns).
//
// Where the edge holds a door or window opening, the model comes from the table of the opening's kind,
// found through the opening source (below); diagonal tiles use their own plain table. The model ids are the
// contract with the game's model data. Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/tilewalls.h"

namespace WallPiece {

constexpr u32 kPieces = 9;
constexpr u32 kOpeningKinds = 4;
constexpr u32 kWideOpeningKinds = 10;

// A table row: the nine model ids by piece index and the opening value handed to the opening's object.
struct ModelRow {
    u32 ids[kPieces];
    u32 opening;
};

extern const u32      kPlainWallModels[kPieces];
extern const u32      kDiagonalWallModels[kPieces];
extern const ModelRow kOpeningWallModels[kOpeningKinds];
extern const ModelRow kWideOpeningWallModels[kWideOpeningKinds];

// What the objects on a tile answer about an opening on one of its edges.
struct OpeningAnswer {
    enum Result : u32 {
        kNoObjects = 0,   // the tile holds no object
        kNoOpening = 1,   // objects, none of which is an opening
        kFound = 2,       // `kind` is the opening's kind (its definition's field 81)
    };
    Result result = kNoObjects;
    u32    kind = 0;
    void*  object = nullptr;   // handed back to `giveOpeningValue`
};

// Where openings are looked up: `find` walks the tile's objects (`wide`: the opening spans two tiles across
// `edge`); `give` hands the chosen row's opening value to the object. Null members: no objects anywhere.
struct OpeningSource {
    OpeningAnswer (*find)(const TileLocation& tile, u32 edge, bool wide) = nullptr;
    void          (*give)(void* object, u32 value) = nullptr;
};
void                 SetOpeningSource(const OpeningSource& source);
const OpeningSource& GetOpeningSource();

u32  MaskToPiece(u32 mask);
// The piece index of a face of orientation o (0..7) on `tile`; `walls` is the tile's own record.
u32  SelectPiece(u32 orientation, const TileLocation& tile, const TileWalls& walls);
// The model id (0 when none) and the rotation in radians for a face; may set the edge's pattern in `walls`
// to 1 (a plain wall) where an opening has no object.
u32  ChooseModel(const TileLocation& tile, TileWalls& walls, u32 edge, u32 side, f32* rotation);
// The plain model of the piece an opening model shows; any other id answers itself.
u32  PlainModelFor(u32 modelId);
// log2 of a single edge bit (1 -> 0 .. 32 -> 5).
u32  Orientation(u32 edge);

} // namespace WallPiece
