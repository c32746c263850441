// What the sample disc holds for the cooking screens (cooking.txt): the ingredient types, the ingredients and
// the foods they make, written as the "IngredientType", "Ingredient" and "FoodResult" tables of the sprite
// lookup quick data ("spritelookup", where the registry's cooking tables read them), and the pictures of
// their icons, each a flat colour.
#pragma once

#include <string>
#include <vector>

#include "byte_builders.h"
#include "food_builders.h"
#include "sample_hud.h"

namespace sampledisc {

struct CookingSource {
    foodtest::Tables              tables;
    std::vector<HudPictureSource> pictures;
};

bool ReadCookingSource(const std::string& sources, CookingSource* out, std::string* problem);
// The sprite lookup quick data with the three tables.
streamtest::Bytes CookingQuickData(const CookingSource& source);

} // namespace sampledisc
