// The catalogue's build records: the floor, wallpaper and fence-style tables the build catalogue offers and
// prices, read from one stored block of big-endian bytes that the disc generator writes.
//
// Stored form (every number big-endian):
//   three table headers, in the order floors, wallpapers, fence styles: {u32 count, u32 first-record offset};
//   each table's records, `count` fixed-size records from its offset;
//   the names: zero-terminated UTF-16 texts (big-endian units) anywhere in the block, named by offset.
// Records, field by field (offsets in bytes inside the record):
//   floor (24 bytes):      price i32 @0, name offset @4, a word @8, image id @12, house mask u16 @16,
//                          available byte @20;
//   wallpaper (20 bytes):  price i32 @0, name offset @4, image id @8, house mask u16 @12, available byte @16;
//   fence style (20 bytes): image id @0, price i32 @4, name offset @8, style id @12, house mask u16 @16.
// A table whose records do not lie wholly inside the block counts only the records that do; a name whose
// offset or terminator lies outside the block reads as no name. The views never read outside the block.
//
// On the disc the block is the binary resource "catalogrecords" (`kResourceId`). The catalogue
// (buildbuy/pcttarget.h) and the handheld's inventory screens read the tables through `CatalogRecordTables::Get`;
// while one of them lives it holds the disc's block (`AcquireDiscTables`, `ReleaseDiscTables`), unless other
// tables were installed (`Install`, which tests use); without any every table is empty. Application thread
// only.
#pragma once

#include <string>

#include "base/e_types.h"

// One UTF-16 text inside the block: units are read big-endian on demand.
struct CatalogRecordText {
    const u8* units = nullptr;   // null: no text
    u32       length = 0;        // units before the terminator

    bool           IsNull() const { return units == nullptr; }
    std::u16string ToString() const;
};

class CatalogRecordTables;

// The records as views: each reads its fields by name from the block; a default view reads 0 and no name.
class CatalogRecordView {
public:
    CatalogRecordView() = default;
    CatalogRecordView(const CatalogRecordTables* tables, const u8* record) : mTables(tables), mRecord(record) {}
    bool IsValid() const { return mRecord != nullptr; }

protected:
    u32               Word(u32 at) const;     // big-endian, 0 for an invalid view
    u16               Half(u32 at) const;
    u8                Byte(u32 at) const;
    CatalogRecordText Name(u32 at) const;     // the text whose offset the word at `at` holds

private:
    const CatalogRecordTables* mTables = nullptr;
    const u8*                  mRecord = nullptr;
};

class FloorRecordView : public CatalogRecordView {
public:
    static constexpr u32 kBytes = 24;
    using CatalogRecordView::CatalogRecordView;

    s32               GetPrice() const { return s32(Word(0)); }
    CatalogRecordText GetName() const { return Name(4); }
    u32               GetWord() const { return Word(8); }
    u32               GetImageId() const { return Word(12); }
    u16               GetHouseMask() const { return Half(16); }
    u8                GetAvailable() const { return Byte(20); }
};

class WallpaperRecordView : public CatalogRecordView {
public:
    static constexpr u32 kBytes = 20;
    using CatalogRecordView::CatalogRecordView;

    s32               GetPrice() const { return s32(Word(0)); }
    CatalogRecordText GetName() const { return Name(4); }
    u32               GetImageId() const { return Word(8); }
    u16               GetHouseMask() const { return Half(12); }
    u8                GetAvailable() const { return Byte(16); }
};

class FenceStyleRecordView : public CatalogRecordView {
public:
    static constexpr u32 kBytes = 20;
    using CatalogRecordView::CatalogRecordView;

    u32               GetImageId() const { return Word(0); }
    s32               GetPrice() const { return s32(Word(4)); }
    CatalogRecordText GetName() const { return Name(8); }
    u32               GetStyleId() const { return Word(12); }
    u16               GetHouseMask() const { return Half(16); }
    // The four words the wall tool reads a fence style from: image, price, 0, the style id (its key).
    void              FillToolRecord(u32 out[4]) const
    {
        out[0] = GetImageId(), out[1] = u32(GetPrice()), out[2] = 0, out[3] = GetStyleId();
    }
};

class CatalogRecordTables {
public:
    enum Table : u32 { kFloors = 0, kWallpapers = 1, kFenceStyles = 2, kTables = 3 };
    static constexpr u32 kHeaderBytes = kTables * 8;

    CatalogRecordTables() = default;
    // A view of the block (not copied: it must outlive the view). A block shorter than the headers holds
    // empty tables.
    CatalogRecordTables(const u8* bytes, u32 size);

    u32                  Count(Table table) const { return table < kTables ? mCount[table] : 0; }
    FloorRecordView      Floor(u32 index) const;        // an invalid view outside the table
    WallpaperRecordView  Wallpaper(u32 index) const;
    FenceStyleRecordView FenceStyle(u32 index) const;

    // The zero-terminated text at the offset, or no text when it does not end inside the block.
    CatalogRecordText    TextAt(u32 offset) const;

    static constexpr const char* kResourceName = "catalogrecords";
    static u32  ResourceId();                              // EResourceNameToId(kResourceName)

    static const CatalogRecordTables* Get();           // the installed tables, or empty ones
    static void Install(const CatalogRecordTables* tables);   // null: empty tables again
    // A screen that reads the tables holds the disc's block while it lives: the first holder loads it and
    // installs its tables when none are installed, the last gives it back. Nothing without the binaries set.
    static void AcquireDiscTables();
    static void ReleaseDiscTables();

private:
    const u8* Record(Table table, u32 index) const;
    static u32 RecordBytes(Table table);

    const u8* mBytes = nullptr;
    u32       mSize = 0;
    u32       mCount[kTables] = {0, 0, 0};
    u32       mFirst[kTables] = {0, 0, 0};
};
