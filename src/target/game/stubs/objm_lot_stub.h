// Stand-in for the lot presentation pieces the object module uses: the lot rating, the lot level's wall and
// floor rebuild, the lot view's object manager, the balloon records and their loader, and the footprint
// geometry (a footprint redraw, and the rectangle from which a directed person may use an interaction).
//
// The real pieces come with the lot presentation; until then each records what it is asked. The lot level
// and the object manager are reached through `gLotLevel` and `gLotObjectManager` (null: none). A balloon
// record is destroyed through its own virtual destructor, which counts it. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class Interaction;
class WorldObjectImpl;

class HouseRating {
public:
    static void Compute(HouseRating* rating);
    u32     computeCount = 0;
};

class LotLevel {
public:
    void    RebuildWallsAndFloors() { ++rebuilds; }
    u32     rebuilds = 0;
};

class LotObjectManager {
public:
    void    DropStaleEntries() { ++drops; }
    u32     drops = 0;
};

class BalloonRecord {
public:
    explicit BalloonRecord(s32 kind) : kind(kind) { ++sLiveCount; }
    virtual ~BalloonRecord() { --sLiveCount; }
    BalloonRecord(const BalloonRecord&) = delete;
    BalloonRecord& operator=(const BalloonRecord&) = delete;

    s32         kind;
    static s32  sLiveCount;
};

// Builds the balloon record of a kind and appends it to a list.
class BalloonLoader {
public:
    explicit BalloonLoader(u32 owner) : owner(owner) {}
    ~BalloonLoader() = default;
    void    CreateBalloon(s32 kind, s32 a, std::vector<BalloonRecord*>& list, s32 b, s32 c);

    u32     owner;   // the value the loader was made with
};

namespace FootprintGeometry {
void UpdateObjectFootprint(void* grid, WorldObjectImpl* object);
extern std::vector<WorldObjectImpl*> sUpdated;   // stand-in: every object redrawn, in order
// The footprint rectangle of an interaction of the target, {x end, y end, x start, y start} in fine units,
// from the room manager's geometry context. Stand-in: `sInteractionRect` for every call, each call recorded.
void GetInteractionRect(void* context, WorldObjectImpl* target, Interaction* entry, s32 out[4]);
extern s32 sInteractionRect[4];
struct RectRequest {
    void*            context;
    WorldObjectImpl* target;
    Interaction*     entry;
};
extern std::vector<RectRequest> sRectRequests;
} // namespace FootprintGeometry

extern LotLevel*         gLotLevel;
extern LotObjectManager* gLotObjectManager;
