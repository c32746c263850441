// Stand-ins of the game shell for the save-game layer (see stubs/save_gameshell_stub.h).
#include "stubs/save_gameshell_stub.h"

#include <cstring>

#include "memory/e_heap.h"

namespace {

u32 sLoadSuppress = 0;
u8  sRecords[UIUserData::kRecordCount][UIUserData::kRecordSize];

// The record of an entry tag; null for a tag outside the row.
u8* RecordOfTag(u32 tag)
{
    return tag >= UIUserData::kFirstTag ? UIUserData::Record(tag - UIUserData::kFirstTag) : nullptr;
}

void Save(u32 tag, NghUserDataInfo& info)
{
    UIUserData::gCalls.saved.push_back(tag);
    info = NghUserDataInfo{0, nullptr};
    const u8* record = RecordOfTag(tag);
    if (!record)
        return;
    u8* copy = static_cast<u8*>(EHeap::GetMainHeap()->Alloc(UIUserData::kRecordSize, 0));
    if (!copy)
        return;
    std::memcpy(copy, record, UIUserData::kRecordSize);
    info = NghUserDataInfo{UIUserData::kRecordSize, copy};
}

void Load(u32 tag, NghUserDataInfo& info)
{
    UIUserData::gCalls.loaded.push_back(tag);
    UIUserData::gCalls.loadedSizes.push_back(info.size);
    u8* record = RecordOfTag(tag);
    if (!record || !info.data)
        return;
    // What was read from the card may be any size: never more than the record takes.
    std::memcpy(record, info.data, info.size < UIUserData::kRecordSize ? info.size : UIUserData::kRecordSize);
}

void Release(u32 tag, NghUserDataInfo& info)
{
    UIUserData::gCalls.released.push_back(tag);
    EHeap::GetMainHeap()->Free(info.data);
    info = NghUserDataInfo{0, nullptr};
}

} // namespace

u32  GetApplicationLoadSuppress() { return sLoadSuppress; }
void SetApplicationLoadSuppress(u32 on) { sLoadSuppress = on; }

namespace UIUserData {

Calls gCalls;

NghUserDataHandler Handler() { return NghUserDataHandler{kRowTag, &Save, &Load, &Release}; }

u8* Record(u32 index) { return index < kRecordCount ? sRecords[index] : nullptr; }

void Reset()
{
    std::memset(sRecords, 0, sizeof sRecords);
    gCalls = Calls();
}

} // namespace UIUserData
