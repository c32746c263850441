// Stand-in for the house operations the neighbourhood's load calls: marking the discardable objects of a
// house in its 'DUMP' chunk when an empty scenario family leaves lot 13..16.
//
// Until the house operations are built, the stand-in (stubs/ngbh_houserecon_stub.cpp) only records the
// houses it is given (stubs/ngbh_records_stub.h). Application thread only.
#pragma once

#include "base/e_types.h"

namespace HouseRecon {
void DiscardHouseObjects(s32 house);   // houses 1..16
} // namespace HouseRecon
