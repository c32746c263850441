// Stand-in room manager and influence map (see stubs/objm_people_stub.h).
#include "stubs/objm_people_stub.h"

RoomManager*  gRoomManager = nullptr;
InfluenceMap* gInfluenceMap = nullptr;

bool RoomManager::IsOutsideLot(const TileLocation& tile) const
{
    return tile.GetX() < 1 || tile.GetX() >= width - 1 || tile.GetY() < 1 || tile.GetY() >= height - 1;
}
