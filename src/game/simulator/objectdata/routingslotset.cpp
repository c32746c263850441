// The 'SLOT' routing-slot set (see routingslotset.h).
#include "simulator/objectdata/routingslotset.h"

#include <algorithm>

#include "foundation/fixedstring.h"
#include "simulator/core/reconlist.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/quickdataresfile.h"

namespace {

ResFile* FileOfSource(u32 source)
{
    return gObjectDatabase && source != ResourceKey::kNoSource ? gObjectDatabase->GetResFile(s32(source)) : nullptr;
}

} // namespace

void RoutingSlotSet::Stream(Recon& recon, u32 version)
{
    // The clamped version picks both the smallest record size and the record layout, so the count
    // check and the reader agree. A stored version of 12 is handled as 10 in both places.
    const u32 v = std::min(version, SlotRecord::kCurrentVersion);
    if (!StreamList(recon, mRecords, SlotRecord::MinStreamBytes(v),
                    [v](Recon& r, SlotRecord& record) { record.Stream(r, v); }))
        mRecords.clear();
}

bool RoutingSlotSet::ReadBlob(const ResourceBlob& blob)
{
    mRecords.clear();
    // ReadInto answers 0 on success. Any other answer may leave some records already read, so they
    // are dropped again.
    if (ReconBlob::ReadInto(*this, blob, nullptr) != 0) {
        mRecords.clear();
        return false;
    }
    return true;
}

s32 RoutingSlotSet::Take(ResFile* file, ResourceBlob* blob)
{
    mRecords.clear();
    mName[0] = '\0';
    if (!blob || !ReadBlob(*blob))
        return 0;
    FixedString name(mName, s32(kNameCapacity));   // cut to 63 characters
    file->GetResourceName(blob, name);
    s16 id = 0;
    // After a load by position this is where the key learns its id; if the lookup fails, the
    // earlier id stays.
    if (file->GetResourceId(blob, id) == 0)
        mKey.id = u16(id);
    return 1;
}

s32 RoutingSlotSet::LoadFrom(ResFile* file, s16 id)
{
    // The id is stored before the file is checked, so the key names the requested resource even
    // when the load fails.
    mKey.id = u16(id);
    if (!file) {
        mRecords.clear();
        return 0;
    }
    return Take(file, file->FindResource(kResourceType, id, &ReconBlob::SwapHeaderOnLoad));
}

s32 RoutingSlotSet::LoadFromPosition(ResFile* file, s32 position)
{
    if (!file || position < 1) {
        mRecords.clear();
        return 0;
    }
    return Take(file, file->GetResourceAt(kResourceType, position, &ReconBlob::SwapHeaderOnLoad));
}

s32 RoutingSlotSet::LoadKey(const ResourceKey& key)
{
    mKey = key;
    // The id passes through s16 and LoadFrom turns it back: 40000 becomes -25536 and then 40000
    // again.
    return LoadFrom(FileOfSource(key.source), s16(key.id));
}

s32 RoutingSlotSet::LoadByIndex(u32 source, s32 index)
{
    // Source and index are remembered before the load, so Reload can repeat a request that failed.
    mIndexSource = source;
    mIndex = index;
    mKey.source = source;
    return LoadFromPosition(FileOfSource(source), index);
}

// Without an earlier LoadByIndex at position 1 or higher this answers 0 and leaves the records
// alone.
s32 RoutingSlotSet::Reload() { return mIndex >= 1 ? LoadByIndex(mIndexSource, mIndex) : 0; }

s32 RoutingSlotSet::SaveTo(ResFile& file)
{
    // SaveAsResource reports success as 0, which is turned into this class's 1.
    return ReconBlob::SaveAsResource(*this, SlotRecord::kCurrentVersion, file, s16(mKey.id)) == 0 ? 1 : 0;
}

s32 RoutingSlotSet::Save()
{
    ResFile* file = FileOfSource(mKey.source);
    return file ? SaveTo(*file) : 0;
}

s32 RoutingSlotSet::AddRecord(const SlotRecord& record)
{
    mRecords.push_back(record);
    return 1;
}

s32 RoutingSlotSet::RemoveRecord(s32 index)
{
    if (index < 0 || index >= GetCount())
        return 0;
    // Later records move down one place, so indexes and pointers obtained from GetRecord before
    // this call no longer hold.
    mRecords.erase(mRecords.begin() + index);
    return 1;
}

// Unchecked in the original; an index outside the list answers null here, so a caller's bad number never
// reads past the records.
const SlotRecord* RoutingSlotSet::GetRecord(s32 index)
{
    return index >= 0 && index < GetCount() ? &mRecords[size_t(index)] : nullptr;
}
