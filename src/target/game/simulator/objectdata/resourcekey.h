// ResourceKey: the name of one object-data resource, a 32-bit source number and a 16-bit id.
//
// The source is a ResFile index of the object data set (0xFFFFFFFF: none). Keys order by source, then by
// id, both unsigned; two keys are equal when both parts are.
#pragma once

#include "base/e_types.h"

struct ResourceKey {
    u32 source = 0;
    u16 id = 0;

    static constexpr u32 kNoSource = 0xFFFFFFFFu;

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
