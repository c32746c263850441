// Stand-in calendar and auxiliary simulation object (see stubs/world_people_stub.h).
#include "stubs/world_people_stub.h"

// A fixed month length and an auxiliary object that counts its ticks and stream notices. Later
// instances leave the registered one in place.
s32 DaysInMonth(s32, s32) { return 30; }

WorldGlobalsAux* WorldGlobalsAux::sInstance = nullptr;

WorldGlobalsAux::WorldGlobalsAux()
{
    if (sInstance == nullptr)
        sInstance = this;
}

WorldGlobalsAux::~WorldGlobalsAux()
{
    // Destroying an unregistered instance must not clear the pointer to the registered one.
    if (sInstance == this)
        sInstance = nullptr;
}

void WorldGlobalsAux::Tick() { ++tickCount; }

void WorldGlobalsAux::OnGlobalsStreamed(u32 version)
{
    ++streamedCount;
    lastStreamedVersion = version;
}
