// Named resources (see namedresource.h).
#include "simulator/objectdata/namedresource.h"

bool NamedResource::CopyName(char* out, u32 capacity) const
{
    if (!out || capacity == 0 || mName[0] == '\0')
        return false;
    u32 n = 0;
    // The test on n + 1 leaves room for the terminator: with capacity 4, "chair" is copied as
    // "cha".
    for (; mName[n] != '\0' && n + 1 < capacity; ++n)
        out[n] = mName[n];
    out[n] = '\0';
    return true;
}

void NamedResource::SetName(const char* name)
{
    u32 n = 0;
    // A null name ends the loop at once, leaving n at 0 and the name empty.
    for (; name && name[n] != '\0' && n + 1 < kNameCapacity; ++n)
        mName[n] = name[n];
    mName[n] = '\0';
}
