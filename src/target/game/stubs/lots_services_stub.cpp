// Stand-in services of the lot and house operations (see stubs/lots_services_stub.h).
#include "stubs/lots_services_stub.h"

#include "simulator/objectdata/objecttype.h"
#include "stubs/world_treeobject_stub.h"

// Finds the rule by the object's type id; an object without a type, or whose type has no entry,
// gets kEvictionOther. The time-of-day refreshes below are separate and accumulate until Reset.
s32 WorldObjectImpl::EvictionRule() const
{
    const auto found = GetObjectType() ? sEvictionRules.find(GetObjectType()->GetTypeId()) : sEvictionRules.end();
    return found != sEvictionRules.end() ? found->second : kEvictionOther;
}

namespace LotsStandIns {

std::vector<std::pair<s32, s32>> sTimeOfDayUpdates;

void UpdateTimeOfDay(s32 hour, s32 minute) { sTimeOfDayUpdates.emplace_back(hour, minute); }

void Reset()
{
    sTimeOfDayUpdates.clear();
}

} // namespace LotsStandIns
