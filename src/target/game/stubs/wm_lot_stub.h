// Stand-in for the lot presentation's ingredient data tables, which the simulator start-up creates.
//
// The real tables register the data tables "IngredientType", "Ingredient" and "FoodResult" when they are
// made; until the lot presentation comes, `Instance` makes an empty object on first use (writing
// "IngredientDataTables new" to the stand-ins' trace) and answers the same one afterwards, for the rest of
// the process. Application thread only.
#pragma once

#include "base/e_types.h"

class IngredientDataTables {
public:
    static IngredientDataTables* Instance();    // made on first use
    static bool Exists();                       // stand-in only: whether it was made

private:
    IngredientDataTables();
};
