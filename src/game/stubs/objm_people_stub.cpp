// Stand-in room manager (see stubs/objm_people_stub.h).
#include "stubs/objm_people_stub.h"

RoomManager*  gRoomManager = nullptr;

void RoomManager::RemakeInfluenceMap()
{
    // The new grid is made before the old one goes, so the new one stays current.
    auto made = std::make_unique<InfluenceMap>(width, height);
    mInfluenceMap = std::move(made);
}

bool RoomManager::IsOutsideLot(const TileLocation& tile) const
{
    return tile.GetX() < 1 || tile.GetX() >= width - 1 || tile.GetY() < 1 || tile.GetY() >= height - 1;
}
