/*
 * Turns a selected category and an index into an icon id through constant tables, and names icons
 * through an owned provider or a numbered fallback. Select fixes the row that GetId reads; GetName
 * and Count ignore the selection.
 */
#include "simulator/core/iconidtable.h"

namespace {

struct CategoryRow {
    u32 category;
    s16 firstId;    // -1: the category has no run of ids
};

constexpr CategoryRow kCategories[] = {
    {0, -1},   {1, 100},  {2, 400},  {3, 200},  {4, 300},  {5, 500},
    {6, 600},  {7, -1},   {8, 700},  {9, 800},  {10, 900}, {11, 1000},
};

// Category 0: the first fourteen of the 200s, then the first five of the 400s.
constexpr s16 kCategoryZeroIds[] = {200, 201, 202, 203, 204, 205, 206, 207, 208, 209,
                                    210, 211, 212, 213, 400, 401, 402, 403, 404};

}  // namespace

IconIdTable::~IconIdTable() { delete mProvider; }

void IconIdTable::Select(u32 category)
{
    for (s32 row = 0; row < s32(sizeof kCategories / sizeof kCategories[0]); ++row) {
        if (kCategories[row].category == category) {
            mRow = row;
            mCategory = category;
            return;
        }
    }
}

s16 IconIdTable::GetId(s32 index) const
{
    // No bound on the index applies here: category 8 with index 2 gives 702.
    if (mRow >= 0 && kCategories[mRow].firstId != -1)
        return s16(kCategories[mRow].firstId + index);
    constexpr s32 kZeroCount = s32(sizeof kCategoryZeroIds / sizeof kCategoryZeroIds[0]);
    // The category is also 0 before any Select, so a fresh table answers from this list: index 14
    // gives 400.
    if (mCategory == 0 && index >= 0 && index < kZeroCount)
        return kCategoryZeroIds[index];
    return 0;
}

void IconIdTable::GetName(s32 index, FixedString& out) const
{
    out.Clear();
    // Index 0 asks for text 1.
    if (mProvider != nullptr)
        mProvider->GetText(index + 1, out);
    if (out.Length() == 0) {
        out.Assign("Icon ");
        out.AppendInt(index);
    }
}

s32 IconIdTable::Count() const { return mProvider != nullptr ? mProvider->Count() : 0; }

void IconIdTable::SetProvider(IconNameProvider* provider)
{
    // Without this check, setting the current provider again would delete it and keep a dangling
    // pointer.
    if (provider == mProvider)
        return;
    delete mProvider;
    mProvider = provider;
}

s16 IconIdTable::QueryDefault(s32 mode)
{
    IconIdTable table;
    table.Select(1);
    return (mode >= 0 && mode <= 2) ? table.GetId(mode) : 0;
}
