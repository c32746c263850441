// The data fields of a simulation object: field masks and stores, the category defaults, the eight cached
// slots, and the data-field block of the saved object record.
#include "simulator/objects/objectdata.h"

#include <bit>
#include <initializer_list>
#include <new>

#include "base/e_endian.h"
#include "simulator/core/recon.h"
#include "text/e_log.h"

namespace {

constexpr s32 kLastId = kObjectDataFieldCount - 1;
constexpr u32 kMaxCategory = ObjectDataDefaults::kCategoryCount - 1;

// The answer for a field that is stored nowhere and for every ignored write; never written.
const s16 kSharedZero = 0;

bool InRange(s32 id) { return id >= 0 && id <= kLastId; }

constexpr bool IdTable(std::initializer_list<s32> ids, s32 id)
{
    for (s32 listed : ids)
        if (listed == id)
            return true;
    return false;
}

constexpr bool IsVacant(s32 id) { return IdTable({19, 22, 35, 44, 56, 57, 68, 69, 70, 71}, id); }
constexpr bool IsInstance(s32 id)
{
    return IdTable({1, 3, 4, 8, 11, 13, 14, 27, 28, 29, 34, 40, 41, 42, 43, 55, 59, 63}, id);
}

// Field 67 is a shared id whose initial value goes to the object's own store, not to the category's.
constexpr s32 kContainerSlotField = 67;
constexpr s32 kObjectIdField = 11;

// The cached slot of an id, or -1; indexed by id.
struct CacheIndex {
    s8 slot[kObjectDataFieldCount];
    constexpr CacheIndex() : slot()
    {
        for (s32 id = 0; id < kObjectDataFieldCount; ++id)
            slot[id] = -1;
        for (s32 i = 0; i < ObjectData::kCachedCount; ++i)
            slot[ObjectData::kCachedIds[i]] = s8(i);
    }
};
constexpr CacheIndex kCacheIndex;

// The initial value of a known id for a new object.
s16 InitialValue(s32 id, s16 objectId, s32 containerSlotCount)
{
    switch (id) {
    case 3:
    case 14: return -1;
    case kObjectIdField: return objectId;
    case 23: return 2;
    case 24: return 7;
    case 45: return 1997;
    case 46: return 6;
    case 47: return 17;
    case 49: return 50;
    case kContainerSlotField: return s16(containerSlotCount - 1);
    default: return 0;
    }
}

// Versions of the saved block's layouts.
constexpr u32 kLastDenseVersion = 82;
constexpr u32 kNoBlockVersion = 83;
constexpr u32 kFourByteEntryVersion = 84;
constexpr u32 kMaskVersion = 87;

} // namespace

bool ObjectData::sDirectAccess = false;
bool ObjectData::sField0Written = false;

bool ObjectData::IsVacantId(s32 id) { return !InRange(id) || IsVacant(id); }
bool ObjectData::IsInstanceId(s32 id) { return InRange(id) && IsInstance(id); }

// ---- FieldMask -------------------------------------------------------------------------------------------

bool FieldMask::Test(s32 id) const
{
    return InRange(id) && (words[id / 32] & (1u << (id % 32))) != 0;
}

bool FieldMask::Set(s32 id)
{
    if (!InRange(id))
        return false;
    words[id / 32] |= 1u << (id % 32);
    return true;
}

void FieldMask::Clear(s32 id)
{
    if (InRange(id))
        words[id / 32] &= ~(1u << (id % 32));
}

// Whole words below the id's word, then the bits of its own word below it; no shift reaches 32.
u32 FieldMask::Rank(s32 id) const
{
    u32 rank = 0;
    const u32 word = u32(id) / 32;
    for (u32 w = 0; w < word && w < kWords; ++w)
        rank += u32(std::popcount(words[w]));
    if (word < kWords)
        rank += u32(std::popcount(words[word] & ((1u << (u32(id) % 32)) - 1)));
    return rank;
}

u32 FieldMask::Count() const
{
    u32 count = 0;
    for (u32 word : words)
        count += u32(std::popcount(word));
    return count;
}

// ---- FieldStore ------------------------------------------------------------------------------------------

FieldStore::FieldStore(const FieldStore& other)
{
    *this = other;
}

FieldStore& FieldStore::operator=(const FieldStore& other)
{
    if (this == &other)
        return *this;
    Free();
    if (other.mCount == 0)
        return *this;
    s16* values = new (std::nothrow) s16[other.mCount];
    if (!values)
        return *this;
    for (u32 i = 0; i < other.mCount; ++i)
        values[i] = other.mValues[i];
    mMask = other.mMask;
    mValues = values;
    mCount = other.mCount;
    mCapacity = other.mCount;
    return *this;
}

FieldStore::FieldStore(FieldStore&& other) noexcept
{
    *this = static_cast<FieldStore&&>(other);
}

FieldStore& FieldStore::operator=(FieldStore&& other) noexcept
{
    if (this == &other)
        return *this;
    Free();
    mMask = other.mMask;
    mValues = other.mValues;
    mCount = other.mCount;
    mCapacity = other.mCapacity;
    other.mMask = FieldMask();
    other.mValues = nullptr;
    other.mCount = 0;
    other.mCapacity = 0;
    return *this;
}

FieldStore::~FieldStore()
{
    Free();
}

void FieldStore::Free()
{
    delete[] mValues;
    mValues = nullptr;
    mMask = FieldMask();
    mCount = 0;
    mCapacity = 0;
}

const s16* FieldStore::Find(s32 id) const
{
    if (mCount == 0 || !mMask.Test(id))
        return nullptr;
    const u32 rank = mMask.Rank(id);
    return rank < mCount ? &mValues[rank] : nullptr;
}

s16* FieldStore::Find(s32 id)
{
    return const_cast<s16*>(static_cast<const FieldStore*>(this)->Find(id));
}

bool FieldStore::Reallocate(u32 capacity)
{
    s16* values = nullptr;
    if (capacity != 0) {
        values = new (std::nothrow) s16[capacity];
        if (!values)
            return false;
        for (u32 i = 0; i < mCount; ++i)
            values[i] = mValues[i];
    }
    delete[] mValues;
    mValues = values;
    mCapacity = capacity;
    return true;
}

bool FieldStore::Reserve(u32 capacity)
{
    return capacity <= mCapacity || Reallocate(capacity);
}

void FieldStore::Trim()
{
    if (mCapacity > mCount)
        Reallocate(mCount);
}

// A full array grows by its own size (at least by one), and the value goes in at its rank, which is the
// place before the value of the next higher id present.
s16* FieldStore::Put(s32 id, s16 value)
{
    if (s16* held = Find(id)) {
        if (*held != value)
            *held = value;
        return held;
    }
    if (!InRange(id))
        return nullptr;
    if (mCount == mCapacity && !Reallocate(mCount + (mCount > 0 ? mCount : 1)))
        return nullptr;
    const u32 rank = mMask.Rank(id);
    for (u32 i = mCount; i > rank; --i)
        mValues[i] = mValues[i - 1];
    mValues[rank] = value;
    ++mCount;
    mMask.Set(id);
    return &mValues[rank];
}

void FieldStore::Remove(s32 id)
{
    if (!Find(id))
        return;
    const u32 rank = mMask.Rank(id);
    for (u32 i = rank; i + 1 < mCount; ++i)
        mValues[i] = mValues[i + 1];
    --mCount;
    mMask.Clear(id);
    Trim();
}

void FieldStore::ClearValues()
{
    for (u32 i = 0; i < mCount; ++i)
        mValues[i] = 0;
}

// ---- ObjectDataDefaults ----------------------------------------------------------------------------------

// Built on first use in storage that is never destroyed: the heaps that hold the value arrays are released
// at exit in an order this object cannot follow, so the program's end frees the stores with `Free`.
ObjectDataDefaults& ObjectDataDefaults::Instance()
{
    alignas(ObjectDataDefaults) static unsigned char storage[sizeof(ObjectDataDefaults)];
    static ObjectDataDefaults* const instance = new (storage) ObjectDataDefaults();
    return *instance;
}

FieldStore* ObjectDataDefaults::Find(u32 category)
{
    if (category > kMaxCategory || (mMask & (1u << category)) == 0)
        return nullptr;
    return &mStores[std::popcount(u32(mMask) & ((1u << category) - 1))];
}

// The stores stay in ascending category order: later ones move up by one to make room.
FieldStore* ObjectDataDefaults::GetOrCreate(u32 category)
{
    if (category > kMaxCategory)
        return nullptr;
    if (FieldStore* found = Find(category))
        return found;
    const u32 position = u32(std::popcount(u32(mMask) & ((1u << category) - 1)));
    for (u32 i = mCount; i > position; --i)
        mStores[i] = static_cast<FieldStore&&>(mStores[i - 1]);
    mStores[position].Free();
    mMask = u16(mMask | (1u << category));
    ++mCount;
    return &mStores[position];
}

void ObjectDataDefaults::Free()
{
    for (FieldStore& store : mStores)
        store.Free();
    mMask = 0;
    mCount = 0;
}

// ---- ObjectData ------------------------------------------------------------------------------------------

// Sets the direct-access switch for its lifetime and puts back what it found, so that a block streamed from
// inside another (the dense layout under `Stream`) leaves the switch as the outer one expects.
class ObjectData::DirectAccess {
public:
    DirectAccess() : mWas(sDirectAccess) { sDirectAccess = true; }
    ~DirectAccess() { sDirectAccess = mWas; }
    DirectAccess(const DirectAccess&) = delete;
    DirectAccess& operator=(const DirectAccess&) = delete;

private:
    bool mWas;
};

FieldStore* ObjectData::FindDefaults(u32 category)
{
    return ObjectDataDefaults::Instance().Find(category);
}

FieldStore* ObjectData::GetOrCreateDefaults(u32 category)
{
    return ObjectDataDefaults::Instance().GetOrCreate(category);
}

void ObjectData::Init(s32 category, s16 objectId, s32 containerSlotCount)
{
    DirectAccess direct;
    u8 key = u8(category);
    if (key > kMaxCategory) {
        // The category mask has room for 16 categories only; an object of another one shares category 0.
        ELog("ObjectData: object %d has category %u, outside 0 to 15; category 0 used\n", s32(objectId),
             u32(key));
        key = 0;
    }
    mCategory = key;
    FieldStore* defaults = FindDefaults(key);
    if (!defaults) {
        defaults = GetOrCreateDefaults(key);
        defaults->Reserve(44);
    }
    mOwn.Reserve(17);
    for (s32 id = 0; id < kObjectDataFieldCount; ++id) {
        if (IsVacant(id))
            continue;
        const s16 value = InitialValue(id, objectId, containerSlotCount);
        if (IsInstance(id) || id == kContainerSlotField)
            mOwn.Put(id, value);
        else
            defaults->Put(id, value);
    }
    FillCache();
}

const s16& ObjectData::Get(s32 id) const
{
    if (!InRange(id))
        return kSharedZero;
    if (!sDirectAccess && kCacheIndex.slot[id] >= 0)
        return mCached[kCacheIndex.slot[id]];
    if (const s16* own = mOwn.Find(id))
        return *own;
    if (const FieldStore* defaults = FindDefaults(mCategory))
        if (const s16* shared = defaults->Find(id))
            return *shared;
    return kSharedZero;
}

const s16& ObjectData::Set(s32 id, s16 value)
{
    if (!InRange(id))
        return kSharedZero;
    if (!sDirectAccess && kCacheIndex.slot[id] >= 0) {
        s16& slot = mCached[kCacheIndex.slot[id]];
        slot = value;
        if (id == 0)
            sField0Written = true;
        return slot;
    }
    if (IsVacant(id))
        return kSharedZero;
    if (IsInstance(id)) {
        s16* held = mOwn.Find(id);
        if (!held)
            return kSharedZero;
        if (*held != value)
            *held = value;
        return *held;
    }
    const FieldStore* defaults = FindDefaults(mCategory);
    const s16* shared = defaults ? defaults->Find(id) : nullptr;
    if (!shared)
        return kSharedZero;
    if (*shared == value) {
        mOwn.Remove(id);
        return *shared;
    }
    const s16* own = mOwn.Put(id, value);
    return own ? *own : kSharedZero;
}

bool ObjectData::Has(s32 id) const
{
    if (mOwn.Find(id))
        return true;
    const FieldStore* defaults = FindDefaults(mCategory);
    return defaults && defaults->Find(id);
}

void ObjectData::ClearValues()
{
    mOwn.ClearValues();
}

void ObjectData::ClearCachedSlots()
{
    for (s16& slot : mCached)
        slot = 0;
}

void ObjectData::PutOwn(s32 id, s16 value)
{
    if (!InRange(id) || IsVacant(id))
        return;
    mOwn.Put(id, value);
    if (kCacheIndex.slot[id] >= 0)
        mCached[kCacheIndex.slot[id]] = value;
}

void ObjectData::FillCache()
{
    DirectAccess direct;
    for (s32 i = 0; i < kCachedCount; ++i)
        mCached[i] = Get(kCachedIds[i]);
}

// The stores catch up with the cached slots; the sharing rules apply, so a shared field back at its
// default leaves the own store.
void ObjectData::PushCache()
{
    DirectAccess direct;
    for (s32 i = 0; i < kCachedCount; ++i)
        Set(kCachedIds[i], mCached[i]);
}

void ObjectData::LoadEntry(s32 id, s16 value)
{
    if (IsVacantId(id))
        return;
    if (!IsInstance(id)) {
        const FieldStore* defaults = FindDefaults(mCategory);
        const s16* shared = defaults ? defaults->Find(id) : nullptr;
        if (!shared) {
            if (FieldStore* created = GetOrCreateDefaults(mCategory))
                created->Put(id, value);
            return;
        }
        if (*shared == value) {
            mOwn.Remove(id);
            return;
        }
    }
    mOwn.Put(id, value);
}

u32 ObjectData::StreamMask(Recon& recon, FieldMask& mask)
{
    if (recon.GetMode() == Recon::kLoad)
        mask = FieldMask();
    recon.StreamWords(mask.words, 2);
    u8 high = u8(mask.words[2]);
    recon.StreamBytes(&high, 1);
    mask.words[2] = high;
    return mask.Count();
}

void ObjectData::Stream(Recon& recon, u32 version)
{
    if (version <= kLastDenseVersion) {
        StreamDense(recon, kObjectDataFieldCount);
        return;
    }
    if (version == kNoBlockVersion)
        return;
    DirectAccess direct;
    if (recon.GetMode() == Recon::kLoad)
        LoadSparse(recon, version);
    else
        SaveSparse(recon, version);
}

void ObjectData::SaveSparse(Recon& recon, u32 version)
{
    PushCache();
    if (version >= kMaskVersion) {
        FieldMask mask = mOwn.Mask();
        StreamMask(recon, mask);
    } else {
        u8 count = u8(mOwn.Count());
        recon.StreamBytes(&count, 1);
    }
    for (s32 id = 0; id < kObjectDataFieldCount; ++id) {
        const s16* held = mOwn.Find(id);
        if (!held)
            continue;
        s16 value = *held;
        if (version == kFourByteEntryVersion) {
            // The entry as it stood in memory: the id, a byte nothing reads, the value high byte first.
            u8 entry[4] = {u8(id), 0, 0, 0};
            EBE::Write16(entry + 2, u16(value));
            recon.StreamBytes(entry, 4);
        } else {
            if (version < kMaskVersion) {
                u8 stored = u8(id);
                recon.StreamBytes(&stored, 1);
            }
            recon.StreamShorts(&value, 1);
        }
    }
}

void ObjectData::LoadSparse(Recon& recon, u32 version)
{
    FieldMask present;
    u32 count;
    if (version >= kMaskVersion) {
        count = StreamMask(recon, present);
    } else {
        u8 stored = 0;
        recon.StreamBytes(&stored, 1);
        count = s8(stored) < 0 ? 0 : stored;
    }
    s32 nextMasked = 0;
    for (u32 n = 0; n < count; ++n) {
        s32 id;
        s16 value = 0;
        if (version >= kMaskVersion) {
            while (nextMasked < kLastId && !present.Test(nextMasked))
                ++nextMasked;
            id = nextMasked++;
            recon.StreamShorts(&value, 1);
        } else if (version == kFourByteEntryVersion) {
            u8 entry[4] = {0, 0, 0, 0};
            recon.StreamBytes(entry, 4);
            id = entry[0];
            value = EBE::ReadS16(entry + 2);
        } else {
            u8 stored = 0;
            recon.StreamBytes(&stored, 1);
            id = stored;
            recon.StreamShorts(&value, 1);
        }
        // A stream that ran short reads zeros: those are not entries.
        if (recon.GetError() != 0)
            break;
        // An id above 71 has no field; its bytes are passed and the entry dropped.
        LoadEntry(id, value);
    }
    mOwn.Trim();
    FillCache();
}

// Saving writes what the fields hold now: the cached slots go to the stores first, as for the sparse block.
// A load merges every value and ends, like the sparse load, with the array trimmed and the slots filled, so
// that the eight cached fields answer what was loaded.
void ObjectData::StreamDense(Recon& recon, u32 count)
{
    DirectAccess direct;
    if (recon.GetMode() == Recon::kLoad) {
        mOwn.Reserve(count < u32(kObjectDataFieldCount) ? count : u32(kObjectDataFieldCount));
        for (u32 id = 0; id < count; ++id) {
            s16 value = 0;
            recon.StreamShorts(&value, 1);
            if (recon.GetError() != 0)
                break;
            LoadEntry(s32(id), value);
        }
        mOwn.Trim();
        FillCache();
        return;
    }
    PushCache();
    for (u32 id = 0; id < count; ++id) {
        s16 value = IsVacantId(s32(id)) ? 0 : Get(s32(id));
        recon.StreamShorts(&value, 1);
    }
}
