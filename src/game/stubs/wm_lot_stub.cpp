// Stand-in ingredient data tables (see stubs/wm_lot_stub.h).
#include "stubs/wm_lot_stub.h"

#include "stubs/wm_trace_stub.h"

namespace {
// Holds one lazily made table object, shared by all callers and not deleted here, and answers food
// lookups by linear search.
IngredientDataTables* sInstance = nullptr;
}

IngredientDataTables::IngredientDataTables() { WorldStandIns::Record("IngredientDataTables new"); }

IngredientDataTables* IngredientDataTables::Instance()
{
    if (!sInstance)
        sInstance = new IngredientDataTables();
    return sInstance;
}

bool IngredientDataTables::Exists() { return sInstance != nullptr; }

const FoodResult* IngredientDataTables::FindFoodResult(s32 id) const
{
    ++lookups;
    // The first match wins on duplicate ids; the returned pointer goes stale if foodResults
    // reallocates.
    for (const FoodResult& result : foodResults)
        if (result.id == id)
            return &result;
    return nullptr;
}
