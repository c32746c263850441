// Wall piece selection (see lot/wallselection.h).
#include "lot/wallselection.h"

#include <numbers>

#include "simulator/navigation/roommanager.h"
#include "simulator/world/gameflowflags.h"

namespace WallPiece {

const u32 kPlainWallModels[kPieces] = {
    0xCAFD5303, 0xB1F46D33, 0x6F5F6D70, 0xD3C50619, 0xA187AB4B, 0x03343AF9, 0x3143E96E, 0x89E1197C, 0xC2341803,
};

const u32 kDiagonalWallModels[kPieces] = {
    0x589C54E6, 0x22DED9CA, 0xABAD0D7C, 0x40EFB2E0, 0x703BC787, 0x043F075D, 0x57BA546A, 0x3163E872, 0xFD601934,
};

// The opening tables are ours to number: 0x0D0kk0p0 for a single-tile opening of kind k and piece p,
// 0x0E0kk0p0 for a wide one (the model generator writes the same ids).
#define WALL_ROW(base, k, value)                                                                              \
    {{(base) | ((k) << 12) | 0x00, (base) | ((k) << 12) | 0x10, (base) | ((k) << 12) | 0x20,                 \
      (base) | ((k) << 12) | 0x30, (base) | ((k) << 12) | 0x40, (base) | ((k) << 12) | 0x50,                 \
      (base) | ((k) << 12) | 0x60, (base) | ((k) << 12) | 0x70, (base) | ((k) << 12) | 0x80},                \
     (value)}

const ModelRow kOpeningWallModels[kOpeningKinds] = {
    WALL_ROW(0x0D000000u, 0u, 0u), WALL_ROW(0x0D000000u, 1u, 0u), WALL_ROW(0x0D000000u, 2u, 0u),
    WALL_ROW(0x0D000000u, 3u, 0u),
};

const ModelRow kWideOpeningWallModels[kWideOpeningKinds] = {
    WALL_ROW(0x0E000000u, 0u, 3u), WALL_ROW(0x0E000000u, 1u, 3u), WALL_ROW(0x0E000000u, 2u, 1u),
    WALL_ROW(0x0E000000u, 3u, 2u), WALL_ROW(0x0E000000u, 4u, 3u), WALL_ROW(0x0E000000u, 5u, 3u),
    WALL_ROW(0x0E000000u, 6u, 3u), WALL_ROW(0x0E000000u, 7u, 2u), WALL_ROW(0x0E000000u, 8u, 3u),
    WALL_ROW(0x0E000000u, 9u, 3u),
};

#undef WALL_ROW

namespace {

OpeningSource gOpenings;

// One solid-wall test: the wall of tile T + (dx, dy) on `edge`; `own` reads the face tile's record.
struct Test {
    s8  dx;
    s8  dy;
    u8  edge;
    u8  own;
};

// One end of a face: up to four continuation tests, up to two joined tests, the joined and free bits.
struct End {
    Test continues[4];
    u8   continueCount;
    Test joined[2];
    u8   joinedCount;
    u8   joinedBit;
    u8   freeBit;
};

constexpr Test T(u8 edge) { return {0, 0, edge, 1}; }
constexpr Test W(s8 dx, s8 dy, u8 edge) { return {dx, dy, edge, 0}; }

const End kEnds[8][2] = {
    // 0: edge 1 (y-minus end, y-plus end)
    {{{T(2), W(0, -1, 1), W(-1, -1, 32), W(0, -1, 16)}, 4, {W(-1, 0, 2)}, 1, 1, 4},
     {{T(8), W(0, 1, 1), W(0, 1, 32), W(-1, 1, 16)}, 4, {W(-1, 0, 8)}, 1, 2, 8}},
    // 1: edge 2 (x-plus end, x-minus end)
    {{{T(4), W(1, 0, 32), W(1, -1, 16), W(1, 0, 2)}, 4, {W(0, -1, 4)}, 1, 1, 4},
     {{T(1), W(-1, -1, 32), W(-1, 0, 16), W(-1, 0, 2)}, 4, {W(0, -1, 1)}, 1, 2, 8}},
    // 2: edge 4 (y-minus end, y-plus end)
    {{{T(2), W(0, -1, 32), W(1, -1, 16), W(0, -1, 4)}, 4, {W(1, 0, 2)}, 1, 2, 8},
     {{T(8), W(1, 1, 32), W(0, 1, 16), W(0, 1, 4)}, 4, {W(1, 0, 8)}, 1, 1, 4}},
    // 3: edge 8 (x-plus end, x-minus end)
    {{{T(4), W(1, 1, 32), W(1, 0, 16), W(1, 0, 8)}, 4, {W(0, 1, 4)}, 1, 2, 8},
     {{T(1), W(-1, 0, 32), W(-1, 1, 16), W(-1, 0, 8)}, 4, {W(0, 1, 1)}, 1, 1, 4}},
    // 4: edge 16, sides 1 and 2 (corner (x+1, y), corner (x, y+1))
    {{{W(1, -1, 16), W(1, -1, 1), W(0, -1, 32)}, 3, {W(1, 0, 32), W(1, -1, 8)}, 2, 2, 8},
     {{W(-1, 1, 16), W(-1, 1, 2), W(-1, 0, 32)}, 3, {W(0, 1, 32), W(-1, 1, 4)}, 2, 1, 4}},
    // 5: edge 32, sides 1 and 2 (corner (x, y), corner (x+1, y+1))
    {{{W(0, -1, 16), W(-1, -1, 4), W(-1, -1, 32)}, 3, {W(-1, 0, 16), W(-1, -1, 8)}, 2, 1, 4},
     {{W(1, 0, 16), W(1, 1, 2), W(1, 1, 32)}, 3, {W(0, 1, 16), W(1, 1, 1)}, 2, 2, 8}},
    // 6: edge 16, sides 3 and 4 (corner (x, y+1), corner (x+1, y))
    {{{W(-1, 1, 16), W(-1, 1, 4), W(0, 1, 32)}, 3, {W(-1, 0, 32), W(-1, 1, 2)}, 2, 2, 8},
     {{W(1, -1, 16), W(1, -1, 8), W(1, 0, 32)}, 3, {W(0, -1, 32), W(1, -1, 1)}, 2, 1, 4}},
    // 7: edge 32, sides 3 and 4 (corner (x+1, y+1), corner (x, y))
    {{{W(0, 1, 16), W(1, 1, 1), W(1, 1, 32)}, 3, {W(1, 0, 16), W(1, 1, 2)}, 2, 1, 4},
     {{W(-1, 0, 16), W(-1, -1, 8), W(-1, -1, 32)}, 3, {W(0, -1, 16), W(-1, -1, 4)}, 2, 2, 8}},
};

bool Solid(const Test& test, const TileLocation& tile, const TileWalls& walls)
{
    if (test.own)
        return walls.HasSolidWall(test.edge);
    if (!gRoomManager)
        return false;
    const TileLocation at(tile.GetX() + test.dx, tile.GetY() + test.dy, TileLocation::kGroundLevel);
    return gRoomManager->GetTileWalls(at).HasSolidWall(test.edge);
}

bool AnySolid(const Test* tests, u32 count, const TileLocation& tile, const TileWalls& walls)
{
    for (u32 i = 0; i < count; ++i)
        if (Solid(tests[i], tile, walls))
            return true;
    return false;
}

bool IsSingleOpening(u32 pattern)
{
    return pattern == 3 || pattern == 5 || pattern == 6 || pattern == 15 || pattern == 23;
}

constexpr u32 kWideOpening = 22;
constexpr u16 kPlainWall = 1;

} // namespace

void SetOpeningSource(const OpeningSource& source) { gOpenings = source; }

const OpeningSource& GetOpeningSource() { return gOpenings; }

u32 MaskToPiece(u32 mask)
{
    switch (mask) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 1;
    case 4: return 4;
    case 6: return 8;
    case 8: return 5;
    case 9: return 7;
    case 12: return 6;
    default: return 0;
    }
}

u32 SelectPiece(u32 orientation, const TileLocation& tile, const TileWalls& walls)
{
    if (orientation >= 8)
        return 0;
    u32 mask = 0;
    for (const End& end : kEnds[orientation]) {
        if (AnySolid(end.continues, end.continueCount, tile, walls))
            continue;
        mask |= AnySolid(end.joined, end.joinedCount, tile, walls) ? end.joinedBit : end.freeBit;
    }
    return MaskToPiece(mask);
}

u32 Orientation(u32 edge)
{
    u32 o = 0;
    while (edge > 1) {
        edge >>= 1;
        ++o;
    }
    return o;
}

u32 ChooseModel(const TileLocation& tile, TileWalls& walls, u32 edge, u32 side, f32* rotation)
{
    u32 o = Orientation(edge);
    if (side == 3 || side == 4)
        o += 2;
    const u32 p = SelectPiece(o, tile, walls);
    if (rotation)
        *rotation = -f32(o) * (std::numbers::pi_v<f32> / 2.0f);
    const u32 pattern = walls.GetEdgePattern(edge);
    if (IsSingleOpening(pattern) || pattern == kWideOpening) {
        const bool wide = pattern == kWideOpening;
        const OpeningAnswer answer = gOpenings.find ? gOpenings.find(tile, edge, wide) : OpeningAnswer{};
        if (answer.result == OpeningAnswer::kNoObjects)
            return kPlainWallModels[p];
        if (answer.result == OpeningAnswer::kNoOpening) {
            if (!wide || gGameFlowFlags.wideOpeningReset)
                walls.SetEdgePattern(kPlainWall, edge);
            return kPlainWallModels[p];
        }
        // A kind beyond the table's rows has no row: the plain piece.
        const u32 rows = wide ? kWideOpeningKinds : kOpeningKinds;
        if (answer.kind >= rows)
            return kPlainWallModels[p];
        const ModelRow& row = wide ? kWideOpeningWallModels[answer.kind] : kOpeningWallModels[answer.kind];
        if (gOpenings.give)
            gOpenings.give(answer.object, row.opening);
        return row.ids[p];
    }
    return walls.HasDiagonal() ? kDiagonalWallModels[p] : kPlainWallModels[p];
}

u32 PlainModelFor(u32 modelId)
{
    for (const ModelRow& row : kOpeningWallModels)
        for (u32 p = 0; p < kPieces; ++p)
            if (row.ids[p] == modelId)
                return kPlainWallModels[p];
    for (const ModelRow& row : kWideOpeningWallModels)
        for (u32 p = 0; p < kPieces; ++p)
            if (row.ids[p] == modelId)
                return kPlainWallModels[p];
    return modelId;
}

} // namespace WallPiece
