// Object graphs: the writer, the readers (storable stream and file stream) and embedded objects.
#include <cassert>
#include <cstring>
#include "base/e_endian.h"
#include "containers/e_hashtable.h"
#include "containers/e_list.h"
#include "io/e_storable.h"
#include "io/e_stream.h"
#include "memory/e_heap.h"

namespace {

template <typename T> bool Push(EVector<T>& vector, const T& value)
{
    u32 before = vector.Count();
    vector.PushBack(value);
    return vector.Count() == before + 1;
}

constexpr u32 kNotWritten = 0xFFFFFFFFu;

} // namespace

// Object -> provisional key, open addressing over MainHeap arrays. Keys are given in discovery order. Not
// file-local: the graph's write state (declared by the storable's header) holds one.
class EObjectKeyMap {
public:
    EObjectKeyMap() : mObjects(nullptr), mKeys(nullptr), mCapacity(0), mCount(0) {}
    ~EObjectKeyMap()
    {
        EFree(mObjects);
        EFree(mKeys);
    }

    bool Find(const EStorable* object, u32& key) const
    {
        if (mCapacity == 0)
            return false;
        for (u32 i = Hash(object) & (mCapacity - 1);; i = (i + 1) & (mCapacity - 1)) {
            if (mObjects[i] == object) {
                key = mKeys[i];
                return true;
            }
            if (!mObjects[i])
                return false;
        }
    }

    bool Insert(const EStorable* object, u32 key)
    {
        if ((mCount + 1) * 2 > mCapacity && !Grow())
            return false;
        Place(object, key);
        ++mCount;
        return true;
    }

private:
    static u32 Hash(const EStorable* object)
    {
        u64 v = u64(reinterpret_cast<uintptr_t>(object)) * 0x9E3779B97F4A7C15ull;
        return u32(v >> 32);
    }

    void Place(const EStorable* object, u32 key)
    {
        u32 i = Hash(object) & (mCapacity - 1);
        while (mObjects[i])
            i = (i + 1) & (mCapacity - 1);
        mObjects[i] = object;
        mKeys[i] = key;
    }

    bool Grow()
    {
        u32 capacity = mCapacity ? mCapacity * 2 : 64;
        const EStorable** objects = static_cast<const EStorable**>(ECalloc(capacity, sizeof(*objects)));
        u32* keys = static_cast<u32*>(ECalloc(capacity, sizeof(*keys)));
        if (!objects || !keys || capacity > 0x10000000u) {
            EFree(objects);
            EFree(keys);
            return false;
        }
        const EStorable** oldObjects = mObjects;
        u32* oldKeys = mKeys;
        u32 oldCapacity = mCapacity;
        mObjects = objects;
        mKeys = keys;
        mCapacity = capacity;
        for (u32 i = 0; i < oldCapacity; ++i)
            if (oldObjects[i])
                Place(oldObjects[i], oldKeys[i]);
        EFree(oldObjects);
        EFree(oldKeys);
        return true;
    }

    const EStorable** mObjects;
    u32*              mKeys;
    u32               mCapacity;
    u32               mCount;
};

// Work state of one graph write, shared by the target stream and the memory stream the bodies go to.
//
// A reference written inside a body first holds a provisional key, the object's discovery number, and is
// patched with the object's final index + 1 once the groups fix the final order. The key is a 32-bit value
// of its own, so that the placeholder never depends on where the object lives in memory.
struct EGraphWriteState {
    EVector<const EStorable*>    objects;          // by key
    EVector<u32>                 writeIndexOfKey;  // kNotWritten until the body is written
    EVector<u32>                 keyOfWriteIndex;
    EVector<u32>                 groupOfWriteIndex;
    EVector<u32>                 bodyStart;        // by writing index, in the memory stream
    EVector<u32>                 bodyLength;
    EVector<const EClassRecord*> groups;           // in creation order
    EVector<u32>                 pending;          // stack of keys; the top is written next
    u32                          pendingCount = 0;
    EVector<u32>                 fixups;           // memory-stream positions of references
    EObjectKeyMap                keys;
    bool                         failed = false;

    // The object's key; a new object is queued to be written next (after the others found in the same
    // body, which keep their order of first reference).
    u32 KeyOf(const EStorable* object)
    {
        u32 key;
        if (keys.Find(object, key))
            return key;
        key = objects.Count();
        if (!keys.Insert(object, key) || !Push(objects, object) || !Push(writeIndexOfKey, kNotWritten) ||
            !PushPending(key)) {
            failed = true;
            return 0;
        }
        return key;
    }

    bool PushPending(u32 key)
    {
        if (pendingCount < pending.Count()) {
            pending[pendingCount++] = key;
            return true;
        }
        if (!Push(pending, key))
            return false;
        ++pendingCount;
        return true;
    }

    void ReversePending(u32 from)
    {
        for (u32 a = from, b = pendingCount; a + 1 < b; ++a, --b) {
            u32 t = pending[a];
            pending[a] = pending[b - 1];
            pending[b - 1] = t;
        }
    }

    s32 FindGroup(const EClassRecord* record) const
    {
        for (u32 i = 0; i < groups.Count(); ++i)
            if (groups[i] == record)
                return s32(i);
        return -1;
    }
};

// ---- Writing ------------------------------------------------------------------------------------------

EStorableStream& EStorableStream::WriteObjectRef(const EStorable* object)
{
    if (!object) {
        WriteBE32(0);
    } else if (mInGraph && mWriteState) {
        if (!Push(mWriteState->fixups, Tell()))
            mWriteState->failed = true;
        WriteBE32(mWriteState->KeyOf(object));
    } else {
        WriteObjects(object);
    }
    return *this;
}

u32 EStorableStream::WriteObjects(const EStorable* root)
{
    u32 start = Tell();
    if (!root) {
        WriteBE32(0);
        return Tell() - start;
    }
    mInGraph = 1;

    EGraphWriteState state;
    EMemoryStream memory;
    memory.mInGraph = 1;
    memory.mWriteState = &state;
    state.KeyOf(root);

    while (!state.failed && state.pendingCount != 0) {
        u32 key = state.pending[--state.pendingCount];
        u32 foundFrom = state.pendingCount;
        const EStorable* object = state.objects[key];
        const EClassRecord* record = object->GetClassRecord();
        s32 group = state.FindGroup(record);
        bool newGroup = group < 0;
        if (newGroup) {
            group = s32(state.groups.Count());
            if (!Push(state.groups, record)) {
                state.failed = true;
                break;
            }
        }
        u32 writeIndex = state.keyOfWriteIndex.Count();
        state.writeIndexOfKey[key] = writeIndex;
        if (!Push(state.keyOfWriteIndex, key) || !Push(state.groupOfWriteIndex, u32(group)) ||
            !Push(state.bodyStart, memory.GetSize())) {
            state.failed = true;
            break;
        }
        object->Write(memory);
        if (!Push(state.bodyLength, memory.GetSize() - state.bodyStart[writeIndex])) {
            state.failed = true;
            break;
        }
        state.ReversePending(foundFrom);
        if (newGroup) {
            for (const EClassRecord* r = record->parent; r && state.FindGroup(r) < 0; r = r->parent) {
                if (!Push(state.groups, r)) {
                    state.failed = true;
                    break;
                }
            }
        }
    }

    if (state.failed) {
        // Nothing has reached the target yet: what stands there is a null reference.
        WriteBE32(0);
        mInGraph = 0;
        return Tell() - start;
    }

    const u32 n = state.keyOfWriteIndex.Count();
    const u32 groupCount = state.groups.Count();
    WriteBE32(n);

    // Objects per group, then the final position of every writing index: groups in order, and writing
    // order within a group.
    EVector<u32> groupFirst;
    groupFirst.Resize(groupCount, 0);
    for (u32 g = 0; g < groupCount; ++g)
        groupFirst[g] = 0;
    for (u32 i = 0; i < n; ++i)
        ++groupFirst[state.groupOfWriteIndex[i]];
    for (u32 g = 0; g < groupCount; ++g)
        if (groupFirst[g] == 0) {
            WriteBE32(state.groups[g]->id);
            WriteBE16(state.groups[g]->version);
            WriteBE32(0);
        }
    u32 next = 0;
    for (u32 g = 0; g < groupCount; ++g) {
        u32 count = groupFirst[g];
        if (count == 0)
            continue;
        WriteBE32(state.groups[g]->id);
        WriteBE16(state.groups[g]->version);
        WriteBE32(count);
        groupFirst[g] = next;
        next += count;
    }
    EVector<u32> finalOf;
    EVector<u32> writeIndexAt;
    finalOf.Resize(n, 0);
    writeIndexAt.Resize(n, 0);
    for (u32 i = 0; i < n; ++i) {
        u32 f = groupFirst[state.groupOfWriteIndex[i]]++;
        finalOf[i] = f;
        writeIndexAt[f] = i;
    }

    for (u32 k = 0; k < state.fixups.Count(); ++k) {
        u32 position = state.fixups[k];
        u8 bytes[4];
        for (u32 b = 0; b < 4; ++b)
            bytes[b] = memory.ByteAt(position + b);
        u32 value = finalOf[state.writeIndexOfKey[EBE::Read32(bytes)]] + 1;
        EBE::Write32(bytes, value);
        for (u32 b = 0; b < 4; ++b)
            *memory.PointerAt(position + b) = bytes[b];
    }

    for (u32 f = 0; f < n; ++f) {
        u32 i = writeIndexAt[f];
        memory.CopyTo(*this, state.bodyStart[i], state.bodyLength[i]);
        WriteU8(kBodyMarker);
    }
    WriteBE32(finalOf[0]);
    mInGraph = 0;
    return Tell() - start;
}

EStorableStream& EStorableStream::WriteEmbedded(const EStorable& object)
{
    for (const EClassRecord* r = object.GetClassRecord(); r; r = r->parent)
        WriteBE16(r->version);
    object.Write(*this);
    return *this;
}

// ---- Reading, shared by storable streams and file streams ---------------------------------------------

namespace {

bool Contains(const EVector<EClassRecord*>& records, const EClassRecord* record)
{
    for (u32 i = 0; i < records.Count(); ++i)
        if (records[i] == record)
            return true;
    return false;
}

u32 RemainingOf(EStorableStream& stream) { return stream.Remaining(); }
u32 RemainingOf(EStream& stream) { return stream.Remaining(); }

void ReadBody(EStorable* object, EStorableStream& stream) { object->Read(stream); }
void ReadBody(EStorable* object, EStream& stream) { object->ReadFromFile(stream); }

// The graph holds every object it made until its reader returns the root, whatever the bytes: a body read
// here (mInGraph set) never destroys an object it read a reference to, since other bodies may hold it or
// refer to it later; a reference a body does not keep is only let go of.
template <typename Stream> EStorable* ReadGraph(Stream& stream, u32 n, EVector<EStorable*>* objects = nullptr)
{
    // Every object has at least its marker byte, so a count beyond the bytes left is not a graph; this
    // also bounds the table allocated below.
    if (n == 0 || n > RemainingOf(stream) || n > 0x1FFFFFFFu)
        return nullptr;
    EStorable** table = static_cast<EStorable**>(ECalloc(n, sizeof(EStorable*)));
    if (!table)
        return nullptr;

    stream.mInGraph = 1;
    stream.mObjectTable = table;
    stream.mObjectCount = n;

    u32 created = 0;
    bool ok = true;
    // The classes the groups name and those with objects, each once (at most one entry per registered class).
    EVector<EClassRecord*> named;
    EVector<EClassRecord*> made;
    while (ok && created < n) {
        u32 id = 0;
        u16 version = 0;
        u32 count = 0;
        ok = stream.ReadBE32(id) && stream.ReadBE16(version) && stream.ReadBE32(count);
        EClassRecord* record = ok ? EClassRecord::FindById(id) : nullptr;
        // An unknown class cannot be read, and counts beyond N would overrun the table.
        if (!record || !record->create || count > n - created) {
            ok = false;
            break;
        }
        record->loadedVersion = s16(version);
        if ((!Contains(named, record) && !Push(named, record)) ||
            (count != 0 && !Contains(made, record) && !Push(made, record))) {
            ok = false;
            break;
        }
        for (u32 i = 0; i < count; ++i) {
            EStorable* object = record->create();
            if (!object) {
                ok = false;
                break;
            }
            table[created++] = object;
        }
    }

    EStorable* root = nullptr;
    if (ok) {
        // A class above an object's own that the groups do not name has no version in this graph: its
        // part of the body is not read, whatever version an earlier read left behind.
        for (u32 m = 0; m < made.Count(); ++m)
            for (EClassRecord* r = made[m]->parent; r; r = r->parent)
                if (!Contains(named, r))
                    r->loadedVersion = -1;
        for (u32 i = 0; i < n; ++i) {
            ReadBody(table[i], stream);
            u8 marker;
            stream.ReadU8(marker);    // the marker is not checked
        }
        u32 rootIndex = 0;
        // A root index outside the graph leaves its objects alone: their bodies are read, so they may
        // already own each other and destroying each one could free some twice. A caller that knows its
        // kinds is handed every object.
        if (stream.ReadBE32(rootIndex) && rootIndex < n)
            root = table[rootIndex];
        for (u32 i = 0; objects && i < n; ++i)
            if (!objects->PushBack(table[i]))
                break;
    } else {
        // No body has been read: every object stands alone.
        while (created != 0)
            table[--created]->Destroy();
    }

    stream.mInGraph = 0;
    stream.mObjectTable = nullptr;
    stream.mObjectCount = 0;
    EFree(table);
    return root;
}

template <typename Stream> void ReadRef(Stream& stream, EStorable*& object, EVector<EStorable*>* made = nullptr)
{
    object = nullptr;
    u32 value = 0;
    if (!stream.ReadBE32(value) || value == 0)
        return;
    if (stream.mInGraph) {
        // A reference outside the graph reads as null.
        if (value <= stream.mObjectCount)
            object = stream.mObjectTable[value - 1];
        return;
    }
    object = ReadGraph(stream, value, made);
}

template <typename Stream> void ReadEmbeddedObject(Stream& stream, EStorable& object)
{
    for (EClassRecord* r = const_cast<EClassRecord*>(object.GetClassRecord()); r; r = r->parent) {
        u16 version = 0;
        stream.ReadBE16(version);
        r->loadedVersion = s16(version);
    }
    ReadBody(&object, stream);
}

} // namespace

EStorableStream& EStorableStream::ReadObjectRef(EStorable*& object)
{
    ReadRef(*this, object);
    return *this;
}

EStorableStream& EStorableStream::ReadObjectRef(EStorable*& object, EVector<EStorable*>& made)
{
    ReadRef(*this, object, &made);
    return *this;
}

EStorable* EStorableStream::ReadObjects(u32 count)
{
    return ReadGraph(*this, count);
}

EStorableStream& EStorableStream::ReadEmbedded(EStorable& object)
{
    ReadEmbeddedObject(*this, object);
    return *this;
}

EStream& EStream::ReadObjectRef(EStorable*& object)
{
    ReadRef(*this, object);
    return *this;
}

EStream& EStream::ReadObjectRef(EStorable*& object, EVector<EStorable*>& made)
{
    ReadRef(*this, object, &made);
    return *this;
}

EStorable* EStream::ReadObjects(u32 count)
{
    return ReadGraph(*this, count);
}

EStream& EStream::ReadEmbedded(EStorable& object)
{
    ReadEmbeddedObject(*this, object);
    return *this;
}

// ---- Container fields ---------------------------------------------------------------------------------

namespace {

// Buckets are an allocation sized by the stored count; beyond this bound the table takes its entry count
// instead, which changes no lookup and no iteration order.
constexpr u32 kMaxStoredBuckets = 0x10000;

template <typename Stream> void ReadTable(Stream& stream, EHashTable& table, bool references)
{
    u32 bucketCount = 0;
    u32 count = 0;
    table.Clear();
    if (!stream.ReadBE32(bucketCount) || !stream.ReadBE32(count))
        return;
    // Each entry takes at least 8 bytes: a count beyond the bytes left is not a table.
    if (count > RemainingOf(stream) / 8)
        return;
    if (bucketCount > kMaxStoredBuckets && bucketCount > count)
        bucketCount = count;
    table.Rehash(bucketCount ? bucketCount : 1);
    for (u32 i = 0; i < count; ++i) {
        u32 key = 0;
        if (!stream.ReadBE32(key))
            return;
        uintptr_t value = 0;
        if (references) {
            EStorable* object = nullptr;
            ReadRef(stream, object);
            value = reinterpret_cast<uintptr_t>(object);
        } else {
            u32 word = 0;
            stream.ReadBE32(word);
            value = word;
        }
        table.Insert(key, value, true);
    }
}

// A count, then that many references (each at least 4 bytes: a count beyond the bytes left is not a list).
template <typename Stream> void ReadRefs(Stream& stream, EVector<EStorable*>& vector)
{
    u32 count = 0;
    vector.Clear();
    if (!stream.ReadBE32(count) || count > RemainingOf(stream) / 4 || !vector.Resize(count, 0))
        return;
    for (u32 i = 0; i < count; ++i)
        ReadRef(stream, vector[i]);
}

template <typename Stream> void ReadRefs(Stream& stream, EList& list)
{
    u32 count = 0;
    list.Clear();
    if (!stream.ReadBE32(count) || count > RemainingOf(stream) / 4)
        return;
    for (u32 i = 0; i < count; ++i) {
        EStorable* object = nullptr;
        ReadRef(stream, object);
        list.PushBack(reinterpret_cast<uintptr_t>(object));
    }
}

} // namespace

EStorableStream& EStorableStream::WriteRefTable(const EHashTable& table)
{
    WriteBE32(table.BucketCount());
    WriteBE32(table.Count());
    for (const EHashNode* node = table.First(); node; node = node->next) {
        WriteBE32(node->key);
        WriteObjectRef(reinterpret_cast<const EStorable*>(node->value));
    }
    return *this;
}

EStorableStream& EStorableStream::ReadRefTable(EHashTable& table)
{
    ReadTable(*this, table, true);
    return *this;
}

EStorableStream& EStorableStream::WriteValueTable(const EHashTable& table)
{
    WriteBE32(table.BucketCount());
    WriteBE32(table.Count());
    for (const EHashNode* node = table.First(); node; node = node->next) {
        assert(node->value <= 0xFFFFFFFFu);
        WriteBE32(node->key);
        WriteBE32(u32(node->value));
    }
    return *this;
}

EStorableStream& EStorableStream::ReadValueTable(EHashTable& table)
{
    ReadTable(*this, table, false);
    return *this;
}

EStorableStream& EStorableStream::WriteRefVector(const EVector<EStorable*>& vector)
{
    WriteBE32(vector.Count());
    for (u32 i = 0; i < vector.Count(); ++i)
        WriteObjectRef(vector[i]);
    return *this;
}

EStorableStream& EStorableStream::ReadRefVector(EVector<EStorable*>& vector)
{
    ReadRefs(*this, vector);
    return *this;
}

EStorableStream& EStorableStream::WriteRefList(const EList& list)
{
    WriteBE32(list.Count());
    for (const EListNode* node = list.head; node; node = node->next)
        WriteObjectRef(reinterpret_cast<const EStorable*>(node->value));
    return *this;
}

EStorableStream& EStorableStream::ReadRefList(EList& list)
{
    ReadRefs(*this, list);
    return *this;
}

EStream& EStream::ReadRefTable(EHashTable& table)
{
    ReadTable(*this, table, true);
    return *this;
}

EStream& EStream::ReadValueTable(EHashTable& table)
{
    ReadTable(*this, table, false);
    return *this;
}

EStream& EStream::ReadRefVector(EVector<EStorable*>& vector)
{
    ReadRefs(*this, vector);
    return *this;
}

EStream& EStream::ReadRefList(EList& list)
{
    ReadRefs(*this, list);
    return *this;
}
