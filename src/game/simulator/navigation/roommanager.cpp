// The room manager's grids, persistence, walls, shift and worth (see roommanager.h).
#include "simulator/navigation/roommanager.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "simulator/core/resfile.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objects/placement.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldmanager.h"

// Holds the lot as parallel grids indexed by (x, y) and keeps them the same size and in agreement.
// Loading reads three saved grids aside, then adopts them together; a size change also remakes the
// room ids, footprints and influence map, which are not saved. A straight wall between two tiles
// is recorded in both their cells, so SetTileWalls writes the neighbour as well and GetTileWalls
// gathers the tile's walls back from both. A shift moves the grids, repairs the border walls and
// then asks the world manager for a rebuild, since room ids are only meaningful after BuildRooms
// has run on the current walls.
RoomManager* gRoomManager = nullptr;
// While this is nonzero SetTileWalls returns without writing. SetWallCell, Resize and
// ShiftContents do not look at it.
u32 gSuppressWallWrites = 0;

namespace {

constexpr u32 kArrayType = MakeResType("Arry");
constexpr u32 kLastSmallLotVersion = 80;   // houses up to this version stored their 39 x 39 lot in 64 x 64
constexpr s32 kSmallLotDimension = 39;

// Shared by all managers. A hook that is not set counts as an empty build set: EntryCount answers
// 0, so prices come out as 0 and floor categories as -1.
RoomManagerHooks sRoomManagerHooks;
FootprintGridMaker sFootprintMaker = nullptr;

// The element size is in bytes. ReadArrays passes 0 x 0 because LoadFromResource brings the real
// size with it.
std::unique_ptr<NewArray2D> MakeGrid(s32 elementSize, s32 width, s32 height)
{
    return std::make_unique<NewArray2D>(elementSize, width, height, RefString(""));
}

// Whether a grid exists with storage of the given size.
bool HasShape(const NewArray2D* grid, s32 width, s32 height)
{
    // Rows count x and columns count y, so a swapped pair fails on a lot that is not square.
    // Callers that dereference CellAt without a null test check this first.
    return grid && grid->Data() && grid->GetRows() == width && grid->GetColumns() == height;
}

// Success takes both the hook's own answer and the entry's found mark; the contents of `out` count
// only when this returns true.
bool ReadEntry(BuildSet set, u32 index, BuildSetEntry* out)
{
    return sRoomManagerHooks.entry && sRoomManagerHooks.entry(set, index, out) && out->found;
}

u32 EntryCount(BuildSet set) { return sRoomManagerHooks.entryCount ? sRoomManagerHooks.entryCount(set) : 0; }

// An index past the end of the set, or one without an entry, costs 0 instead of failing, so a tile
// with an unknown floor or wall pattern still passes through the worth sum.
u32 PriceOf(BuildSet set, u32 index)
{
    BuildSetEntry entry;
    return index < EntryCount(set) && ReadEntry(set, index, &entry) ? entry.price : 0;
}

// Replaces the 2-bit field at `shift` of a flag byte.
void PutFlags(u8& byte, s32 shift, u32 value) { byte = u8((byte & ~(3u << shift)) | ((value & 3u) << shift)); }

} // namespace

// There is nothing to keep yet, hence 0 for `keep`. Resize refuses a size outside the limits, and
// the manager then has no grids.
RoomManager::RoomManager(s32 width, s32 height)
{
    Resize(width, height, 0);
    TileWalls::InitRotationTables();
}

RoomManager::~RoomManager() { FreeArrays(); }

void RoomManager::SetHooks(const RoomManagerHooks& hooks) { sRoomManagerHooks = hooks; }

const RoomManagerHooks& RoomManager::Hooks() { return sRoomManagerHooks; }

void RoomManager::SetFootprintMaker(FootprintGridMaker maker) { sFootprintMaker = maker; }

// ---- Persistence ----

s32 RoomManager::StreamArrays(ResFile& file)
{
    // Saves only what cannot be recomputed. A missing grid or a failed write stops the loop at
    // once, so grids earlier in the order may already be in the file when an error is returned.
    NewArray2D* const grids[3] = {mFloors.get(), mWalls.get(), mFlags.get()};
    const s16 ids[3] = {kFloorsChunk, kWallsChunk, kFlagsChunk};
    for (s32 i = 0; i < 3; ++i) {
        if (!grids[i])
            return kResFileBadChunk;
        if (const s32 result = grids[i]->SaveAsResource(file, kArrayType, ids[i], 1))
            return result;
    }
    return 0;
}

// Reading and adopting are separate steps so that a failed read leaves the manager's present grids
// untouched.
s32 RoomManager::LoadArrays(ResFile& file, u32 version)
{
    HouseGrids grids;
    if (const s32 result = ReadArrays(file, grids))
        return result;
    AdoptArrays(std::move(grids), version);
    return 0;
}

s32 RoomManager::ReadArrays(ResFile& file, HouseGrids& grids)
{
    // Read into new grids, taken only when the three agree with each other and with the records a manager
    // keeps: house data comes from saves a user can alter.
    std::unique_ptr<NewArray2D> floors = MakeGrid(1, 0, 0);
    std::unique_ptr<NewArray2D> walls = MakeGrid(s32(sizeof(WallCell)), 0, 0);
    std::unique_ptr<NewArray2D> flags = MakeGrid(1, 0, 0);
    // All three are read, so that a file holding none of them is told from one that lacks some; the answer
    // is the first one's error all the same.
    const s32 results[3] = {floors->LoadFromResource(file, kArrayType, kFloorsChunk),
                            walls->LoadFromResource(file, kArrayType, kWallsChunk),
                            flags->LoadFromResource(file, kArrayType, kFlagsChunk)};
    // Set before the error return below, so a caller that gets an error can still tell a file
    // without any house grids from a damaged one.
    grids.absent = results[0] == kResFileNoSuchResource && results[1] == kResFileNoSuchResource &&
                   results[2] == kResFileNoSuchResource;
    for (const s32 result : results)
        if (result != 0)
            return result;
    // The floor grid decides the size, and the walls and flags must match it exactly.
    const s32 width = floors->GetRows(), height = floors->GetColumns();
    // The element sizes matter as much as the dimensions: cells are later reached by casting wall
    // elements to WallCell, and a smaller element would make those accesses run into the next one.
    if (width < kMinDimension || width > kMaxDimension || height < kMinDimension || height > kMaxDimension ||
        floors->GetElementSize() != 1 || walls->GetElementSize() != s32(sizeof(WallCell)) ||
        flags->GetElementSize() != 1 || !HasShape(floors.get(), width, height) ||
        !HasShape(walls.get(), width, height) || !HasShape(flags.get(), width, height))
        return kResFileBadChunk;
    grids.floors = std::move(floors);
    grids.walls = std::move(walls);
    grids.flags = std::move(flags);
    grids.width = width;
    grids.height = height;
    return 0;
}

// Takes ownership of the three grids. They go in as a set or not at all.
void RoomManager::AdoptArrays(HouseGrids&& grids, u32 version)
{
    if (!grids.floors || !grids.walls || !grids.flags)
        return;   // nothing read: the manager keeps its grids
    const s32 width = grids.width, height = grids.height;
    mFloors = std::move(grids.floors);
    mWalls = std::move(grids.walls);
    mFlags = std::move(grids.flags);
    // At an unchanged size the derived grids stay, so the room ids still describe the previous
    // walls until BuildRooms runs.
    if (width == mWidth && height == mHeight)
        return;
    MakeDerivedGrids(width, height);
    // The new size must be stored before the Resize below, which compares against it and uses it
    // to work out how much to copy.
    mWidth = width;
    mHeight = height;
    // Keeps columns and rows 0 to 38 of the large grid; column 38 and row 38 become the border and
    // lose their walls.
    if (version <= kLastSmallLotVersion && width == kMaxDimension && height == kMaxDimension)
        Resize(kSmallLotDimension, kSmallLotDimension, 1);
}

// Returns 1 for a message it acted on and 0 for one it does not know.
u32 RoomManager::HandleMessage(u32 message, u32 argument)
{
    if (message == kMsgRebuildRooms) {
        BuildRooms(s32(argument));
        return 1;
    }
    if (message == kMsgShiftLot) {
        // The argument packs x in the low 16 bits and y in the high 16, both signed: 0xFFFF0001
        // means x + 1, y - 1. The s16 casts restore the sign.
        ShiftContents(TileLocation(s16(argument & 0xFFFF), s16(argument >> 16), 0));
        return 1;
    }
    return 0;
}

// Returns 1 when the grids have the requested size afterwards and 0 when the size is out of range,
// in which case nothing changes.
s32 RoomManager::Resize(s32 width, s32 height, s32 keep)
{
    // This comes before the look at `keep`, so asking for the present size with `keep` 0 does not
    // clear the contents.
    if (width == mWidth && height == mHeight)
        return 1;
    if (width < kMinDimension || width > kMaxDimension || height < kMinDimension || height > kMaxDimension)
        return 0;
    if (keep == 0) {
        FreeArrays();
        mFloors = MakeGrid(1, width, height);
        mFlags = MakeGrid(1, width, height);
        mWalls = MakeGrid(s32(sizeof(WallCell)), width, height);
    } else {
        // The new grids are made beside the old ones, which have to live until the overlap is
        // copied; FreeArrays comes after that.
        std::unique_ptr<NewArray2D> floors = MakeGrid(1, width, height);
        std::unique_ptr<NewArray2D> flags = MakeGrid(1, width, height);
        std::unique_ptr<NewArray2D> walls = MakeGrid(s32(sizeof(WallCell)), width, height);
        // The overlap of old and new size. This relies on mWidth and mHeight still holding the old
        // size, so they are assigned last.
        const s32 mw = std::min(width, mWidth), mh = std::min(height, mHeight);
        const std::pair<NewArray2D*, NewArray2D*> pairs[3] = {
            {mFloors.get(), floors.get()}, {mFlags.get(), flags.get()}, {mWalls.get(), walls.get()}};
        for (const auto& [from, to] : pairs)
            for (s32 x = 0; x < mw; ++x)
                for (s32 y = 0; y < mh; ++y) {
                    const u8* source = from ? from->Element(x, y) : nullptr;
                    u8* target = to->Element(x, y);
                    if (source && target)
                        std::memcpy(target, source, size_t(to->GetElementSize()));
                }
        // The copied region's new edge: its last column and row lose their walls, and the walls of the
        // column and row before them no longer point into them.
        auto cell = [&walls](s32 x, s32 y) { return reinterpret_cast<WallCell*>(walls->Element(x, y)); };
        // For an overlap 39 wide, column 38 is blanked and column 37 loses its edge 4. The same
        // happens when the lot grows, because the old border column then lies inside the new grid.
        for (s32 y = 0; y < mh; ++y) {
            if (WallCell* last = cell(mw - 1, y))
                *last = WallCell();
            if (WallCell* before = cell(mw - 2, y))
                before->bytes[0] &= u8(~TileWalls::kEdge4);
        }
        for (s32 x = 0; x < mw; ++x) {
            if (WallCell* last = cell(x, mh - 1))
                *last = WallCell();
            if (WallCell* before = cell(x, mh - 2))
                before->bytes[0] &= u8(~TileWalls::kEdge8);
        }
        FreeArrays();
        mFloors = std::move(floors);
        mFlags = std::move(flags);
        mWalls = std::move(walls);
    }
    MakeDerivedGrids(width, height);
    mWidth = width;
    mHeight = height;
    return 1;
}

// The size comes as arguments because callers have not stored it yet. Nothing is carried over from
// the old grids, even when Resize keeps the contents, so BuildRooms has to fill the ids again.
void RoomManager::MakeDerivedGrids(s32 width, s32 height)
{
    mRoomIds = MakeGrid(2, width, height);
    mFootprints.reset();   // the old lists go before the new ones are made
    mFootprints = sFootprintMaker ? sFootprintMaker(width, height) : nullptr;
    mInfluence.reset();   // the old map stops being the current one before the new one is made
    mInfluence = std::make_unique<InfluenceMap>(width, height);
}

void RoomManager::RemakeInfluenceMap()
{
    // Assigning alone would construct the new map while the old one still lived and destroy the
    // old one last; the reset forces the opposite order.
    mInfluence.reset();
    mInfluence = std::make_unique<InfluenceMap>(mWidth, mHeight);
}

// Leaves mWidth and mHeight as they are. Until new grids are made, the cell accessors return null
// and the getters fall back to 0.
void RoomManager::FreeArrays()
{
    mFloors.reset();
    mWalls.reset();
    mRoomIds.reset();
    mFlags.reset();
    mFootprints.reset();
    mInfluence.reset();
}

// ---- Size and bounds ----

bool RoomManager::IsOutsideLotBounds(const TileLocation& tile) const
{
    // The bounds are inclusive. When ComputeLotBounds found no lot tile they are inverted (minimum
    // at the grid size, maximum -1), and any tile is then outside.
    return tile.GetX() < mLotMinX || tile.GetX() > mLotMaxX || tile.GetY() < mLotMinY || tile.GetY() > mLotMaxY;
}

bool RoomManager::IsOnBorder(const TileLocation& tile) const
{
    // True for the outermost ring and for tiles off the grid, which is what keeps the room flood
    // from stepping off it. With a width of 39, x from 1 to 37 is inside.
    return tile.GetX() < 1 || tile.GetX() >= mWidth - 1 || tile.GetY() < 1 || tile.GetY() >= mHeight - 1;
}

bool RoomManager::IsOffGrid(const TileLocation& tile) const
{
    return tile.GetX() < 0 || tile.GetX() >= mWidth || tile.GetY() < 0 || tile.GetY() >= mHeight;
}

bool RoomManager::IsNearBorder(const TileLocation& tile, s32 wide) const
{
    // A nonzero `wide` makes the margin two tiles: with a width of 39, x from 2 to 36 is inside.
    // Zero gives the same answer as IsOnBorder.
    const s32 m = wide != 0 ? 2 : 1;
    return tile.GetX() < m || tile.GetX() >= mWidth - m || tile.GetY() < m || tile.GetY() >= mHeight - m;
}

// ---- Cells ----

u8* RoomManager::FloorAt(s32 x, s32 y) const { return mFloors ? mFloors->Element(x, y) : nullptr; }

u8* RoomManager::FlagsAt(s32 x, s32 y) const { return mFlags ? mFlags->Element(x, y) : nullptr; }

WallCell* RoomManager::CellAt(s32 x, s32 y) const
{
    // WallCell is a plain array of 8 bytes: the grid's elements are cells.
    return mWalls ? reinterpret_cast<WallCell*>(mWalls->Element(x, y)) : nullptr;
}

// GetTileWalls asks this about neighbours past the lot's edge too, such as x = -1, so the element
// lookup has to cope with such indices; a null cell counts as no diagonal.
u32 RoomManager::DiagonalAt(s32 x, s32 y) const
{
    const WallCell* cell = CellAt(x, y);
    return cell && (cell->bytes[0] & TileWalls::kDiagonals) != 0 ? 1 : 0;
}

u8 RoomManager::GetFloor(const TileLocation& tile) const
{
    assert(!IsOffGrid(tile));
    const u8* at = FloorAt(tile.GetX(), tile.GetY());
    return at ? *at : 0;
}

// Returns the floor that was there before. The answer is also 0 when there is no floor grid, so 0
// does not prove that a write took place.
u8 RoomManager::SetFloor(const TileLocation& tile, u8 value)
{
    assert(!IsOffGrid(tile));
    u8* at = FloorAt(tile.GetX(), tile.GetY());
    if (!at)
        return 0;
    const u8 previous = *at;
    if (previous != value)
        *at = value;
    return previous;
}

// An unknown floor or a tile off the grid has category -1 and is therefore not special.
bool RoomManager::IsSpecialFloor(const TileLocation& tile) const
{
    const s32 category = GetFloorCategory(tile);
    return category == 8 || category == 9;
}

s32 RoomManager::GetFloorCategory(const TileLocation& tile) const
{
    if (IsOffGrid(tile))
        return -1;
    const u8 floor = GetFloor(tile);
    BuildSetEntry entry;
    // A category above 0x7FFFFFFF would turn negative in the cast to s32 and could be taken for
    // the -1 that means no category, so it is answered as -1 here.
    if (floor >= EntryCount(BuildSet::kFloor) || !ReadEntry(BuildSet::kFloor, floor, &entry) ||
        entry.category > 0x7FFFFFFFu)
        return -1;
    return s32(entry.category);
}

u8 RoomManager::GetTileFlags(const TileLocation& tile) const
{
    assert(!IsOffGrid(tile));
    const u8* at = FlagsAt(tile.GetX(), tile.GetY());
    return at ? *at : 0;
}

void RoomManager::SetTileFlags(const TileLocation& tile, u8 value)
{
    assert(!IsOffGrid(tile));
    if (u8* at = FlagsAt(tile.GetX(), tile.GetY()))
        *at = value;
}

// Off the grid, or before there are ids, the answer is 0, the same id the border ring has. The raw
// value may be kSplitTileRoom; GetRoomIdAt resolves that to a real room.
u16 RoomManager::GetRoomId(const TileLocation& tile) const
{
    if (!mRoomIds || IsOffGrid(tile))
        return 0;
    const u8* at = mRoomIds->Element(tile.GetX(), tile.GetY());
    u16 id = 0;
    if (at)
        std::memcpy(&id, at, sizeof(id));   // a working grid of host-order values, never saved
    return id;
}

void RoomManager::SetRoomId(const TileLocation& tile, u16 id)
{
    assert(!IsOffGrid(tile));
    if (u8* at = mRoomIds ? mRoomIds->Element(tile.GetX(), tile.GetY()) : nullptr)
        std::memcpy(at, &id, sizeof(id));
}

bool RoomManager::CanBuildAt(const TileLocation& tile) const
{
    // Free placement mode is asked first and overrides the tile's flag.
    return Placement::IsFreePlacementMode() || (GetTileFlags(tile) & kTileNotBuildable) == 0;
}

// ---- Walls ----

bool RoomManager::HasWallEdges(const TileLocation& tile, u32 mask) const
{
    assert(!IsOffGrid(tile));
    const WallCell* cell = CellAt(tile.GetX(), tile.GetY());
    // All edges in the mask must be present, not just one of them. An empty mask is true even
    // without a cell.
    return cell ? (cell->bytes[0] & mask) == mask : mask == 0;
}

bool RoomManager::HasAnyWall(const TileLocation& tile) const
{
    assert(!IsOffGrid(tile));
    const WallCell* cell = CellAt(tile.GetX(), tile.GetY());
    return cell && cell->bytes[0] != 0;
}

// Hands out the stored cell itself, or null without a wall grid. Writing through it changes this
// tile only and leaves the neighbours' copies of shared edges as they were.
WallCell* RoomManager::GetWallCell(const TileLocation& tile) const
{
    assert(!IsOffGrid(tile));
    return CellAt(tile.GetX(), tile.GetY());
}

// A raw write of the 8 bytes: the edge bits in neighbouring cells are not updated, unlike with
// SetTileWalls.
void RoomManager::SetWallCell(const TileLocation& tile, const WallCell& cell)
{
    assert(!IsOffGrid(tile));
    if (WallCell* at = CellAt(tile.GetX(), tile.GetY()))
        *at = cell;
}

TileWalls RoomManager::GetTileWalls(const TileLocation& tile) const
{
    const s32 x = tile.GetX(), y = tile.GetY();
    if (!HasShape(mWalls.get(), mWidth, mHeight) || IsOffGrid(tile))
        return TileWalls();
    // The cell alone gives edges 1 and 2 in full. The pattern and flags of edges 4 and 8 are
    // stored in the right and lower neighbours, as their edges 1 and 2, and are filled in below.
    TileWalls walls(*CellAt(x, y), DiagonalAt(x - 1, y), DiagonalAt(x, y - 1), DiagonalAt(x, y + 1),
                    DiagonalAt(x + 1, y));
    if (y < mHeight - 1) {
        const WallCell& below = *CellAt(x, y + 1);
        if (below.bytes[0] & TileWalls::kEdge2) {
            // Byte 1 holds two 2-bit fields, bits 0 and 1 for edge 1 and bits 2 and 3 for edge 2.
            // With 0x0D, edge 2 has flags 3 and edge 1 has flags 1.
            walls.SetEdgePattern(below.bytes[3], TileWalls::kEdge8);
            walls.SetEdgeFlags((below.bytes[1] >> 2) & 3, TileWalls::kEdge8);
        }
    }
    if (x < mWidth - 1) {
        const WallCell& right = *CellAt(x + 1, y);
        if (right.bytes[0] & TileWalls::kEdge1) {
            walls.SetEdgePattern(right.bytes[2], TileWalls::kEdge4);
            walls.SetEdgeFlags(right.bytes[1] & 3, TileWalls::kEdge4);
        }
    }
    return walls;
}

void RoomManager::SetTileWalls(const TileLocation& tile, TileWalls walls)
{
    if (gSuppressWallWrites != 0 || !HasShape(mWalls.get(), mWidth, mHeight) || IsOffGrid(tile))
        return;
    // Cells are stored unrotated. `walls` is passed by value, so the caller's copy keeps its
    // rotation.
    walls.Unrotate();
    const s32 x = tile.GetX(), y = tile.GetY();
    u8* c = CellAt(x, y)->bytes;
    // A diagonal replaces the edge mask and does not visit the neighbours.
    for (const u32 diagonal : {TileWalls::kDiagonal16, TileWalls::kDiagonal32}) {
        if (!walls.HasEdges(diagonal)) {
            c[0] &= u8(~diagonal);
            continue;
        }
        // Diagonal 16 separates sides 2 and 4, diagonal 32 sides 1 and 3. ComputeArchitectureValue
        // reads the two half floors by the same numbers.
        const u32 first = diagonal == TileWalls::kDiagonal16 ? 2 : 1;
        const u32 second = first + 2;
        // The whole mask is overwritten because a diagonal reuses bytes 2, 3, 4, 6 and 7, which
        // otherwise describe straight edges. Byte 3 then holds the diagonal's kind, which the room
        // flood reads.
        c[0] = u8(diagonal);
        c[3] = u8(walls.GetEdgePattern(diagonal));
        c[6] = u8(walls.GetSidePattern(diagonal, first));
        c[7] = u8(walls.GetSidePattern(diagonal, second));
        c[2] = u8(walls.GetPatternForSide(first));
        c[4] = u8(walls.GetPatternForSide(second));
    }
    // Straight edges. The 2-bit flags are replaced, not ORed, and cleared with their edge, so a changed
    // or removed wall leaves no stale flags behind.
    WallCell* left = x > 0 ? CellAt(x - 1, y) : nullptr;
    // A neighbour beyond the grid stays null, and its copy of the edge is simply not written.
    WallCell* above = y > 0 ? CellAt(x, y - 1) : nullptr;
    WallCell* right = x < mWidth - 1 ? CellAt(x + 1, y) : nullptr;
    WallCell* below = y < mHeight - 1 ? CellAt(x, y + 1) : nullptr;
    // This cell owns the pattern and flags of edge 1. The left neighbour gets only the matching
    // edge 4 bit, and keeps the pattern of its own side in byte 7.
    if (walls.HasEdges(TileWalls::kEdge1)) {
        c[0] |= TileWalls::kEdge1;
        c[2] = u8(walls.GetEdgePattern(TileWalls::kEdge1));
        c[4] = u8(walls.GetSidePattern(TileWalls::kEdge1, 0));
        PutFlags(c[1], 0, walls.GetEdgeFlags(TileWalls::kEdge1));
        if (left)
            left->bytes[0] |= TileWalls::kEdge4;
    } else if (c[0] & TileWalls::kEdge1) {
        c[0] &= u8(~TileWalls::kEdge1);
        PutFlags(c[1], 0, 0);
        if (left) {
            left->bytes[0] &= u8(~TileWalls::kEdge4);
            // With the wall gone, the left tile's side pattern for it is cleared too, so a wall
            // built here later does not inherit it.
            left->bytes[7] = 0;
        }
    }
    // Edge 2 works like edge 1, with the upper neighbour: its edge 8 bit mirrors this edge and its
    // byte 6 holds its own side.
    if (walls.HasEdges(TileWalls::kEdge2)) {
        c[0] |= TileWalls::kEdge2;
        c[3] = u8(walls.GetEdgePattern(TileWalls::kEdge2));
        c[5] = u8(walls.GetSidePattern(TileWalls::kEdge2, 0));
        PutFlags(c[1], 2, walls.GetEdgeFlags(TileWalls::kEdge2));
        if (above)
            above->bytes[0] |= TileWalls::kEdge8;
    } else if (c[0] & TileWalls::kEdge2) {
        c[0] &= u8(~TileWalls::kEdge2);
        PutFlags(c[1], 2, 0);
        if (above) {
            above->bytes[0] &= u8(~TileWalls::kEdge8);
            above->bytes[6] = 0;
        }
    }
    // For edge 4 the ownership is reversed: only this tile's side pattern goes in this cell, while
    // pattern and flags go to the right neighbour as its edge 1, where GetTileWalls looks for
    // them.
    if (walls.HasEdges(TileWalls::kEdge4)) {
        c[0] |= TileWalls::kEdge4;
        c[7] = u8(walls.GetSidePattern(TileWalls::kEdge4, 0));
        if (right) {
            right->bytes[0] |= TileWalls::kEdge1;
            right->bytes[2] = u8(walls.GetEdgePattern(TileWalls::kEdge4));
            PutFlags(right->bytes[1], 0, walls.GetEdgeFlags(TileWalls::kEdge4));
        }
    } else if (c[0] & TileWalls::kEdge4) {
        c[0] &= u8(~TileWalls::kEdge4);
        if (right) {
            right->bytes[0] &= u8(~TileWalls::kEdge1);
            right->bytes[4] = 0;
            PutFlags(right->bytes[1], 0, 0);
        }
    }
    // Edge 8 follows edge 4, with the lower neighbour owning the pattern and flags as its edge 2,
    // in bits 2 and 3 of its byte 1.
    if (walls.HasEdges(TileWalls::kEdge8)) {
        c[0] |= TileWalls::kEdge8;
        c[6] = u8(walls.GetSidePattern(TileWalls::kEdge8, 0));
        if (below) {
            below->bytes[0] |= TileWalls::kEdge2;
            below->bytes[3] = u8(walls.GetEdgePattern(TileWalls::kEdge8));
            PutFlags(below->bytes[1], 2, walls.GetEdgeFlags(TileWalls::kEdge8));
        }
    } else if (c[0] & TileWalls::kEdge8) {
        c[0] &= u8(~TileWalls::kEdge8);
        if (below) {
            below->bytes[0] &= u8(~TileWalls::kEdge2);
            below->bytes[5] = 0;
            PutFlags(below->bytes[1], 2, 0);
        }
    }
}

// ---- Shift ----

void RoomManager::ShiftContents(const TileLocation& offset)
{
    const s32 dx = offset.GetX(), dy = offset.GetY();
    // A zero offset returns before anything is moved, so it does not trigger a rebuild either.
    if (dx == 0 && dy == 0)
        return;
    if (gObjectModule)
        gObjectModule->ShiftObjects(offset);
    auto ring = [this](s32 x, s32 y) { return x == 0 || y == 0 || x == mWidth - 1 || y == mHeight - 1; };
    auto onGrid = [this](s32 x, s32 y) { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; };
    for (NewArray2D* grid : {mFloors.get(), mRoomIds.get(), mFlags.get(), mWalls.get()}) {
        if (!HasShape(grid, mWidth, mHeight))
            continue;
        const size_t element = size_t(grid->GetElementSize());
        // The shift reads from a snapshot because source and target overlap: with dx = 1, column 0
        // would overwrite column 1 before column 1 had been read.
        const std::vector<u8> copy(grid->Data(), grid->Data() + grid->DataBytes());
        // Elements lie column by column, all y of one x together, so tile (2, 5) of a lot 39 high
        // is element 2 * 39 + 5 = 83.
        auto copied = [&](s32 x, s32 y) { return copy.data() + (size_t(x) * size_t(mHeight) + size_t(y)) * element; };
        for (s32 x = 0; x < mWidth; ++x)
            for (s32 y = 0; y < mHeight; ++y) {
                if (!onGrid(x + dx, y + dy))
                    continue;
                u8* to = grid->Element(x + dx, y + dy);
                // The border ring is zeroed whatever lands on it, so shifted contents never occupy
                // it.
                if (ring(x + dx, y + dy))
                    std::memset(to, 0, element);
                else
                    std::memcpy(to, copied(x, y), element);
            }
        // Clears the tiles that no source tile moved into. With dx = 2 these are columns 0 and 1,
        // while the contents of the last two columns have dropped off the far side.
        for (s32 x = 0; x < mWidth; ++x)
            for (s32 y = 0; y < mHeight; ++y)
                if (!onGrid(x - dx, y - dy))
                    std::memset(grid->Element(x, y), 0, element);
    }
    // The ring is now empty, but the cells next to it may still have edge bits facing it. This
    // must be put right before the rebuild reads the walls.
    TidyWallEdges();
    if (gWorldManager)
        gWorldManager->RebuildRoomsAndWorth();
}

// Blanks the border cells and removes the edge bits that face them from the cells just inside, so
// both records of such a wall agree. On a lot 39 wide, columns 0 and 38 are blanked, column 1
// loses edge 1 and column 37 loses edge 4.
void RoomManager::TidyWallEdges()
{
    if (!HasShape(mWalls.get(), mWidth, mHeight))
        return;
    for (s32 y = 0; y < mHeight; ++y) {
        *CellAt(0, y) = WallCell();
        CellAt(1, y)->bytes[0] &= u8(~TileWalls::kEdge1);
        *CellAt(mWidth - 1, y) = WallCell();
        CellAt(mWidth - 2, y)->bytes[0] &= u8(~TileWalls::kEdge4);
    }
    // Starts at 1 because the loop above has already blanked column 0.
    for (s32 x = 1; x < mWidth; ++x) {
        *CellAt(x, 0) = WallCell();
        CellAt(x, 1)->bytes[0] &= u8(~TileWalls::kEdge2);
        *CellAt(x, mHeight - 1) = WallCell();
        CellAt(x, mHeight - 2)->bytes[0] &= u8(~TileWalls::kEdge8);
    }
}

// ---- Rooms and worth ----

bool RoomManager::HasGrids() const
{
    // These are the grids a room build reads and writes. Floors are left out because the build
    // does not use them.
    return HasShape(mRoomIds.get(), mWidth, mHeight) && HasShape(mFlags.get(), mWidth, mHeight) &&
           HasShape(mWalls.get(), mWidth, mHeight);
}

// Resolves a split tile to the first of its rooms, so the second one is not reported. Without an
// active scorer the answer is 0, whatever the id grid holds.
u16 RoomManager::GetRoomIdAt(const TileLocation& tile) const
{
    const RoomScorer* scorer = RoomScorer::GetActive();
    if (!scorer)
        return 0;
    const u16 id = GetRoomId(tile);
    if (id != kSplitTileRoom)
        return id;
    Room* first = nullptr;
    Room* second = nullptr;
    u32 firstSide = 0, secondSide = 0;
    scorer->GetRoomsAtTile(tile, &first, &second, &firstSide, &secondSide);
    return first ? first->GetId() : 0;
}

// Adds up wall patterns, floors and fence values over the buildable tiles. `hasArchitecture` may
// be null.
u32 RoomManager::ComputeArchitectureValue(bool* hasArchitecture) const
{
    bool has = false;
    u32 prices = 0;
    s32 fences = 0;
    for (s32 x = 0; x < mWidth; ++x)
        for (s32 y = 0; y < mHeight; ++y) {
            const TileLocation tile(x, y, 1);
            if (GetTileFlags(tile) & kTileNotBuildable)
                continue;
            const TileWalls walls = GetTileWalls(tile);
            if (walls.HasAnyEdge())
                has = true;
            for (u32 e = TileWalls::FirstEdge(walls.edges); e != 0; e = TileWalls::NextEdge(walls.edges, e)) {
                const u32 kind = walls.GetEdgePattern(e);
                // A straight wall between two counted tiles is met twice, once from each, so fence
                // values are summed here and halved at the end. The price below is for the tile's
                // own side, so it is not halved.
                fences += FenceValueOfKind(kind);
                if (kind == 1 || kind == 7 || kind == 8 || kind == 9)
                    prices += PriceOf(BuildSet::kWall, walls.GetSidePattern(e, 0));
            }
            const u8 floor = GetFloor(tile);
            if (floor == 0)
                continue;
            // kFloorSplit is a marker and not an index into the floor set; the floors of such a
            // tile are the side patterns of its diagonal.
            if (floor != kFloorSplit) {
                prices += PriceOf(BuildSet::kFloor, floor);
                has = true;
                continue;
            }
            u32 first = 0, second = 0;
            if (walls.HasEdges(TileWalls::kDiagonal16)) {
                first = walls.GetPatternForSide(2);
                second = walls.GetPatternForSide(4);
            } else if (walls.HasEdges(TileWalls::kDiagonal32)) {
                first = walls.GetPatternForSide(1);
                second = walls.GetPatternForSide(3);
            }
            // Each half costs half its floor's price, rounded down separately: two halves priced 7
            // add 3 + 3 = 6. A side pattern of 0 means no floor there.
            for (const u32 half : {first, second})
                if (half != 0)
                    prices += PriceOf(BuildSet::kFloor, half) >> 1;
            if (second != 0)
                has = true;
        }
    if (hasArchitecture)
        *hasArchitecture = has;
    return prices + u32(fences / 2);
}

// Solid kinds count 1. For a see-through kind the first fence entry with that kind decides, and 0
// is returned when none matches.
s32 FenceValueOfKind(u32 kind)
{
    if (!TileWalls::IsSeeThroughKind(kind))
        return 1;
    const u32 count = EntryCount(BuildSet::kFence);
    for (u32 i = 0; i < count; ++i) {
        BuildSetEntry entry;
        // The cast drops the fraction, so a price of 12 gives 9.6 and counts as 9.
        if (ReadEntry(BuildSet::kFence, i, &entry) && entry.kind == kind)
            return s32(f32(entry.price) * 0.8f);
    }
    return 0;
}

// Replaces the pointer without deleting what it held, so an earlier manager must go through
// DestroyRoomManager first.
void CreateRoomManager() { gRoomManager = new RoomManager(RoomManager::kStartDimension, RoomManager::kStartDimension); }

void DestroyRoomManager()
{
    delete gRoomManager;
    // Clearing the pointer lets other code test for a manager and makes a second call harmless,
    // since deleting null does nothing.
    gRoomManager = nullptr;
}
