// Stand-in door, room manager and influence map (see stubs/objm_people_stub.h).
#include "stubs/objm_people_stub.h"

RoomManager*  gRoomManager = nullptr;
InfluenceMap* gInfluenceMap = nullptr;
u32 Door::sPortalScoreRuns = 0;

Door::Door(ObjectType* type, WorldObjectImpl* lead, ObjectModuleImpl* module)
    : WorldObjectImpl(type, module), MultiTileWorldObject(type, MultiTileFacetOf(lead), module)
{
    mPortalFacet.owner = this;
    mPortalFacet.iface = this;
    ObjectComponents::SetEntry(*this, ObjectComponents::kLotModelWord, &mPortalFacet);
}

Door::~Door() = default;

bool RoomManager::IsOutsideLot(const TileLocation& tile) const
{
    return tile.GetX() < 1 || tile.GetX() >= width - 1 || tile.GetY() < 1 || tile.GetY() >= height - 1;
}
