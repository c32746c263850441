// Stand-in lot presentation: the camera directors and the balloon list, recorded.
#include "stubs/registry_lot_stub.h"

#include <algorithm>
#include <map>

#include "stubs/registry_ui_stub.h"

HouseRating* gHouseRating;

namespace {
std::map<const WorldObjectImpl*, ObjectPresentation>& Presentations()
{
    static std::map<const WorldObjectImpl*, ObjectPresentation> parts;
    return parts;
}
} // namespace

ObjectPresentation* ObjectPresentation::Find(const WorldObjectImpl* object)
{
    auto found = Presentations().find(object);
    return object && found != Presentations().end() ? &found->second : nullptr;
}

ObjectPresentation& ObjectPresentation::Attach(WorldObjectImpl* object) { return Presentations()[object]; }

void ObjectPresentation::Detach(const WorldObjectImpl* object) { Presentations().erase(object); }

void ObjectPresentation::Reset() { Presentations().clear(); }

BalloonList::BalloonList() { RegistryStubTrace("new BalloonList"); }

BalloonList::~BalloonList() { RegistryStubTrace("delete BalloonList"); }

Balloon* BalloonList::Find(const WorldObjectImpl* owner) const
{
    for (Balloon* balloon : balloons)
        if (balloon->owner == owner)
            return balloon;
    return nullptr;
}

void BalloonList::Add(Balloon* balloon) { balloons.push_back(balloon); }

void BalloonList::Remove(Balloon* balloon)
{
    auto at = std::find(balloons.begin(), balloons.end(), balloon);
    if (at != balloons.end())
        balloons.erase(at);
}

std::map<const ObjectType*, u8> BuyCatalog::sRecordFlags;

u8 BuyCatalog::GetRecordFlag(const ObjectType* type)
{
    auto found = sRecordFlags.find(type);
    return found != sRecordFlags.end() ? found->second : 0;
}
