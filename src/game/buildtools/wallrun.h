// A wall run of the wall tools: the tile edges between two grid points of the lot's ground level, walked
// from the first tile toward (not including) the last. Application thread only.
#pragma once

#include "base/e_types.h"
#include "buildtools/buildtoolworld.h"
#include "math/e_vector.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roommanager.h"

class Interactor;
struct CursorVertex;

struct WallToolRun {
    TileLocation first, last;
    s32 direction = TileLocation::kSameTile;   // from the first tile toward the last
    u32 edge = 0;                              // 0 for a run of no length

    // The run's tiles and edge for the two grid points (in canonical order when `ordered`).
    static WallToolRun Between(const EVector3& from, const EVector3& to, bool ordered = false);
    // The direction and edge again after the tiles were moved.
    void Classify();

    // Calls fn(tile) for each tile of the run, stopping outside the lot, when fn answers false, or after as
    // many tiles as the grid can be long.
    template <typename Fn> void Walk(Fn&& fn) const
    {
        if (direction == TileLocation::kSameTile)
            return;
        const TileLocation step = TileLocation::FromDirection(direction, TileLocation::kGroundLevel);
        TileLocation tile = first;
        for (s32 n = 0; n < RoomManager::kMaxDimension && !tile.SameTile(last); ++n) {
            if (!OnLot(tile) || !fn(tile))
                return;
            tile = TileLocation(tile.GetX() + step.GetX(), tile.GetY() + step.GetY(), TileLocation::kGroundLevel);
        }
    }

    // The vertical quad (strip order) along segment k of the n between two grid points, from height `bottom`
    // to `top`; every vertex takes texture coordinates (0.5, 0.5).
    static void SegmentQuad(const f32 from[2], const f32 to[2], s32 k, f32 n, f32 bottom, f32 top,
                            CursorVertex out[4]);
    // On the room manager's grid and not marked off the lot (tile flag 16).
    static bool OnLot(const TileLocation& tile);
    // On the lot and buildable.
    static bool Buildable(const TileLocation& tile);
    // The two grid points lie on one grid line or on an exact diagonal.
    static bool IsStraightOrDiagonal(const EVector3& from, const EVector3& to);
};

// The grid cursor of the wall tools.
namespace WallToolCursor {

// The stick bits of a frame: both set on the first frame of a deflection, the step bit cleared after it,
// both cleared when the stick rests.
void UpdateStick(const Interactor& tool, u32* flags, u32 deflected, u32 step);
// Entering a wall tool: the player's controller bound under the name with the camera's sticks handed to the
// camera, the cursor on the grid point nearest the camera's focus (on the lot, z 0) with the anchor there,
// the sticks at rest and no camera until the manager sets one.
void Enter(Interactor& tool, const char* inputName, f32 anchor[3]);
// One frame of the cursor with the tool's camera (nothing without one): with `snapFirst` the cursor snaps to
// a grid point, which becomes the anchor, and takes one grid step (up the screen when the stick rests); else
// one grid step when `step`, or free motion. The cursor is kept on the lot and the target is the grid point
// under it.
void Move(Interactor& tool, bool snapFirst, bool step, f32 anchor[3]);

} // namespace WallToolCursor
