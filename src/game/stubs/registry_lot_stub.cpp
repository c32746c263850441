// Stand-in catalogue flags.
#include "stubs/registry_lot_stub.h"

#include <map>


std::map<const ObjectType*, u8> BuyCatalog::sRecordFlags;

u8 BuyCatalog::GetRecordFlag(const ObjectType* type)
{
    // Looks up with find, so that asking about an unlisted type adds no entry.
    auto found = sRecordFlags.find(type);
    return found != sRecordFlags.end() ? found->second : 0;
}
