// Stand-in for the field accessor of a neighbour record (see simulator/world/neighbor.h). Which fields a
// record gives the behaviour trees comes with the people subsystem; until then it gives none, so that every
// field reads 0 and no write reaches the record.
#include "simulator/world/neighbor.h"

bool Neighbor::GetField(s32, s16** location)
{
    if (location)
        *location = nullptr;
    return false;
}
