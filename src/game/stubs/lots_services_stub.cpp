// Stand-in services of the lot and house operations (see stubs/lots_services_stub.h).
#include "stubs/lots_services_stub.h"

namespace LotsStandIns {

ERing<std::pair<s32, s32>> sTimeOfDayUpdates;

void UpdateTimeOfDay(s32 hour, s32 minute) { sTimeOfDayUpdates.emplace_back(hour, minute); }

void Reset()
{
    sTimeOfDayUpdates.clear();
}

} // namespace LotsStandIns
