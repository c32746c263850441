// Resources that point into tables the prepared object data already holds: the routing-slot table of an
// object file (`RoutingSlotTable`, interface 0x2C030753, the factory's variant 0) and an entry of the file's
// entry table (`ObjectFileEntryRef`, interface 0x6BF17876).
//
// Both tables are counted arrays of 8-byte entries sorted ascending by id, reached through a word of the
// source's ResFile record and read in place through the `PreparedData` accessor layer, big-endian, never
// rewritten:
// - the slot table (word 40): {records address, u32 id}; the records address names a counted array of
//   72-byte slot records (`SlotRecord::DecodePrepared`);
// - the entry table (word 48): {u32 id, entry address}.
// A table or record array that would leave the image reads as absent. The objects only point into data the
// object database owns; they stay valid while it keeps the data loaded. Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/objectdata/namedresource.h"
#include "simulator/objectdata/prepareddata.h"

class RoutingSlotTable : public Counted<RoutingSlotResource, RoutingSlotResource::kInterface> {
public:
    static constexpr u32 kResFileTableWord = 40;   // byte offset in the source's ResFile record
    static constexpr u32 kEntryBytes = 8;

    RoutingSlotTable() = default;
    ~RoutingSlotTable() override = default;
    RoutingSlotTable(const RoutingSlotTable&) = delete;
    RoutingSlotTable& operator=(const RoutingSlotTable&) = delete;

    // The entry of the key's id (binary search): 1 found; 0, and no records, when the source, its table
    // or the id is missing. The key is kept either way.
    s32     LoadKey(const ResourceKey& key) override;
    // The index-th entry, counted from 1: 0 below 1 or above the count; else the key becomes (source, the
    // entry's id).
    s32     LoadByIndex(u32 source, s32 index) override;
    s32     Save() override { return 0; }                  // not savable
    s32     Reload() override { return 0; }
    s32     AddRecord(const SlotRecord&) override { return 0; }   // read-only
    s32     RemoveRecord(s32) override { return 0; }
    s32     GetCount() const override { return s32(mRecords.count); }   // 0 without records
    const SlotRecord* GetRecord(s32 index) override;

private:
    bool    FindTable(u32 source);                       // mData and mTable of the source

    PreparedData  mData;
    PreparedArray mTable;
    PreparedArray mRecords;   // the entry's records
    SlotRecord    mDecoded;   // the record GetRecord answered last
};

class ObjectFileEntryRef : public Counted<NamedResource, 0x6BF17876> {
public:
    static constexpr u32 kResFileTableWord = 48;   // byte offset in the source's ResFile record
    static constexpr u32 kEntryBytes = 8;

    ObjectFileEntryRef() { mKey = ResourceKey{ResourceKey::kNoSource, 0xFFFF}; }
    ~ObjectFileEntryRef() override = default;
    ObjectFileEntryRef(const ObjectFileEntryRef&) = delete;
    ObjectFileEntryRef& operator=(const ObjectFileEntryRef&) = delete;

    // Clears the name, keeps the key and looks its id up: 1 with the entry's address kept (which may be 0),
    // 0 with none.
    s32         LoadKey(const ResourceKey& key) override;
    EAddr32     GetEntry() const { return mEntry; }          // 0: none
    // The entry seen as a text (zero-terminated inside the image): what the sound primitive plays is the
    // sound event of that name. Null when there is no entry or it is not such a text.
    const char* GetEntryText() const;

private:
    PreparedData mData;
    EAddr32      mEntry = 0;
};
