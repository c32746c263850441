// Tuning tables: named float values that designers keep in the game's resource files.
//
// A table is found by ResFile index and table id in the tuning directory of the source's ResFile record (the
// address at byte 20): 8-byte entries {table address, i32 table id} sorted by ascending id, the entry count in
// the word before the first. A table is 8-byte entries {f32 value, address of a zero-terminated 8-bit name}
// sorted by name in byte order, the entry count in the word before the first. All of it is big-endian prepared
// data read through the object database's accessor layer; nothing is copied.
//
// Every lookup carries the caller's default, so a missing file, table or name never fails: `GetValue` answers
// the default, `HasValue` false. `Load` answers -98 only when there is no file or the file has no record (and
// then changes nothing); a table id the directory lacks loads as "no table" and answers 0.
//
// Use: `New`, `AddRef`, `Load`, any number of `GetValue` calls, `Release` (the release that brings the count
// to 0 deletes the table; a table that holds no reference is never deleted by a release). A loaded table
// points into the object data: read it while the object database keeps its data. Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/resourcekey.h"
#include "simulator/objectdata/objectdataobject.h"
#include "simulator/objectdata/prepareddata.h"

class TuningTable : public Counted<ObjectDataObject, 0x2BEC8A06> {
public:
    static constexpr u32 kResFileDirectoryWord = 20;   // byte offset of the tuning directory in a ResFile record
    static constexpr u32 kEntryBytes = 8;
    static constexpr s32 kNoFile = -98;

    static TuningTable* New();                    // count 0, nothing loaded
    static void         Delete(TuningTable* table);   // nothing for null

    TuningTable();
    ~TuningTable() override;
    TuningTable(const TuningTable&) = delete;
    TuningTable& operator=(const TuningTable&) = delete;

    virtual void GetReference(ResourceKey* out) const;          // {file index, table id} of the last load
    virtual bool LoadByReference(const ResourceKey& reference); // true when `Load` answered 0
    virtual f32  GetValue(const char* name, f32 fallback) const;   // the first entry of that name in table order
    virtual bool HasValue(const char* name) const;               // a bisection by name
    virtual s32  Load(u32 fileIndex, s32 tableId);              // 0, or kNoFile

    bool IsLoaded() const { return mEntry != nullptr; }          // a table was found by the last load

private:
    ResourceKey   mReference;   // {0xFFFFFFFF, 0} until a load finds a file
    const u8*     mEntry;       // the directory entry of the table; null when none
    PreparedData  mData;        // the image the entry lies in
    PreparedArray mValues;      // the table's entries
};
