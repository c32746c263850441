#include "simulator/objectdata/typemapset.h"

#include <climits>

#include "data/e_rquilltreeset.h"
#include "simulator/objectdata/behaviorconstants.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/stringtable.h"

static_assert(TypeMapSet::kConstantsInterface == QdBcon::kInterface, "the constants list holds QdBcon objects");
static_assert(TypeMapSet::kStringTableInterface == StringTable::kInterfaceNumber,
              "the string-table list holds StringTable objects");

TypeMapSet::TypeMapSet(u32 source, ObjectResourceFactory* factory) : mSource(source), mFactory(factory), mHeld(nullptr)
{
    for (Entry& sentinel : mLists) {
        sentinel.next = &sentinel;
        sentinel.prev = &sentinel;
        sentinel.id = 0;
        sentinel.resource = nullptr;
        sentinel.useCount = 0;
    }
}

TypeMapSet::~TypeMapSet()
{
    Reset();
    for (Entry& sentinel : mLists) {
        Entry* entry = sentinel.next;
        while (entry != &sentinel) {
            Entry* next = entry->next;
            if (entry->resource)
                entry->resource->Release();
            delete entry;
            entry = next;
        }
        sentinel.next = &sentinel;
        sentinel.prev = &sentinel;
    }
}

ObjectResourceFactory* TypeMapSet::Factory() const
{
    return mFactory ? mFactory : ObjectResourceFactory::Instance();
}

StringTable* TypeMapSet::GetStrings(u16 id)
{
    // The factory's object for this interface is a string table (the static_assert above); the query that
    // made it answered for the number, so the cast names the object's own class.
    return static_cast<StringTable*>(GetResource(kStringTables, id, kStringTableInterface, kStringTableCapacity));
}

QdBcon* TypeMapSet::GetConstants(u16 id)
{
    return static_cast<QdBcon*>(GetResource(kConstants, id, kConstantsInterface, kConstantsCapacity));
}

ObjectDataObject* TypeMapSet::GetSoundResource(u16 id)
{
    return GetResource(kSoundResources, id, kSoundInterface, kSoundCapacity);
}

bool TypeMapSet::Load(ObjectDataObject* resource, u16 id) const
{
    ResourceKey key;
    key.Set(mSource, id);
    return resource->LoadKey(key) != 0;
}

void TypeMapSet::RecordFailure(Kind kind, u16 id)
{
    if (kind == kStringTables)
        ++mFailed[id];
}

ObjectDataObject* TypeMapSet::GetResource(Kind kind, u16 id, u32 interfaceId, u32 capacity)
{
    if (kind >= kKindCount)
        return nullptr;
    Entry& sentinel = mLists[kind];

    // A free entry is never a hit: its id of 0 names nothing, and its object holds whatever failed to load.
    u32 count = 0;
    for (Entry* entry = sentinel.next; entry != &sentinel; entry = entry->next, ++count) {
        if (entry->id == id && entry->useCount > 0) {
            // The count saturates rather than wrap: a wrapped count would make the busiest entry the next
            // one reused.
            if (entry->useCount < INT_MAX)
                ++entry->useCount;
            return entry->resource;
        }
    }
    if (kind == kStringTables && mFailed.count(id) != 0)
        return nullptr;

    if (count >= capacity) {
        Entry* reuse = nullptr;
        for (Entry* entry = sentinel.next; entry != &sentinel; entry = entry->next)
            if (!reuse || entry->useCount < reuse->useCount)
                reuse = entry;
        if (!reuse)
            return nullptr;   // a capacity of 0 holds nothing
        if (Load(reuse->resource, id)) {
            reuse->id = id;
            reuse->useCount = 1;
            return reuse->resource;
        }
        reuse->id = 0;
        reuse->useCount = 0;
        RecordFailure(kind, id);
        return nullptr;
    }

    // The factory's reference to the new object becomes the cache's.
    ObjectDataObject* made = nullptr;
    ResourceKey key;
    key.Set(mSource, id);
    ObjectResourceFactory* factory = Factory();
    if (!factory || !factory->CreateFor(interfaceId, key, &made) || !made)
        return nullptr;   // nothing was read, so the id is not marked as failed
    if (!Load(made, id)) {
        made->Release();
        RecordFailure(kind, id);
        return nullptr;
    }
    Entry* entry = new Entry{&sentinel, sentinel.prev, id, made, 1};
    if (!entry) {
        made->Release();
        return nullptr;
    }
    sentinel.prev->next = entry;
    sentinel.prev = entry;
    return made;
}

void TypeMapSet::SetHeldResource(EResource* resource)
{
    if (resource == mHeld)
        return;
    if (mHeld)
        mHeld->Release();
    mHeld = resource;
    if (mHeld)
        mHeld->AddRef();
}

ERQuillTreeSet* TypeMapSet::GetTreeSet() const { return EStorableCast<ERQuillTreeSet>(mHeld); }

void TypeMapSet::SetTreeSet(ERQuillTreeSet* set) { SetHeldResource(set); }

void TypeMapSet::Reset()
{
    mFailed.clear();
    SetHeldResource(nullptr);
}

u32 TypeMapSet::CountEntries(Kind kind) const
{
    if (kind >= kKindCount)
        return 0;
    u32 count = 0;
    for (const Entry* entry = mLists[kind].next; entry != &mLists[kind]; entry = entry->next)
        ++count;
    return count;
}

u32 TypeMapSet::GetFailedCount(u16 id) const
{
    auto found = mFailed.find(id);
    return found != mFailed.end() ? found->second : 0;
}
