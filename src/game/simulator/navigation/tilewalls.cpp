// One tile's walls (see tilewalls.h).
#include "simulator/navigation/tilewalls.h"

namespace {

// One quarter turn of a mask: 0x1 -> 0x2 -> 0x4 -> 0x8 -> 0x1, the diagonals swap.
constexpr u32 TurnOnce(u32 mask)
{
    const u32 straight = mask & 0xF;
    // The left shift pushes 0x8 out of the low four bits and the right shift by 3 brings it back
    // as 0x1; the diagonals trade places without touching the straight bits.
    return ((straight << 1) & 0xF) | (straight >> 3) | ((mask & 0x10) << 1) | ((mask & 0x20) >> 1);
}

struct RotationTables {
    u8 masks[4][64] = {};
    u8 sides[4][5] = {};

    constexpr RotationTables()
    {
        for (u32 mask = 0; mask < 64; ++mask) {
            u32 turned = mask;
            for (u32 r = 0; r < 4; ++r) {
                // Stored before turning, so row 0 is the identity and row r holds the mask after r
                // quarter turns.
                masks[r][mask] = u8(turned);
                turned = TurnOnce(turned);
            }
        }
        for (u32 r = 0; r < 4; ++r) {
            sides[r][0] = 0;
            // Sides count 1..4 in the same order as the edges they face, so they turn with them
            // and wrap past 4: side 3 after two turns is 5 - 4 = 1.
            for (u32 side = 1; side <= 4; ++side)
                sides[r][side] = u8(side + r > 4 ? side + r - 4 : side + r);
        }
    }
};

// Built at compile time so that a rotation before the room manager exists reads the right values;
// `InitRotationTables` builds them again.
RotationTables sTables;

u32 EdgeSlot(u32 bit)
{
    for (u32 slot = 0; slot < 6; ++slot)
        if (bit & (1u << slot))
            return slot;
    // No known bit also gives slot 0, the same as edge 0x1, so callers must pass a real edge bit.
    return 0;
}

// The flag-field shift of a straight edge; -1 for anything else.
s32 FlagShift(u32 bit)
{
    switch (bit) {
    case TileWalls::kEdge1: return 0;
    case TileWalls::kEdge2: return 2;
    case TileWalls::kEdge4: return 4;
    case TileWalls::kEdge8: return 6;
    default: return -1;
    }
}

// Side 0 of a diagonal names its default face: side 4 of 0x10, side 1 of 0x20.
u32 DefaultSide(u32 mask, u32 side)
{
    if (side != 0)
        return side;
    if (mask == TileWalls::kDiagonal16)
        return 4;
    if (mask == TileWalls::kDiagonal32)
        return 1;
    return 0;
}

// The edge bit and side of each face slot.
constexpr u32 kFaceEdge[8] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x10, 0x20, 0x20};
// Read in step with kFaceEdge: slots 4 and 5 are sides 2 and 4 of 0x10, slots 6 and 7 sides 1 and
// 3 of 0x20. GetSidePattern computes the same slots by arithmetic, so the two must change
// together.
constexpr u32 kFaceSide[8] = {0, 0, 0, 0, 2, 4, 1, 3};

} // namespace

TileWalls::TileWalls(const WallCell& cell, u32 diagonalAcross1, u32 diagonalAcross2, u32 diagonalAcross8,
                     u32 diagonalAcross4)
{
    const u8* b = cell.bytes;
    edges = b[0];
    edgeFlags = b[1];
    patterns[0] = b[2];
    // Byte 3 is the kind of edge 0x2 or of the diagonal, depending on the tile, so it goes to all
    // three slots. Slots 2 and 3 stay 0 until the caller fills them.
    patterns[1] = patterns[4] = patterns[5] = b[3];
    sidePatterns[0] = b[4];
    sidePatterns[1] = b[5];
    // The cell keeps the face of edge 0x8 before that of 0x4, while the slots follow the bit
    // order, hence the crossed indices.
    sidePatterns[2] = b[7];
    sidePatterns[3] = b[6];
    if (edges & kDiagonal16) {
        sidePatterns[4] = b[6];
        sidePatterns[5] = b[7];
    }
    if (edges & kDiagonal32) {
        sidePatterns[6] = b[6];
        sidePatterns[7] = b[7];
    }
    // The array order is edges 0x8, 0x4, 0x1, 0x2, which differs from the argument order;
    // CanAddEdge indexes it this way.
    neighborDiagonal[0] = diagonalAcross8;
    neighborDiagonal[1] = diagonalAcross4;
    neighborDiagonal[2] = diagonalAcross1;
    neighborDiagonal[3] = diagonalAcross2;
}

void TileWalls::InitRotationTables() { sTables = RotationTables(); }

// ---- Edge bits ----

u32 TileWalls::FirstEdge(u32 walls)
{
    for (u32 bit = 1; bit <= kDiagonal32; bit <<= 1)
        if (walls & bit)
            return bit;
    return 0;
}

u32 TileWalls::NextEdge(u32 walls, u32 bit)
{
    // The test for bit 0 is needed for the loop to end: shifting 0 stays 0 and would never pass
    // 0x20.
    for (u32 next = bit << 1; bit != 0 && bit < kDiagonal32 && next <= kDiagonal32; next <<= 1)
        if (walls & next)
            return next;
    return 0;
}

u32 TileWalls::OppositeEdge(u32 bit)
{
    switch (bit) {
    case kEdge1: return kEdge4;
    case kEdge4: return kEdge1;
    case kEdge2: return kEdge8;
    case kEdge8: return kEdge2;
    case kDiagonal16:
    case kDiagonal32: return bit;
    default: return 0;
    }
}

u32 TileWalls::DirectionToEdge(s32 direction)
{
    switch (direction) {
    // Directions 2 and 3 run along x, as the y-1 edge does. Directions 0 and 1 run along y and
    // share the default with values outside the table.
    case 2:
    case 3: return kEdge2;
    case 4:
    case 5: return kDiagonal32;
    case 6:
    case 7: return kDiagonal16;
    default: return kEdge1;
    }
}

void TileWalls::StepAcrossEdge(u32 bit, TileLocation& location)
{
    // Tile directions: 0 (0, -1), 1 (0, +1), 2 (-1, 0), 3 (+1, 0).
    s32 direction = -1;
    switch (bit) {
    case kEdge1: direction = 2; break;
    case kEdge2: direction = 0; break;
    case kEdge4: direction = 3; break;
    case kEdge8: direction = 1; break;
    default: return;
    }
    location += TileLocation::FromDirection(direction, location.GetLevel());
}

// Both indices are masked, so turn counts wrap at 4 and bits above 0x20 are dropped.
u32 TileWalls::RotateMask(u32 mask, u32 quarterTurns) { return sTables.masks[quarterTurns & 3][mask & 0x3F]; }

u32 TileWalls::RotateSide(u32 side, u32 quarterTurns) { return side <= 4 ? sTables.sides[quarterTurns & 3][side] : side; }

bool TileWalls::IsSeeThroughKind(u32 kind) { return kind == 2 || kind == 12 || kind == 13 || kind == 14; }

bool TileWalls::IsStraddleKind(u32 kind) { return kind == 3 || kind == 5 || kind == 6 || kind == 15 || kind == 23; }

bool TileWalls::IsMountingKind(u32 kind) { return kind == 1 || kind == 7 || kind == 8 || kind == 9 || kind == 22; }

// ---- Queries ----

bool TileWalls::HasSolidWall(u32 bit) const { return (edges & bit) != 0 && !IsSeeThroughKind(GetEdgePattern(bit)); }

// The edge bit has to be tested first, because RemoveEdge leaves the old kind in its slot.
bool TileWalls::HasSeeThroughWall(u32 bit) const { return (edges & bit) != 0 && IsSeeThroughKind(GetEdgePattern(bit)); }

bool TileWalls::HasSolidDiagonal() const { return HasSolidWall(kDiagonal16) || HasSolidWall(kDiagonal32); }

bool TileWalls::HasSeeThroughDiagonal() const
{
    return HasSeeThroughWall(kDiagonal16) || HasSeeThroughWall(kDiagonal32);
}

u16 TileWalls::GetEdgePattern(u32 bit) const { return patterns[EdgeSlot(bit)]; }

// The mask may name several edges at once. Slot 0 is written for bit 0x1 even on a diagonal tile,
// where it holds a floor.
void TileWalls::SetEdgePattern(u16 value, u32 mask)
{
    for (u32 slot = 0; slot < 6; ++slot)
        if (mask & (1u << slot))
            patterns[slot] = value;
}

u16 TileWalls::GetSidePattern(u32 bit, u32 side) const
{
    side = DefaultSide(bit, side);
    u32 slot = EdgeSlot(bit);
    // A diagonal's faces sit after its edge slot: 0x10 is slot 4, giving 4 for side 2 and 5 for
    // side 4; 0x20 is slot 5, giving 6 for side 1 and 7 for side 3. A straight edge must be asked
    // with side 0, or the offset lands on another face.
    if (side == 1 || side == 4)
        slot += 1;
    else if (side == 3)
        slot += 2;
    return slot < 8 ? sidePatterns[slot] : 0;
}

void TileWalls::SetSidePattern(u16 value, u32 mask, u32 side)
{
    side = DefaultSide(mask, side);
    for (u32 slot = 0; slot < 8; ++slot)
        if ((mask & kFaceEdge[slot]) != 0 && kFaceSide[slot] == side)
            sidePatterns[slot] = value;
}

u16 TileWalls::GetPatternForSide(u32 side) const
{
    // One slot for each half is enough because a tile has halves 1 and 3 or 2 and 4, never both
    // pairs. Without a diagonal these slots are the kind and face of edge 0x1.
    return side == 1 || side == 2 ? patterns[0] : sidePatterns[0];
}

u16 TileWalls::SetPatternForSide(u16 value, u32 side)
{
    u16& slot = side == 1 || side == 2 ? patterns[0] : sidePatterns[0];
    const u16 previous = slot;
    slot = value;
    return previous;
}

u32 TileWalls::GetEdgeFlags(u32 bit) const
{
    const s32 shift = FlagShift(bit);
    return shift < 0 ? 3 : (edgeFlags >> shift) & 3;
}

void TileWalls::SetEdgeFlags(u32 value, u32 bit)
{
    const s32 shift = FlagShift(bit);
    // Clears the edge's two bits before setting them and trims the value, so the other edges keep
    // their flags: value 2 on edge 0x4 clears bits 4-5 and sets 0x20.
    if (shift >= 0)
        edgeFlags = (edgeFlags & ~(3u << shift)) | ((value & 3) << shift);
}

// ---- Editing ----

bool TileWalls::CanAddEdge(u32 bit) const
{
    const u32 all = edges | bit;
    if ((all & kDiagonals) != 0 && all != kDiagonal16 && all != kDiagonal32)
        return false;   // a diagonal tile holds one diagonal and nothing else
    if ((neighborDiagonal[0] | neighborDiagonal[1] | neighborDiagonal[2] | neighborDiagonal[3]) == 0)
        return true;
    // The neighbour flags stay in the unrotated frame, so the bit is turned back first. With
    // rotation 1, bit 0x4 takes three turns to 0x2 and is checked against entry 3.
    const u32 unrotated = rotation != 0 ? RotateMask(bit, 4 - rotation) : bit;
    switch (unrotated) {
    case kEdge1: return neighborDiagonal[2] == 0;
    case kEdge2: return neighborDiagonal[3] == 0;
    case kEdge4: return neighborDiagonal[1] == 0;
    case kEdge8: return neighborDiagonal[0] == 0;
    default: return true;
    }
}

u32 TileWalls::AddEdge(u32 bit)
{
    edges |= bit;
    // Slot 0 changes meaning from the kind and face of edge 0x1 to the two floors, so old values
    // are wiped. Floors must therefore be set after the diagonal is added, as Rotate does.
    if (bit & kDiagonals) {
        patterns[0] = 0;
        sidePatterns[0] = 0;
    }
    return bit;
}

bool TileWalls::RemoveEdge(u32 bit)
{
    const bool was = (edges & bit) != 0;
    edges &= ~bit;
    return was;
}

// ---- Rotation ----

void TileWalls::Rotate(u32 quarterTurns)
{
    const u32 r = quarterTurns & 3;
    // A new record carries only what moves with the edges, the turn and the unrotated neighbour flags.
    TileWalls turned;
    turned.rotation = (rotation + quarterTurns) & 3;
    for (u32 i = 0; i < 4; ++i)
        turned.neighborDiagonal[i] = neighborDiagonal[i];
    for (u32 e = FirstEdge(edges); e != 0; e = NextEdge(edges, e)) {
        const u32 to = RotateMask(e, r);
        turned.AddEdge(to);
        turned.SetEdgePattern(GetEdgePattern(e), to);
        if (e & kDiagonals) {
            // Values are moved by side and not by slot, because a turn can change a floor's slot:
            // half 2 of 0x10 turned once becomes half 3 of 0x20, going from patterns[0] to
            // sidePatterns[0].
            const u32 a = e == kDiagonal32 ? 1 : 2;   // the diagonal's two sides
            const u32 b = a + 2;
            turned.SetSidePattern(GetSidePattern(e, a), to, RotateSide(a, r));
            turned.SetSidePattern(GetSidePattern(e, b), to, RotateSide(b, r));
            turned.SetPatternForSide(GetPatternForSide(b), RotateSide(b, r));
            turned.SetPatternForSide(GetPatternForSide(a), RotateSide(a, r));
        } else {
            turned.SetSidePattern(GetSidePattern(e, 0), to, 0);
        }
        // For a diagonal this does nothing: the 3 read for it is ignored on writing.
        turned.SetEdgeFlags(GetEdgeFlags(e), to);
    }
    *this = turned;
}

void TileWalls::Unrotate()
{
    // The turns add up to four, so rotation returns to 0: a record at 3 takes one more.
    if (rotation != 0)
        Rotate(4 - rotation);
}
