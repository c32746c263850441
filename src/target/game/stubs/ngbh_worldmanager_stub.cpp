// Stand-in household queries of the world manager (see stubs/ngbh_worldmanager_stub.h).
#include "stubs/ngbh_worldmanager_stub.h"

#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"

namespace WorldManagerStandIn {

// Answers household questions from one settable pointer, which it does not own. Membership is
// tested against the active household first and family 1 second; a null person, or no household
// and no neighbourhood, gives 0.
Family* activeHousehold = nullptr;

Family* GetActiveHousehold() { return activeHousehold; }

u32 IsHouseholdOrFamilyOneMember(const WorldObjectImpl* person)
{
    if (!person)
        return 0;
    if (activeHousehold && activeHousehold->HasMemberObject(person))
        return 1;
    Family* one = GetNeighborhood() ? GetNeighborhood()->GetFamilyByNumber(1) : nullptr;
    return one && one->HasMemberObject(person) ? 1 : 0;
}

} // namespace WorldManagerStandIn
