// Behaviour constants: small numbered lists of signed 16-bit values that behaviour trees read as operands.
//
// A list is addressed by a `ResourceKey` {source, id}. The lists of a source come from its prepared table
// (the address at byte 32 of its ResFile record): 16-byte records sorted by ascending id, the record count in
// the word before the first record; a record begins with its u32 id and the address of its entries, 8 bytes
// each with the signed value in their first 16 bits and the entry count in the word before the first entry
// (none when the address is 0). `TableBcon` points into that table without copying it and reads only inside
// the image: a value outside the list reads 0. Its blocks come from the named pool "QdBcon" (90 blocks).
#pragma once

#include "simulator/objectdata/blockpool.h"
#include "simulator/objectdata/objectdataobject.h"
#include "simulator/objectdata/prepareddata.h"
#include "foundation/resourcekey.h"
#include "foundation/fixedstring.h"

class QdBcon : public ObjectDataObject {
public:
    static constexpr u32 kInterface = 0xEBD8CAB4;

    QdBcon();
    ~QdBcon() override;
    QdBcon(const QdBcon&) = delete;
    QdBcon& operator=(const QdBcon&) = delete;

    virtual ResourceKey GetKey() const { return mKey; }
    virtual s32  Load(const ResourceKey& key) = 0;
    s32          LoadKey(const ResourceKey& key) override { return Load(key); }
    virtual s32  LoadAt(u32 source, u32 position) = 0;   // the list at a 1-based position of the source
    virtual s32  Save(const ResourceKey& key) = 0;
    virtual s32  GetName(FixedString& out) const = 0;
    virtual s32  SetName(const char* name) = 0;
    virtual u32  GetStorageKind() const = 0;
    virtual s32  LoadAtEntry(u32 source, u32 position) = 0;
    virtual void SetCount(u32 count) = 0;
    virtual s16  GetValue(u32 index) const = 0;

    u32  GetCount() const { return mCountAndFlag & 0x7FFFu; }
    bool GetFlag() const { return (mCountAndFlag & 0x8000u) != 0; }
    void SetFlag(bool on) { mCountAndFlag = u16((mCountAndFlag & 0x7FFFu) | (on ? 0x8000u : 0u)); }

protected:
    u16         mCountAndFlag;   // bit 15 the flag, bits 0-14 the count
    ResourceKey mKey;
    s16*        mValues;         // owned copies; the table-backed class keeps none
};

class TableBcon : public Counted<QdBcon, QdBcon::kInterface> {
public:
    static constexpr u32 kPoolBlocks = 90;
    static constexpr u32 kRecordBytes = 16;
    static constexpr u32 kEntryBytes = 8;

    TableBcon();
    ~TableBcon() override;

    s32  Load(const ResourceKey& key) override;
    s32  LoadAt(u32 source, u32 position) override;
    s32  Save(const ResourceKey&) override { return 0; }
    s32  GetName(FixedString& out) const override;     // empties out, answers 1
    s32  SetName(const char*) override { return 0; }
    u32  GetStorageKind() const override { return 1; }  // table-backed
    s32  LoadAtEntry(u32, u32) override { return 0; }
    void SetCount(u32) override {}
    s16  GetValue(u32 index) const override;

    const u8* GetRecord() const { return mRecord; }

    static void* operator new(size_t bytes) noexcept;
    static void  operator delete(void* block) noexcept;
    static NamedBlockPool& Pool();

private:
    void UseRecord(const u8* record);   // the current record, its count and nothing else

    const u8*     mRecord;
    PreparedArray mEntries;
};

// The prepared table of constant lists of a source; empty without the database or the table.
PreparedArray GetConstantTable(u32 source);
