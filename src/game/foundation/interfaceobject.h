// Interface objects: small reference-counted objects with a query-by-interface-id protocol. The plain
// `InterfaceObject` binds to an entry of a resource file's record and hands out the counted values stored
// there; most of its operations are neutral defaults that the object-data classes give meaning to.
//
// The records belong to the object database, which sits above this library: it registers the lookup from
// a file index to a record at start-up (`InterfaceObject::SetRecordLookup`), and tests register their own.
// Without a lookup, or for an index without a record, nothing binds. A record holds two tables of entries
// sorted by id; an entry names its values (`valueCount` 32-bit words). A binding stays valid as long as the
// record does: the database keeps its records for the life of the object data.
//
// Lifetime: `InterfaceObject::Create` makes an object with count 0; callers that create, bind, read and
// `Destroy` it never touch the count; callers that share it take references with `QueryInterface` or
// `AddRef`, and the `Release` that brings the count to 0 deletes it. Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/resourcekey.h"

class FixedString;

struct InterfaceEntry {
    const u32* values;       // null when the entry has none
    u32        valueCount;
    u32        word;
    s16        id;
};

struct InterfaceTable {
    const InterfaceEntry* entries;   // sorted by id; null when the table is empty
    u32                   count;
};

struct InterfaceRecord {
    InterfaceTable first;
    InterfaceTable second;
};

// The object database's record of a resource-file index, or null when the index has none.
typedef const InterfaceRecord* (*InterfaceRecordLookup)(s32 fileIndex);

// The interface every interface object answers to; only the destructor has a body.
class InterfaceObjectBase {
public:
    virtual s32         QueryInterface(u32 id, void** out) = 0;
    virtual s32         AddRef() = 0;
    virtual s32         Release() = 0;
    virtual ResourceKey GetKey() const = 0;
    virtual s32         BindKey(const ResourceKey& key) = 0;
    virtual s32         Reserved6() = 0;
    virtual s32         Reserved7() = 0;
    virtual s32         Reserved8() = 0;
    virtual s32         Reserved9() = 0;
    virtual s32         Reserved10() = 0;
    virtual s32         Reserved11() = 0;
    virtual             ~InterfaceObjectBase() {}
    virtual void        Reserved13() = 0;
    virtual u32         Count() const = 0;
    virtual u32         CountFor() const = 0;
    virtual u32         Value(s32 index) const = 0;
    virtual void        ValueOr(const u32*& out, s32 index) const = 0;
    virtual s32         Reserved18() = 0;
    virtual void        Reserved19() = 0;
    virtual void        Reserved20() = 0;
    virtual void        Reserved21() = 0;
    virtual void        Reserved22() = 0;
    virtual s32         Reserved23() = 0;
    virtual void        Reserved24() = 0;
    virtual void        GetName(FixedString& out) const = 0;
    virtual void        Reserved26() = 0;
    virtual void        BindFirst(s32 fileIndex, s16 id) = 0;
    virtual void        BindSecond(s32 fileIndex, s16 id) = 0;
    virtual s32         Bind(s32 fileIndex, s16 id) = 0;
    virtual s32         BindSecondChecked(s32 fileIndex, s16 id) = 0;
    virtual s32         LookUpRecord(s32 fileIndex) = 0;
    virtual s32         ShouldRebind() = 0;
    virtual s32         Reserved33() = 0;
    virtual s16         GetId() const = 0;
};

class InterfaceObject : public InterfaceObjectBase {
public:
    static constexpr u32 kInterfaceAny    = 1;
    static constexpr u32 kInterfaceObject = 0x6BC37BC5u;

    static InterfaceObject* Create();                      // count 0
    static void             Destroy(InterfaceObject* object);   // null allowed

    static void             SetRecordLookup(InterfaceRecordLookup lookup);   // null removes it
    // The entry of the table with that id; null for an empty table or an id it does not hold.
    static const InterfaceEntry* FindEntry(const InterfaceTable& table, s16 id);

    InterfaceObject();
    ~InterfaceObject() override;

    s32         QueryInterface(u32 id, void** out) override;   // 1 and a reference for ids 1 and 0x6BC37BC5
    s32         AddRef() override;                             // the new count
    s32         Release() override;                            // the new count; 0 deletes the object
    ResourceKey GetKey() const override;                       // {0xFFFFFFFF, 0}
    s32         BindKey(const ResourceKey& key) override;      // 1 when Bind answered 0
    s32         Reserved6() override { return 0; }
    s32         Reserved7() override { return 0; }
    s32         Reserved8() override { return 0; }
    s32         Reserved9() override { return 0; }
    s32         Reserved10() override { return 1; }
    s32         Reserved11() override { return 0; }
    void        Reserved13() override {}
    u32         Count() const override;                        // of the first binding, else the second, else 0
    u32         CountFor() const override { return Count(); }
    u32         Value(s32 index) const override;               // 1-based, first binding; 0 outside
    void        ValueOr(const u32*& out, s32 index) const override;   // second binding, else the zero word
    s32         Reserved18() override { return 0; }
    void        Reserved19() override {}
    void        Reserved20() override {}
    void        Reserved21() override {}
    void        Reserved22() override {}
    s32         Reserved23() override { return 0; }
    void        Reserved24() override {}
    void        GetName(FixedString& out) const override;      // empties out
    void        Reserved26() override {}
    void        BindFirst(s32 fileIndex, s16 id) override;
    void        BindSecond(s32 fileIndex, s16 id) override;    // keeps the bindings when there is no record
    s32         Bind(s32 fileIndex, s16 id) override;          // BindFirst; 0
    s32         BindSecondChecked(s32 fileIndex, s16 id) override;   // 0 when bound, else -1
    s32         LookUpRecord(s32 fileIndex) override;          // 0
    s32         ShouldRebind() override { return 0; }
    s32         Reserved33() override { return 0; }
    s16         GetId() const override;                        // of the first binding; 0 unbound

    s32         GetRefCount() const { return mRefCount; }

private:
    static const InterfaceRecord* LookUp(s32 fileIndex);

    const InterfaceEntry* mSecond;
    const InterfaceEntry* mFirst;
    const u32*            mDefault;
    s32                   mRefCount;
};
