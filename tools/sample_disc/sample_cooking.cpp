// The sample disc's cooking tables (see sample_cooking.h).
#include "sample_cooking.h"

#include <map>
#include <set>
#include <sstream>

#include "sample_resources.h"

namespace sampledisc {

namespace {

// "A,B,C" as whole numbers in [low, high]; false when a piece is not one or there are more than `most`.
bool ParseList(const std::string& text, char separator, size_t most, long long low, long long high,
               std::vector<long long>* out)
{
    // A separator at the very end adds no empty piece, so "3,5," reads as 3 and 5, and an empty
    // text gives no pieces and fails at the last test.
    std::stringstream pieces(text);
    std::string piece;
    while (std::getline(pieces, piece, separator)) {
        long long value = 0;
        if (!ParseWhole(piece, 0, low, high, &value))
            return false;
        out->push_back(value);
    }
    // The length is tested only after every piece has been added, and the list is not cleared at
    // the start, so callers must pass an empty one and drop it on failure.
    return !out->empty() && out->size() <= most;
}

} // namespace

// Reads the file in one pass, so a row can refer only to rows above it: types before their
// ingredients, ingredients before their foods. New rows are added to whatever `out` already holds,
// and a failure leaves the rows read so far in it.
bool ReadCookingSource(const std::string& sources, CookingSource* out, std::string* problem)
{
    // These map the ids written in the file to row positions in the tables, since the tables link
    // by position. With types 10 and 20 in that order, an ingredient of type 20 stores 1.
    std::map<long long, s32> typeIndex, ingredientIndex;
    std::set<long long> foods;
    std::set<u32> pictures;
    return ReadSourceFields(sources + "/cooking.txt", problem, [&](const std::vector<std::string>& f,
                                                                   const std::string& where) {
        if (!f.empty() && f[0] == "type") {
            long long id = 0, selected = 0, icon = 0;
            // The id range starts at 1 and ends at 32767 because it is stored as a signed 16-bit
            // number; the icon ids may use all 32 bits.
            if (f.size() != 5 || !ParseWhole(f[1], 0, 1, 32767, &id) || f[2].empty()
                || !ParseWhole(f[3], 16, 0, 0xFFFFFFFFll, &selected) || !ParseWhole(f[4], 16, 0, 0xFFFFFFFFll, &icon)) {
                *problem = where + "a type is \"type<tab>ID<tab>NAME<tab>0xSELECTED ICON<tab>0xICON\"";
                return false;
            }
            // The table's size before the row is added is the position the row will get, so this
            // must run before the push below. A repeated id leaves the map unchanged and is
            // refused.
            if (!typeIndex.emplace(id, s32(out->tables.types.size())).second) {
                *problem = where + "the type " + f[1] + " is given twice";
                return false;
            }
            out->tables.types.push_back(s16(id));
            out->tables.typeLooks.push_back({Wide(f[2]), u32(selected), u32(icon)});
            return true;
        }
        if (!f.empty() && f[0] == "ingredient") {
            long long id = 0, type = 0, price = 0, level = 0, small = 0, large = 0;
            std::vector<long long> effects;
            // ParseList only caps the effects at nine, so the size test after it is what demands
            // exactly nine. The name must not be empty, but the description may be.
            if (f.size() != 10 || !ParseWhole(f[1], 0, 1, 255, &id) || !ParseWhole(f[2], 0, 1, 32767, &type)
                || !ParseWhole(f[3], 0, 0, 32767, &price) || !ParseWhole(f[4], 0, 0, 99, &level)
                || !ParseWhole(f[5], 16, 0, 0xFFFFFFFFll, &small) || !ParseWhole(f[6], 16, 0, 0xFFFFFFFFll, &large)
                || !ParseList(f[7], ',', 9, -1000, 1000, &effects) || effects.size() != 9 || f[8].empty()) {
                *problem = where + "an ingredient is \"ingredient<tab>ID (1..255)<tab>TYPE<tab>PRICE (0: owned)<tab>"
                                   "LEVEL<tab>0xSMALL ICON<tab>0xLARGE ICON<tab>NINE EFFECTS (a,b,...)<tab>NAME<tab>"
                                   "DESCRIPTION\"";
                return false;
            }
            // This test must come before typeIndex[type] is read: looking up an unknown id that
            // way would insert it with position 0 and quietly link the ingredient to the first
            // type.
            if (!typeIndex.count(type)) {
                *problem = where + "the ingredient's type " + f[2] + " is not given before it";
                return false;
            }
            if (!ingredientIndex.emplace(id, s32(out->tables.ingredients.size())).second) {
                *problem = where + "the ingredient " + f[1] + " is given twice";
                return false;
            }
            foodtest::Ingredient row{s16(id), typeIndex[type]};
            row.price = s16(price);
            row.level = s32(level);
            row.smallIcon = u32(small);
            row.largeIcon = u32(large);
            for (size_t e = 0; e < 9; ++e)
                row.effects[e] = s32(effects[e]);
            row.name = Wide(f[8]);
            row.description = Wide(f[9]);
            out->tables.ingredients.push_back(row);
            return true;
        }
        if (!f.empty() && f[0] == "food") {
            long long id = 0;
            std::vector<long long> ingredients, values;
            // One to four ingredients are accepted, where 0 marks an empty place, but there must
            // be exactly seven values. The ingredient limit of 255 matches the highest id an
            // ingredient row can have.
            if (f.size() != 5 || !ParseWhole(f[1], 0, 1, 32767, &id)
                || !ParseList(f[2], ',', 4, 0, 255, &ingredients) || !ParseList(f[3], ',', 7, -32768, 32767, &values)
                || values.size() != 7) {
                *problem = where + "a food is \"food<tab>ID<tab>UP TO FOUR INGREDIENTS (a,b,...; 0 none)<tab>SEVEN "
                                   "VALUES<tab>NAMES BY PREPARATION KIND (a|b|...)\"";
                return false;
            }
            if (!foods.insert(id).second) {
                *problem = where + "the food " + f[1] + " is given twice";
                return false;
            }
            foodtest::Food food{s16(id), {}};
            for (long long ingredient : ingredients) {
                if (ingredient != 0 && !ingredientIndex.count(ingredient)) {
                    *problem = where + "the food's ingredient " + std::to_string(ingredient) + " is not given before it";
                    return false;
                }
                // An empty place becomes -1, because 0 is a real table position. With ingredients
                // 5 and 9 given in that order, "9,0,5" is stored as 1, -1, 0.
                food.ingredients.push_back(ingredient == 0 ? -1 : ingredientIndex[ingredient]);
            }
            for (long long value : values)
                food.values.push_back(s16(value));
            // Names count by position, so an empty piece between two bars is kept as an empty
            // name. Names after the seventh are dropped without a message.
            std::stringstream names(f[4]);
            std::string name;
            while (std::getline(names, name, '|') && food.names.size() < 7)
                food.names.push_back(Wide(name));
            out->tables.foods.push_back(food);
            return true;
        }
        // The same set of pictures is handed over for each picture row, so it spans the whole file
        // and not just one line.
        if (!f.empty() && f[0] == "picture")
            return ReadPictureLine(f, where, &pictures, &out->pictures, problem);
        *problem = where + "not a type, ingredient, food or picture line";
        return false;
    });
}

streamtest::Bytes CookingQuickData(const CookingSource& source) { return source.tables.Resource(); }

} // namespace sampledisc
