/*
 * Packs two flag bits per unlockable item into one word array and ties the items of kind 5 to
 * score thresholds taken from the object data. The flag readers and writers go through Locate,
 * which turns a kind and an index into a word and a bit and refuses whatever is out of range. All
 * registries share one threshold table, which has to be loaded before UnlockByValue can unlock
 * anything. A flag belongs to a table position, not to a type id, so the order of the loaded
 * records gives saved flags their meaning.
 */
#include "simulator/world/unlockregistry.h"

#include "data/e_quickdata.h"
#include "e_application.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/recon.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/prepareddata.h"
#include "text/e_crc.h"
#include "ui/base/hudlink.h"

namespace {

// firstWord counts 16-bit words and capacity counts items of two bits, so a kind fills capacity /
// 8 words: kind 1 with 208 items takes 26 words, 31 to 56. The ranges must not overlap, and moving
// one changes what existing saves mean.
struct KindLayout {
    s32 capacity;
    u32 firstWord;
};

constexpr KindLayout kLayouts[UnlockRegistry::kKinds] = {
    {32, 0}, {208, 31}, {24, 4}, {32, 7}, {32, 11}, {128, 15},
};

// The quick data of the objects and the record size of its "ResFile" element.
constexpr const char* kObjectsQuickData = "KinsObjects";
constexpr const char* kResFileElement = "ResFile";
constexpr u32 kDefinitionsWord = 0;   // a ResFile record's counted array of definition addresses

UnlockRegistry::TableEntry sTable[UnlockRegistry::kTableEntries];
u32 sTableCount = 0;

// GetTableEntry returns a reference, so an index outside the table needs an object that outlives
// the call.
const UnlockRegistry::TableEntry kNoEntry;

} // namespace

UnlockRegistry::UnlockRegistry() { Clear(); }

UnlockRegistry::~UnlockRegistry() = default;

bool UnlockRegistry::Locate(s32 kind, s32 index, u32* word, u32* bit)
{
    if (kind < 0 || kind >= kKinds || index < 0 || index >= kLayouts[kind].capacity)
        return false;
    // Kind 5, index 9 gives 15 * 16 + 18 = 258, which is word 16, bit 2. The sum is always even,
    // so the new flag at bit + 1 stays within the same word.
    const u32 absolute = kLayouts[kind].firstWord * 16 + 2 * u32(index);
    *word = absolute / 16;
    *bit = absolute % 16;
    return true;
}

u32 UnlockRegistry::TestBit(s32 kind, s32 index, u32 offset) const
{
    u32 word = 0, bit = 0;
    if (!Locate(kind, index, &word, &bit))
        return 0;
    return (mWords[word] >> (bit + offset)) & 1u;
}

void UnlockRegistry::ChangeBit(s32 kind, s32 index, u32 offset, u32 on)
{
    u32 word = 0, bit = 0;
    if (!Locate(kind, index, &word, &bit))
        return;
    const u16 mask = u16(1u << (bit + offset));
    mWords[word] = on ? u16(mWords[word] | mask) : u16(mWords[word] & ~mask);
}

s32 UnlockRegistry::IndexOfId(u32 id) const
{
    for (s32 i = 0; i < Capacity(kTableKind); ++i)
        if (sTable[i].id == id)
            return i;
    return -1;
}

void UnlockRegistry::Clear()
{
    for (u16& word : mWords)
        word = 0;
}

s32 UnlockRegistry::Capacity(s32 kind) const { return kind >= 0 && kind < kKinds ? kLayouts[kind].capacity : 0; }

s32 UnlockRegistry::CountUnlocked(s32 kind) const
{
    s32 count = 0;
    for (s32 i = 0; i < Capacity(kind); ++i)
        count += s32(IsUnlocked(kind, i));
    return count;
}

u32 UnlockRegistry::IsUnlocked(s32 kind, s32 index) const { return TestBit(kind, index, 0); }

void UnlockRegistry::Unlock(s32 kind, s32 index)
{
    u32 word = 0, bit = 0;
    // Only the range check is wanted here; ChangeBit and SetNew locate their bits again.
    if (!Locate(kind, index, &word, &bit))
        return;
    ChangeBit(kind, index, 0, 1);
    SetNew(kind, index, 1);
}

void UnlockRegistry::UnlockByValue(s32 value)
{
    // The score counts in hundreds. Kept as 16 bits it wrapped from 3276800 on and unlocked nothing; clamped,
    // every threshold a 16-bit field can hold stays reachable.
    s32 hundreds = value / 100;
    if (hundreds > 32767)
        hundreds = 32767;
    if (hundreds < -32768)
        hundreds = -32768;
    s32 last = -1;
    for (s32 i = 0; i < Capacity(kTableKind); ++i) {
        const s16 threshold = sTable[i].threshold;
        // Threshold 0 marks an unused entry; without that test a score of 0 or more would unlock
        // it. Items already unlocked are skipped so that Unlock does not mark them new again. A
        // value of 2599 gives 25 hundreds and reaches a threshold of 25 but not 26.
        if (threshold != 0 && hundreds >= threshold && !IsUnlocked(kTableKind, i)) {
            Unlock(kTableKind, i);
            last = i;
        }
    }
    // The HUD is the Application thread's; a call from another thread changes only the flags.
    if (last >= 0 && gApplication && gApplication->IsCurrent() && gHUDLink)
        gHUDLink->RequestNotice(kNoticeKind, last);
}

u32 UnlockRegistry::IsNew(s32 kind, s32 index) const { return TestBit(kind, index, 1); }

void UnlockRegistry::SetNew(s32 kind, s32 index, u32 flag) { ChangeBit(kind, index, 1, flag != 0); }

void UnlockRegistry::Stream(Recon& recon, u32 version)
{
    if (version > kLastOldVersion) {
        recon.StreamShorts(mWords, kWords);
        return;
    }
    // The older layout means nothing now: its words pass through the stream and every flag starts at 0.
    recon.StreamShorts(mWords, kOldWords);
    // The old words were read into mWords itself, so they are wiped once the stream has moved past
    // them.
    Clear();
}

void UnlockRegistry::LoadResFileTable()
{
    u32 filled = 0;
    EResource* resource = gQuickDataSet.GetAndWait(ECrc32::OfIdentifier(kObjectsQuickData));
    const ERQuickData* objects = EStorableCast<ERQuickData>(resource);
    const u8* element = objects ? objects->FindElement(kResFileElement) : nullptr;
    EQuickElement records;
    if (element && objects->GetElement(element, &records) && records.data && records.recordSize >= 4) {
        const PreparedData prepared = PreparedData::Of(objects);
        // Entries are numbered by filled, not by r: a record without a definition of positive cost
        // takes no place, so the table has no gaps.
        for (u32 r = 0; r < records.count && filled < kTableEntries; ++r) {
            const u8* record = records.data + u64(r) * records.recordSize;
            // The record's definitions, in order: the first with a positive unlock cost names the item.
            const PreparedArray definitions = prepared.FollowArray(record + kDefinitionsWord, 4);
            for (u32 d = 0; d < definitions.count; ++d) {
                const u8* definition = prepared.Follow(definitions.At(d), Objd::kBytes);
                const s16 threshold = Objd::Field16(definition, Objd::kUnlockCost);
                if (definition && threshold > 0) {
                    sTable[filled].id = Objd::Field32(definition, Objd::kTypeId);
                    sTable[filled].threshold = threshold;
                    ++filled;
                    break;
                }
            }
        }
    }
    if (resource)
        resource->Release();
    // Also reached when the quick data is absent: filled is then 0 and the whole table is emptied.
    sTableCount = filled;
    for (u32 i = filled; i < kTableEntries; ++i)
        sTable[i] = TableEntry();
}

const UnlockRegistry::TableEntry& UnlockRegistry::GetTableEntry(u32 index)
{
    return index < kTableEntries ? sTable[index] : kNoEntry;
}

u32 UnlockRegistry::GetTableCount() { return sTableCount; }

void UnlockRegistry::ForgetResFileTable()
{
    sTableCount = 0;
    for (TableEntry& entry : sTable)
        entry = TableEntry();
}
