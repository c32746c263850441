// Provisional behaviour of the generic object's placement, multi-tile parts and saved record.
//
// These operations keep what the world's callers and tests relied on until the object's location and
// placement tests, the multi-tile groups and the full saved record are built: most do nothing or the least that keeps the object consistent (a placement moves the point, a
// rotation turns the direction field, a removal from a holder clears the holder's slot), and the saved
// record is the short provisional one below. Each is replaced where the real behaviour is built.
#include <cstring>

#include "simulator/core/recon.h"
#include "simulator/core/tilelocation.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"
#include "stubs/objm_people_stub.h"

namespace {
constexpr s32 kFieldDirection = 1;
constexpr s32 kFieldSlotIndex = 14;
constexpr s32 kFieldHolder = 26;
constexpr s32 kFieldRotationStep = 23;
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

// ---- Location and placement ---------------------------------------------------------------------------

void WorldObjectImpl::SetPosition(const FinePoint& point, s32 level)
{
    mPosition = point;
    mLevel = level;
}

void WorldObjectImpl::Rotate(s32 steps)
{
    const s16 step = GetObjectData(kFieldRotationStep);
    if (steps == 0 || step == 0)
        return;
    SetObjectData(kFieldDirection, s16((GetObjectData(kFieldDirection) + step * steps) & 7));
}

void WorldObjectImpl::PlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32)
{
    if (container)
        SetPosition(*container->GetPosition(), container->GetLevel());
    else
        SetPosition(point, level);
}

void WorldObjectImpl::PlaceAndNotify(const FinePoint& point, s32 level, WorldObject* container, s32 slot)
{
    PlaceAt(point, level, container, slot);
}

void WorldObjectImpl::RemoveFromWorld() {}

void WorldObjectImpl::NotifyAndRemove(bool) { RemoveFromWorld(); }

bool WorldObjectImpl::CanPlaceAt(const FinePoint&, s32, WorldObject*, s32) { return true; }

bool WorldObjectImpl::CanPlaceOnTile(const FinePoint&, s32, WorldObject*, s32) { return true; }

bool WorldObjectImpl::CanPickUp() { return true; }

bool WorldObjectImpl::CanSell() { return true; }

bool WorldObjectImpl::CheckPlacementLimits(const LocationRecord&, s32) { return true; }

bool WorldObjectImpl::FindFreeTileNear(const FreeTileSearch&, FinePoint*) { return false; }

void WorldObjectImpl::ComputeFootprint(const FinePoint& point, FineRect* out)
{
    const s32 half = GetFootprintSize() / 2;
    out->firstMax = point.first + half;
    out->secondMax = point.second + half;
    out->firstMin = point.first - half;
    out->secondMin = point.second - half;
}

f32 WorldObjectImpl::GetSlotHeight(s32) { return 0.0f; }

s16 WorldObjectImpl::GetContainerSlotIndex() const
{
    const s16 index = GetObjectData(kFieldSlotIndex);
    return index > 0 ? s16(index - 1) : s16(-1);
}

void WorldObjectImpl::GetLocationFields(FinePoint* point, s32* level, s16* slot, u32* containerHandle, s32* onFloor)
{
    *point = mPosition;
    *level = mLevel;
    *slot = GetContainerSlotIndex();
    *containerHandle = u32(u16(GetContainerId()));
    *onFloor = IsInContainer() || !gRoomManager ? 0 : !gRoomManager->IsOutsideLot(TileLocation(
                                                          FineToTile(mPosition.second), FineToTile(mPosition.first), 1));
}

u16 WorldObjectImpl::GetRoomAtFinePoint(const FinePoint& point, s32 level)
{
    const TileLocation tile(FineToTile(point.second), FineToTile(point.first), level);
    if (!gRoomManager || gRoomManager->IsOutsideLot(tile))
        return RoomManager::kNoRoom;
    return gRoomManager->GetRoomOfTile(tile);
}

void WorldObjectImpl::Detach()
{
    const s16 holder = GetObjectData(kFieldHolder);
    if (WorldObjectImpl* container = holder != 0 ? FindObjectById(holder) : nullptr) {
        for (ContainerSlot& slot : container->mContainerSlots)
            if (slot.occupant == mId)
                slot.occupant = 0;
    } else if (mOwner) {
        TileLocation tile;
        GetTileLocation(&tile);
        if (mOwner->GetTileObjectId(tile) == mId)
            mOwner->SetTileObjectId(tile, 0);
    }
    SetObjectData(kFieldHolder, 0);
    SetObjectData(kFieldSlotIndex, -1);
}

void WorldObjectImpl::GetOwnLocation(LocationRecord* out)
{
    const s16 holder = GetObjectData(kFieldHolder);
    out->container = holder != 0 ? FindObjectById(holder) : nullptr;
    TileLocation tile;
    GetTileLocation(&tile);
    out->onFloor = gRoomManager && !gRoomManager->IsOutsideLot(tile) ? 1 : 0;
    out->slot = GetObjectData(kFieldSlotIndex);
    out->point = mPosition;
    out->level = mLevel;
}

void WorldObjectImpl::Attach(const LocationRecord& record)
{
    Detach();
    if (record.container) {
        if (record.slot >= 0 && size_t(record.slot) < record.container->mContainerSlots.size())
            record.container->mContainerSlots[size_t(record.slot)].occupant = mId;
        SetObjectData(kFieldSlotIndex, s16(record.slot));
        SetObjectData(kFieldHolder, record.container->GetObjectId());
        mLevel = record.level;
    } else if (record.onFloor != 0) {
        if (mOwner)
            mOwner->SetTileObjectId(TileLocation(FineToTile(record.point.second), FineToTile(record.point.first), 1),
                                    mId);
        mLevel = record.level;
    }
}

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
