// Stand-in memory-card manager (replaced by the memory-card work).
#include "e_ngcmemorycard.h"

#include "e_stubtrace.h"

int ENgcMemoryCard::sInitResult = 1;
s32 ENgcMemoryCard::sBusyCount;

int ENgcMemoryCard::Init()
{
    EStubTrace("card Init");
    return sInitResult;
}

s32 ENgcMemoryCard::GetBusyCount() { return sBusyCount; }
