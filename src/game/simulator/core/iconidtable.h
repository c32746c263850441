// Balloon icon ids: (category, index) to the id of the icon a thought or speech balloon shows.
//
// Each category but 0 and 7 has a first id, and its icons follow it (category 3, index 5 is 205). Category
// 0 has a fixed list of nineteen ids instead; category 7 has none (every index gives 0). A table is made on
// the stack, a category selected, and ids read; nothing is stored. Names come from an optional string-list
// provider, which nothing in the game sets today: without one (or for an empty text) an icon is named
// "Icon <index>".
#pragma once

#include "base/e_types.h"
#include "foundation/fixedstring.h"

// The texts of the icons, 1-based as string lists are.
class IconNameProvider {
public:
    virtual ~IconNameProvider() = default;
    virtual void GetText(s32 number, FixedString& out) = 0;
    virtual s32  Count() = 0;
};

class IconIdTable {
public:
    IconIdTable() = default;
    ~IconIdTable();
    IconIdTable(const IconIdTable&) = delete;
    IconIdTable& operator=(const IconIdTable&) = delete;

    void    Select(u32 category);                   // an unknown category changes nothing
    s16     GetId(s32 index) const;                 // 0 when the selection has no id for the index
    void    GetName(s32 index, FixedString& out) const;
    s32     Count() const;                          // the provider's count, 0 without one
    void    SetProvider(IconNameProvider* provider);   // the table owns it from then on

    static s16 QueryDefault(s32 mode);              // category 1's id for modes 0..2, else 0

private:
    u32     mCategory = 0;
    IconNameProvider* mProvider = nullptr;
    s32     mRow = -1;                              // the selected row of the category table; -1 none
};
