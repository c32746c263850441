// Stand-in house operations (see simulator/world/houserecon.h).
#include "simulator/world/houserecon.h"

#include "stubs/ngbh_records_stub.h"

void HouseRecon::DiscardHouseObjects(s32 house) { gNgbhStubs.discardedHouses.push_back(house); }
