// The cooking tables over the registry's quick data (see household/ingredienttables.h).
#include "household/ingredienttables.h"

#include <algorithm>
#include <iterator>

#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "simulator/objectdata/prepareddata.h"

namespace {

// Gives read access to cooking records that stay in the quick-data block. The constructor asks the
// installed source for that block once, Lookup finds the three tables in it, and the getters hand
// out record pointers that callers pass back to the field readers. References between records go
// through Follow and texts through TextAt, which answer null when an address cannot be used. The
// two food searches turn both the mix and each food into four sorted values and compare them. The
// source has to be set before the first Instance call; a later one counts only after Destroy.
IngredientDataTables* sInstance = nullptr;
IngredientDataTables::QuickDataSource sSource = nullptr;

// Sets are compared place by place, so both sides must pass through here first. Zeros move ahead
// of positive ids: {7, 0, 3, 0} becomes {0, 0, 3, 7}.
void SortSet(s16 set[IngredientDataTables::kFoodIngredients])
{
    std::sort(set, set + IngredientDataTables::kFoodIngredients);
}

} // namespace

void IngredientDataTables::SetQuickDataSource(QuickDataSource source) { sSource = source; }

IngredientDataTables* IngredientDataTables::Instance()
{
    // The tables keep what they found when made. If the source had no data then, they stay empty
    // until Destroy and another Instance call.
    if (!sInstance)
        sInstance = new IngredientDataTables();
    return sInstance;
}

bool IngredientDataTables::Exists() { return sInstance != nullptr; }

void IngredientDataTables::Destroy()
{
    delete sInstance;
    sInstance = nullptr;
}

IngredientDataTables::IngredientDataTables()
{
    mData = sSource ? sSource() : nullptr;
    // The tables keep their default count of 0, so the loops over them end at once, and Follow and
    // TextAt stop at the null mData.
    if (!mData)
        return;
    mTypes = Lookup(mData, "IngredientType", kTypeBytes);
    mIngredients = Lookup(mData, "Ingredient", kIngredientBytes);
    mFoods = Lookup(mData, "FoodResult", kFoodBytes);
}

IngredientDataTables::Table IngredientDataTables::Lookup(const ERQuickData* data, const char* name, u32 minimumSize)
{
    // The element's records are inside the block once it is found sound.
    EQuickElement element;
    Table table;
    // The minimum size is what lets the field readers use fixed offsets without a check of their
    // own. Longer records are accepted, because Record steps by the element's own record size.
    if (!data->GetElement(data->FindElement(name), &element) || !element.data || element.recordSize < minimumSize)
        return table;
    table.data = element.data;
    table.count = element.count;
    table.recordSize = element.recordSize;
    return table;
}

const u8* IngredientDataTables::FindById(const Table& table, s16 id)
{
    // The id is the first two bytes of a record. With duplicate ids the earliest record wins.
    for (u32 i = 0; i < table.count; ++i)
        if (EBE::ReadS16(table.Record(i)) == id)
            return table.Record(i);
    return nullptr;
}

const u8* IngredientDataTables::Follow(const u8* record, u32 at, u32 bytes) const
{
    if (!record || !mData)
        return nullptr;
    // The byte count must cover all that the caller will read at the target: 2 for an id alone,
    // the full record size when later fields are read too.
    return mData->Pointer(EBE::Read32(record + at), bytes);
}

bool IngredientDataTables::GetIngredientTypes(const u8** out, s32 maximum) const
{
    if (!out || maximum < 1)
        return false;
    // Places that get no record stay null, so a caller can stop at the first null.
    std::fill(out, out + maximum, nullptr);
    // Types beyond the maximum are left out and the answer is still true, unlike GetIngredients.
    const u32 filled = std::min(mTypes.count, u32(maximum));
    for (u32 i = 0; i < filled; ++i)
        out[i] = mTypes.Record(i);
    return true;
}

bool IngredientDataTables::GetIngredientsOfType(s16 typeId, const u8** out, s32 maximum) const
{
    if (!out || maximum < 1)
        return false;
    std::fill(out, out + maximum, nullptr);
    s32 filled = 0;
    // Matches are packed from the front in table order. An ingredient whose type address cannot be
    // followed is skipped, even when type 0 is asked for.
    for (u32 i = 0; i < mIngredients.count && filled < maximum; ++i) {
        const u8* type = Follow(mIngredients.Record(i), kIngredientTypeWord, 2);
        if (type && EBE::ReadS16(type) == typeId)
            out[filled++] = mIngredients.Record(i);
    }
    return true;
}

bool IngredientDataTables::GetIngredients(const u8** out, s32 maximum) const
{
    if (!out || maximum < 1)
        return false;
    std::fill(out, out + maximum, nullptr);
    const u32 filled = std::min(mIngredients.count, u32(maximum));
    for (u32 i = 0; i < filled; ++i)
        out[i] = mIngredients.Record(i);
    // False does not mean an empty result: with 50 records and a maximum of 40 the first 40 are
    // written and the answer is false.
    return u32(maximum) >= mIngredients.count;
}

bool IngredientDataTables::GetFoodResultIngredients(const u8* food, s16 out[kFoodIngredients]) const
{
    if (!food)
        return false;
    // The ids come out in the record's order, unsorted, with 0 for an address that leads nowhere.
    // The fourth address is at byte 4 + 4 * 3 = 16.
    for (s32 i = 0; i < kFoodIngredients; ++i) {
        const u8* ingredient = Follow(food, kFoodIngredientsAt + 4 * u32(i), 2);
        out[i] = ingredient ? EBE::ReadS16(ingredient) : 0;
    }
    return true;
}

bool IngredientDataTables::MakeIngredientSet(s16 a, s16 b, s16 c, s16 d, s16 out[kFoodIngredients])
{
    if (!out)
        return false;
    out[0] = a;
    // A repeated id becomes 0, as if that place were empty: (5, 5, 3, 0) gives 5, 0, 3, 0 and
    // after sorting 0, 0, 3, 5.
    out[1] = b != a ? b : 0;
    out[2] = c != a && c != b ? c : 0;
    out[3] = d != a && d != b && d != c ? d : 0;
    SortSet(out);
    return true;
}

const u8* IngredientDataTables::FindIngredient(s16 id) const { return FindById(mIngredients, id); }
const u8* IngredientDataTables::FindFoodResult(s16 id) const { return FindById(mFoods, id); }

const u8* IngredientDataTables::FindFoodForIngredients(s16 a, s16 b, s16 c, s16 d) const
{
    s16 wanted[kFoodIngredients];
    MakeIngredientSet(a, b, c, d, wanted);
    // Only the wanted side drops repeats; a food's own ids are compared as recorded, after
    // sorting.
    for (u32 i = 0; i < mFoods.count; ++i) {
        s16 own[kFoodIngredients];
        GetFoodResultIngredients(mFoods.Record(i), own);
        SortSet(own);
        if (std::equal(std::begin(own), std::end(own), std::begin(wanted)))
            return mFoods.Record(i);
    }
    return nullptr;
}

const u8* IngredientDataTables::FindFoodForTypes(s16 a, s16 b, s16 c, s16 d) const
{
    s16 wanted[kFoodIngredients];
    MakeIngredientSet(a, b, c, d, wanted);
    for (u32 i = 0; i < mFoods.count; ++i) {
        s16 own[kFoodIngredients];
        // This fills own in the food's order, so it must be sorted before the comparison. Types 9,
        // 0, 4, 0 sort to 0, 0, 4, 9 and match a mix of types 4, 4, 9, 0.
        GetFoodResultTypes(mFoods.Record(i), own);
        SortSet(own);
        if (std::equal(std::begin(own), std::end(own), std::begin(wanted)))
            return mFoods.Record(i);
    }
    return nullptr;
}

bool IngredientDataTables::GetFoodResultTypes(const u8* food, s16 out[kFoodIngredients]) const
{
    if (!food)
        return false;
    // The whole ingredient record must lie inside the block here, not just its id, because
    // GetIngredientTypeId reads on at byte 4.
    for (s32 i = 0; i < kFoodIngredients; ++i)
        out[i] = GetIngredientTypeId(Follow(food, kFoodIngredientsAt + 4 * u32(i), kIngredientBytes));
    return true;
}

s16 IngredientDataTables::GetFoodValue(const u8* food, s32 index)
{
    if (!food || index < 0 || index >= kFoodValues)
        return 0;
    // The last index, 6, reads bytes 32 and 33, still ahead of the names at byte 36.
    return EBE::ReadS16(food + kFoodValuesAt + 2 * u32(index));
}

s16 IngredientDataTables::GetIngredientPrice(const u8* ingredient)
{
    return ingredient ? EBE::ReadS16(ingredient + kIngredientPriceAt) : 0;
}

u32 IngredientDataTables::GetIngredientSmallIcon(const u8* ingredient)
{
    return ingredient ? EBE::Read32(ingredient + kIngredientSmallIconAt) : 0;
}

u32 IngredientDataTables::GetIngredientLargeIcon(const u8* ingredient)
{
    return ingredient ? EBE::Read32(ingredient + kIngredientLargeIconAt) : 0;
}

s32 IngredientDataTables::GetIngredientEffect(const u8* ingredient, s32 index)
{
    if (!ingredient || index < 0 || index >= kEffects)
        return 0;
    // The level sits between the fourth and the fifth effect.
    const u32 word = u32(index) < 4 ? u32(index) : u32(index) + 1;
    // Index 3 reads byte 36 and index 4 skips the level to read byte 44; the last index, 8, reads
    // byte 60.
    return s32(EBE::Read32(ingredient + kIngredientEffectsAt + 4 * word));
}

s32 IngredientDataTables::GetIngredientLevel(const u8* ingredient)
{
    return ingredient ? s32(EBE::Read32(ingredient + kIngredientEffectsAt + 4 * 4)) : 0;
}

// Reads the id unsigned, while GetIngredientTypeId reads the same two bytes signed; the two differ
// once the top bit is set.
u16 IngredientDataTables::GetTypeId(const u8* type) { return type ? EBE::Read16(type) : 0; }

u32 IngredientDataTables::GetTypeIcon(const u8* type, bool selected)
{
    return type ? EBE::Read32(type + (selected ? kTypeSelectedIconAt : kTypeIconAt)) : 0;
}

const u8* IngredientDataTables::TextAt(const u8* record, u32 at, u32* length) const
{
    *length = 0;
    if (!record || !mData)
        return nullptr;
    // The length pointer must not be null: it is written on each path, and set back to 0 when no
    // text is found.
    const u8* units = PreparedData::Of(mData).WideText(EBE::Read32(record + at), length);
    if (!units)
        *length = 0;
    return units;
}

const u8* IngredientDataTables::GetIngredientName(const u8* ingredient, u32* length) const
{
    return TextAt(ingredient, kIngredientNameAt, length);
}

const u8* IngredientDataTables::GetIngredientDescription(const u8* ingredient, u32* length) const
{
    return TextAt(ingredient, kIngredientDescriptionAt, length);
}

const u8* IngredientDataTables::GetTypeName(const u8* type, u32* length) const
{
    return TextAt(type, kTypeNameAt, length);
}

const u8* IngredientDataTables::GetFoodName(const u8* food, s32 kind, u32* length) const
{
    *length = 0;
    // This exit does not reach TextAt, which is why the length is cleared beforehand.
    if (kind < 0 || kind >= kFoodNames)
        return nullptr;
    return TextAt(food, kFoodNamesAt + 4 * u32(kind), length);
}

s16 IngredientDataTables::GetIngredientTypeId(const u8* ingredient) const
{
    // The 0 for a missing type is the same value that marks an empty place in a set.
    const u8* type = Follow(ingredient, kIngredientTypeWord, 2);
    return type ? EBE::ReadS16(type) : 0;
}
