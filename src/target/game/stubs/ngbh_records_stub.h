// What the neighbourhood's stand-ins were asked: the house operations and the house objects discarded on
// load. Tests read and reset it; the stand-ins only append. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "simulator/world/neighborhood.h"

struct NgbhStubRecord {
    std::vector<s32> discardedHouses;               // HouseRecon::DiscardHouseObjects
    u32              houseOperations = 0;           // LoadHouse, SaveHouse, EvictLot, ReadHouseSummary

    void Reset() { *this = NgbhStubRecord(); }
};

extern NgbhStubRecord gNgbhStubs;
