// Stand-in people, room manager and influence map (see stubs/objm_people_stub.h).
#include "stubs/objm_people_stub.h"

// Links a person object to its facet, so that code holding only a simulation object can reach its
// Person side, and tests tiles against the lot's edge.
RoomManager*  gRoomManager = nullptr;
InfluenceMap* gInfluenceMap = nullptr;

PersonObject::PersonObject(ObjectType* type, ObjectModuleImpl* module) : WorldObjectImpl(type, module)
{
    object = this;
    mPersonFacet.owner = this;
    // Person is the second base, so its address can differ from the object's; the cast stores the
    // adjusted one.
    mPersonFacet.iface = static_cast<Person*>(this);
    ObjectComponents::SetEntry(*this, ObjectComponents::kPersonWord, &mPersonFacet);
}

PersonObject::~PersonObject() = default;

Person* PersonFacetOf(const WorldObjectImpl* object)
{
    return object ? static_cast<Person*>(ObjectComponents::Get(*object, 2)) : nullptr;
}

bool RoomManager::IsOutsideLot(const TileLocation& tile) const
{
    // The outermost ring of tiles counts as outside: with width 39, x is inside from 1 to 37.
    return tile.GetX() < 1 || tile.GetX() >= width - 1 || tile.GetY() < 1 || tile.GetY() >= height - 1;
}
