/*
 * Loads behaviour trees from a source's tree set and reads their headers and nodes in place. Load
 * and LoadAt own a reference on the set they request and reuse it for the same source, while
 * LoadShared borrows the set held by the source's cache. Each path ends in UseTree, which points
 * the base class at the tree's bytes or clears them, and success is judged by mData alone.
 * mOwnsStorage tells whether letting go of mSet must release a reference.
 */
#include "simulator/objectdata/behaviortree.h"

#include "base/e_endian.h"
#include "resource/e_resourcesets.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/typemapset.h"

// ---- ResBehavTree --------------------------------------------------------------------------------------

ResBehavTree::ResBehavTree()
    : mId(0), mOwnsStorage(0), mName(mNameBuffer, kNameCapacity), mData(nullptr), mDataBytes(0), mKey{0, 0}
{
}

ResBehavTree::~ResBehavTree() {}

s32 ResBehavTree::GetName(FixedString& out) const
{
    // With an empty name, out is left as it was. Loading a tree does not fill the name; SetName
    // does.
    if (mName.Length() == 0)
        return 0;
    out.Assign(mName.CStr());
    return 1;
}

s32 ResBehavTree::SetName(const char* name)
{
    mName.Assign(name);
    return 1;
}

void ResBehavTree::SetData(u16 id, const u8* data, u32 bytes)
{
    // Null data clears the id and size as well, so an object without a tree has one state: header
    // bytes read 0 and GetNode answers null.
    mId = data ? id : 0;
    mData = data;
    mDataBytes = data ? bytes : 0;
}

u8 ResBehavTree::HeaderByte(u32 offset) const { return mData && offset < mDataBytes ? mData[offset] : 0; }

// Formats from 0x8000 up come out negative, so the constants they are compared with are cast to
// s16 too; a plain 0x8001 would be the int 32769 and never match.
s16 ResBehavTree::GetFormat() const { return s16((HeaderByte(0) << 8) | HeaderByte(1)); }

s16 ResBehavTree::GetNodeCount() const { return s16((HeaderByte(2) << 8) | HeaderByte(3)); }

u8 ResBehavTree::GetTreeType() const { return HeaderByte(4); }

u8 ResBehavTree::GetArgumentCount() const
{
    const s16 format = GetFormat();
    const u8 stored = HeaderByte(5);
    // A stored 2 still gives 4 in format 0x8000, but stays 2 in 0x8001, where only larger values
    // are cut to 4.
    if (format == s16(0x8000))
        return 4;
    if (format == s16(0x8001))
        return stored <= 4 ? stored : 4;
    return stored;
}

u8 ResBehavTree::GetLocalCount() const
{
    const s16 format = GetFormat();
    const u8 stored = HeaderByte(6);
    if (format == s16(0x8000))
        return 0;
    if (format == s16(0x8001))
        return stored <= 4 ? stored : 4;
    return stored;
}

u8 ResBehavTree::GetVersionByte() const { return HeaderByte(11); }

const u8* ResBehavTree::GetNode(s32 n) const
{
    // Bounded by the stored node count and by the bytes the storage gives the tree: a node count larger
    // than the data must not lead a reader past it.
    if (!mData || n < 0 || n >= GetNodeCount())
        return nullptr;
    // Node 2 ends at 12 + 3 * 12 = 48, so a tree of 47 bytes answers null for it even when the
    // node count allows it.
    const u64 end = kHeaderBytes + (u64(n) + 1) * kNodeBytes;
    return end <= mDataBytes ? mData + kHeaderBytes + u64(n) * kNodeBytes : nullptr;
}

// ---- SetBehavTree --------------------------------------------------------------------------------------

NamedBlockPool& SetBehavTree::Pool()
{
    static NamedBlockPool pool("ResBehavTree", u32(sizeof(SetBehavTree)), kPoolBlocks);
    return pool;
}

void* SetBehavTree::operator new(size_t bytes) noexcept { return Pool().Take(u32(bytes)); }

void SetBehavTree::operator delete(void* block) noexcept { Pool().Give(block); }

SetBehavTree::SetBehavTree() : mSet(nullptr) {}

SetBehavTree::~SetBehavTree() { ReleaseOwnedSet(); }

u32 GetTreeSetNameId(u32 source)
{
    ObjectDatabase* database = gObjectDatabase;
    if (!database)
        return 0;
    const u8* record = database->GetResFileRecord(s32(source));
    return record ? database->GetPrepared().Word(record + 12) : 0;
}

void SetBehavTree::ReleaseOwnedSet()
{
    // A set borrowed from the cache is only forgotten; releasing it here would drop a reference
    // this object never took.
    if (mSet && mOwnsStorage)
        mSet->Release();
    mSet = nullptr;
    mOwnsStorage = 0;
}

void SetBehavTree::TakeSetOf(u32 source)
{
    ReleaseOwnedSet();
    const u32 nameId = GetTreeSetNameId(source);
    EResource* resource = nameId ? gQuillTreeSetSet.GetAndWait(nameId) : nullptr;
    mSet = EStorableCast<ERQuillTreeSet>(resource);
    // When the resource is not a tree set, mSet is null and nothing else would give back the
    // requested reference.
    if (!mSet && resource)
        resource->Release();
    mOwnsStorage = mSet ? 1 : 0;
}

void SetBehavTree::UseTree(u32 id)
{
    const ERQuillTreeSet::Tree* tree = mSet && id ? mSet->FindTree(id) : nullptr;
    if (tree)
        SetData(u16(id), tree->data, tree->bytes);
    else
        SetData(0, nullptr, 0);
}

s32 SetBehavTree::Load(const ResourceKey& key)
{
    // The source has to be compared before mKey is overwritten below. A set left by LoadShared is
    // reused as well and stays borrowed.
    if (!(mSet && key.source == mKey.source))
        TakeSetOf(key.source);
    mKey = key;
    UseTree(key.id);
    return mData ? 1 : 0;
}

s32 SetBehavTree::LoadAt(u32 source, u32 position)
{
    bool held = mSet && mKey.source == source;
    if (!held)
        TakeSetOf(source);
    for (;;) {
        // The position is first turned into an id, then the tree is looked up by it; id 0 means
        // there is no such tree and clears the data.
        const u32 id = mSet ? mSet->GetTreeByIndex(position) : 0;
        UseTree(id);
        mKey.Set(source, u16(id));
        if (mData || !held)
            break;
        // A set held from before may be stale: it is asked for again, once.
        held = false;
        // With held now false, the second pass ends the loop whatever it finds.
        TakeSetOf(source);
    }
    return mData ? 1 : 0;
}

s32 SetBehavTree::LoadShared(const ResourceKey& key)
{
    // This also clears mOwnsStorage, so the set assigned below counts as borrowed and is usable
    // only as long as the cache keeps it.
    ReleaseOwnedSet();
    mKey = key;
    TypeMapSet* cache = gObjectDatabase ? gObjectDatabase->GetResFileCache(s32(key.source)) : nullptr;
    if (cache) {
        mSet = cache->GetTreeSet();
        if (!mSet) {
            // Resident sets count, those cached without references too (the database lets go of them all
            // after loading); the cache keeps its own reference.
            EResource* resident = nullptr;
            const u32 nameId = GetTreeSetNameId(key.source);
            if (nameId && gQuillTreeSetSet.LookupAndRef(nameId, &resident) && resident) {
                cache->SetTreeSet(EStorableCast<ERQuillTreeSet>(resident));
                // This drops the reference the lookup took. mSet is then read back from the cache,
                // whose reference keeps the set alive.
                resident->Release();
                mSet = cache->GetTreeSet();
            }
        }
    }
    UseTree(key.id);
    return mData ? 1 : 0;
}
