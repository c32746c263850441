/*
 * Finds a table of named floats in prepared resource data and looks values up by name. `Load`
 * resolves the directory record and the table's entry, then leaves `mData`, `mEntry` and `mValues`
 * set for the lookups, which give their default while `mEntry` is null. `GetValue` scans from the
 * front and `HasValue` bisects, so only `HasValue` depends on the entries being sorted.
 */
#include "simulator/objectdata/tuningtable.h"

#include <bit>
#include <cstring>

#include "simulator/objectdata/resfiledirectory.h"

namespace {

constexpr u32 kTuningDirectoryTable = 0;
constexpr u32 kTuningDirectoryId = 4;
constexpr u32 kTuningEntryValue = 0;
constexpr u32 kTuningEntryName = 4;

} // namespace

TuningTable* TuningTable::New() { return new TuningTable(); }

void TuningTable::Delete(TuningTable* table) { delete table; }

TuningTable::TuningTable() : mReference{ResourceKey::kNoSource, 0}, mEntry(nullptr) {}

TuningTable::~TuningTable() { mEntry = nullptr; }

void TuningTable::GetReference(ResourceKey* out) const
{
    if (out)
        *out = mReference;
}

bool TuningTable::LoadByReference(const ResourceKey& reference)
{
    return Load(reference.source, s32(reference.id)) == 0;
}

s32 TuningTable::Load(u32 fileIndex, s32 tableId)
{
    ResFileDirectory directory;
    if (!FindResFileDirectory(fileIndex, kResFileDirectoryWord, &directory))
        return kNoFile;
    const s32 found = directory.entries.FindSorted(kTuningDirectoryId, 4, tableId);
    mData = directory.data;
    mEntry = found < 0 ? nullptr : directory.entries.At(u32(found));
    mValues = mEntry ? mData.FollowArray(mEntry + kTuningDirectoryTable, kEntryBytes) : PreparedArray();
    // Recorded even when the directory has no such table. Only the low 16 bits of the id are kept:
    // -1 is stored as 0xFFFF.
    mReference.Set(fileIndex, u16(tableId));
    return 0;
}

f32 TuningTable::GetValue(const char* name, f32 fallback) const
{
    if (!mEntry || !name)
        return fallback;
    for (u32 i = 0; i < mValues.count; ++i) {
        const u8* entry = mValues.At(i);
        const char* entryName = mData.Text(mData.Word(entry + kTuningEntryName));
        if (entryName && std::strcmp(entryName, name) == 0)
            return std::bit_cast<f32>(mData.Word(entry + kTuningEntryValue));
    }
    return fallback;
}

bool TuningTable::HasValue(const char* name) const
{
    if (!mEntry || !name)
        return false;
    // The range is half-open: with 5 entries the first probe is 2, and a name sorting after it
    // leaves [3, 5) and probes 4. An empty table skips the loop.
    u32 low = 0, high = mValues.count;
    while (low < high) {
        const u32 middle = low + (high - low) / 2;
        // A name that cannot be read sorts before every name and matches none.
        const char* entryName = mData.Text(mData.Word(mValues.At(middle) + kTuningEntryName));
        const int order = entryName ? std::strcmp(name, entryName) : 1;
        if (order == 0)
            return true;
        if (order < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return false;
}
