// The simulation core's free-will switch (see simulationcore.h).
#include "simulator/people/simulationcore.h"

#include "simulator/world/worldglobals.h"

namespace {
// Holds one on/off switch as 0 or 1 and copies each new value into the simulation globals once
// those exist.
u32 sFreeWill = 0;
}

void SimulationCore::SetFreeWill(u32 flag)
{
    sFreeWill = flag != 0 ? 1 : 0;
    if (gWorldGlobals)
        gWorldGlobals->SetGlobal(kGlobalFreeWill, s16(sFreeWill));
}

u32 SimulationCore::GetFreeWill() { return sFreeWill; }
