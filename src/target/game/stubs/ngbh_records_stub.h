// What the neighbourhood's stand-ins were asked: the wants and fears. Tests read and reset it; the
// stand-ins only append. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "simulator/world/neighborhood.h"

struct NgbhStubRecord {
    std::vector<WantFearEvent> passed;              // PassWantFearEvent
    std::vector<WantFearEvent> passedToHousehold;   // PassWantFearEventToHousehold
    std::vector<WantFearEvent> passedOnLot;         // PassWantFearEventOnLot

    void Reset() { *this = NgbhStubRecord(); }
};

extern NgbhStubRecord gNgbhStubs;
