// Stand-in house operations of the neighbourhood: loading, saving and evicting a lot's house and the
// summaries read from it. Until lots and houses are built, each call is counted (stubs/ngbh_records_stub.h)
// and answers as a neighbourhood without houses would: the house operations fail with -1, no summary can be
// read, and a family's worth is its money plus its property value (the worth of a family that does not
// live on the loaded lot).
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "stubs/ngbh_records_stub.h"

s32 Neighborhood::GetFamilyWorth(Family* family)
{
    return family ? family->GetMoney() + family->GetPropertyValue() : 0;
}

s32 Neighborhood::LoadHouse(NghResFile&, s32, u32)
{
    ++gNgbhStubs.houseOperations;
    return -1;
}

s32 Neighborhood::SaveHouse(NghResFile&)
{
    ++gNgbhStubs.houseOperations;
    return -1;
}

s32 Neighborhood::EvictLot(NghResFile&, s32, u32)
{
    ++gNgbhStubs.houseOperations;
    return -1;
}

bool Neighborhood::ReadHouseSummary(NghResFile&, s32& worth, u32& occupied, u32& flag22, u32& empty)
{
    ++gNgbhStubs.houseOperations;
    worth = 0;
    occupied = flag22 = empty = 0;
    return false;
}
