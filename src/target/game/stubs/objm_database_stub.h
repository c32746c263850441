// Stand-in for the object database's type index of a house, as far as the object module's saves use it.
//
// Until the database writes and reads its 'objt' index, a type reference is streamed as the type's position
// in `gTypeRefTable` (a list of type ids whose entry 0 is 0): saving appends a type that is not listed yet,
// loading takes the type of the id at the stored position, and a position outside the list, or an id the
// database does not hold, gives the placeholder type (0x3C08965F). `SaveTypeIndex` starts the list afresh;
// `PrepareForModuleLoad` keeps it. Both answer 0. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

extern std::vector<u32> gTypeRefTable;
