// Which object types carry a value.
//
// A fixed list of type ids names the objects that are worth nothing (an object's value is then 0, whatever
// its data says); every other type carries its value. The list comes with the object data; until it is
// given (`SetUnvaluedTypeIds`) every type carries a value. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

bool IsValuedTypeId(u32 typeId);                            // false for a listed id
void SetUnvaluedTypeIds(const std::vector<u32>& typeIds);   // replaces the list
