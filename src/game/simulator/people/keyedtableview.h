// Keyed table views: a small reader of one list of 32-bit values found by its 16-bit id in a resource file.
//
// The lists of a source are in the value-list directory of its ResFile record (the address at byte 24):
// 8-byte entries {address of the value list, i16 id, 2 unread bytes} sorted by ascending id, the entry count
// in the word before the first (no directory: no entries). A value list is signed 32-bit values, their count
// in the word before the first; a null address means no values. Big-endian prepared data, read through the
// object database's accessor layer; nothing is copied.
//
// `Bind` finds a list by ResFile index and id and makes it the bound one (0); when the id is not there, or
// the index has no file or the file no record, it answers -1 and keeps the list bound before. The readers
// answer the bound list's id, values and count; an index outside the list reads 0, and a view with nothing
// bound answers 0 for everything without reading. A bound view points into the object data: read it while
// the object database keeps its data. Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/objectdata/prepareddata.h"

// The interface of keyed views; only the destructor has a body.
class KeyedTableViewBase {
public:
    virtual ~KeyedTableViewBase() {}
    virtual s32 Bind(u32 fileIndex, s16 id) = 0;
    virtual s16 GetKey() const = 0;
    virtual s32 GetValue(s32 index) const = 0;
    virtual s32 Reserved() const = 0;
    virtual s32 GetCount() const = 0;
};

class KeyedTableView : public KeyedTableViewBase {
public:
    static constexpr u32 kResFileDirectoryWord = 24;   // byte offset of the value-list directory in a ResFile record

    static KeyedTableView* Create();                       // nothing bound
    static void            Destroy(KeyedTableView* view);  // null allowed

    KeyedTableView();
    s32 Bind(u32 fileIndex, s16 id) override;   // 0 bound; -1 not found, the earlier binding kept
    s16 GetKey() const override;                // 0 when nothing is bound
    s32 GetValue(s32 index) const override;     // 0 outside 0 .. count - 1
    s32 Reserved() const override { return 0; }
    s32 GetCount() const override;              // 0 for a list-less entry or nothing bound

    bool IsBound() const { return mEntry != nullptr; }

private:
    const u8*     mEntry;    // the bound directory entry; null after construction
    PreparedData  mData;     // the image it lies in
    PreparedArray mValues;   // the bound list
};
