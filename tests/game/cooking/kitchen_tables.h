// The cooking tests' kitchen, a quick data of cooking tables built by foodtest's builders.
// The kitchen: types 1..10 (tab icons 0x5E0000tt selected, 0x7A0000tt plain); ingredients (id, type, price,
// first, second and fourth effects, small icon 0x1C0000ii):
//   20 (5, 10: 10, -5, 3)  21 (5, 15)  34 (2, 40: 25, 0, -2)  35 (2, 20)  3 (6, 30)  4 (3, 5)  24 (3, 8)
//   37 (4, 12)  26 (3, 9)  47 (4, 7)  63 (7, 11)  19 (1, 500)  61 (2, 6)  50 (1, owned)  51 (6, owned)
//   2 (3, 4, level 2)
// and foods: 40 "Omelette" from 34, none, none, 20 (types 2, 0, 0, 5), 41 from 4, 20 and 37 (types 3, 5, 4),
// 42 from 2, 47 and 63 (types 3, 4, 7), 43 from 19 and 35 (types 1, 2). Food 40 has values 1..7.
#pragma once

#include <string>

#include "../support/food_builders.h"

namespace kitchen {

// The id is added to the base, so it shows in the low bytes: ingredient 20 gets 0x1C000014. Ids
// have to be positive, since a negative one would wrap below the base.
inline u32 SmallIcon(s16 id) { return 0x1C000000u + u32(id); }
inline u32 LargeIcon(s16 id) { return 0x1D000000u + u32(id); }
inline u32 TabIcon(s16 type, bool selected) { return (selected ? 0x5E000000u : 0x7A000000u) + u32(type); }

inline foodtest::Tables Kitchen()
{
    foodtest::Tables tables;
    tables.types = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (s16 type : tables.types) {
        const std::string name = "Type" + std::to_string(type);
        // The name is widened char by char, which is right only because it is plain ASCII.
        tables.typeLooks.push_back({std::u16string(name.begin(), name.end()), TabIcon(type, true), TabIcon(type, false)});
    }
    struct Row {
        s16 id, type, price;
        s32 first, second, fourth, level;
    };
    const Row rows[] = {{20, 5, 10, 10, -5, 3, 0}, {21, 5, 15, 1, 0, 0, 0},  {34, 2, 40, 25, 0, -2, 0},
                        {35, 2, 20, 0, 0, 0, 0},   {3, 6, 30, 0, 0, 0, 0},   {4, 3, 5, 0, 0, 0, 0},
                        {24, 3, 8, 0, 0, 0, 0},    {37, 4, 12, 0, 0, 0, 0},  {26, 3, 9, 0, 0, 0, 0},
                        {47, 4, 7, 0, 0, 0, 0},    {63, 7, 11, 0, 0, 0, 0},  {19, 1, 500, 0, 0, 0, 0},
                        {61, 2, 6, 0, 0, 0, 0},    {50, 1, 0, 2, 1, 0, 0},   {51, 6, 0, 0, 0, 0, 0},
                        {2, 3, 4, 0, 0, 0, 2}};
    for (const Row& row : rows) {
        // The types run 1 to 10 in order, so type - 1 is also the type's position in tables.types:
        // type 5 becomes 4.
        foodtest::Ingredient ingredient{row.id, row.type - 1};
        ingredient.price = row.price;
        ingredient.effects[0] = row.first;
        ingredient.effects[1] = row.second;
        // The row's third number goes to effects[3]; effects[2] is not set from the row.
        ingredient.effects[3] = row.fourth;
        ingredient.level = row.level;
        const std::string name = "Ing" + std::to_string(row.id);
        ingredient.name = std::u16string(name.begin(), name.end());
        ingredient.description = u"About " + ingredient.name;
        ingredient.smallIcon = SmallIcon(row.id);
        ingredient.largeIcon = LargeIcon(row.id);
        tables.ingredients.push_back(ingredient);
    }
    // Foods name their ingredients by position in tables.ingredients, not by id, so this must run
    // after the loop above has filled it: id 34 gives 2 and id 20 gives 0. An id that is not in
    // the table gives -1, the same value that marks an empty slot.
    auto Index = [&](s16 id) {
        for (size_t i = 0; i < tables.ingredients.size(); ++i)
            if (tables.ingredients[i].id == id)
                return s32(i);
        return -1;
    };
    // A name's place in the list is the preparation kind it belongs to: "Baked stew" stands at 4
    // and is shown for a recipe of kind 4. Lists may stop early, as food 42's does after kind 3.
    tables.foods = {
        {40, {Index(34), -1, -1, Index(20)}, {u"Omelette", u"Fried omelette", u"", u"", u"", u"", u"Omelette pie"},
         {1, 2, 3, 4, 5, 6, 7}},
        {41, {Index(4), Index(20), Index(37)}, {u"Stew", u"", u"", u"", u"Baked stew"}},
        {42, {Index(2), Index(47), Index(63)}, {u"Soup", u"", u"", u"Boiled soup"}},
        {43, {Index(19), Index(35)}, {u"Roast", u"", u"", u"", u"", u"", u"Roast pie"}},
    };
    return tables;
}

} // namespace kitchen
