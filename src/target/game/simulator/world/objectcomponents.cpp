// The facet record of a simulation object (see objectcomponents.h).
#include "simulator/world/objectcomponents.h"

// Maps a kind code to one of two views of a facet entry, its stored interface or the record
// itself, so the caller must cast the untyped result according to the kind it asked for.
void* ObjectComponents::Get(s32 kind) const
{
    auto interfaceOf = [this](Entry entry) -> void* { return mEntries[entry] ? mEntries[entry]->iface : nullptr; };
    switch (kind) {
    case 1:
    case 5:  return interfaceOf(kGeneric);
    case 2:  return interfaceOf(kPerson);
    case 3:  return interfaceOf(kMultiTile);
    case 6:  return interfaceOf(kPortal);
    case 10: return mEntries[kGeneric];
    case 7:  return mEntries[kPerson];
    case 8:  return mEntries[kMultiTile];
    case 11: return mEntries[kPortal];
    default: return nullptr;
    }
}
