#include "simulator/objectdata/routingslotset.h"

#include "base/e_endian.h"
#include "foundation/fixedstring.h"

namespace {

RoutingSlotRecord DecodeRecord(const u8* at)
{
    RoutingSlotRecord record;
    record.kind = EBE::ReadS16(at + 0);
    record.slotKind = EBE::ReadS16(at + 2);
    record.flags = EBE::Read32(at + 4);
    record.minimumDistance = EBE::ReadS32(at + 8);
    record.maximumDistance = EBE::ReadS32(at + 12);
    record.optimalDistance = EBE::ReadS32(at + 16);
    record.facing = EBE::ReadS32(at + 20);
    record.selection[0] = EBE::Read16(at + 24);
    record.selection[1] = EBE::Read16(at + 26);
    record.lastWord = EBE::ReadS32(at + 28);
    record.offset[0] = EBE::ReadF32(at + 32);
    record.offset[1] = EBE::ReadF32(at + 36);
    record.height = EBE::ReadF32(at + 40);
    record.balloonPriority = EBE::ReadS32(at + 44);
    record.balloonKind = EBE::ReadS32(at + 48);
    record.balloonScale = EBE::ReadF32(at + 52);
    record.effectId = EBE::Read32(at + 56);
    record.secondaryIconId = EBE::Read32(at + 60);
    return record;
}

} // namespace

bool RoutingSlotSet::Read(const u8* data, u32 size)
{
    mRecords.clear();
    if (!data || size < kHeaderBytes)
        return false;
    const u32 count = EBE::Read32(data);
    // In 64 bits: a count near 2^32 must not wrap round to a small size that the bytes would hold.
    if (u64(count) * kRecordBytes > u64(size - kHeaderBytes))
        return false;
    mRecords.reserve(count);
    for (u32 i = 0; i < count; ++i)
        mRecords.push_back(DecodeRecord(data + kHeaderBytes + u64(i) * kRecordBytes));
    return true;
}

s32 RoutingSlotSet::LoadFrom(ResFile* file, s16 id)
{
    mRecords.clear();
    mName[0] = '\0';
    mKey.Set(ResourceKey::kNoSource, 0);
    if (!file)
        return 0;
    // The data is read in its stored order, named at every access: no byte-order conversion on the way.
    ResourceBlob* blob = file->FindResource(kResourceType, id, nullptr);
    if (!blob || !Read(blob->data, blob->data ? blob->size : 0))
        return 0;
    FixedString name(mName, s32(kNameCapacity));   // cut to 63 characters
    file->GetResourceName(blob, name);
    mKey.id = u16(id);
    return 1;
}
