// Stand-in lot presentation: the presentation parts of objects and the catalogue's flags.
#include "stubs/registry_lot_stub.h"

#include <map>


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

std::map<const ObjectType*, u8> BuyCatalog::sRecordFlags;

u8 BuyCatalog::GetRecordFlag(const ObjectType* type)
{
    auto found = sRecordFlags.find(type);
    return found != sRecordFlags.end() ? found->second : 0;
}
