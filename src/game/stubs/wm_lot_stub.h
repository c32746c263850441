// Stand-in for the lot presentation's ingredient data tables, which the simulator start-up creates.
//
// The real tables register the data tables "IngredientType", "Ingredient" and "FoodResult" when they are
// made; until the lot presentation comes, `Instance` makes an empty object on first use (writing
// "IngredientDataTables new" to the stand-ins' trace) and answers the same one afterwards, for the rest of
// the process. Until then the food results are those a test puts in. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

// A "FoodResult" record: its id, its base name and six variant names (each a UTF-16 text or null).
struct FoodResult {
    s32             id;
    const char16_t* baseName;
    const char16_t* variantNames[6];
};

class IngredientDataTables {
public:
    static IngredientDataTables* Instance();    // made on first use
    static bool Exists();                       // stand-in only: whether it was made
    // tokens: the "FoodResult" record whose first word is the id, or null. The stand-in answers from
    // `foodResults`, which a test fills.
    const FoodResult* FindFoodResult(s32 id) const;
    std::vector<FoodResult> foodResults;        // stand-in only
    mutable u32 lookups = 0;                    // stand-in only: FindFoodResult calls

private:
    IngredientDataTables();
};
