// Function tables and attribute arrays: two per-type data holders of the object database.
//
// An `ObjectFunctionTable` (interface number 0x4BE348E2) gives a type two lists of 30 behaviour-tree ids,
// read by position. Its data is a 124-byte prepared record {u32 id, 30 s16 first list, 30 s16 second list}
// of the source's function-table array (the address at byte 44 of its ResFile record; records sorted by id,
// the count in the word before the first), or, when the source has none, a fresh record of its own whose
// first list starts with the tree ids 271 and 391. A found record always wins over the own one.
//
// An `ObjectAttributeArray` holds a type's 16-bit attribute values, shared by every object of the type: asked
// for more than 31999 values it keeps none.
#pragma once

#include "simulator/objectdata/objectdataobject.h"
#include "foundation/resourcekey.h"

class ObjectFunctionTable : public Counted<ObjectDataObject, 0x4BE348E2> {
public:
    static constexpr u32 kRecordBytes = 124;
    static constexpr u32 kEntries = 30;
    static constexpr s32 kNoResource = -98;
    static constexpr s16 kDefaultFirstTrees[2] = {271, 391};

    ObjectFunctionTable();
    ~ObjectFunctionTable() override;
    static ObjectFunctionTable* Create();

    virtual void GetKey(ResourceKey* out) const;
    virtual s32  LoadByKey(const ResourceKey& key);   // 1 when Load found the record
    virtual void NewRecord();                         // the own record, zeroed, first entries 271 and 391
    virtual s16  GetFirstTree(u32 index) const;       // 0 beyond entry 29 and without a record
    virtual s16  GetSecondTree(u32 index) const;
    virtual s32  Load(u32 source, u32 id);            // 0, or -98 without the file, the array or the record

    const u8*    GetFoundRecord() const { return mFound; }

private:
    s16 Entry(u32 listOffset, u32 index) const;

    ResourceKey mKey;
    const u8*   mFound;   // inside the prepared data
    u8*         mOwned;   // kRecordBytes, made by NewRecord
};

class ObjectAttributeArray {
public:
    static constexpr s32 kMaxValues = 31999;

    ObjectAttributeArray(u32 ownerTypeId, s32 count);
    ~ObjectAttributeArray();
    ObjectAttributeArray(const ObjectAttributeArray&) = delete;
    ObjectAttributeArray& operator=(const ObjectAttributeArray&) = delete;

    u32  GetOwnerTypeId() const { return mOwnerTypeId; }
    s32  GetCount() const { return mCount; }
    s16* GetValues() const { return mValues; }

private:
    u32  mOwnerTypeId;
    s32  mCount;
    s16* mValues;
};
