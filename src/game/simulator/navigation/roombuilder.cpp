// Room building: `RoomManager::BuildRooms` divides the lot into rooms after every change of architecture.
//
// It floods the tile grid into regions bounded by walls, gives each region a 16-bit room id in discovery
// order (x-major, then y), hands each region's tiles to the room scorer, joins rooms that see each other
// through see-through walls into groups, marks the tiles the outdoors reaches and recomputes the lot's
// bounding box. A tile crossed by a diagonal wall is two half tiles that may belong to two rooms: such a
// tile keeps id 65531 and the scorer's split-tile registry names its rooms.
//
// Both floods are iterative with an explicit stack reserved for the whole grid, so a large open lot never
// recurses. The outermost ring of the grid is room 0 and outdoors; the first room found (the one holding
// tile (1, 1), normally the lot's outside) is room 0 as well.
#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/debugstream.h"
#include "simulator/core/messagelistener.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"

namespace {

// Working values of the room ids during a build; room ids proper are 0 .. 65530.
constexpr u16 kUnvisited = 65535;
constexpr u16 kFirstInHalf14 = 65534;   // first reached in the half with code 1 or 4
constexpr u16 kFirstInHalf23 = 65533;   // first reached in the half with code 2 or 3
constexpr u16 kClaimed = 65532;         // claimed by the flood under way
constexpr u16 kSplit = RoomManager::kSplitTileRoom;
constexpr u16 kNoRoom = RoomScorer::kNoSecondRoom;

// The flag bits a build recomputes are cleared first; 8, 16, 32 and 64 are kept.
constexpr u8 kKeptFlags = 0x78;

// Tile directions (as TileLocation's): 0 toward -y, 1 +y, 2 -x, 3 +x.
constexpr s32 kStepX[4] = {0, 0, -1, 1};
constexpr s32 kStepY[4] = {-1, 1, 0, 0};
// The edge bit of the neighbour's cell that lies between a tile and its neighbour in each direction.
constexpr u8 kSharedEdge[4] = {TileWalls::kEdge8, TileWalls::kEdge2, TileWalls::kEdge4, TileWalls::kEdge1};

constexpr u8 kDiagonal16 = TileWalls::kDiagonal16;
constexpr u8 kDiagonal32 = TileWalls::kDiagonal32;

// The half of a diagonal tile one enters moving into it in direction d. Diagonal 16 (corner (x+1, y) to
// (x, y+1)): 4 is the half at edges 0x1 and 0x2, 2 the half at 0x4 and 0x8. Diagonal 32 (corner (x, y) to
// (x+1, y+1)): 1 the half at edges 0x1 and 0x8, 3 the half at 0x2 and 0x4.
u32 HalfEntered(u8 edges, s32 d)
{
    if (edges & kDiagonal16)
        return d == 1 || d == 3 ? 4 : 2;
    return d == 0 || d == 3 ? 1 : 3;
}

// The directions a tile's half opens to: the two it may not leave by, as a mask of direction bits.
u32 ClosedDirectionsOfHalf(u32 half)
{
    switch (half) {
    case 1: return (1u << 0) | (1u << 3);
    case 2: return (1u << 0) | (1u << 2);
    case 3: return (1u << 1) | (1u << 2);
    case 4: return (1u << 1) | (1u << 3);
    default: return 0;
    }
}

bool IsHalf14(u32 half) { return half == 1 || half == 4; }

// Everything one build works on: the manager's grids by tile, the scorer, the stack and the tile list.
class RoomBuild {
public:
    RoomBuild(RoomManager& rooms, RoomScorer& scorer, s32 level)
        : mRooms(rooms), mScorer(scorer), mLevel(level), mWidth(rooms.GetWidth()), mHeight(rooms.GetHeight())
    {
        const size_t tiles = size_t(mWidth) * size_t(mHeight);
        mStack.reserve(tiles);
        mTiles.reserve(tiles);
        mPassed.assign(tiles, 0);
    }

    void Run();

private:
    TileLocation At(s32 x, s32 y) const { return TileLocation(x, y, mLevel); }
    size_t Index(const TileLocation& t) const { return size_t(t.GetX()) * size_t(mHeight) + size_t(t.GetY()); }
    u16  Id(const TileLocation& t) const { return mRooms.GetRoomId(t); }
    void SetId(const TileLocation& t, u16 id) { mRooms.SetRoomId(t, id); }
    const u8* Cell(const TileLocation& t) const { return mRooms.GetWallCell(t)->bytes; }
    static bool SeeThrough(u32 kind) { return TileWalls::IsSeeThroughKind(kind); }
    // The kind of the wall between t and its neighbour n in direction d.
    u32  KindBetween(const TileLocation& t, const TileLocation& n, s32 d) const
    {
        switch (d) {
        case 0: return Cell(t)[3];
        case 1: return Cell(n)[3];
        case 2: return Cell(t)[2];
        default: return Cell(n)[2];
        }
    }
    void Merge(u16 earlierRoom) { mScorer.RelabelGroup(earlierRoom, mRoom); }

    void ResetGrids();
    void FloodRoom(const TileLocation& start, u16 startValue);
    void Register(const TileLocation& t, u32 half);
    void Expand(const TileLocation& t, u32 closed);
    void FinishRoom(u16 group);
    void FloodOutdoors();
    void ComputeLotBounds();

    RoomManager&  mRooms;
    RoomScorer&   mScorer;
    const s32     mLevel;
    const s32     mWidth;
    const s32     mHeight;
    u16           mRoom = 0;
    u32           mFlood = 0;   // the flood under way, counted from 1
    std::vector<TileLocation> mStack;
    std::vector<TileLocation> mTiles;
    std::vector<u32> mPassed;   // by tile: the last flood that passed through it as an earlier room's tile
};

void RoomBuild::ResetGrids()
{
    for (s32 x = 0; x < mWidth; ++x)
        for (s32 y = 0; y < mHeight; ++y) {
            const TileLocation t = At(x, y);
            SetId(t, kUnvisited);
            mRooms.SetTileFlags(t, u8(mRooms.GetTileFlags(t) & kKeptFlags));
        }
    auto ring = [&](s32 x, s32 y) {
        const TileLocation t = At(x, y);
        SetId(t, 0);
        mRooms.SetTileFlags(t, u8(mRooms.GetTileFlags(t) | RoomManager::kTileOutdoors));
    };
    for (s32 x = 0; x < mWidth; ++x) {
        ring(x, 0);
        ring(x, mHeight - 1);
    }
    for (s32 y = 0; y < mHeight; ++y) {
        ring(0, y);
        ring(mWidth - 1, y);
    }
}

void RoomBuild::Run()
{
    ResetGrids();
    for (s32 x = 1; x <= mWidth - 2; ++x)
        for (s32 y = 1; y <= mHeight - 2; ++y) {
            const TileLocation start = At(x, y);
            const u16 value = Id(start);
            if (value == kSplit) {
                u16 first = 0, second = 0;
                mScorer.GetSplitTileRooms(start, &first, &second, nullptr, nullptr);
                if (second != kNoRoom)
                    continue;
            } else if (value != kFirstInHalf23 && value != kFirstInHalf14 && value != kUnvisited) {
                continue;
            }
            FloodRoom(start, value);
        }
    // Room 0's group is group 0, whatever joined it.
    mScorer.RelabelGroup(0, 0);
    FloodOutdoors();
}

void RoomBuild::FloodRoom(const TileLocation& start, u16 startValue)
{
    const u16 group = mRoom;
    ++mFlood;
    mTiles.clear();
    if (startValue == kSplit) {
        const u8* cell = Cell(start);
        if ((cell[0] & (kDiagonal16 | kDiagonal32)) != 0 && SeeThrough(cell[3])) {
            u16 first = 0;
            mScorer.GetSplitTileRooms(start, &first, nullptr, nullptr, nullptr);
            Merge(first);
        }
    }
    mStack.push_back(start);
    while (!mStack.empty()) {
        const TileLocation t = mStack.back();
        mStack.pop_back();
        const u8 edges = Cell(t)[0];
        const u16 v = Id(t);
        if (v == mRoom)
            continue;
        switch (v) {
        case kClaimed:
            SetId(t, mRoom);
            Expand(t, 0);
            break;
        case kUnvisited: {
            // Only a start tile is unvisited when it is popped: take the half of a diagonal tile the build
            // meets first, and come back to the tile as a claimed one.
            u32 closed = 0;
            if (edges & kDiagonal16) {
                closed = ClosedDirectionsOfHalf(4);
                SetId(t, kFirstInHalf14);
            } else if (edges & kDiagonal32) {
                closed = ClosedDirectionsOfHalf(3);
                SetId(t, kFirstInHalf23);
            } else {
                SetId(t, kClaimed);
            }
            mStack.push_back(t);
            mTiles.push_back(t);
            Expand(t, closed);
            break;
        }
        case kFirstInHalf14:
            if (edges & (kDiagonal16 | kDiagonal32)) {
                const u32 half = (edges & kDiagonal16) ? 4 : 1;
                Register(t, half);
                Expand(t, ClosedDirectionsOfHalf(half));
            } else {
                Expand(t, 0);
            }
            break;
        case kFirstInHalf23: {
            const u32 half = (edges & kDiagonal16) ? 2 : 3;
            Register(t, half);
            Expand(t, ClosedDirectionsOfHalf(half));
            break;
        }
        case kSplit: {
            u16 first = 0, second = 0;
            u32 firstHalf = 0, secondHalf = 0;
            mScorer.GetSplitTileRooms(t, &first, &second, &firstHalf, &secondHalf);
            if (second == mRoom)
                break;
            if (second == kNoRoom)
                mTiles.push_back(t);
            Register(t, secondHalf);
            Expand(t, ClosedDirectionsOfHalf(secondHalf));
            break;
        }
        default:
            // A tile of an earlier room that this flood was let into (only walls stored on one side of an
            // edge do that): passed through once a flood, so that two such tiles never hand the flood back
            // and forth without end.
            if (mPassed[Index(t)] != mFlood) {
                mPassed[Index(t)] = mFlood;
                Expand(t, 0);
            }
            break;
        }
    }
    FinishRoom(group);
}

// The room under way reaches a half of a split tile: the registry answers 0 when the room already held the
// other half (it then owns the whole tile), else the tile stays split.
void RoomBuild::Register(const TileLocation& t, u32 half)
{
    SetId(t, mScorer.AddSplitTile(t, mRoom, half) == 0 ? mRoom : kSplit);
}

void RoomBuild::Expand(const TileLocation& t, u32 closed)
{
    for (s32 d = 0; d < 4; ++d) {
        if (closed & (1u << d))
            continue;
        const TileLocation n = At(t.GetX() + kStepX[d], t.GetY() + kStepY[d]);
        if (mRooms.IsOnBorder(n))
            continue;
        const u16 w = Id(n);
        if (w == mRoom || w == kClaimed)
            continue;
        const u8* cell = Cell(n);
        if (cell[0] & kSharedEdge[d]) {
            // A wall, solid or see-through, stands between the tiles: through a see-through one the rooms
            // see each other and share a group.
            if (SeeThrough(KindBetween(t, n, d)) && w <= RoomScorer::kLastRoomId)
                Merge(w);
            continue;
        }
        u16 value = w;
        if ((cell[0] & (kDiagonal16 | kDiagonal32)) == 0) {
            value = kClaimed;
        } else {
            const u32 half = HalfEntered(cell[0], d);
            if (w == kFirstInHalf23) {
                if (!IsHalf14(half))
                    continue;
                value = kClaimed;
            } else if (w == kFirstInHalf14) {
                if (IsHalf14(half))
                    continue;
                value = kClaimed;
            } else if (w == kUnvisited) {
                value = IsHalf14(half) ? kFirstInHalf14 : kFirstInHalf23;
            } else if (w == kSplit) {
                u16 first = 0, second = 0;
                u32 firstHalf = 0, secondHalf = 0;
                mScorer.GetSplitTileRooms(n, &first, &second, &firstHalf, &secondHalf);
                const bool enteredFirst = firstHalf == half;
                const u16 entered = enteredFirst ? first : second;
                const u16 other = enteredFirst ? second : first;
                if (other != mRoom && other != kNoRoom && SeeThrough(cell[3]))
                    Merge(other);
                if (entered != kNoRoom)
                    continue;
                value = kSplit;
            }
        }
        mStack.push_back(n);
        SetId(n, value);
        mTiles.push_back(n);
    }
}

void RoomBuild::FinishRoom(u16 group)
{
    if (mTiles.empty())
        return;
    Room* room = mScorer.GetOrCreateRoom(mRoom);
    mRoom = u16(mRoom + 1);
    if (!room) {
        // The room's id is spent and its tiles keep it; only its record is missing.
        gDebugStream.Write("Room manager return a NULL room...\n");
        return;
    }
    room->ClearTiles();
    for (const TileLocation& tile : mTiles)
        room->AddTile(tile);
    room->SetGroup(group);
}

void RoomBuild::FloodOutdoors()
{
    constexpr u8 kFlooded = RoomManager::kTileFlooded;
    auto flagsOf = [&](s32 x, s32 y) { return mRooms.GetTileFlags(At(x, y)); };
    auto solidDiagonal = [&](s32 x, s32 y) {
        const u8* cell = Cell(At(x, y));
        return (cell[0] & (kDiagonal16 | kDiagonal32)) != 0 && !SeeThrough(cell[3]);
    };
    mStack.clear();
    mStack.push_back(At(1, 1));
    while (!mStack.empty()) {
        const TileLocation t = mStack.back();
        mStack.pop_back();
        const s32 x = t.GetX(), y = t.GetY();
        u8 flags = mRooms.GetTileFlags(t);
        if (flags & kFlooded)
            continue;
        flags |= kFlooded | RoomManager::kTileOutdoors;
        const TileWalls walls = mRooms.GetTileWalls(t);
        if (!walls.HasSolidDiagonal()) {
            struct Step {
                bool inside;
                s32  x, y;
                u32  edge;
            };
            const Step steps[4] = {{x > 1, x - 1, y, TileWalls::kEdge1},
                                   {x < mWidth - 2, x + 1, y, TileWalls::kEdge4},
                                   {y > 1, x, y - 1, TileWalls::kEdge2},
                                   {y < mHeight - 2, x, y + 1, TileWalls::kEdge8}};
            for (const Step& s : steps)
                if (s.inside && (flagsOf(s.x, s.y) & kFlooded) == 0 && !walls.HasSolidWall(s.edge) &&
                    !solidDiagonal(s.x, s.y))
                    mStack.push_back(At(s.x, s.y));
        } else {
            // The flood goes on along the half it came through: of each pair of neighbours on one side of
            // the diagonal, the one not yet reached when the other was.
            const bool d16 = (walls.edges & TileWalls::kDiagonal16) != 0;
            const s32 ny = d16 ? y + 1 : y - 1;
            const s32 oy = d16 ? y - 1 : y + 1;
            const bool xInside = 0 < x && x <= mWidth - 2;
            auto visitedX = [&](s32 nx) { return !xInside || (flagsOf(nx, y) & kFlooded) != 0; };
            auto visitedY = [&](s32 yy) { return !(0 < yy && yy <= mHeight - 2) || (flagsOf(x, yy) & kFlooded) != 0; };
            auto pair = [&](bool visitedA, const TileLocation& a, bool visitedB, const TileLocation& b) {
                if (visitedA && !visitedB)
                    mStack.push_back(b);
                else if (visitedB && !visitedA)
                    mStack.push_back(a);
            };
            pair(visitedX(x + 1), At(x + 1, y), visitedY(ny), At(x, ny));
            pair(visitedY(oy), At(x, oy), visitedX(x - 1), At(x - 1, y));
        }
        mRooms.SetTileFlags(t, flags);
    }
    for (s32 x = 1; x <= mWidth - 2; ++x)
        for (s32 y = 1; y <= mHeight - 2; ++y) {
            const TileLocation t = At(x, y);
            mRooms.SetTileFlags(t, u8(mRooms.GetTileFlags(t) | RoomManager::kTileInterior));
        }
}

} // namespace

void RoomManager::BuildRooms(s32 level)
{
    const s32 built = level == 0 ? 1 : level;
    if (HasGrids()) {
        // Without an active scorer (a manager used on its own) the ids are built with a scorer of this
        // build only, whose rooms and registry go with it.
        RoomScorer* scorer = RoomScorer::GetActive();
        std::unique_ptr<RoomScorer> own;
        if (!scorer) {
            own = std::make_unique<RoomScorer>();
            scorer = own.get();
        }
        scorer->ResetAllRooms();
        scorer->ClearRegionCaches();
        RoomBuild(*this, *scorer, built).Run();
    }
    MessageListener::Broadcast(kMsgRoomsBuilt, u32(level));
    ComputeLotBounds();
}

void RoomManager::ComputeLotBounds()
{
    mLotMinX = mWidth;
    mLotMinY = mHeight;
    mLotMaxX = -1;
    mLotMaxY = -1;
    if (!mFlags)
        return;
    for (s32 x = 0; x < mWidth; ++x)
        for (s32 y = 0; y < mHeight; ++y)
            if ((GetTileFlags(TileLocation(x, y, 1)) & kTileNotOnLot) == 0) {
                mLotMinX = std::min(mLotMinX, x);
                mLotMaxX = std::max(mLotMaxX, x);
                mLotMinY = std::min(mLotMinY, y);
                mLotMaxY = std::max(mLotMaxY, y);
            }
}
