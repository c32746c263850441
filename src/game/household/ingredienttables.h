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
// The fields beyond the ids: an "IngredientType" record holds at byte 4 the address of its UTF-16 name, at 8
// the icon id of its tab when selected and at 12 the icon id of its tab; an "Ingredient" record holds at byte 2
// its i16 price (0: an ingredient the household owns instead of buying), at 8 and 12 its small and large icon
// ids, at 16 and 20 the addresses of its name and description, then nine s32 effect values with its s32 level
// between the fourth and the fifth (bytes 24..63); a "FoodResult" record holds at byte 20 seven i16 values.
//
// An ingredient set is four i16 ingredient ids sorted ascending, 0 in the places not filled. A food's type
// key is the type ids of its ingredients (0 for a missing one), sorted; `FindFoodForTypes` matches it against
// the distinct type ids of a mix, so two ingredients of one type count once.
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
    static constexpr u32 kTypeNameAt = 4;
    static constexpr u32 kTypeSelectedIconAt = 8;
    static constexpr u32 kTypeIconAt = 12;
    static constexpr u32 kIngredientPriceAt = 2;
    static constexpr u32 kIngredientSmallIconAt = 8;
    static constexpr u32 kIngredientLargeIconAt = 12;
    static constexpr u32 kIngredientNameAt = 16;
    static constexpr u32 kIngredientDescriptionAt = 20;
    static constexpr u32 kIngredientEffectsAt = 24;   // four effects, the level, five effects
    static constexpr s32 kEffects = 9;
    static constexpr u32 kFoodValuesAt = 20;
    static constexpr s32 kFoodValues = 7;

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
    // The first food whose type key equals the distinct type ids of the four, sorted (0: none); null when none.
    const u8* FindFoodForTypes(s16 a, s16 b, s16 c, s16 d) const;
    bool GetFoodResultTypes(const u8* food, s16 out[kFoodIngredients]) const;   // in the food's order
    static s16 GetFoodValue(const u8* food, s32 index);       // index 0..6; 0 for another or no food

    // Fields of an "Ingredient" record (0 for a null record; an effect index outside 0..8 reads 0).
    static s16 GetIngredientPrice(const u8* ingredient);
    static u32 GetIngredientSmallIcon(const u8* ingredient);
    static u32 GetIngredientLargeIcon(const u8* ingredient);
    static s32 GetIngredientEffect(const u8* ingredient, s32 index);
    static s32 GetIngredientLevel(const u8* ingredient);
    // Fields of an "IngredientType" record (0 for a null record).
    static u16 GetTypeId(const u8* type);
    static u32 GetTypeIcon(const u8* type, bool selected);

    // A text field of a record (the texts are as `GetFoodName` answers them); null when absent.
    const u8* GetIngredientName(const u8* ingredient, u32* length) const;
    const u8* GetIngredientDescription(const u8* ingredient, u32* length) const;
    const u8* GetTypeName(const u8* type, u32* length) const;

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
    const u8* TextAt(const u8* record, u32 at, u32* length) const;

    const ERQuickData* mData = nullptr;
    Table mTypes;
    Table mIngredients;
    Table mFoods;
};
