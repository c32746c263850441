// Stand-in for the buy catalogue's record flag of a type as the game registry uses it. Application thread
// only.
#pragma once

#include <map>

#include "base/e_types.h"

class ObjectType;

// The buy catalogue's record of an object definition, as far as its flag byte goes (0 without a record).
namespace BuyCatalog {
u8 GetRecordFlag(const ObjectType* type);
extern std::map<const ObjectType*, u8> sRecordFlags;   // stand-in: the flag byte of each type that has one
} // namespace BuyCatalog
