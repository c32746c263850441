// The cursor arithmetic every cursor tool shares: snapping a point to tile centres, corners and edge middles,
// stepping it by whole tiles, moving it with a stick relative to the player's lot camera (free or one tile at
// a time), the stick's heading on the ground, the geometry of a wall run between two grid corners, and the
// counted id lists of the build tools.
//
// A cursor point is (x, y, z) in tile units: whole numbers are grid lines, a tile centre has fractions 0.5.
// A tile location keeps its first byte along world y and its second along world x. Nothing here keeps state;
// a null camera leaves the cursor where it is. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "math/e_vector.h"

class Interactor;
class InteractorInputSet;
class LotCamera;
class TileLocation;

namespace InteractorUtil {

// Snap modes.
constexpr s32 kSnapFree = 0;
constexpr s32 kSnapTileCentre = 1;
constexpr s32 kSnapGridCorner = 2;
constexpr s32 kSnapEdgeAlongY = 3;   // middle of the tile's edge that runs along y
constexpr s32 kSnapEdgeAlongX = 4;   // middle of the tile's edge that runs along x

constexpr f32 kMaxCursorStep = 0.1f;         // longest frame time the free motion takes, seconds
constexpr f32 kCursorBoostThreshold = 0.8f;  // a stick axis past this moves the cursor faster
constexpr f32 kCursorBoostFactor = 1.5f;
constexpr f32 kGridStepSector = 0.3827f;     // sin 22.5 degrees: eight sectors of 45 degrees
constexpr f32 kCentreStep = 1.42f;           // just over a tile's diagonal

// An id with how often the build tools counted it (segments per wall pattern, tiles per floor pattern).
struct CountedId {
    u32 id;
    s32 count;
};

void     SnapPoint(const EVector3& in, EVector3* out, s32 mode);   // in and out may be one point
// Moves the point by n whole tiles in one of eight directions (0 -x, 1 +x, 2 -y, 3 +y, 4 -x-y, 5 +x+y,
// 6 -x+y, 7 +x-y; others none) and sets z to 0.
void     OffsetPoint(s32 direction, s32 n, EVector3* point);
// The stick's direction on the ground in world terms, in [-pi, pi]; the stick's own angle into `stickAngle`
// when given. Without a camera the camera's heading counts as 0.
f32      GetStickHeading(const f32 stick[2], const LotCamera* camera, f32* stickAngle);
// Free motion: the stick (squared with its sign, written back) times the speed and the frame time (at most
// 0.1 s), each axis boosted past the threshold, turned to the camera's heading; the camera then keeps the
// point in its cursor box.
void     MoveCursorFree(EVector3* point, f32 stick[2], LotCamera* camera, f32 speed);
// One snapped step: corners step to the neighbour in the stick's 45-degree sector, tile centres move 1.42
// along the stick and snap again; other modes only snap.
void     MoveCursorOnGrid(EVector3* point, const f32 stick[2], LotCamera* camera, s32 mode);

// The tiles that carry the first and last edge of a wall run between two grid points (level 0).
void     WallRunToTiles(const EVector3& from, const EVector3& to, TileLocation* first, TileLocation* last);
void     OrderWallRun(TileLocation* a, TileLocation* b);           // canonical order, in place
// The quarter-tile offset from the wall line toward its camera side (into `out` when given); true when the
// camera is on the side of the run's right-hand normal.
bool     WallSideOffset(const EVector3& from, const EVector3& to, const LotCamera* camera, EVector3* out);

// The face of a wall run on the requested side: a diagonal (edge 16 or 32) answers its face slot (16: side
// nonzero 2, zero 4; 32: side zero 3, nonzero 1); edge 1 seen from side 0 becomes edge 4 of the tiles
// beside it and edge 2 seen from side 1 edge 8 (both tiles step across the run); other edges and sides are
// left as they are. `face` is written only for a diagonal.
void     FlipWallSide(u32* edge, s32 side, s32* face, TileLocation* first, TileLocation* last);

// Adds 1 to the id's count, appending {id, 1} when it is not in the list.
void     CountEntry(std::vector<CountedId>* list, u32 id);

// The lot camera of player 0 or 1; null for other players and empty slots.
LotCamera* GetPlayerCamera(s32 player);
// Hands the focus layer of the player's entry of the input set to the player's lot camera, which then reads
// the camera sticks through it (Attach), or takes it back (Detach). False, changing nothing, when the player
// has no entry in the set or no camera.
bool     AttachCameraInput(s32 player, InteractorInputSet* inputs);
bool     DetachCameraInput(s32 player, InteractorInputSet* inputs);
// The point the player's lot camera looks at; the origin without a camera.
void     GetCameraFocus(s32 player, EVector3* out);
// A tool that leaves: the camera takes its sticks back and the player's binding goes when it is the tool's.
void     ReleaseToolInput(const Interactor* tool, s32 player, InteractorInputSet* inputs);

}  // namespace InteractorUtil

// What a build or buy tool hands to the listener named in its enter record (the listener is called with the
// event's address, which lives only for the call): the kind and the enter record's `user` word, then each
// tool's own tail.
class InteractorEvent {
public:
    // Kinds the build tools send.
    static constexpr s32 kCommit = 0;
    static constexpr s32 kLeave = 3;
    static constexpr s32 kFinish = 4;        // finish, or swap to the other tool
    static constexpr s32 kSelection = 5;     // the frame's selection, to be priced

    InteractorEvent(s32 kind, u32 user) : kind(kind), user(user) {}
    virtual ~InteractorEvent() = default;
    InteractorEvent(const InteractorEvent&) = default;
    InteractorEvent& operator=(const InteractorEvent&) = default;

    s32 kind;
    u32 user;
};

// The build tools' tail: a pass-through or flag word, a signed amount (tiles or segments) and the counted
// patterns of the change.
class BuildToolEvent : public InteractorEvent {
public:
    BuildToolEvent(s32 kind, u32 user) : InteractorEvent(kind, user) {}

    u32 flag = 0;
    s32 amount = 0;
    std::vector<InteractorUtil::CountedId> counts;
};
