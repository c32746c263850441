// The catalogue's build records (see catalogrecords.h).
#include "buildbuy/catalogrecords.h"

#include "base/e_endian.h"
#include "data/e_rbinary.h"
#include "resource/e_resource.h"
#include "resource/e_resourcesets.h"

namespace {

// Checks a stored block of floor, wallpaper and fence-style records once, when a
// CatalogRecordTables is built, and then hands out views that read fields from the bytes on
// demand. Readers go through Get, which follows the one installed-tables pointer.
// AcquireDiscTables and ReleaseDiscTables share a counter, so their calls must be paired: the
// first holder loads and installs, the last uninstalls and gives the resource back.
const CatalogRecordTables* gInstalledTables = nullptr;

// The disc's block while screens hold it.
struct DiscTables {
    u32                 holders = 0;
    EResource*          resource = nullptr;
    CatalogRecordTables tables;
};
DiscTables gDisc;

} // namespace

u32 CatalogRecordTables::ResourceId() { return EResourceNameToId(kResourceName); }

void CatalogRecordTables::AcquireDiscTables()
{
    // The holder is counted even when nothing gets loaded, so every acquire still needs its
    // release.
    if (gDisc.holders++ != 0 || gInstalledTables || !gBinarySet.IsInitialised())
        return;
    // Waited for, so that a load the set queues is not left holding a reference nobody gives back.
    EResource* resource = gBinarySet.GetAndWait(ResourceId());
    const ERBinary* binary = EStorableCast<ERBinary>(resource);
    // A resource of another type or without data is given back here. gDisc.resource stays null, so
    // the last release has nothing to undo.
    if (!binary || !binary->data) {
        if (resource)
            gBinarySet.Release(resource, true);
        return;
    }
    gDisc.resource = resource;
    gDisc.tables = CatalogRecordTables(binary->data, binary->size);
    Install(&gDisc.tables);
}

void CatalogRecordTables::ReleaseDiscTables()
{
    if (gDisc.holders == 0 || --gDisc.holders != 0 || !gDisc.resource)
        return;
    // Tables somebody else installed since are left alone. The disc's own are uninstalled before
    // the bytes they point into are released.
    if (gInstalledTables == &gDisc.tables)
        Install(nullptr);
    gDisc.tables = CatalogRecordTables();
    gBinarySet.Release(gDisc.resource, true);
    gDisc.resource = nullptr;
}

std::u16string CatalogRecordText::ToString() const
{
    std::u16string text;
    for (u32 n = 0; units && n < length; ++n)
        text.push_back(char16_t(EBE::Read16(units + 2 * n)));
    return text;
}

CatalogRecordTables::CatalogRecordTables(const u8* bytes, u32 size) : mBytes(bytes), mSize(bytes ? size : 0)
{
    if (!mBytes || mSize < kHeaderBytes)
        return;
    for (u32 t = 0; t < kTables; ++t) {
        const u32 count = EBE::Read32(mBytes + 8 * t);
        const u32 first = EBE::Read32(mBytes + 8 * t + 4);
        const u32 bytesEach = RecordBytes(Table(t));
        // Only the records that lie wholly inside the block are counted.
        const u64 room = first <= mSize ? (mSize - first) / bytesEach : 0;
        mFirst[t] = first;
        // With a block of 100 bytes and floors starting at 24, room is 76 / 24 = 3, so a header
        // count of 5 becomes 3.
        mCount[t] = u32(count < room ? count : room);
    }
}

u32 CatalogRecordTables::RecordBytes(Table table)
{
    switch (table) {
    case kFloors: return FloorRecordView::kBytes;
    case kWallpapers: return WallpaperRecordView::kBytes;
    default: return FenceStyleRecordView::kBytes;
    }
}

const u8* CatalogRecordTables::Record(Table table, u32 index) const
{
    if (table >= kTables || index >= mCount[table])
        return nullptr;
    return mBytes + mFirst[table] + u64(index) * RecordBytes(table);
}

FloorRecordView CatalogRecordTables::Floor(u32 index) const { return {this, Record(kFloors, index)}; }
WallpaperRecordView CatalogRecordTables::Wallpaper(u32 index) const { return {this, Record(kWallpapers, index)}; }
FenceStyleRecordView CatalogRecordTables::FenceStyle(u32 index) const { return {this, Record(kFenceStyles, index)}; }

CatalogRecordText CatalogRecordTables::TextAt(u32 offset) const
{
    CatalogRecordText text;
    // The table headers start at offset 0, so that offset stands for no name.
    if (!mBytes || offset >= mSize || offset == 0)
        return text;
    // The position is 64-bit, so at + 2 cannot wrap for an offset near the u32 limit. Offset 100
    // with its terminator at 106 gives 3 units.
    for (u64 at = offset; at + 2 <= mSize; at += 2) {
        if (EBE::Read16(mBytes + at) == 0) {
            text.units = mBytes + offset;
            text.length = u32((at - offset) / 2);
            return text;
        }
    }
    return text;
}

const CatalogRecordTables* CatalogRecordTables::Get()
{
    static const CatalogRecordTables empty;
    return gInstalledTables ? gInstalledTables : &empty;
}

void CatalogRecordTables::Install(const CatalogRecordTables* tables) { gInstalledTables = tables; }

// ---- The views ----
u32 CatalogRecordView::Word(u32 at) const { return mRecord ? EBE::Read32(mRecord + at) : 0; }
u16 CatalogRecordView::Half(u32 at) const { return mRecord ? EBE::Read16(mRecord + at) : 0; }
u8 CatalogRecordView::Byte(u32 at) const { return mRecord ? mRecord[at] : 0; }
CatalogRecordText CatalogRecordView::Name(u32 at) const
{
    return mRecord ? mTables->TextAt(Word(at)) : CatalogRecordText();
}
