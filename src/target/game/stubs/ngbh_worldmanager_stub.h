// Stand-in for the world manager's household queries that the neighbourhood makes: the active household
// of the loaded lot, and whether a person belongs to it or to family 1.
//
// The world manager is being built beside the neighbourhood; until it lands, the active household is what
// a test sets here (null: none), and a person counts as a member when its type id is a member of the active
// household or of family 1. Application thread only.
#pragma once

#include "base/e_types.h"

class Family;
class WorldObjectImpl;

namespace WorldManagerStandIn {
extern Family* activeHousehold;
Family* GetActiveHousehold();
u32     IsHouseholdOrFamilyOneMember(const WorldObjectImpl* person);
} // namespace WorldManagerStandIn
