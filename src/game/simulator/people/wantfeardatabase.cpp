// The want/fear database (see wantfeardatabase.h).
#include "simulator/people/wantfeardatabase.h"

#include "data/e_rbinary.h"
#include "foundation/random.h"
#include "resource/e_resourcesets.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/wantsfears.h"

using namespace WantFearFields;

// Turns a big-endian binary payload into searchable want, category, trigger and icon tables, and
// draws a random new want or fear for a neighbour from them. Data flows from Load through
// LoadPayload, which checks the header and hands the want and icon tables to ReadWants and
// ReadIconSets. The lookups then return pointers straight into the payload, so they stay good only
// while those bytes are alive and no new load has begun. ChooseWantFear sits on top, weighing each
// eligible want with ScoreWantFear and drawing with PickWeighted.
WantFearDatabase* gWantFearDatabase = nullptr;

namespace {

constexpr u32 kVersionShapes = 3;
// Words after the version, and where each field sits among them, by version 1..3.
constexpr u32 kHeaderWords[kVersionShapes] = {6, 8, 10};
enum Field : u32 { kCategoryCount, kWantCount, kReserved, kTriggerCount, kCategoryTable, kWantTable,
                   kDefinitionArray, kTriggerTable, kIconSetCount, kIconTable, kFieldCount };
// Each row maps a field to its word in that version's header, and -1 marks a field the version
// lacks, which is then read as 0. The category table offset is word 3 in version 1, at byte 4 + 12
// = 16, but word 4 in version 2, at byte 20.
constexpr s32 kWordOf[kVersionShapes][kFieldCount] = {
    {0, 1, 2, -1, 3, 4, 5, -1, -1, -1},
    {0, 1, 2, 3, 4, 5, 6, 7, -1, -1},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
};

// True when `count` records of `bytes` each starting at `offset` lie inside a payload of `size` bytes.
bool Fits(u64 offset, u64 count, u64 bytes, u64 size)
{
    // The subtraction runs only once offset <= size is known, so it cannot wrap. With size 100,
    // offset 96 admits one 4-byte record but not two; a count of 0 passes even at offset 100.
    return offset <= size && count * bytes <= size - offset;
}

// Binary search of records sorted by their leading 16-bit id: the index found, or -1.
template <typename RecordAt> s64 Search(u32 count, u16 id, RecordAt recordAt)
{
    // Signed 64-bit bounds let high reach -1, which ends the loop for an empty table or an id
    // below the first one. The records must be in ascending id order.
    s64 low = 0, high = s64(count) - 1;
    while (low <= high) {
        const s64 middle = (low + high) / 2;
        const u16 at = EBE::Read16(recordAt(u32(middle)));
        if (at == id)
            return middle;
        if (at < id)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

} // namespace

s32 PickWeighted(const u32* weights, s32 count)
{
    if (!weights || count <= 0)
        return -1;
    u32 sum = 0;
    for (s32 i = 0; i < count; ++i)
        sum += weights[i];
    if (sum == 0)
        return -1;
    // A sum that wrapped past 32 bits is smaller than the true total, so the walk still ends on an index
    // with a weight.
    u32 r = Random::Below(sum);
    // Walks the weights, taking each off r until r falls inside one. For weights {2, 0, 3} the sum
    // is 5: r of 0 or 1 gives index 0, and 2 to 4 give index 2. A weight of 0 can't be picked
    // because r is unsigned.
    for (s32 i = 0; i < count; ++i) {
        if (r < weights[i])
            return i;
        r -= weights[i];
    }
    return -1;
}

WantFearDatabase::WantFearDatabase()
{
    // Registration comes before loading, so the first database stays the global one even when its
    // load fails. Later databases leave the pointer alone.
    if (!gWantFearDatabase)
        gWantFearDatabase = this;
    Load();
}

WantFearDatabase::WantFearDatabase(const u8* payload, u32 size)
{
    if (!gWantFearDatabase)
        gWantFearDatabase = this;
    LoadPayload(payload, size);
}

WantFearDatabase::~WantFearDatabase()
{
    Clear();
    if (mResource) {
        gBinarySet.Release(mResource, true);
        mResource = nullptr;
    }
    if (gWantFearDatabase == this)
        gWantFearDatabase = nullptr;
}

// Leaves mResource alone on purpose: LoadPayload calls this while the payload it is about to read
// may belong to that resource. Releasing is up to Load and the destructor.
void WantFearDatabase::Clear()
{
    mPayload = nullptr;
    mSize = 0;
    mVersion = 0;
    mCategories = nullptr;
    mCategoryCount = 0;
    mTriggers = nullptr;
    mTriggerCount = 0;
    mWants.clear();
    mIconSets.clear();
}

s32 WantFearDatabase::Load()
{
    // The references into the old payload go before the resource that holds it is released.
    Clear();
    if (mResource) {
        gBinarySet.Release(mResource, true);
        mResource = nullptr;
    }
    // Waited for, so that a load the set queues is not left holding a reference nobody gives back.
    EResource* resource = gBinarySet.GetAndWait(kResourceId);
    mResource = EStorableCast<ERBinary>(resource);
    // A resource of another type still carries the reference taken above, so it is given back
    // here; mResource is null and would not release it later.
    if (resource && !mResource)
        gBinarySet.Release(resource, true);
    if (!mResource || !mResource->data)
        return 0;
    return LoadPayload(mResource->data, mResource->size);
}

s32 WantFearDatabase::LoadPayload(const u8* payload, u32 size)
{
    Clear();
    if (!payload || size < 4)
        return 0;
    const u32 version = EBE::Read32(payload);
    if (version < 1 || version > kVersionShapes || !Fits(4, kHeaderWords[version - 1], 4, size))
        return 0;
    u32 header[kFieldCount] = {};
    for (u32 field = 0; field < kFieldCount; ++field) {
        const s32 word = kWordOf[version - 1][field];
        header[field] = word < 0 ? 0 : EBE::Read32(payload + 4 + 4 * u32(word));
    }
    // Tables a version lacks have offset 0 and count 0 and pass. The definition array has no
    // length in the header, so ReadWants checks its range want by want.
    if (!Fits(header[kCategoryTable], header[kCategoryCount], kCategoryBytes, size) ||
        !Fits(header[kWantTable], header[kWantCount], 4, size) ||
        !Fits(header[kTriggerTable], header[kTriggerCount], kTriggerBytes, size) ||
        !Fits(header[kIconTable], header[kIconSetCount], kIconSetBytes, size))
        return 0;
    // Set ahead of the two readers, which address and check everything through mPayload and mSize.
    // If either fails, Clear also drops the entries it had already added.
    mPayload = payload;
    mSize = size;
    if (!ReadWants(header[kWantCount], header[kWantTable], header[kDefinitionArray]) ||
        !ReadIconSets(header[kIconSetCount], header[kIconTable])) {
        Clear();
        return 0;
    }
    mVersion = version;
    mCategories = payload + header[kCategoryTable];
    mCategoryCount = header[kCategoryCount];
    mTriggers = payload + header[kTriggerTable];
    mTriggerCount = header[kTriggerCount];
    return 1;
}

bool WantFearDatabase::ReadWants(u32 count, u64 tableOffset, u64 definitionsOffset)
{
    mWants.reserve(count);
    for (u32 i = 0; i < count; ++i) {
        const u64 at = EBE::Read32(mPayload + tableOffset + 4ull * i);
        if (!Fits(at, 1, kWantBytes, mSize))
            return false;
        Want want{};
        want.record = mPayload + at;
        want.definitionCount = WantDefinitionCount(want.record);
        const u64 first = definitionsOffset + u64(WantFirstDefinition(want.record)) * kDefinitionBytes;
        if (!Fits(first, want.definitionCount, kDefinitionBytes, mSize))
            return false;
        // Null definitions mark a want without any; ChooseWantFear tests for this before reading
        // the first definition.
        want.definitions = want.definitionCount != 0 ? mPayload + first : nullptr;
        // The follow-up list is as long as the definitions reach into it.
        u64 listLength = 0;
        // The list's length is the furthest end any definition reaches. One starting at 2 with 3
        // follow-ups ends at 5, another starting at 0 with 4 ends at 4, so the length is 5. Zero
        // or negative counts add nothing.
        for (u32 k = 0; k < want.definitionCount; ++k) {
            const u8* definition = want.definitions + u64(k) * kDefinitionBytes;
            const s16 followUps = DefinitionFollowUpCount(definition);
            if (followUps > 0 && u64(DefinitionFirstFollowUp(definition)) + u64(followUps) > listLength)
                listLength = u64(DefinitionFirstFollowUp(definition)) + u64(followUps);
        }
        if (listLength != 0) {
            const u64 list = WantFollowUpOffset(want.record);
            if (!Fits(list, listLength, 2, mSize))
                return false;
            want.followUps = mPayload + list;
            want.followUpCount = u32(listLength);
            for (u32 n = 0; n < want.followUpCount; ++n)
                if (EBE::Read16(want.followUps + 2ull * n) >= want.definitionCount)
                    return false;
        }
        mWants.push_back(want);
    }
    return true;
}

bool WantFearDatabase::ReadIconSets(u32 count, u64 tableOffset)
{
    mIconSets.reserve(count);
    for (u32 i = 0; i < count; ++i) {
        const u8* record = mPayload + tableOffset + u64(i) * kIconSetBytes;
        // The entries pointer stays null until the range check below has passed.
        IconSet set{s32(EBE::Read32(record)), nullptr, EBE::Read32(record + 4)};
        const u64 entries = EBE::Read32(record + 8);
        if (!Fits(entries, set.count, kIconEntryBytes, mSize))
            return false;
        set.entries = set.count != 0 ? mPayload + entries : nullptr;
        mIconSets.push_back(set);
    }
    return true;
}

const u8* WantFearDatabase::FindCategory(u16 id) const
{
    const s64 i = Search(mCategoryCount, id, [this](u32 n) { return mCategories + u64(n) * kCategoryBytes; });
    return i < 0 ? nullptr : mCategories + u64(i) * kCategoryBytes;
}

const u8* WantFearDatabase::FindWant(u16 id) const
{
    const s64 i = Search(u32(mWants.size()), id, [this](u32 n) { return mWants[n].record; });
    return i < 0 ? nullptr : mWants[size_t(i)].record;
}

const u8* WantFearDatabase::FindByTrigger(u16 wantId) const
{
    // A linear scan, so triggers need no sorting and the earliest match in the table wins.
    for (u32 i = 0; i < mTriggerCount; ++i) {
        const u8* trigger = mTriggers + u64(i) * kTriggerBytes;
        if (EBE::Read16(trigger) == wantId)
            return trigger;
    }
    return nullptr;
}

u32 WantFearDatabase::GetTargetIcon(s32 placeholderType, u16 target) const
{
    for (const IconSet& set : mIconSets) {
        if (set.placeholderType != placeholderType)
            continue;
        for (u32 i = 0; i < set.count; ++i) {
            const u8* entry = set.entries + u64(i) * kIconEntryBytes;
            // Stored targets are signed and compared as 16-bit patterns, so a stored -1 matches
            // target 65535.
            if (u16(EBE::ReadS16(entry)) == target)
                return EBE::Read32(entry + 4);
        }
        // The first set of a placeholder type decides; a miss in it does not go on to later sets.
        return 0;
    }
    return 0;
}

const u8* WantFearDatabase::GetWantAt(u32 index) const
{
    return index < mWants.size() ? mWants[index].record : nullptr;
}

const WantFearDatabase::Want* WantFearDatabase::WantOf(const u8* record) const
{
    if (!record)
        return nullptr;
    // Finds the want by id, then insists on the very same record address, so a record from another
    // payload yields null even when its id exists here.
    const s64 i = Search(u32(mWants.size()), WantId(record), [this](u32 n) { return mWants[n].record; });
    return i >= 0 && mWants[size_t(i)].record == record ? &mWants[size_t(i)] : nullptr;
}

const u8* WantFearDatabase::GetDefinition(const u8* record, s32 k) const
{
    const Want* want = WantOf(record);
    if (!want || k < 0 || u32(k) >= want->definitionCount)
        return nullptr;
    return want->definitions + u64(k) * kDefinitionBytes;
}

u32 WantFearDatabase::GetDefinitionCount(const u8* record) const
{
    const Want* want = WantOf(record);
    return want ? want->definitionCount : 0;
}

s32 WantFearDatabase::GetFollowUp(const u8* record, u32 position) const
{
    const Want* want = WantOf(record);
    if (!want || position >= want->followUpCount)
        return -1;
    // Loading has checked this number against the want's definition count, so it can go straight
    // to GetDefinition, which also turns the -1 above into null.
    return EBE::Read16(want->followUps + 2ull * position);
}

s32 WantFearDatabase::IndexOfDefinition(const u8* record, const u8* definition) const
{
    const Want* want = WantOf(record);
    if (!want || !definition || definition < want->definitions ||
        definition >= want->definitions + u64(want->definitionCount) * kDefinitionBytes)
        return -1;
    // The pointer must sit exactly on a record start: 64 bytes in is definition 2, while 40 bytes
    // in gives -1.
    const u64 distance = u64(definition - want->definitions);
    return distance % kDefinitionBytes == 0 ? s32(distance / kDefinitionBytes) : -1;
}

const u8* WantFearDatabase::GetCategoryOf(const u8* definition) const
{
    return definition ? FindCategory(DefinitionCategory(definition)) : nullptr;
}

WantFear WantFearDatabase::ChooseWantFear(Neighbor& neighbor, bool fears) const
{
    // One weight per want at the same index; those skipped below keep 0 and can't be drawn.
    std::vector<u32> weights(mWants.size(), 0);
    for (size_t i = 0; i < mWants.size(); ++i) {
        const Want& want = mWants[i];
        if ((WantFlags(want.record) & 1) || !want.definitions)
            continue;
        const u8* category = GetCategoryOf(want.definitions);
        // The category of the want's first definition decides its side, and a want whose category
        // is missing counts as a want, not a fear.
        const bool fear = category && CategoryKind(category) == WantFear::kKindFear;
        if (fear != fears)
            continue;
        weights[i] = ScoreWantFear(neighbor, DefinitionWeightRecord(want.definitions), 0);
    }
    // Candidates are tested only once drawn. A rejected one gets weight 0 and the draw repeats
    // over the rest: {2, 0, 3} with index 2 rejected becomes {2, 0, 0}, so index 0 comes next.
    // Each rejection removes one want, so the loop ends with an accepted one or an empty result.
    for (;;) {
        const s32 i = PickWeighted(weights.data(), s32(weights.size()));
        if (i < 0)
            return WantFear();
        WantFear candidate;
        candidate.Init(WantId(mWants[size_t(i)].record), 0, mWants[size_t(i)].definitions, 0);
        if (neighbor.FindWantFear(candidate) != -1 || !candidate.IsValidFor(neighbor, true)) {
            weights[size_t(i)] = 0;
            continue;
        }
        candidate.InitCount();
        return candidate;
    }
}
