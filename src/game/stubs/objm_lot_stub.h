// Stand-in for the lot presentation pieces the object module and the game registry use: the balloon
// records and the balloon loader, and the footprint geometry (a footprint redraw, and the rectangle from which a
// directed person may use an interaction).
//
// The real pieces come with the lot presentation; until then each records what it is asked, except the
// balloon loader, which already reads an object type's routing-slot set as the real one will. A balloon
// record is destroyed through its own virtual destructor, which counts it. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "scene/e_level.h"
#include "simulator/objects/objectlocation.h"
#include "stubs/lotp_balloon_stub.h"
#include "base/e_ring.h"

class EKin;
class ERenderDevice;
class Interaction;
class LotLevel;
class ResFile;
class TileObjectGrid;
class WorldObjectImpl;

class BalloonRecord {
public:
    explicit BalloonRecord(s32 kind) : kind(kind) { ++sLiveCount; }
    virtual ~BalloonRecord() { --sLiveCount; }
    BalloonRecord(const BalloonRecord&) = delete;
    BalloonRecord& operator=(const BalloonRecord&) = delete;

    s32         kind;
    static s32  sLiveCount;
};

// The balloon loader over a resource file (null: none). `Load` reads the routing-slot set of an id from the
// file (simulator/objectdata/routingslotset.h) and appends, in the set's order, a container slot (occupant
// 0; its kind the record's third extra word, its flags the second, offsets and height the record's) for every
// kind-0 record, a routing slot (`UserSlotRecord::FromSlotRecord`) for every kind-3 record and a balloon
// belonging to the object, at the record's offsets, for every kind-1 record; records of other kinds add
// nothing. A set that cannot be loaded (no file, no such resource, damaged bytes) adds nothing and answers
// false. `CreateBalloon` builds the balloon record of a kind and appends it to a list.
class BalloonLoader {
public:
    explicit BalloonLoader(ResFile* file) : mFile(file) {}
    ~BalloonLoader() = default;
    bool    Load(s16 id, std::vector<ContainerSlot>& containerSlots, std::vector<UserSlotRecord>& routingSlots,
                 std::vector<Balloon>& balloons, WorldObjectImpl* object);
    void    CreateBalloon(s32 kind, s32 a, std::vector<BalloonRecord*>& list, s32 b, s32 c);

private:
    ResFile* mFile;
};

namespace FootprintGeometry {
void UpdateObjectFootprint(TileObjectGrid* grid, WorldObjectImpl* object);
extern ERing<WorldObjectImpl*> sUpdated;   // stand-in: every object redrawn, in order
// Takes the object's footprint off the geometry before it moves (objects that are not persons).
void RemoveObjectFootprint(TileObjectGrid* grid, WorldObjectImpl* object);
extern ERing<WorldObjectImpl*> sRemoved;   // stand-in: every object taken off, in order
// The footprint rectangle of an interaction of the target, {x end, y end, x start, y start} in fine units,
// from the room manager's geometry context. Stand-in: `sInteractionRect` for every call, each call recorded.
void GetInteractionRect(TileObjectGrid* context, WorldObjectImpl* target, Interaction* entry, s32 out[4]);
extern s32 sInteractionRect[4];
struct RectRequest {
    TileObjectGrid*  context;
    WorldObjectImpl* target;
    Interaction*     entry;
};
extern ERing<RectRequest> sRectRequests;
} // namespace FootprintGeometry

