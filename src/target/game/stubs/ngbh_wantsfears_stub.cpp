// Stand-in want/fear events of the neighbourhood. Until the wants and fears are built, the events handed to
// the neighbours are recorded (stubs/ngbh_records_stub.h) and no neighbour reacts: every pass answers 0.
#include "simulator/world/neighborhood.h"
#include "stubs/ngbh_records_stub.h"

s32 Neighborhood::PassWantFearEvent(const WantFearEvent& event, Neighbor*)
{
    gNgbhStubs.passed.push_back(event);
    return 0;
}

s32 Neighborhood::PassWantFearEventToHousehold(const WantFearEvent& event, Neighbor*)
{
    gNgbhStubs.passedToHousehold.push_back(event);
    return 0;
}

s32 Neighborhood::PassWantFearEventOnLot(const WantFearEvent& event, Neighbor*)
{
    gNgbhStubs.passedOnLot.push_back(event);
    return 0;
}
