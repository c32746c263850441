// The member hash (see JotNativeHash.h).
#include "JotNativeHash.h"

#include <cstring>
#include <new>

#include "Jot.h"
#include "JotCollector.h"
#include "JotMemberNames.h"
#include "JotMemoryPool.h"
#include "JotValue.h"

namespace {

// Tests the 16-bit hash first, so most names are turned away without reading a letter. Only the
// name is folded to lower case, so `text` must already be lower case: 'P' (80) becomes 112 and
// meets 'p'. The loop ends at the first difference or at the common terminator, so neither text is
// read past its end.
bool JotHashNameIs(const JotNativeString& name, u16 hash, const char* text)
{
    if (name.Hash() != hash)
        return false;
    const char* s = name.c_str();
    for (u32 i = 0;; ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
        if (c != text[i])
            return false;
        if (c == 0)
            return true;
    }
}

// Constructs a handle in raw storage and takes one reference on the name. A handle already in the
// slot has to be dropped first, or its reference is lost.
void JotHashPlaceName(JotHashItem& item, const JotNativeString& name)
{
    new (item.nameStorage) JotNativeString(name);
}

void JotHashDropName(JotHashItem& item)
{
    item.Name().~JotNativeString();
    // The destructor leaves the old pointer bits behind; zeroing them is what makes Used() answer
    // false afterwards.
    std::memset(item.nameStorage, 0, sizeof(item.nameStorage));
}

// A removed item: its name becomes the shared empty string.
void JotHashRemoveName(JotHashItem& item) { item.Name().Clear(); }

// Event bits of the MovieClip table's event ids 200 .. 218, in id order; 0: no bit.
constexpr u32 kJotEventBits[kJotMemberLastEvent - kJotMemberFirstEvent + 1] = {
    0x100,    // onData
    0x10000,  // onDragOut
    0x8000,   // onDragOver
    0x2,      // onEnterFrame
    0x40,     // onKeyDown
    0x80,     // onKeyUp
    0,        // onKillFocus
    0x1,      // onLoad
    0x10,     // onMouseDown
    0x8,      // onMouseMove
    0x20,     // onMouseUp
    0x400,    // onPress
    0x800,    // onRelease
    0x1000,   // onReleaseOutside
    0x4000,   // onRollOut
    0x2000,   // onRollOver
    0,        // onSetFocus
    0x4,      // onUnload
    0x80000,  // onMouseWheel
};

} // namespace

// ---- Items --------------------------------------------------------------------------------------------------

bool JotHashItem::Used() const
{
    uintptr_t bits;
    // The bits are copied out because a never-used slot holds no string object to ask. A
    // constructed handle points at a block, the shared empty one at least, so zero is free to mean
    // never used.
    std::memcpy(&bits, nameStorage, sizeof(bits));
    static_assert(sizeof(JotNativeString) == sizeof(uintptr_t));
    return bits != 0;
}

// Valid only on a used slot: a zeroed one holds no constructed string.
JotNativeString& JotHashItem::Name() { return *std::launder(reinterpret_cast<JotNativeString*>(nameStorage)); }

const JotNativeString& JotHashItem::Name() const
{
    return *std::launder(reinterpret_cast<const JotNativeString*>(nameStorage));
}

// ---- Construction -------------------------------------------------------------------------------------------

JotNativeHash::JotNativeHash(s32 buckets) : mBucketCount(1)
{
    // Rounds up to a power of two, which the `& (mBucketCount - 1)` home computation depends on: 5
    // gives 8, while 0 or a negative count stays at 1. The second test stops before a doubling
    // would overflow s32.
    while (mBucketCount < buckets && mBucketCount < (1 << 30))
        mBucketCount <<= 1;
}

// Neither the table's values nor the two links are released here; an owner that wants their
// references given back calls ClearData first.
JotNativeHash::~JotNativeHash() { FreeItems(false, true); }

JotNativeHash* JotNativeHash::Create(s32 buckets)
{
    return new (JotPoolAlloc(sizeof(JotNativeHash))) JotNativeHash(buckets);
}

// The counterpart of Create: the memory came from the pool, so the destructor is run by hand and
// the block goes back with the same size. Null is accepted.
void JotNativeHash::Delete(JotNativeHash* hash)
{
    if (!hash)
        return;
    hash->~JotNativeHash();
    JotPoolFree(hash, sizeof(JotNativeHash));
}

// Runs on the first Set that needs a slot, so a hash holding only links has no table. The zero
// fill makes each slot never used with a null value.
void JotNativeHash::AllocateItems()
{
    const u32 bytes = u32(mBucketCount) * u32(sizeof(JotHashItem));
    mItems = static_cast<JotHashItem*>(JotPoolAlloc(bytes));
    std::memset(static_cast<void*>(mItems), 0, bytes);
}

void JotNativeHash::FreeItems(bool releaseValues, bool releaseNames)
{
    if (!mItems)
        return;
    JotHashItem* items = mItems;
    const s32 count = mBucketCount;
    // The table is detached before any value is released, so code reached through Release finds a
    // hash without items, not an array being torn down. The bucket count stays, and a later Set
    // allocates the same size again.
    mItems = nullptr;
    for (s32 i = 0; i < count; ++i) {
        JotHashItem& item = items[i];
        if (!item.Used())
            continue;
        JotValue* value = item.value;
        item.value = nullptr;
        if (releaseNames)
            JotHashDropName(item);
        if (value && releaseValues)
            value->Release(JOT_HERE);
    }
    JotPoolFree(items, u32(count) * u32(sizeof(JotHashItem)));
}

// ---- Names --------------------------------------------------------------------------------------------------

bool JotNativeHash::IsPrototypeName(const JotNativeString& name)
{
    return JotHashNameIs(name, kJotHashOfPrototype, "prototype");
}

bool JotNativeHash::IsProtoName(const JotNativeString& name)
{
    return JotHashNameIs(name, kJotHashOfProto, "__proto__");
}

// Near an edge the window slides inward and keeps its 17 slots. With 64 buckets, home 20 gives
// 12..28, home 3 gives 0..16 and home 60 gives 47..63. With 16 buckets or fewer it is the whole
// table.
void JotNativeHash::Window(s32 home, s32 buckets, s32* low, s32* high)
{
    const s32 reach = s32(kJotHashWindowReach);
    if (home - reach < 0) {
        *low = 0;
        *high = buckets - 1 < 2 * reach ? buckets - 1 : 2 * reach;
    } else if (home + reach > buckets - 1) {
        *high = buckets - 1;
        *low = buckets - (2 * reach + 1) > 0 ? buckets - (2 * reach + 1) : 0;
    } else {
        *low = home - reach;
        *high = home + reach;
    }
}

// ---- Lookup -------------------------------------------------------------------------------------------------

JotHashItem* JotNativeHash::Find(const JotNativeString& name) const
{
    if (!mItems || name.IsEmpty())
        return nullptr;
    const s32 home = s32(name.Hash()) & (mBucketCount - 1);
    s32 low, high;
    Window(home, mBucketCount, &low, &high);
    // The emptiness test keeps a removed item from matching a zero-length name that has a block of
    // its own and so passes the IsEmpty check above.
    auto matches = [&](s32 slot) { return !mItems[slot].Name().IsEmpty() && mItems[slot].Name().SameName(name); };
    if (!mItems[home].Used())
        return nullptr;
    if (matches(home))
        return &mItems[home];
    for (s32 s = home + 1; s <= high; ++s) {
        // A never-used slot above home also rules out the slots below it: TryPlace and Grow go
        // down only once the upper side is full, and removal leaves a slot used. Zeroing a removed
        // slot in place would break this and hide members.
        if (!mItems[s].Used())
            return nullptr;
        if (matches(s))
            return &mItems[s];
    }
    for (s32 s = home - 1; s >= low; --s) {
        if (!mItems[s].Used())
            return nullptr;
        if (matches(s))
            return &mItems[s];
    }
    return nullptr;
}

JotValue* JotNativeHash::Lookup(const JotNativeString& name) const
{
    // The result carries no reference of its own. Set keeps the link names out of the table, so
    // they are reached only after Find has failed.
    if (JotHashItem* item = Find(name))
        return item->value;
    if (IsPrototypeName(name))
        return mPrototype;
    if (IsProtoName(name))
        return mProto;
    return nullptr;
}

// ---- Changes ------------------------------------------------------------------------------------------------

void JotNativeHash::Set(const JotNativeString& name, JotValue* value)
{
    if (!value) {
        Unset(name);
        return;
    }
    if (name.IsEmpty())
        return;
    if (IsPrototypeName(name)) {
        SetPrototype(value);
        return;
    }
    if (IsProtoName(name)) {
        Set__Proto__(value);
        return;
    }
    if (!mItems)
        AllocateItems();
    // The table takes its own reference on the value. A dropped assignment shows only in the trace
    // line, as the result is not passed on.
    SetAt(name, value);
}

void JotNativeHash::SetIfAbsent(const JotNativeString& name, JotValue* value)
{
    // An item whose value DestroyGCPointers cleared counts as absent; Set then finds its name and
    // fills it again.
    if (!Lookup(name))
        Set(name, value);
}

void JotNativeHash::Unset(const JotNativeString& name)
{
    if (name.IsEmpty())
        return;
    if (JotHashItem* item = Find(name)) {
        JotValue* value = item->value;
        // The item is emptied before the release and not touched after it, because Release may run
        // code that changes this hash. The slot stays used, which keeps the probe path through it
        // intact.
        item->value = nullptr;
        JotHashRemoveName(*item);
        if (value)
            value->Release(JOT_HERE);
        return;
    }
    if (IsPrototypeName(name))
        UnsetPrototype();
    else if (IsProtoName(name))
        Unset__Proto__();
}

void JotNativeHash::SetPrototype(JotValue* value)
{
    // The new reference is taken before the old one is dropped; otherwise setting the same value
    // again could destroy it in between.
    if (value)
        value->AddRef(JOT_HERE);
    JotValue* old = mPrototype;
    mPrototype = value;
    if (old)
        old->Release(JOT_HERE);
}

void JotNativeHash::Set__Proto__(JotValue* value)
{
    if (value)
        value->AddRef(JOT_HERE);
    JotValue* old = mProto;
    mProto = value;
    if (old)
        old->Release(JOT_HERE);
}

// One pass over the window: an equal name takes the value, else the first never-used slot going up, then
// going down, else the first removed item met; false when the window holds none of these.
bool JotNativeHash::TryPlace(const JotNativeString& name, JotValue* value)
{
    const s32 home = s32(name.Hash()) & (mBucketCount - 1);
    s32 low, high;
    Window(home, mBucketCount, &low, &high);
    JotHashItem* reusable = nullptr;
    auto take = [&](JotHashItem& item) {
        // Same order as in the link setters, for the case that the item already holds this very
        // value.
        value->AddRef(JOT_HERE);
        JotValue* old = item.value;
        item.value = value;
        if (old)
            old->Release(JOT_HERE);
    };
    auto fill = [&](JotHashItem& item) {
        if (item.Used())
            JotHashDropName(item);   // a removed item's empty name
        JotHashPlaceName(item, name);
        value->AddRef(JOT_HERE);
        // Overwriting is enough here: a never-used slot has a null value, and Unset cleared that
        // of a removed one.
        item.value = value;
    };
    // Returns 1 when the slot settled the insertion, -1 when it ends the direction, 0 to go on.
    auto visit = [&](s32 s) {
        JotHashItem& item = mItems[s];
        if (!item.Used()) {
            fill(item);
            return 1;
        }
        if (item.Name().IsEmpty()) {
            if (!reusable)
                reusable = &item;
            return 0;
        }
        if (item.Name().SameName(name)) {
            take(item);
            return 1;
        }
        return 0;
    };
    if (visit(home) == 1)
        return true;
    for (s32 s = home + 1; s <= high; ++s)
        if (visit(s) == 1)
            return true;
    for (s32 s = home - 1; s >= low; --s)
        if (visit(s) == 1)
            return true;
    // A removed slot is reused only after the whole window has shown no equal name. Taking it on
    // sight could store a second item for a name that sits further along.
    if (reusable) {
        fill(*reusable);
        return true;
    }
    return false;
}

bool JotNativeHash::Grow()
{
    // Doubling brings one more hash bit into the home slot: hashes 0x05 and 0x15 share home 5
    // among 16 buckets but get 5 and 21 among 32. A size where some live item finds no slot is
    // skipped for the next.
    for (s32 size = mBucketCount * 2; size <= kJotHashMaxBuckets; size *= 2) {
        const u32 bytes = u32(size) * u32(sizeof(JotHashItem));
        JotHashItem* items = static_cast<JotHashItem*>(JotPoolAlloc(bytes));
        std::memset(static_cast<void*>(items), 0, bytes);
        bool placed = true;
        for (s32 i = 0; i < mBucketCount && placed; ++i) {
            const JotHashItem& old = mItems[i];
            if (!old.Live())
                continue;
            const s32 home = s32(old.Name().Hash()) & (size - 1);
            s32 low, high;
            Window(home, size, &low, &high);
            s32 slot = -1;
            // Home, then up, then down, the order Find relies on for its early exits. Names are
            // already distinct, so no comparison is needed.
            if (!items[home].Used()) {
                slot = home;
            } else {
                for (s32 s = home + 1; s <= high && slot < 0; ++s)
                    if (!items[s].Used())
                        slot = s;
                for (s32 s = home - 1; s >= low && slot < 0; --s)
                    if (!items[s].Used())
                        slot = s;
            }
            if (slot < 0) {
                placed = false;
                break;
            }
            // The name handle and the value move: the references go with them.
            std::memcpy(items[slot].nameStorage, old.nameStorage, sizeof(old.nameStorage));
            items[slot].value = old.value;
        }
        if (!placed) {
            // The failed copy is freed without dropping names, since the old array still owns each
            // handle and value.
            JotPoolFree(items, bytes);
            continue;
        }
        // Removed items are dropped with the old array; the live ones now belong to the new one.
        for (s32 i = 0; i < mBucketCount; ++i) {
            JotHashItem& old = mItems[i];
            if (old.Removed())
                JotHashDropName(old);
        }
        JotPoolFree(mItems, u32(mBucketCount) * u32(sizeof(JotHashItem)));
        mItems = items;
        mBucketCount = size;
        return true;
    }
    return false;
}

bool JotNativeHash::SetAt(const JotNativeString& name, JotValue* value)
{
    // Grow promises room for the items already stored, not for the new name, so placing is tried
    // again after each growth. The cap ends the loop: from 16 buckets there are at most nine
    // doublings.
    for (;;) {
        if (TryPlace(name, value))
            return true;
        if (!Grow()) {
            JotNativeString line;
            line.Format("JotNativeHash: no room for the member \"%.64s\" among %d buckets; the assignment is dropped",
                        name.c_str(), int(mBucketCount));
            JotTraceText(line.c_str());
            return false;
        }
    }
}

// ---- Iteration and teardown ---------------------------------------------------------------------------------

JotHashItem* JotNativeHash::FirstItem() const
{
    if (!mItems)
        return nullptr;
    for (s32 i = 0; i < mBucketCount; ++i)
        if (mItems[i].Live())
            return &mItems[i];
    return nullptr;
}

JotHashItem* JotNativeHash::NextItem(const JotHashItem* item) const
{
    if (!mItems || !item)
        return nullptr;
    // `item` must point into the current array. An insertion may grow the table and free that
    // array; Unset leaves it in place, so removing while walking keeps the position valid.
    for (s32 i = s32(item - mItems) + 1; i < mBucketCount; ++i)
        if (mItems[i].Live())
            return &mItems[i];
    return nullptr;
}

u32 JotNativeHash::LiveCount() const
{
    u32 n = 0;
    for (JotHashItem* item = FirstItem(); item; item = NextItem(item))
        ++n;
    return n;
}

void JotNativeHash::ClearData()
{
    UnsetPrototype();
    Unset__Proto__();
    FreeItems(true, true);
    mEventMask = 0;
}

void JotNativeHash::ClearDataNoDelete()
{
    // The links still give their references back; only the values in table slots go without a
    // release.
    UnsetPrototype();
    Unset__Proto__();
    FreeItems(false, true);
    mEventMask = 0;
}

void JotNativeHash::DestroyGCPointers()
{
    UnsetPrototype();
    Unset__Proto__();
    if (mItems) {
        for (s32 i = 0; i < mBucketCount; ++i) {
            // Never-used slots are read too, which works because their value is null. Names stay,
            // so a later Set of the same name fills its old slot.
            JotValue* value = mItems[i].value;
            mItems[i].value = nullptr;
            if (value)
                value->Release(JOT_HERE);
        }
    }
    mEventMask = 0;
}

void JotNativeHash::Mark(JotValue* owner)
{
    JotMarkReference(owner, mProto, "__proto__");
    JotMarkReference(owner, mPrototype, "prototype");
    if (!mItems)
        return;
    for (s32 i = 0; i < mBucketCount; ++i)
        if (mItems[i].value)
            JotMarkReference(owner, mItems[i].value, mItems[i].Name().c_str());
}

// ---- Event mask ---------------------------------------------------------------------------------------------

u32 JotNativeHash::EventBitOf(const JotNativeString& name)
{
    const JotMemberName* member = JotMemberNames::Lookup(name.c_str(), name.Length());
    if (!member || member->id < kJotMemberFirstEvent || member->id > kJotMemberLastEvent)
        return 0;
    // The range test above keeps the index inside the table: id 203 gives index 3, onEnterFrame,
    // bit 0x2.
    return kJotEventBits[member->id - kJotMemberFirstEvent];
}

void JotNativeHash::UpdateEventMask(JotNativeHash* hash, const JotValue* target, const JotNativeString& name,
                                   bool clear)
{
    if (!hash || !target || target->IsInstance())
        return;
    const u32 bit = EventBitOf(name);
    if (bit == 0)
        return;
    // Set and Unset do not touch the mask, so callers pair them with this. Adding onLoad (0x1) to
    // 0x2 gives 0x3; clearing onEnterFrame then leaves 0x1.
    hash->mEventMask = clear ? (hash->mEventMask & ~bit) : (hash->mEventMask | bit);
}
