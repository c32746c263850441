// A wall run of the wall tools (see buildtools/wallrun.h).
#include "buildtools/wallrun.h"

#include <cmath>

#include "interactors/interactorutil.h"
#include "simulator/navigation/tilewalls.h"

namespace {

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
    first.SetLevel(TileLocation::kGroundLevel);
    last.SetLevel(TileLocation::kGroundLevel);
    direction = TileLocation::DirectionTo(first, last);
    edge = direction == TileLocation::kSameTile ? 0 : TileWalls::DirectionToEdge(direction);
}

bool WallToolRun::OnLot(const TileLocation& tile)
{
    const RoomManager* rooms = BuildToolWorld::Get().Rooms();
    return rooms && !rooms->IsOffGrid(tile) && (rooms->GetTileFlags(tile) & RoomManager::kTileNotOnLot) == 0;
}

bool WallToolRun::Buildable(const TileLocation& tile)
{
    return OnLot(tile) && BuildToolWorld::Get().Rooms()->CanBuildAt(tile);
}

bool WallToolRun::IsStraightOrDiagonal(const EVector3& from, const EVector3& to)
{
    const f32 dx = to.x - from.x, dy = to.y - from.y;
    if (dx == 0.0f || dy == 0.0f)
        return true;
    const f32 length = std::sqrt(dx * dx + dy * dy);
    return std::fabs(std::fabs(dx / length) - std::fabs(dy / length)) < kDiagonalTolerance;
}
