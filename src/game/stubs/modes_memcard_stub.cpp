// Stand-in memory-card flow requests (see stubs/modes_memcard_stub.h).
#include "stubs/modes_memcard_stub.h"

// Records each requested kind and echoes it as taken. Results sit in a separate map that Request
// leaves alone, so an earlier result stays until it is changed or Reset.
std::vector<s32>   MemCardFlow::sRequests;
std::map<s32, s32> MemCardFlow::sResults;

s32 MemCardFlow::Request(s32 kind)
{
    sRequests.push_back(kind);
    return kind;
}

s32 MemCardFlow::GetResult(s32 kind)
{
    auto found = sResults.find(kind);
    return found == sResults.end() ? 0 : found->second;
}

void MemCardFlow::Reset()
{
    sRequests.clear();
    sResults.clear();
}
