// Wall scans of object placement (see tilescans.h).
#include "simulator/navigation/tilescans.h"

#include "simulator/navigation/roommanager.h"
#include "simulator/objects/placement.h"

namespace {

// The bounds may come in either order. A value equal to a bound is not between, so a footprint may
// end exactly on a wall line.
bool StrictlyBetween(s64 c, s64 a, s64 b) { return (a < c && c < b) || (b < c && c < a); }

// Failure codes of the wall rule.
constexpr s32 kCornerMissing = 4;
constexpr s32 kCornerForbidden = 5;
constexpr s32 kWallMissing = 6;
constexpr s32 kWallInTheWay = 7;
constexpr s32 kWallCannotCarry = 22;
constexpr s32 kDiagonalMissing = 23;

// Wall-placement bits.
constexpr s32 kNoCorner = 16;
constexpr s32 kNeedsCorner = 32;
constexpr s32 kNeedsDiagonal = 64;
constexpr s32 kDiagonalAllowed = 128;

} // namespace

bool FootprintCrossesWall(const FineRect& footprint, s32 level)
{
    const s64 yStart = footprint.firstMin, xStart = footprint.secondMin;
    const s64 yEnd = footprint.firstMax, xEnd = footprint.secondMax;
    // Ends are exclusive, so the last tile comes from end - 1: x 10..16 visits tile 0 alone, while
    // 10..20 also visits tile 1, whose edge 0x1 at 16 is crossed.
    for (s64 y = yStart >> 4; y <= (yEnd - 1) >> 4; ++y)
        for (s64 x = xStart >> 4; x <= (xEnd - 1) >> 4; ++x) {
            const TileWalls walls = TileWallsAt(s32(x), s32(y), level);
            for (u32 edge = TileWalls::FirstEdge(walls.edges); edge != 0; edge = TileWalls::NextEdge(walls.edges, edge)) {
                if (TileWalls::IsStraddleKind(walls.GetEdgePattern(edge)))
                    continue;
                bool crosses = false;
                switch (edge) {
                case TileWalls::kEdge1: crosses = StrictlyBetween(x * 16, xStart, xEnd); break;
                case TileWalls::kEdge2: crosses = StrictlyBetween(y * 16, yStart, yEnd); break;
                case TileWalls::kDiagonal16:
                    // x + y is constant along this diagonal. On tile (0, 0) it is 16: a footprint
                    // 0..8 both ways sums to 0..16 and only touches it, while 0..9 reaches 18 and
                    // crosses.
                    crosses = StrictlyBetween((x + y + 1) * 16, xEnd + yEnd, xStart + yStart);
                    break;
                case TileWalls::kDiagonal32:
                    // Here y - x is the constant, smallest at the footprint's (xEnd, yStart)
                    // corner and largest at (xStart, yEnd).
                    crosses = StrictlyBetween((y - x) * 16, yStart - xEnd, yEnd - xStart);
                    break;
                default: break;   // edges 4 and 8: the neighbours' edges 1 and 2 stand for them
                }
                if (crosses)
                    return true;
            }
        }
    return false;
}

s32 CheckWallPlacement(const FinePoint& point, s32 level, s32 facing, s32 wallBits)
{
    TileWalls walls = TileWallsAt(FineToTile(point.second), FineToTile(point.first), level);
    if ((wallBits & kNeedsDiagonal) && !walls.HasDiagonal())
        return gPlacementResult.Fail(kDiagonalMissing);
    // Tested before the exit for zero bits, so an object without wall rules is still refused on a
    // diagonal tile. Bit 64 without 128 fails here too.
    if (!(wallBits & kDiagonalAllowed) && walls.HasDiagonal())
        return gPlacementResult.Fail(kWallInTheWay);
    if (wallBits == 0)
        return 1;
    // Facing 2 gives (6 >> 1) & 3 = 3 turns, which bring the tile's edge 0x4 to 0x2, where bit 1
    // looks for its wall. Odd facings turn like the next even one, and 7 like 0.
    const u32 turns = u32((8 - facing) >> 1) & 3;
    if (turns != 0)
        walls.Rotate(turns);
    using W = TileWalls;
    const bool corner = walls.HasEdges(W::kEdge1 | W::kEdge2) || walls.HasEdges(W::kEdge1 | W::kEdge8) ||
                        walls.HasEdges(W::kEdge2 | W::kEdge4) || walls.HasEdges(W::kEdge8 | W::kEdge4);
    if ((wallBits & kNeedsCorner) && !corner)
        return gPlacementResult.Fail(kCornerMissing);
    if ((wallBits & kNoCorner) && corner)
        return gPlacementResult.Fail(kCornerForbidden);
    struct Side {
        u32 edge;
        s32 required;
        s32 forbidden;
    };
    static constexpr Side kSides[4] = {{W::kEdge2, 1, 256}, {W::kEdge1, 8, 2048}, {W::kEdge4, 2, 512}, {W::kEdge8, 4, 1024}};
    for (const Side& side : kSides) {
        const bool present = walls.HasEdges(side.edge);
        // Forbidden is tested first: a side with both bits set fails with 7 when walled and 6 when
        // bare.
        if ((wallBits & side.forbidden) && present)
            return gPlacementResult.Fail(kWallInTheWay);
        if (wallBits & side.required) {
            if (!present)
                return gPlacementResult.Fail(kWallMissing);
            if (!TileWalls::IsMountingKind(walls.GetEdgePattern(side.edge)))
                return gPlacementResult.Fail(kWallCannotCarry);
        }
    }
    return 1;
}
