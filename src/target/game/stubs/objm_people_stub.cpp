// Stand-in people, door, room manager and influence map (see stubs/objm_people_stub.h).
#include "stubs/objm_people_stub.h"

RoomManager*  gRoomManager = nullptr;
InfluenceMap* gInfluenceMap = nullptr;
u32 Door::sPortalScoreRuns = 0;

Person::Person(ObjectType* type, ObjectModuleImpl* module) : WorldObjectImpl(type, module)
{
    mPersonFacet.owner = this;
    mPersonFacet.iface = this;
    GetComponents().SetEntry(ObjectComponents::kPerson, &mPersonFacet);
}

Person::~Person() = default;

bool Person::IsAvailable(s32) const
{
    if (GetDataField(34) != 0 || !IsOnLot())
        return false;
    return available;
}

void Person::PushInteraction(WorldObjectImpl* stackObject, WorldObjectImpl* iconObject, s32 priority,
                             const s16 arguments[4])
{
    PushedInteraction pushed{stackObject, iconObject, priority, {arguments[0], arguments[1], arguments[2], arguments[3]}};
    actionQueue.push_back(pushed);
}

Person* PersonFacetOf(const WorldObjectImpl* object)
{
    return object ? static_cast<Person*>(object->GetComponents().Get(2)) : nullptr;
}

Door::Door(ObjectType* type, WorldObjectImpl* lead, ObjectModuleImpl* module) : MultiTileWorldObject(type, lead, module)
{
    mPortalFacet.owner = this;
    mPortalFacet.iface = this;
    GetComponents().SetEntry(ObjectComponents::kPortal, &mPortalFacet);
}

Door::~Door() = default;

bool RoomManager::IsOutsideLot(const TileLocation& tile) const
{
    return tile.GetX() < 1 || tile.GetX() >= width - 1 || tile.GetY() < 1 || tile.GetY() >= height - 1;
}
