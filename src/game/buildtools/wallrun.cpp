// A wall run of the wall tools (see buildtools/wallrun.h).
#include "buildtools/wallrun.h"

#include <cmath>

#include "camera/lotcamera.h"
#include "buildtools/buildbindings.h"
#include "interactors/cursorvisuals.h"
#include "interactors/interactor.h"
#include "interactors/interactormanager.h"
#include "interactors/interactorutil.h"
#include "interactors/world/interactorworld.h"
#include "simulator/navigation/tilewalls.h"

namespace {

// Maps two grid points to the tiles and the edge that a wall tool works on, and moves the grid
// cursor that supplies those points. Between finds the end tiles and Classify derives direction
// and edge; Walk then steps through the tiles, asking OnLot about each. For the cursor, Enter sets
// the starting state, and in each frame UpdateStick has to run before Move so that the step bit is
// current.
constexpr f32 kDiagonalTolerance = 0.001f;

} // namespace

WallToolRun WallToolRun::Between(const EVector3& from, const EVector3& to, bool ordered)
{
    WallToolRun run;
    InteractorUtil::WallRunToTiles(from, to, &run.first, &run.last);
    if (ordered)
        InteractorUtil::OrderWallRun(&run.first, &run.last);
    run.Classify();
    return run;
}

void WallToolRun::Classify()
{
    // Both ends are put on the same level first, so that the direction is taken between tiles of
    // one level.
    first.SetLevel(TileLocation::kGroundLevel);
    last.SetLevel(TileLocation::kGroundLevel);
    direction = TileLocation::DirectionTo(first, last);
    // Equal tiles have no direction to convert; edge 0 marks the empty run.
    edge = direction == TileLocation::kSameTile ? 0 : TileWalls::DirectionToEdge(direction);
}

void WallToolRun::SegmentQuad(const f32 from[2], const f32 to[2], s32 k, f32 n, f32 bottom, f32 top,
                              CursorVertex out[4])
{
    // From (2, 3) to (5, 3) with n = 3, segment 1 runs from (3, 3) to (4, 3). The caller must keep
    // n above 0.
    const f32 a[2] = {from[0] + (to[0] - from[0]) * f32(k) / n, from[1] + (to[1] - from[1]) * f32(k) / n};
    const f32 b[2] = {from[0] + (to[0] - from[0]) * f32(k + 1) / n, from[1] + (to[1] - from[1]) * f32(k + 1) / n};
    out[0] = {{a[0], a[1], bottom}, {0.5f, 0.5f}};
    out[1] = {{a[0], a[1], top}, {0.5f, 0.5f}};
    out[2] = {{b[0], b[1], bottom}, {0.5f, 0.5f}};
    out[3] = {{b[0], b[1], top}, {0.5f, 0.5f}};
}

bool WallToolRun::OnLot(const TileLocation& tile)
{
    const RoomManager* rooms = BuildToolWorld::Get().Rooms();
    // The order matters: the flags are looked up only for a tile known to lie on the grid.
    return rooms && !rooms->IsOffGrid(tile) && (rooms->GetTileFlags(tile) & RoomManager::kTileNotOnLot) == 0;
}

bool WallToolRun::Buildable(const TileLocation& tile)
{
    // OnLot fails without a room manager, so the pointer is not null when CanBuildAt is reached.
    return OnLot(tile) && BuildToolWorld::Get().Rooms()->CanBuildAt(tile);
}

bool WallToolRun::IsStraightOrDiagonal(const EVector3& from, const EVector3& to)
{
    const f32 dx = to.x - from.x, dy = to.y - from.y;
    // Covers equal points as well, which would otherwise give a length of 0 to divide by.
    if (dx == 0.0f || dy == 0.0f)
        return true;
    const f32 length = std::sqrt(dx * dx + dy * dy);
    // Compares the parts of the unit direction, so run length does not matter: (3, 3) gives 0.707
    // twice and passes, while (3, 2) gives 0.832 and 0.555 and fails.
    return std::fabs(std::fabs(dx / length) - std::fabs(dy / length)) < kDiagonalTolerance;
}

void WallToolCursor::UpdateStick(const Interactor& tool, u32* flags, u32 deflected, u32 step)
{
    // A held stick gives one step frame, then free motion; only an exact return to zero on both
    // axes arms the next step.
    if (tool.analog[0] == 0.0f && tool.analog[1] == 0.0f)
        *flags &= ~(deflected | step);
    else if ((*flags & deflected) == 0)
        *flags |= deflected | step;
    else
        *flags &= ~step;
}

void WallToolCursor::Move(Interactor& tool, bool snapFirst, bool step, f32 anchor[3])
{
    LotCamera* camera = tool.camera;
    if (!camera)
        return;
    EVector3 point{tool.position[0], tool.position[1], tool.position[2]};
    f32 stick[2] = {tool.analog[0], tool.analog[1]};
    if (snapFirst) {
        // The anchor lies on the grid point; the cursor leaves it by one step, up the screen when the stick
        // rests, so that the first frame already shows a run.
        InteractorUtil::SnapPoint(point, &point, InteractorUtil::kSnapGridCorner);
        anchor[0] = point.x, anchor[1] = point.y, anchor[2] = point.z;
        if (stick[0] == 0.0f && stick[1] == 0.0f)
            stick[1] = 1.0f;
        InteractorUtil::MoveCursorOnGrid(&point, stick, camera, InteractorUtil::kSnapGridCorner);
    } else if (step) {
        InteractorUtil::MoveCursorOnGrid(&point, stick, camera, InteractorUtil::kSnapGridCorner);
    } else {
        InteractorUtil::MoveCursorFree(&point, stick, camera, camera->LerpByZoom());
    }
    InteractorUtil::ClampToLot(&point);
    // The position keeps its fraction and only the target is snapped. Snapping the position as
    // well would swallow free motion smaller than a grid step.
    tool.position[0] = point.x, tool.position[1] = point.y, tool.position[2] = point.z;
    EVector3 snapped;
    InteractorUtil::SnapPoint(point, &snapped, InteractorUtil::kSnapGridCorner);
    tool.targetPosition[0] = snapped.x, tool.targetPosition[1] = snapped.y, tool.targetPosition[2] = snapped.z;
}

void WallToolCursor::Enter(Interactor& tool, const char* inputName, f32 anchor[3])
{
    using BuildToolBindings::kAxes;
    using BuildToolBindings::kButtons;
    InteractorInputSet* inputs = InteractorManager::Instance()->GetInputSet();
    if (inputs) {
        inputs->Init(tool.player, &tool, u32(std::size(kButtons)), kButtons, u32(std::size(kAxes)), kAxes, inputName);
        InteractorUtil::AttachCameraInput(s32(tool.player), inputs);
    }
    EVector3 point;
    InteractorUtil::GetCameraFocus(s32(tool.player), &point);
    point.z = 0.0f;
    InteractorUtil::ClampToLot(&point);
    tool.position[0] = point.x, tool.position[1] = point.y, tool.position[2] = point.z;
    EVector3 snapped;
    InteractorUtil::SnapPoint(point, &snapped, InteractorUtil::kSnapGridCorner);
    tool.targetPosition[0] = snapped.x, tool.targetPosition[1] = snapped.y, tool.targetPosition[2] = snapped.z;
    for (s32 i = 0; i < 3; ++i)
        anchor[i] = tool.targetPosition[i];
    for (f32& value : tool.analog)
        value = 0.0f;
    // Move returns at once while this is null, so the cursor rests until a camera has been set.
    tool.camera = nullptr;
}
