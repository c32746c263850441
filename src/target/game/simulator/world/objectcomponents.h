// The facet record of a simulation object: which facets the object has and how a caller reaches them.
//
// An object keeps four entries, each null or a facet record whose second word is the facet's interface:
// entry 0 the generic facet, 1 the person facet, 2 the multi-tile part facet, 3 the portal facet. `Get`
// answers by kind: the interface of an entry (kinds 1 and 5 the generic one, 2 the person, 3 the multi-tile
// part, 6 the portal) or the entry itself (10, 7, 8, 11 in the same order); null for an empty entry and for
// any other kind.
#pragma once

#include "base/e_types.h"

class WorldObjectImpl;

// One facet record: the object it belongs to, then the facet's interface.
struct ObjectFacet {
    WorldObjectImpl* owner = nullptr;
    void*            iface = nullptr;
};

class ObjectComponents {
public:
    enum Entry : u32 { kGeneric = 0, kPerson = 1, kMultiTile = 2, kPortal = 3, kEntryCount = 4 };

    void*        Get(s32 kind) const;
    void         SetEntry(Entry entry, ObjectFacet* facet) { mEntries[entry] = facet; }
    ObjectFacet* GetEntry(Entry entry) const { return mEntries[entry]; }

private:
    ObjectFacet* mEntries[kEntryCount] = {nullptr, nullptr, nullptr, nullptr};
};
