// Provisional behaviour of the generic object's multi-tile parts.
//
// These operations keep what the world's callers and tests relied on until the multi-tile groups are built:
// most do nothing or the least that keeps the object consistent. Each is replaced where the real behaviour
// is built.
#include <cstring>

#include "simulator/core/tilelocation.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"

// ---- Rooms, tiles, eviction and forgotten objects ------------------------------------------------------

void WorldObjectImpl::RefreshAgainstRooms() {}

void WorldObjectImpl::RefreshTile() {}

s32 WorldObjectImpl::GetEvictionRule() { return kEvictionOther; }

void WorldObjectImpl::ForgetObject(s16 id)
{
    // The awaited object may be the one that went: its address must not be used again.
    if (mAwaited && id != 0 && id == mAwaitedId) {
        mAwaited = nullptr;
        EndWait();
    }
}

void WorldObjectImpl::ReplaceAttributes(s32 count)
{
    delete[] mAttributes;
    mAttributeCount = count > 0 ? count : 0;
    mAttributes = new s16[size_t(mAttributeCount > 0 ? mAttributeCount : 1)]();
}
