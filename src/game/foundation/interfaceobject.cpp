/*
 * Binds an object to one entry of a looked-up record and reads the entry's values. A bind asks the
 * registered lookup for the record, searches one of its two tables and keeps a pointer to the
 * entry found; the readers work from that pointer. Binding through one table drops the binding
 * from the other, so at most one is set. The lookup is shared by all objects and must be
 * registered before anything can bind.
 */
#include "foundation/interfaceobject.h"

#include "foundation/fixedstring.h"

namespace {
// Has static storage, so a pointer handed out by ValueOr outlives the object that gave it.
const u32             kZeroWord = 0;
InterfaceRecordLookup sRecordLookup = nullptr;
} // namespace

InterfaceObject* InterfaceObject::Create()
{
    return new InterfaceObject();
}

void InterfaceObject::Destroy(InterfaceObject* object)
{
    delete object;
}

void InterfaceObject::SetRecordLookup(InterfaceRecordLookup lookup)
{
    sRecordLookup = lookup;
}

const InterfaceRecord* InterfaceObject::LookUp(s32 fileIndex)
{
    return sRecordLookup ? sRecordLookup(fileIndex) : nullptr;
}

const InterfaceEntry* InterfaceObject::FindEntry(const InterfaceTable& table, s16 id)
{
    // An empty table has no entry to compare with: the search ends before it reads anything.
    if (!table.entries || table.count == 0)
        return nullptr;
    // Halve the range until one entry is left, then compare it.
    u32 low = 0;
    u32 count = table.count;
    // Entries at low + count and beyond have larger ids. For id 9 in 2, 5, 9, 12, the first step
    // moves low to 2, the second drops 12, and entry 2 matches.
    while (count > 1) {
        const u32 half = count / 2;
        if (table.entries[low + half].id <= id) {
            low += half;
            count -= half;
        } else {
            count = half;
        }
    }
    return table.entries[low].id == id ? &table.entries[low] : nullptr;
}

InterfaceObject::InterfaceObject() : mSecond(nullptr), mFirst(nullptr), mDefault(&kZeroWord), mRefCount(0) {}

InterfaceObject::~InterfaceObject() {}

s32 InterfaceObject::QueryInterface(u32 id, void** out)
{
    if (!out || (id != kInterfaceAny && id != kInterfaceObject))
        return 0;
    AddRef();
    *out = this;
    return 1;
}

s32 InterfaceObject::AddRef()
{
    return ++mRefCount;
}

s32 InterfaceObject::Release()
{
    if (--mRefCount == 0) {
        delete this;
        // The object is gone here, so the count can no longer be read from it.
        return 0;
    }
    return mRefCount;
}

ResourceKey InterfaceObject::GetKey() const
{
    ResourceKey key;
    key.Set(ResourceKey::kNoSource, 0);
    return key;
}

// An answer of 1 does not mean that an entry was found: Bind answers 0 here even when nothing was
// bound.
s32 InterfaceObject::BindKey(const ResourceKey& key)
{
    return Bind(s32(key.source), s16(key.id)) == 0 ? 1 : 0;
}

u32 InterfaceObject::Count() const
{
    if (mFirst)
        return mFirst->values ? mFirst->valueCount : 0;
    if (mSecond)
        return mSecond->values ? mSecond->valueCount : 0;
    return 0;
}

u32 InterfaceObject::Value(s32 index) const
{
    if (!mFirst || !mFirst->values || index < 1 || u32(index) > mFirst->valueCount)
        return 0;
    return mFirst->values[index - 1];
}

// The pointer given out leads into the record's own values, not to a copy.
void InterfaceObject::ValueOr(const u32*& out, s32 index) const
{
    if (!mSecond || !mSecond->values || index < 1 || u32(index) > mSecond->valueCount)
        out = mDefault;
    else
        out = &mSecond->values[index - 1];
}

void InterfaceObject::GetName(FixedString& out) const
{
    out.Clear();
}

// Both bindings are dropped even when there is no record, unlike in BindSecond.
void InterfaceObject::BindFirst(s32 fileIndex, s16 id)
{
    const InterfaceRecord* record = LookUp(fileIndex);
    mFirst = nullptr;
    mSecond = nullptr;
    if (record)
        mFirst = FindEntry(record->first, id);
}

void InterfaceObject::BindSecond(s32 fileIndex, s16 id)
{
    const InterfaceRecord* record = LookUp(fileIndex);
    if (!record)
        return;
    mFirst = nullptr;
    mSecond = FindEntry(record->second, id);
}

s32 InterfaceObject::Bind(s32 fileIndex, s16 id)
{
    // ShouldRebind is virtual: a derived class that answers nonzero gets the lookup and search run
    // a second time.
    BindFirst(fileIndex, id);
    if (ShouldRebind())
        BindFirst(fileIndex, id);
    return 0;
}

s32 InterfaceObject::BindSecondChecked(s32 fileIndex, s16 id)
{
    BindSecond(fileIndex, id);
    return mSecond ? 0 : -1;
}

s32 InterfaceObject::LookUpRecord(s32 fileIndex)
{
    LookUp(fileIndex);
    return 0;
}

s16 InterfaceObject::GetId() const
{
    return mFirst ? mFirst->id : 0;
}
