// The floors' scan of the lot's tiles (see floorscan.h).
#include "lot/floorscan.h"

#include "containers/e_list.h"
#include "lot/floorgeometry.h"
#include "lot/walllookups.h"
#include "scene/e_lightgrid.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/navigation/tilewalls.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"
#include "text/e_log.h"

namespace {

constexpr u8  kNone = 255;
constexpr s32 kGround = 1;
constexpr u32 kNoFloorKind = 10;
constexpr s32 kCoveringWord = 91;
constexpr u16 kCoveringMask = 6;

// The side code a split tile's half is drawn with: 2 and 4 trade places.
u32 MapSide(u32 side)
{
    switch (side) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 3;
    case 4: return 2;
    default: return 0;
    }
}

u8 Pattern(u32 value) { return value > 255 ? 0 : u8(value); }

// A light room as the run's room byte; rooms beyond the light rooms all read 255 (and stop the scan when
// a run of theirs is appended) rather than folding onto a low room.
u8 RoomByte(u16 room)
{
    const u16 light = FloorScan::LightRoomOf(room);
    return light < FloorScan::kLightRooms ? u8(light) : 255;
}

struct Tile {
    u8   pattern;       // of the run the tile (its second half) belongs to
    u8   room;          // light room of the same
    u8   firstPattern;  // of the first half (a whole tile: the tile's)
    u8   corner;        // light room of the first half (a whole tile: the tile's)
    bool split;
    u32  secondSide;    // the second half's side code
};

// A pattern of the "no floor" kind draws nothing.
u8 Drawn(u8 pattern)
{
    if (pattern < FloorScan::kPatternSlots && WallLookups::GetFloorPatternKind(pattern) == kNoFloorKind)
        return kNone;
    return pattern;
}

Tile ReadTile(s32 x, s32 y, u32 patternCount)
{
    const TileLocation at(x, y, kGround);
    const TileWalls walls = gRoomManager->GetTileWalls(at);
    Tile tile{};
    if (!walls.HasDiagonal()) {
        tile.pattern = FloorScan::IsTileCovered(at) ? kNone : gRoomManager->GetFloor(at);
        tile.room = RoomByte(gRoomManager->GetRoomId(at));
        tile.corner = tile.room;
        tile.pattern = Drawn(tile.pattern);
        tile.firstPattern = tile.pattern;
    } else {
        u16 roomA = 0, roomB = 0;
        u32 sideA = 0, sideB = 0;
        if (RoomScorer* scorer = RoomScorer::GetActive())
            scorer->GetSplitTileRooms(at, &roomA, &roomB, &sideA, &sideB);
        if (roomB > RoomScorer::kLastRoomId)
            roomB = roomA;
        const bool rising = (walls.edges & TileWalls::kDiagonal32) != 0;
        u32 codeA = MapSide(sideA), codeB = MapSide(sideB);
        codeA = codeA ? codeA : (rising ? 1 : 2);
        codeB = codeB ? codeB : (rising ? 3 : 4);
        u32 patternA = walls.GetPatternForSide(codeA), patternB = walls.GetPatternForSide(codeB);
        patternA = patternA < patternCount ? patternA : 0;
        patternB = patternB < patternCount ? patternB : 0;
        if (codeA == 1 || codeA == 4) {
            const u32 c = codeA, p = patternA;
            const u16 r = roomA;
            codeA = codeB, patternA = patternB, roomA = roomB;
            codeB = c, patternB = p, roomB = r;
        }
        tile.pattern = Drawn(Pattern(patternB));
        tile.room = RoomByte(roomB);
        tile.firstPattern = Drawn(Pattern(patternA));
        tile.corner = RoomByte(roomA);
        tile.split = true;
        tile.secondSide = codeB;
    }
    return tile;
}

// Corner (a, b) in tile coordinates is grid cell [b][a].
void Mark(ELightGrid* grid, s32 a, s32 b, u8 room)
{
    if (grid)
        grid->AddRoomToCell(b, a, room);
}

void RegisterCorners(ELightGrid* grid, s32 x, s32 y, const Tile& tile)
{
    Mark(grid, x, y, tile.corner);
    Mark(grid, x + 1, y, tile.corner);
    if (!tile.split) {
        Mark(grid, x + 1, y + 1, tile.corner);
        Mark(grid, x, y + 1, tile.corner);
        return;
    }
    if (tile.secondSide <= 2) {
        Mark(grid, x + 1, y + 1, tile.corner);
        Mark(grid, x, y, tile.room);
    } else {
        Mark(grid, x, y + 1, tile.corner);
        Mark(grid, x + 1, y, tile.room);
    }
    Mark(grid, x + 1, y + 1, tile.room);
    Mark(grid, x, y + 1, tile.room);
}

constexpr const char* kBeyondRooms = "EIFloor: a run in row %u belongs to a room beyond the light rooms; the scan stops\n";

// The appending side of the scan, with its limits.
class Appender {
public:
    explicit Appender(const FloorScan::Output& output) : mOut(output) {}

    bool Stopped() const { return mStopped; }

    void Run(u8 pattern, const FloorRun& run)
    {
        if (mStopped)
            return;
        if (pattern >= FloorScan::kPatternSlots || !mOut.patterns[pattern])
            return Stop("EIFloor: floor pattern %u is beyond the pattern slots; the scan stops\n", pattern);
        if (run.room >= FloorScan::kLightRooms)
            return Stop(kBeyondRooms, run.row);
        mOut.patterns[pattern]->PushBack(run.Pack());
    }
    void Span(const FloorRun& span)
    {
        if (mStopped)
            return;
        if (span.room >= FloorScan::kLightRooms || !mOut.rooms[span.room])
            return Stop(kBeyondRooms, span.row);
        mOut.rooms[span.room]->PushBack(span.Pack());
    }

private:
    void Stop(const char* text, u32 value)
    {
        ELog(text, value);
        mStopped = true;
    }

    const FloorScan::Output& mOut;
    bool                     mStopped = false;
};

// Lot width and height less one, as bytes.
void Bounds(u32* w, u32* h)
{
    *w = u32(gRoomManager->GetWidth() - 1) & 0xFF;
    *h = u32(gRoomManager->GetHeight() - 1) & 0xFF;
}

} // namespace

u16 FloorScan::LightRoomOf(u16 room) { return room; }

bool FloorScan::IsTileCovered(const TileLocation& tile)
{
    ObjectIterator objects;
    for (WorldObjectImpl* object = objects.Begin(tile, 0); object; object = objects.Next())
        if (u16(object->GetDefinitionWord(kCoveringWord)) & kCoveringMask)
            return true;
    return false;
}

bool FloorScan::ScanFloorTiles(const Output& output)
{
    if (!gRoomManager)
        return true;
    Appender append(output);
    u32 w, h;
    Bounds(&w, &h);
    for (u32 x = 1; x + 1 <= w && !append.Stopped(); ++x) {
        u8 P = kNone;
        u8 R = RoomByte(gRoomManager->GetRoomId(TileLocation(s32(x), 0, kGround)));
        u8 S = 0, SF = 0, E = 0, EF = 0, RS = 0, RSF = 0;
        for (u32 y = 1; y + 1 <= h; ++y) {
            const Tile tile = ReadTile(s32(x), s32(y), output.patternCount);
            RegisterCorners(output.grid, s32(x), s32(y), tile);
            if (tile.split && (tile.firstPattern != P || tile.corner != R)) {
                // A first half unlike the open run starts a run of its own: the open run ends with the tile
                // before. (The original let the first half continue whatever run was open, so it took that
                // run's pattern and room, and after a tile without floor it got no run at all.)
                if (P != kNone) {
                    append.Run(P, {R, u8(x), u8(S | SF), u8(E | EF)});
                    if (tile.corner != R || tile.firstPattern == kNone) {
                        append.Span({R, u8(x), u8(RS | RSF), u8(E | EF)});
                        RS = u8(y);
                        RSF = 0;
                    }
                } else {
                    RS = u8(y);
                    RSF = 0;
                }
                P = tile.firstPattern;
                R = tile.corner;
                S = u8(y);
                SF = 0;
                E = u8(y);
                EF = 0;
            }
            if (tile.pattern == P && tile.room == R) {
                E = u8(y);
                continue;
            }
            u8 F = 0;
            if (tile.split) {
                EF = tile.secondSide <= 2 ? FloorRun::kHalfFar : FloorRun::kHalfNear;
                E = u8(y);
                F = EF == FloorRun::kHalfFar ? FloorRun::kHalfNear : FloorRun::kHalfFar;
            }
            if (P != kNone) {
                append.Run(P, {R, u8(x), u8(S | SF), u8(E | EF)});
                if (tile.room != R || tile.pattern == kNone) {
                    append.Span({R, u8(x), u8(RS | RSF), u8(E | EF)});
                    RS = u8(y);
                    RSF = F;
                }
            } else {
                RS = u8(y);
                RSF = F;
            }
            P = tile.pattern;
            R = tile.room;
            S = u8(y);
            SF = F;
            E = u8(y);
            EF = 0;
        }
        if (P != kNone) {
            append.Run(P, {R, u8(x), u8(S | SF), u8(E | EF)});
            append.Span({R, u8(x), u8(RS | RSF), u8(E | EF)});
        }
    }
    return !append.Stopped();
}

u32 FloorScan::CountRuns()
{
    if (!gRoomManager)
        return 0;
    u32 w, h;
    Bounds(&w, &h);
    u32 runs = 0;
    for (u32 x = 1; x + 1 <= w; ++x) {
        u8  pattern = kNone;
        u16 room = gRoomManager->GetRoomId(TileLocation(s32(x), 0, kGround));
        for (u32 y = 1; y + 1 <= h; ++y) {
            const TileLocation at(s32(x), s32(y), kGround);
            const u8  p = IsTileCovered(at) ? kNone : gRoomManager->GetFloor(at);
            const u16 r = gRoomManager->GetRoomId(at);
            if (p != pattern || r != room) {
                if (pattern != kNone)
                    ++runs;
                pattern = p;
                room = r;
            }
        }
        if (pattern != kNone)
            ++runs;
    }
    return runs;
}
