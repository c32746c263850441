// Stand-ins for the services of other subsystems that the lot and house operations call and that are not
// built yet: the shader set's time-of-day refresh after a house is loaded (engine resource system) and a
// default character description read from a user-data record (create-a-character).
//
// Each records what it was given so that tests see it; the description reader consumes nothing of the
// stream (the real one reads the description's fields). Application thread only.
#pragma once

#include <utility>
#include <vector>

#include "base/e_types.h"

class Recon;

namespace LotsStandIns {
// Refreshes the time-of-day state of the shaders for the hour and minute (ERShader::UpdateTimeOfDay).
void UpdateTimeOfDay(s32 hour, s32 minute);
// Makes a default character description and streams it from the record (KinDescription::Serialize).
void StreamDefaultDescription(Recon& recon, u32 version);

extern std::vector<std::pair<s32, s32>> sTimeOfDayUpdates;   // hour, minute of every refresh
extern std::vector<u32> sDescriptionsStreamed;                 // the version of every description read
void Reset();
} // namespace LotsStandIns
