// The event-tree table of an object type (see typeattributes.h).
#include "simulator/objects/typeattributes.h"

#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/objecttype.h"

s16 TypeAttributes::Get(u32 entry) const
{
    if (entry >= kEntries || !mType)
        return 0;
    const ObjectFunctionTable* table = mType->GetFunctionTable();
    if (!table)
        return 0;
    // A table found in the type's file answers for itself; without one the type has the default events.
    if (table->GetFoundRecord())
        return table->GetFirstTree(entry);
    if (entry == kMainTree)
        return kDefaultMainTree;
    if (entry == kMainTree + 1)
        return kDefaultAfterLoadTree;
    return 0;
}
