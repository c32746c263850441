// Builders of the cooking tables for the tests and the fuzz seeds: a quick-data image with the elements
// "FoodResult" (72-byte records: i16 id, four ingredient addresses at bytes 4..16, seven i16 values at bytes
// 20..32, seven name addresses at bytes 36..60, each name big-endian UTF-16 units and a zero unit),
// "Ingredient" (80 bytes: i16 id, i16 price, the address of its type record at byte 4, small and large icon
// ids, name and description addresses, four effects, the level, five effects) and "IngredientType" (20
// bytes: i16 type id, name address, selected and plain tab icon ids). Written byte by byte in big-endian
// order; no test framework here, so that the fuzz build can use them.
#pragma once

#include <string>
#include <vector>

#include "quickdata_builders.h"

namespace foodtest {

using quicktest::Area;
using quicktest::kLink;
using quicktest::WriteBE16;
using quicktest::WriteBE32;
using streamtest::Bytes;

struct Ingredient {
    s16            id;
    s32            type;          // index into the types; -1: a null type address
    s16            price = 0;
    s32            effects[9] = {};
    s32            level = 0;
    std::u16string name{};
    std::u16string description{};
    u32            smallIcon = 0;
    u32            largeIcon = 0;
};

struct Food {
    s16                         id;
    std::vector<s32>            ingredients;   // indexes into the ingredients (up to four); -1: a null address
    std::vector<std::u16string> names{};       // names 0..6 in order; fewer leave the rest null
    std::vector<s16>            values{};      // values 0..6
};

// A type's name and its two tab icons (the types' ids are in `types`; a type without an entry here has none).
struct TypeLook {
    std::u16string name;
    u32            selectedIcon = 0;
    u32            icon = 0;
};

inline Bytes WideUnits(const std::u16string& text)
{
    Bytes units;
    for (char16_t c : text) {
        units.push_back(u8(c >> 8));
        units.push_back(u8(c));
    }
    units.push_back(0);
    units.push_back(0);
    return units;
}

struct Tables {
    std::vector<s16>        types;
    std::vector<Ingredient> ingredients;
    std::vector<Food>       foods;
    std::vector<TypeLook>   typeLooks{};

    // The offset in the image of an element's first record (the image's elements in name order).
    static u32 RecordsOf(const Area& image, u32 element)
    {
        return streamtest::ReadBE32At(image.bytes, 24 + 20 * element + 4) - kLink;
    }

    Area Image() const
    {
        Area image = quicktest::Image({{"FoodResult", {}, u32(foods.size()), 72},
                                       {"Ingredient", {}, u32(ingredients.size()), 80},
                                       {"IngredientType", {}, u32(types.size()), 20}});
        const u32 foodAt = RecordsOf(image, 0), ingredientAt = RecordsOf(image, 1), typeAt = RecordsOf(image, 2);
        for (size_t i = 0; i < types.size(); ++i) {
            WriteBE32(image.bytes, typeAt + 20 * u32(i), 0);
            WriteBE16(image.bytes, typeAt + 20 * u32(i), u16(types[i]));
            if (i < typeLooks.size()) {
                const u32 at = typeAt + 20 * u32(i);
                image.Pointer(at + 4, image.Append(WideUnits(typeLooks[i].name)));
                WriteBE32(image.bytes, at + 8, typeLooks[i].selectedIcon);
                WriteBE32(image.bytes, at + 12, typeLooks[i].icon);
            }
        }
        for (size_t i = 0; i < ingredients.size(); ++i) {
            const u32 at = ingredientAt + 80 * u32(i);
            WriteBE32(image.bytes, at, 0);
            WriteBE16(image.bytes, at, u16(ingredients[i].id));
            const Ingredient& row = ingredients[i];
            WriteBE16(image.bytes, at + 2, u16(row.price));
            if (row.type >= 0)
                image.Pointer(at + 4, typeAt + 20 * u32(row.type));
            WriteBE32(image.bytes, at + 8, row.smallIcon);
            WriteBE32(image.bytes, at + 12, row.largeIcon);
            if (!row.name.empty())
                image.Pointer(at + 16, image.Append(WideUnits(row.name)));
            if (!row.description.empty())
                image.Pointer(at + 20, image.Append(WideUnits(row.description)));
            for (u32 e = 0; e < 9; ++e)
                WriteBE32(image.bytes, at + 24 + 4 * (e < 4 ? e : e + 1), u32(row.effects[e]));
            WriteBE32(image.bytes, at + 40, u32(row.level));
        }
        for (size_t i = 0; i < foods.size(); ++i) {
            const Food& food = foods[i];
            const u32 at = foodAt + 72 * u32(i);
            WriteBE32(image.bytes, at, 0);
            WriteBE16(image.bytes, at, u16(food.id));
            for (size_t k = 0; k < food.ingredients.size() && k < 4; ++k)
                if (food.ingredients[k] >= 0)
                    image.Pointer(at + 4 + 4 * u32(k), ingredientAt + 80 * u32(food.ingredients[k]));
            for (size_t v = 0; v < food.values.size() && v < 7; ++v)
                WriteBE16(image.bytes, at + 20 + 2 * u32(v), u16(food.values[v]));
            for (size_t n = 0; n < food.names.size() && n < 7; ++n)
                image.Pointer(at + 36 + 4 * u32(n), image.Append(WideUnits(food.names[n])));
        }
        return image;
    }
    Bytes Resource() const { return quicktest::Resource(Image()); }
};

} // namespace foodtest
