/*
 * Finds a list of 32-bit values by its id and reads it in place. Bind stores the directory entry,
 * the data image and the list, and the readers work from those three, taking a null entry to mean
 * that nothing is bound.
 */
#include "simulator/people/keyedtableview.h"

#include "simulator/objectdata/resfiledirectory.h"

namespace {

constexpr u32 kEntryValues = 0;
constexpr u32 kEntryId = 4;
constexpr u32 kValueBytes = 4;

} // namespace

KeyedTableView* KeyedTableView::Create() { return new KeyedTableView(); }

void KeyedTableView::Destroy(KeyedTableView* view) { delete view; }

KeyedTableView::KeyedTableView() : mEntry(nullptr) {}

s32 KeyedTableView::Bind(u32 fileIndex, s16 id)
{
    ResFileDirectory directory;
    if (!FindResFileDirectory(fileIndex, kResFileDirectoryWord, &directory))
        return -1;
    const s32 found = directory.entries.FindSorted(kEntryId, 2, id);
    if (found < 0)
        return -1;
    // The members change only after both lookups have succeeded, which is what keeps the earlier
    // binding whole on failure.
    mData = directory.data;
    mEntry = directory.entries.At(u32(found));
    mValues = mData.FollowArray(mEntry + kEntryValues, kValueBytes);
    return 0;
}

s16 KeyedTableView::GetKey() const { return mEntry ? mData.SignedHalf(mEntry + kEntryId) : 0; }

s32 KeyedTableView::GetValue(s32 index) const
{
    // A negative index would read before the list: it is outside like one at or beyond the count.
    if (!mEntry || index < 0 || u32(index) >= mValues.count)
        return 0;
    return s32(mData.Word(mValues.At(u32(index))));
}

s32 KeyedTableView::GetCount() const { return mEntry ? s32(mValues.count) : 0; }
