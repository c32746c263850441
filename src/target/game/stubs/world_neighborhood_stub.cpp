// Stand-in neighbourhood (see stubs/world_neighborhood_stub.h).
#include "stubs/world_neighborhood_stub.h"

Neighborhood* gNeighborhood = nullptr;

s32 Neighborhood::PassWantFearEventOnLot(const WantFearEvent& event, Neighbor*)
{
    passedOnLot.push_back(event);
    return 0;
}
