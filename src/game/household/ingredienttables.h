// The cooking tables: read access to the "IngredientType", "Ingredient" and "FoodResult" tables of the game
// registry's quick data, and the food a set of up to four ingredients makes.
//
// Records stay in the quick data's big-endian form and are handed out as pointers to their first byte:
// "IngredientType" (20 bytes: i16 type id first), "Ingredient" (80 bytes: i16 id first, at byte 4 the address
// of its "IngredientType" record) and "FoodResult" (72 bytes: i16 food id first, at bytes 4, 8, 12 and 16 the
// addresses of up to four "Ingredient" records, 0 where the food has fewer; at byte 36 seven addresses of
// UTF-16 names, one per preparation kind 0..6). Every address is followed only when the bytes it names lie
// inside the quick-data block; one outside reads as null. A table whose records are shorter than these sizes
// is treated as missing.
//
// An ingredient set is four i16 ingredient ids sorted ascending, 0 in the places not filled.
//
// `Instance` makes the tables on first use and looks the three tables up then, once, in the quick data the
// installed source answers (the registry installs it); without quick data every table is empty. Application
// thread only.
#pragma once

#include "base/e_types.h"

class ERQuickData;

class IngredientDataTables {
public:
    static constexpr u32 kTypeBytes = 20;
    static constexpr u32 kIngredientBytes = 80;
    static constexpr u32 kFoodBytes = 72;
    static constexpr s32 kFoodIngredients = 4;
    static constexpr s32 kFoodNames = 7;
    static constexpr u32 kIngredientTypeWord = 4;   // byte offset of an ingredient's type address
    static constexpr u32 kFoodIngredientsAt = 4;    // byte offset of a food's ingredient addresses
    static constexpr u32 kFoodNamesAt = 36;         // byte offset of a food's name addresses

    using QuickDataSource = ERQuickData* (*)();
    static void SetQuickDataSource(QuickDataSource source);   // asked when the tables are made
    static IngredientDataTables* Instance();                  // made on first use
    static bool Exists();
    static void Destroy();                                    // the next Instance makes them anew

    bool GetIngredientTypes(const u8** out, s32 maximum) const;
    bool GetIngredientsOfType(s16 typeId, const u8** out, s32 maximum) const;
    // True when the maximum was at least the record count.
    bool GetIngredients(const u8** out, s32 maximum) const;
    bool GetFoodResultIngredients(const u8* food, s16 out[kFoodIngredients]) const;
    static bool MakeIngredientSet(s16 a, s16 b, s16 c, s16 d, s16 out[kFoodIngredients]);
    const u8* FindIngredient(s16 id) const;
    const u8* FindFoodResult(s16 id) const;
    const u8* FindFoodForIngredients(s16 a, s16 b, s16 c, s16 d) const;

    // The food's name of a preparation kind 0..6 as big-endian UTF-16 units and their count; null for another
    // kind, a missing name or one without its terminator inside the block.
    const u8* GetFoodName(const u8* food, s32 kind, u32* length) const;
    s16 GetIngredientTypeId(const u8* ingredient) const;      // through its type record; 0 without one

private:
    struct Table {
        const u8* data = nullptr;
        u32       count = 0;
        u32       recordSize = 0;
        const u8* Record(u32 index) const { return data + u64(index) * recordSize; }
    };

    IngredientDataTables();
    static Table Lookup(const ERQuickData* data, const char* name, u32 minimumSize);
    static const u8* FindById(const Table& table, s16 id);
    const u8* Follow(const u8* record, u32 at, u32 bytes) const;   // the record an address names, or null

    const ERQuickData* mData = nullptr;
    Table mTypes;
    Table mIngredients;
    Table mFoods;
};
