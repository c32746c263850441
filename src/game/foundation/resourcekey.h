// The name of one object-data resource: the number of the resource file it comes from (a ResFile index,
// 0xFFFFFFFF for none) and its 16-bit id within that file. Keys order by source, then by id, both unsigned.
#pragma once

#include "base/e_types.h"

struct ResourceKey {
    static constexpr u32 kNoSource = 0xFFFFFFFFu;

    u32 source = 0;
    u16 id = 0;

    void Set(u32 newSource, u16 newId)
    {
        source = newSource;
        id = newId;
    }

    friend bool operator==(const ResourceKey& a, const ResourceKey& b) { return a.source == b.source && a.id == b.id; }
    friend bool operator!=(const ResourceKey& a, const ResourceKey& b) { return !(a == b); }
    friend bool operator<(const ResourceKey& a, const ResourceKey& b)
    {
        return a.source != b.source ? a.source < b.source : a.id < b.id;
    }
};
