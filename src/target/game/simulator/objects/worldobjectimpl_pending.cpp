// Provisional behaviour of the generic object's multi-tile parts and saved record.
//
// These operations keep what the world's callers and tests relied on until the multi-tile groups and the
// full saved record are built: most do nothing or the least that keeps the object consistent, and the saved
// record is the short provisional one below. Each is replaced where the real behaviour is built.
#include <cstring>

#include "simulator/core/recon.h"
#include "simulator/core/tilelocation.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"
#include "stubs/objm_people_stub.h"

namespace {
constexpr s32 kFieldHolder = 26;
} // namespace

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

void WorldObjectImpl::RequestGameEvent(u32, s32) {}

void WorldObjectImpl::ExpandTokens(RefWString&, StackFrame*, s16*, ObjectType**, bool) {}

// ---- Saved record -------------------------------------------------------------------------------------

// The provisional record: the fine position as two 16-bit values (first, then second), the level as one
// byte and data field 26.
void WorldObjectImpl::Stream(Recon* stream, s32, bool)
{
    s16 fine[2] = {s16(mPosition.first), s16(mPosition.second)};
    stream->StreamShorts(fine, 2);
    mPosition.first = fine[0];
    mPosition.second = fine[1];
    u8 level = u8(mLevel);
    stream->StreamBytes(&level, 1);
    mLevel = level;
    s16 holder = GetObjectData(kFieldHolder);
    stream->StreamShorts(&holder, 1);
    SetObjectData(kFieldHolder, holder);
}

void WorldObjectImpl::StreamContainerSlots(Recon*, s32) {}

void WorldObjectImpl::StreamPosition(Recon*, s32) {}
