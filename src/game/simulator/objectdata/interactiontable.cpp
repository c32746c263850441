/*
 * Turns a {source, table id} key into interaction objects read in place from prepared data. A
 * successful table load finds the directory record and sizes an empty cache; entry lookups then go
 * through that cache, which wraps an entry in a view on its first request. A view decodes its
 * big-endian fields again on each call and keeps only the motive views it has handed out. Table
 * and view each hold one reference per cached pointer, so callers receive borrowed pointers and
 * add their own reference to keep one. The editable records copy values through the same getters
 * and do not depend on the image afterwards.
 */
#include "simulator/objectdata/interactiontable.h"

#include <bit>

#include "base/e_endian.h"
#include "simulator/objectdata/objectdatabase.h"

namespace {

// Fields of an interaction entry.
constexpr u32 kEntryTestTree = 0;
constexpr u32 kEntrySecondTree = 2;
constexpr u32 kEntryMotives = 4;
constexpr u32 kEntryAttenuation = 8;
constexpr u32 kEntryCode = 12;
constexpr u32 kEntryFlags = 16;
constexpr u32 kEntryId = 20;
constexpr u32 kEntryAutonomy = 22;
constexpr u32 kEntryFollowUp = 24;
constexpr u32 kEntryLinked = 26;
constexpr u32 kEntryName = 28;
constexpr u32 kEntryPacked = 32;

// Fields of a directory record and of a motive record.
constexpr u32 kDirectoryEntries = 0;
constexpr u32 kDirectorySecond = 4;
constexpr u32 kDirectoryId = 6;
constexpr u32 kDirectoryCommonTest = 8;
constexpr u32 kMotiveFirst = 0;
constexpr u32 kMotiveLow = 2;
constexpr u32 kMotiveSpan = 4;
constexpr u32 kMotiveNumber = 6;

// Backs both the shared empty view and a view made from a null record, so the getters never have
// to test their pointer.
constexpr u8 kZeroMotive[MotiveAdView::kRecordBytes] = {};

// The cast to signed matters: a stored 0xFFFF must read as -1, the value that stands for no
// follow-up.
s16 ReadSigned16(const u8* at) { return s16(EBE::Read16(at)); }

// Shared by views and editable records so both invert bit 6 alike: flags 0x40 answer 0 for bit 6,
// flags 0 answer 1.
u32 FlagOf(u32 flags, u32 bit)
{
    if (bit >= Interaction::kFlagBits)
        return 0;
    const u32 set = (flags >> bit) & 1u;
    return bit == Interaction::kFlagAutonomous ? set ^ 1u : set;
}

} // namespace

namespace {
constexpr f32 kStartingAttenuation[3] = {0.002f, 0.02f, 0.1f};   // codes 2, 3 and 4
AttenuationSource gAttenuationSource = nullptr;
} // namespace

void SetAttenuationSource(AttenuationSource source) { gAttenuationSource = source; }

f32 AttenuationFor(u32 isVisitor, u32 code, f32 value)
{
    switch (code) {
    case 0:
        return value;
    case 1:
        return 0.0f;
    case 2:
    case 3:
    case 4:
        // Only codes 2 to 4 arrive here, so code - 2 stays within the three starting values.
        return gAttenuationSource ? gAttenuationSource(isVisitor, code) : kStartingAttenuation[code - 2];
    default:
        return 0.02f;
    }
}

// ---- motive advertisements ----

MotiveAdView::MotiveAdView(const u8* record) : mRecord(record ? record : kZeroMotive) {}

// The permanent wrapper holds a reference of its own, so the releases made by interaction views
// balance their own references and never destroy this object.
MotiveAdView* MotiveAdView::SharedEmpty()
{
    static Permanent<MotiveAdView> sEmpty(kZeroMotive);
    return &sEmpty;
}

s16 MotiveAdView::GetFirst() const { return ReadSigned16(mRecord + kMotiveFirst); }

s16 MotiveAdView::GetLow() const { return ReadSigned16(mRecord + kMotiveLow); }

s16 MotiveAdView::GetSpan() const { return ReadSigned16(mRecord + kMotiveSpan); }

void MotiveAdRecord::CopyFrom(const MotiveAd& other)
{
    mFirst = other.GetFirst();
    mLow = other.GetLow();
    mSpan = other.GetSpan();
}

// ---- interaction views ----

InteractionView::InteractionView(const PreparedData& data, const u8* entry) : mData(data), mEntry(entry), mMotives{}
{
    // Has the shared empty view built before this view is complete. Statics are destroyed in
    // reverse order, so a view of static lifetime still finds it alive when releasing its motives.
    MotiveAdView::SharedEmpty();
}

InteractionView::~InteractionView()
{
    for (MotiveAd*& motive : mMotives)
        if (motive) {
            motive->Release();
            motive = nullptr;
        }
}

s16 InteractionView::GetLinkedIndex() const { return ReadSigned16(mEntry + kEntryLinked); }

s16 InteractionView::GetInteractionId() const { return ReadSigned16(mEntry + kEntryId); }

u32 InteractionView::GetFlag(u32 bit) const { return FlagOf(GetFlags(), bit); }

s16 InteractionView::GetFollowUpId() const { return ReadSigned16(mEntry + kEntryFollowUp); }

// Either sign is enough: bit 7, or a name starting with '!'. The name is resolved only when the
// bit is clear.
u32 InteractionView::IsHidden() const
{
    if ((GetFlags() >> kFlagHidden) & 1u)
        return 1;
    const PreparedWideText name = GetName();
    return name.length > 0 && name.At(0) == u'!' ? 1 : 0;
}

// Records are matched by their stored motive number, not by position, so a table may omit motives
// and list the rest in any order.
const u8* InteractionView::FindMotiveRecord(u32 i) const
{
    const PreparedArray records = mData.FollowArray(mEntry + kEntryMotives, MotiveAdView::kRecordBytes);
    for (u32 r = 0; r < records.count; ++r)
        if (ReadSigned16(records.At(r) + kMotiveNumber) == s32(i))
            return records.At(r);
    return nullptr;
}

// This and the next two getters read the record directly, so asking for a number creates no cached
// motive view.
s16 InteractionView::GetMotiveSpan(u32 i)
{
    const u8* record = i < kMotiveCount ? FindMotiveRecord(i) : nullptr;
    return record ? ReadSigned16(record + kMotiveSpan) : 0;
}

s16 InteractionView::GetMotiveLow(u32 i)
{
    const u8* record = i < kMotiveCount ? FindMotiveRecord(i) : nullptr;
    return record ? ReadSigned16(record + kMotiveLow) : 0;
}

s16 InteractionView::GetMotiveFirst(u32 i)
{
    const u8* record = i < kMotiveCount ? FindMotiveRecord(i) : nullptr;
    return record ? ReadSigned16(record + kMotiveFirst) : 0;
}

MotiveAd* InteractionView::GetMotive(u32 i)
{
    if (i >= kMotiveCount)
        return nullptr;
    if (mMotives[i])
        return mMotives[i];
    const u8* record = FindMotiveRecord(i);
    MotiveAd* motive;
    // An absent record and an all-zero one end in the same shared object, which spares an
    // allocation for each motive that advertises nothing.
    if (!record || (ReadSigned16(record + kMotiveFirst) == 0 && ReadSigned16(record + kMotiveLow) == 0 &&
                    ReadSigned16(record + kMotiveSpan) == 0))
        motive = MotiveAdView::SharedEmpty();
    else
        motive = new MotiveAdView(record);
    // This is the cache's reference, given back in the destructor; the shared empty view is
    // counted the same way, so the release there needs no special case.
    motive->AddRef();
    mMotives[i] = motive;
    return motive;
}

s16 InteractionView::GetSecondTree() const { return ReadSigned16(mEntry + kEntrySecondTree); }

s16 InteractionView::GetTestTree() const { return ReadSigned16(mEntry + kEntryTestTree); }

// The upper half of the word is dropped: 0x00010003 answers code 3.
u16 InteractionView::GetAttenuationCode() const { return u16(EBE::Read32(mEntry + kEntryCode)); }

// Reinterprets the bits rather than converting the number: 0x3F800000 reads as 1.0.
f32 InteractionView::GetAttenuationValue() const { return std::bit_cast<f32>(EBE::Read32(mEntry + kEntryAttenuation)); }

s16 InteractionView::GetAutonomy() const { return ReadSigned16(mEntry + kEntryAutonomy); }

PreparedWideText InteractionView::GetName() const
{
    // The name word names a wide string representation whose first word names the text.
    const u8* representation = mData.Follow(mEntry + kEntryName, 4);
    return representation ? mData.WideTextValue(mData.Word(representation)) : PreparedWideText();
}

// A packed value of 0x5A gives a = 10 and b = 5; a null output is skipped.
void InteractionView::GetPackedPair(u32* a, u32* b) const
{
    const u32 packed = EBE::Read32(mEntry + kEntryPacked);
    if (a)
        *a = packed & 0xFu;
    if (b)
        *b = (packed >> 4) & 0xFu;
}

void InteractionView::GetPackedQuad(u32* a, u32* b, u32* c, u32* d) const
{
    const u32 packed = EBE::Read32(mEntry + kEntryPacked);
    u32* outs[4] = {a, b, c, d};
    // The shifts are 8, 14, 20 and 26, six bits each: packed 0x4100 gives a = 1, b = 1, c = 0 and
    // d = 0.
    for (u32 k = 0; k < 4; ++k)
        if (outs[k])
            *outs[k] = (packed >> (8 + 6 * k)) & 0x3Fu;
}

u32 InteractionView::GetFlags() const { return EBE::Read32(mEntry + kEntryFlags); }

// ---- interaction records ----

InteractionRecord::InteractionRecord() {}

// The source is not const because its motive getter may create and cache views.
void InteractionRecord::CopyFrom(Interaction& other)
{
    mTestTree = other.GetTestTree();
    mSecondTree = other.GetSecondTree();
    const u32 motives = other.CountMotives() < CountMotives() ? other.CountMotives() : CountMotives();
    for (u32 i = 0; i < motives; ++i)
        SetMotive(i, other.GetMotive(i));
    mInteractionId = other.GetInteractionId();
    // Code and value are written straight to the fields; going through the value setter would
    // reset the code to 0.
    mAttenuationCode = other.GetAttenuationCode();
    mAttenuationValue = other.GetAttenuationValue();
    // Bits 16 and above are lost. Bit 12 survives in the raw flags, though the single-flag getter
    // answers 0 for it.
    mFlags = u16(other.GetFlags());
    mFollowUpId = other.GetFollowUpId();
}

// A fresh record has flags 0 and therefore answers 1 for the autonomy bit.
u32 InteractionRecord::GetFlag(u32 bit) const { return bit == kFlagViewOnly ? 0 : FlagOf(mFlags, bit); }

void InteractionRecord::SetFlag(u32 bit, u32 on)
{
    if (bit >= kFlagViewOnly)
        return;
    // The autonomy bit is stored inverted, so that it reads back as it was set.
    const bool set = bit == kFlagAutonomous ? on == 0 : on != 0;
    mFlags = u16(set ? mFlags | (1u << bit) : mFlags & ~(1u << bit));
}

// Copies the three values and keeps no pointer, so the caller's reference is untouched; a null
// motive leaves the old values.
void InteractionRecord::SetMotive(u32 i, MotiveAd* motive)
{
    if (i < kMotiveCount && motive)
        mMotives[i].CopyFrom(*motive);
}

// Code 0 selects the own value, so the value set here takes effect. To use another code, set it
// after the value.
void InteractionRecord::SetAttenuationValue(f32 value)
{
    mAttenuationValue = value;
    mAttenuationCode = 0;
}

// ---- interaction tables ----

InteractionTableView::InteractionTableView() : mRecord(nullptr), mKey{ResourceKey::kNoSource, 0} {}

InteractionTableView::~InteractionTableView() { ReleaseCache(); }

// Drops only the table's references; a view that a caller has referenced lives on. The slots stay,
// emptied.
void InteractionTableView::ReleaseCache()
{
    for (Interaction*& view : mCache)
        if (view) {
            view->Release();
            view = nullptr;
        }
}

s32 InteractionTableView::Load(const ResourceKey& key)
{
    ObjectDatabase* database = gObjectDatabase;
    const u8* resFile = database ? database->GetResFileRecord(s32(key.source)) : nullptr;
    if (!resFile)
        return 0;
    const PreparedData& data = database->GetPrepared();
    const PreparedArray directory = data.FollowArray(resFile + kResFileDirectoryWord, kDirectoryBytes);
    // Directory ids are signed, so the key's id is converted before the search: 0xFFFF looks for
    // -1.
    const s32 found = directory.FindSorted(kDirectoryId, 2, s16(key.id));
    if (found < 0)
        return 0;
    // Comes after the last failure exit, so a failed load keeps the old table, and before the
    // cache is reassigned, which would overwrite the pointers without releasing them.
    ReleaseCache();
    mData = data;
    mRecord = directory.At(u32(found));
    mEntries = data.FollowArray(mRecord + kDirectoryEntries, InteractionView::kEntryBytes);
    // One empty slot per entry keeps cache and entry indices in step; the index check in the entry
    // getter relies on this.
    mCache.assign(mEntries.count, nullptr);
    mKey = key;
    return 1;
}

s16 InteractionTableView::GetTableId() const { return mRecord ? ReadSigned16(mRecord + kDirectoryId) : 0; }

s16 InteractionTableView::GetSecondNumber() const { return mRecord ? ReadSigned16(mRecord + kDirectorySecond) : 0; }

u32 InteractionTableView::CountInteractions() const { return mRecord ? mEntries.count : 0; }

s16 InteractionTableView::GetCommonTestTree() const
{
    return mRecord ? ReadSigned16(mRecord + kDirectoryCommonTest) : 0;
}

Interaction* InteractionTableView::GetInteraction(s32 index)
{
    if (!mRecord || index < 0 || size_t(index) >= mCache.size())
        return nullptr;
    // A reference to the slot, so the new view is stored in the cache itself and later requests
    // return the same object.
    Interaction*& place = mCache[size_t(index)];
    if (!place) {
        place = new InteractionView(mData, mEntries.At(u32(index)));
        place->AddRef();
    }
    return place;
}

Interaction* InteractionTableView::FindInteraction(s32 id)
{
    if (!mRecord)
        return nullptr;
    // Needs the entries sorted by id. Only the low 16 bits count: 0x10005 finds interaction 5.
    const s32 found = mEntries.FindSorted(kEntryId, 2, s16(u16(u32(id))));
    return found < 0 ? nullptr : GetInteraction(found);
}

Interaction* InteractionTableView::FindInteractionByTrees(s16 testTree, s16 secondTree)
{
    if (!mRecord)
        return nullptr;
    // Entries are sorted by id, not by trees, so this scans them all; with duplicate pairs the
    // lowest index wins.
    for (u32 i = 0; i < mEntries.count; ++i) {
        const u8* entry = mEntries.At(i);
        if (ReadSigned16(entry + kEntryTestTree) == testTree && ReadSigned16(entry + kEntrySecondTree) == secondTree)
            return GetInteraction(s32(i));
    }
    return nullptr;
}

Interaction* InteractionTableView::GetLinkedInteraction(s32 index)
{
    if (!mRecord || index < 0 || u32(index) >= mEntries.count)
        return nullptr;
    // The stored link is not trusted as an index: the entry getter answers null for a negative one
    // or one past the end.
    return GetInteraction(ReadSigned16(mEntries.At(u32(index)) + kEntryLinked));
}

// Translates the result: the loader's 1 becomes 0, and its 0 becomes -50.
s32 InteractionTableView::LoadFromSource(u32 source, s16 id)
{
    return Load(ResourceKey{source, u16(id)}) ? 0 : kLoadFailed;
}
