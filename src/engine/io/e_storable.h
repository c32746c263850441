// Storable objects and object graphs.
//
// Engine data objects derive from EStorable and are written to and read from a stream as a graph: a root
// together with every object it references, each written once, references turned into indexes. Every
// class is registered in the class registry (EClassRecord) with its name, id and data version; the version
// of each class is stored in the graph and, on reading, left in the class record's `loadedVersion` so that
// a class's read code can tell which layout it is reading.
//
// Graph format, all integers big-endian:
//   u32 N (0: a null reference, nothing follows);
//   class groups {u32 class id, u16 version, u32 count} until the counts add up to N: one group for the
//     class of every object and for each of its ancestors, the groups without objects first;
//   the N object bodies in index order, each followed by the byte 0xB7;
//   u32 root index.
// Inside a body a reference is a u32: 0 for null, else the target's index + 1. Index order is the order of
// the groups, and within a group the order in which the writer reached the objects (depth first from the
// root). An embedded object (held by value) is one u16 version per class of its chain, then its body.
//
// Reading a graph with an unknown class id, counts beyond what the stream holds or an out-of-range root
// yields null. A failure among the class groups destroys the objects made so far; once bodies have been
// read the objects may own each other, so a bad root index leaves them alone.
//
// A graph write or read uses its stream exclusively, and `loadedVersion` is global per class: two graphs
// holding the same class must not be read at the same time. Nothing here takes a lock.
#pragma once

#include "base/e_types.h"
#include "containers/e_growvector.h"
#include "io/e_classregistry.h"

class EStorableStream;
class EStream;
class EString;
class EWString;
class EFixedString;
class ETransformTable;
struct EQuaternion;
class EHashTable;
class EList;
struct EGraphWriteState;

// ---- Class boilerplate --------------------------------------------------------------------------------
// Every storable class answers for its own record. E_STORABLE_DECLARE goes into the class body;
// E_STORABLE_DEFINE (class, parent class, version) into one source file, where it also registers the record
// by a static initialiser. The root class passes itself as the parent.
#define E_STORABLE_DECLARE(Class)                                                                    \
public:                                                                                              \
    static EClassRecord sClassRecord;                                                                \
    static EStorable*   CreateInstance();                                                            \
    static EStorable*   ConstructInstance(void* memory);                                             \
    static void         DestroyInstance(EStorable* object);                                          \
    const EClassRecord* GetClassRecord() const override { return &sClassRecord; }                    \
    const char*         GetClassName() const override { return sClassRecord.name; }                  \
    u32                 GetClassId() const override { return sClassRecord.id; }                      \
    u16                 GetClassVersion() const override { return sClassRecord.version; }

#define E_STORABLE_DEFINE(Class, Parent, Version)                                                    \
    EClassRecord Class::sClassRecord;                                                                \
    EStorable* Class::CreateInstance() { return new Class(); }                                       \
    EStorable* Class::ConstructInstance(void* memory) { return new (memory) Class(); }               \
    void Class::DestroyInstance(EStorable* object) { static_cast<Class*>(object)->~Class(); }        \
    static EClassRecord* const sRegistered_##Class = EClassRecord::Register(                         \
        &Class::sClassRecord, &Class::CreateInstance, &Class::ConstructInstance,                     \
        &Class::DestroyInstance, Version, #Class, &Parent::sClassRecord);

class EStorable {
public:
    static EClassRecord sClassRecord;
    static EStorable*   CreateInstance();
    static EStorable*   ConstructInstance(void* memory);
    static void         DestroyInstance(EStorable* object);

    EStorable() {}

    // Virtual slots: 1 Destroy, 2 GetClassRecord, 3 GetClassName, 4 GetClassId, 5 GetClassVersion,
    // 6 destructor, 7 Read, 8 Write, 9 ReadFromFile.
    virtual void                Destroy() { delete this; }
    virtual const EClassRecord* GetClassRecord() const { return &sClassRecord; }
    virtual const char*         GetClassName() const { return sClassRecord.name; }
    virtual u32                 GetClassId() const { return sClassRecord.id; }
    virtual u16                 GetClassVersion() const { return sClassRecord.version; }
    virtual ~EStorable() {}
    virtual void                Read(EStorableStream&) {}
    virtual void                Write(EStorableStream&) const {}
    virtual void                ReadFromFile(EStream&) {}

    // A deep copy made by writing the graph rooted here into memory and reading it back; null on failure.
    static EStorable* Clone(const EStorable* object);

    static bool       IsKindOf(const EStorable* object, const EClassRecord* record);
    static bool       IsExactly(const EStorable* object, const EClassRecord* record);
    static EStorable* DynamicCast(EStorable* object, const EClassRecord* record);

    EStorable(const EStorable&) = delete;
    EStorable& operator=(const EStorable&) = delete;
};

// Typed form of DynamicCast for classes declared with E_STORABLE_DECLARE.
template <typename T> inline T* EStorableCast(EStorable* object)
{
    return static_cast<T*>(EStorable::DynamicCast(object, &T::sClassRecord));
}

// The stream through which graphs are written and read. Implemented by the memory streams.
class EStorableStream {
public:
    static constexpr u8  kBodyMarker   = 0xB7;
    static constexpr u32 kUnbounded    = 0xFFFFFFFFu;

    EStorableStream();

    // Virtual slots: 1 destructor, 2 ReadCString, 3 WriteCString, 4 ReservedQuery, 5 Tell, 6 Read, 7 Write;
    // then Remaining.
    virtual ~EStorableStream();
    // Reads bytes up to and including a NUL (or the end of the data), stores those below `capacity` and
    // answers the number read including the NUL. When the text did not fit, the terminator goes to index
    // min(capacity, 80) - 1.
    virtual u32  ReadCString(char* buffer, u32 capacity);
    virtual u32  WriteCString(const char* text);                // bytes written, NUL included
    virtual u32  ReservedQuery() { return 0; }
    virtual u32  Tell() = 0;
    virtual u32  Read(void* buffer, u32 count) = 0;
    virtual u32  Write(const void* buffer, u32 count) = 0;
    virtual u32  Remaining() { return kUnbounded; }             // bytes left to read, when known

    // UTF-16 text, big-endian in the stream, host order in memory; terminator at capacity - 1 when the
    // text did not fit.
    u32  ReadWString(u16* buffer, u32 capacity);
    u32  WriteWString(const u16* text);

    // The engine's strings through the string operations above; the writers answer the units written,
    // terminator included, the readers the units read. An 8-bit string reads through a 1024-byte buffer
    // and a UTF-16 string through one of 4096 units (longer texts are cut as the plain readers cut them);
    // a fixed string reads into its own array.
    u32  WriteString(const EString& text);
    u32  WriteString(const EWString& text);
    u32  WriteString(const EFixedString& text);
    u32  ReadString(EString& text);
    u32  ReadString(EWString& text);
    u32  ReadString(EFixedString& text);

    // Big-endian fields; the readers answer false on a short read (the value is then 0).
    void WriteBE32(u32 value);
    void WriteBE16(u16 value);
    void WriteU8(u8 value);
    void WriteBEF32(f32 value);
    bool ReadBE32(u32& value);
    bool ReadBE16(u16& value);
    bool ReadU8(u8& value);
    bool ReadBEF32(f32& value);

    // Raw big-endian floats, one after the other.
    EStorableStream& WriteVector2(const f32* v);
    EStorableStream& WriteVector3(const f32* v);
    EStorableStream& WriteVector4(const f32* v);
    EStorableStream& WriteVector3Pair(const f32* a, const f32* b);
    EStorableStream& WriteVector3Scalar(const f32* v, f32 s);
    EStorableStream& ReadVector2(f32* v);
    EStorableStream& ReadVector3(f32* v);
    EStorableStream& ReadVector4(f32* v);
    EStorableStream& ReadVector3Pair(f32* a, f32* b);
    EStorableStream& ReadVector3Scalar(f32* v, f32& s);
    EStorableStream& WriteMatrix4(const f32* m);                // sixteen floats in index order
    EStorableStream& ReadMatrix4(f32* m);
    // A transform table through its own Write and Read.
    EStorableStream& WriteTransformTable(const ETransformTable& table);
    EStorableStream& ReadTransformTable(ETransformTable& table);
    // A quaternion as four big-endian floats x, y, z, w.
    EStorableStream& WriteQuaternion(const EQuaternion& q);
    EStorableStream& ReadQuaternion(EQuaternion& q);

    // References. Outside a graph a reference is a whole graph rooted at the object; inside one it is the
    // object's index + 1 (0 for null).
    EStorableStream& WriteObjectRef(const EStorable* object);
    EStorableStream& ReadObjectRef(EStorable*& object);
    // The same; when the reference starts a graph whose bodies were read, `made` also gets every object the
    // graph made, in table order, whatever came of the root (which then stays to its caller to dispose of).
    EStorableStream& ReadObjectRef(EStorable*& object, EVector<EStorable*>& made);
    template <typename T> EStorableStream& ReadObjectRefAs(T*& object)
    {
        EStorable* read = nullptr;
        ReadObjectRef(read);
        object = EStorableCast<T>(read);
        return *this;
    }
    u32        WriteObjects(const EStorable* root);             // bytes the graph occupies
    EStorable* ReadObjects(u32 count);                          // the root, null on failure

    EStorableStream& WriteEmbedded(const EStorable& object);
    EStorableStream& ReadEmbedded(EStorable& object);

    // Container fields of a body (counts and keys u32).
    EStorableStream& WriteRefTable(const EHashTable& table);   // bucket count, count, {key, reference}
    EStorableStream& ReadRefTable(EHashTable& table);
    EStorableStream& WriteValueTable(const EHashTable& table); // bucket count, count, {key, value}
    EStorableStream& ReadValueTable(EHashTable& table);
    EStorableStream& WriteRefVector(const EVector<EStorable*>& vector);
    EStorableStream& ReadRefVector(EVector<EStorable*>& vector);
    EStorableStream& WriteRefList(const EList& list);
    EStorableStream& ReadRefList(EList& list);

    u32               mInGraph;        // 1 while a graph is written or read through this stream
    EGraphWriteState* mWriteState;     // writing: the shared work state of the graph
    EStorable**       mObjectTable;    // reading: the graph's objects by index
    u32               mObjectCount;    // reading: entries of mObjectTable
};

// A growable write stream in 4096-byte pages from MainHeap. Read answers 0.
class EMemoryStream : public EStorableStream {
public:
    static constexpr u32 kPageBytes = 4096;

    EMemoryStream();
    ~EMemoryStream() override;
    u32  Tell() override { return mSize; }
    u32  Read(void*, u32) override { return 0; }
    u32  Write(const void* buffer, u32 count) override;         // stops when a page cannot be allocated
    u32  Remaining() override { return 0; }

    u32   GetSize() const { return mSize; }
    u8    ByteAt(u32 index) const;
    u8*   PointerAt(u32 index) const;
    void* ToContiguous() const;                                  // MainHeap block of GetSize() bytes, or null
    static void FreeContiguous(void* block);
    void  CopyTo(EStorableStream& target, u32 start, u32 length) const;

private:
    u32          mSize;
    EVector<u8*> mPages;
};

// Reads a caller-owned buffer. With a length it stops at the end (reads deliver fewer bytes); without one
// the caller keeps reads inside the buffer.
class EMemoryReadStream : public EStorableStream {
public:
    explicit EMemoryReadStream(const void* data, u32 length = kUnbounded);
    u32  Tell() override { return mPosition; }
    u32  Read(void* buffer, u32 count) override;
    u32  Write(const void*, u32) override { return 0; }
    u32  Remaining() override;

    void SetPosition(u32 position) { mPosition = position; }

private:
    const u8* mData;
    u32       mPosition;
    u32       mLength;
};

// Writes into a caller-owned buffer of `length` bytes (writes stop at the end). Read answers 0.
class EMemoryWriteStream : public EStorableStream {
public:
    EMemoryWriteStream(void* data, u32 length);
    u32  Tell() override { return mPosition; }
    u32  Read(void*, u32) override { return 0; }
    u32  Write(const void* buffer, u32 count) override;
    u32  Remaining() override { return 0; }

private:
    u8*  mData;
    u32  mPosition;
    u32  mLength;
};
