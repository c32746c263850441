// Definition records of object types for tests and fuzz targets (no test framework needed).
#pragma once

#include <vector>

#include "base/e_types.h"

namespace objmtest {

// A type's 196-byte definition record (big-endian words) with the fields the object module and the type
// attributes read; every other word is 0.
struct TypeSpec {
    u32 typeId = 0;
    s16 kind = 4;
    s16 group = 0;
    s16 groupPosition = 0;
    s16 price = 0;
    s16 singleton = 0;
    s16 attributes = 0;
    u16 wallFlags = 0;
    s16 anchorMark = 0;
    s16 groupIndex = 0;   // definition word 8: of a multi-tile group, negative for the parts that stand alone
    s16 objectAttributes = 0;   // definition word 58: how many attributes each object has (0: the default 8)
    s16 openingKind = 0;        // definition word 81: a door or window's opening kind

    std::vector<u8> Record() const
    {
        std::vector<u8> r(196, 0);
        auto be16 = [&r](u32 at, u16 v) { r[at] = u8(v >> 8); r[at + 1] = u8(v); };
        be16(16, u16(groupIndex));
        be16(18, u16(kind));
        be16(20, u16(group));
        be16(22, u16(groupPosition));
        r[28] = u8(typeId >> 24);
        r[29] = u8(typeId >> 16);
        r[30] = u8(typeId >> 8);
        r[31] = u8(typeId);
        be16(36, u16(price));
        be16(84, u16(singleton));
        be16(116, u16(objectAttributes));
        be16(126, u16(anchorMark));
        be16(162, u16(openingKind));
        be16(180, u16(attributes));
        be16(182, wallFlags);
        return r;
    }
};

} // namespace objmtest
