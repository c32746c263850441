// Register and constant references (see JotSlotValue.h).
#include "JotSlotValue.h"

#include "JotMemoryPool.h"

void* JotSlotValue::operator new(std::size_t size) { return JotPoolAlloc(u32(size)); }
void  JotSlotValue::operator delete(void* p, std::size_t size) { JotPoolFree(p, u32(size)); }
