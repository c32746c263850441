// What the neighbourhood's stand-ins were asked: the house operations, the wants and fears and the house
// objects discarded on load. Tests read and reset it; the stand-ins only append. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "simulator/world/neighborhood.h"

struct NgbhStubRecord {
    std::vector<WantFearEvent> passed;              // PassWantFearEvent
    std::vector<WantFearEvent> passedToHousehold;   // PassWantFearEventToHousehold
    std::vector<WantFearEvent> passedOnLot;         // PassWantFearEventOnLot
    std::vector<s32> discardedHouses;               // HouseRecon::DiscardHouseObjects
    u32              houseOperations = 0;           // LoadHouse, SaveHouse, EvictLot, ReadHouseSummary

    void Reset() { *this = NgbhStubRecord(); }
};

extern NgbhStubRecord gNgbhStubs;
