// Stand-ins for the services of other subsystems that the lot and house operations call and that are not
// built yet: the shader set's time-of-day refresh after a house is loaded (engine resource system).
//
// The refresh records what it was given so that tests see it. Application thread only.
#pragma once

#include <utility>
#include <vector>

#include "base/e_types.h"
#include "base/e_ring.h"

namespace LotsStandIns {
// Refreshes the time-of-day state of the shaders for the hour and minute (ERShader::UpdateTimeOfDay).
void UpdateTimeOfDay(s32 hour, s32 minute);

extern ERing<std::pair<s32, s32>> sTimeOfDayUpdates;   // hour, minute of every refresh
void Reset();
} // namespace LotsStandIns
