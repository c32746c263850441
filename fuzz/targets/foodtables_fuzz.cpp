// The cooking tables: a quick-data resource read by the set's reader and handed to the tables as the
// registry's quick data, then every list, lookup, food set and name walked. Every record and name handed
// out lies inside the block, and a found record carries the id it was found by.
#include "../../tests/game/support/food_builders.h"
#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "household/ingredienttables.h"
#include "resource/e_resourcesets.h"

namespace {

// CheckList reads all 64 slots, and Walk hands over its arrays uninitialised, so the list getters
// must write null into every slot they do not fill.
constexpr s32 kMaxList = 64;
const u32 kFoodId = EResourceNameToId("spritelookup");
// Set only while Input has a block to walk. The source installed in SetUp reads it at each call,
// so one installation serves every input.
ERQuickData* sData = nullptr;

void SetUp()
{
    gQuickDataSet.Init("quickdatas");
    ERQuickData::InstallReader();
    IngredientDataTables::SetQuickDataSource([]() -> ERQuickData* { return sData; });
}

// The lower bound is tested first, so the subtraction cannot go negative, and the 64-bit sum
// cannot wrap. In a 100-byte image, 4 bytes at offset 96 pass and 5 fail.
bool Inside(const ERQuickData& q, const void* p, u64 bytes)
{
    const u8* at = static_cast<const u8*>(p);
    return at >= q.GetImage() && u64(at - q.GetImage()) + bytes <= q.GetImageSize();
}

void CheckList(const ERQuickData& q, const u8* const* records, u32 size)
{
    for (s32 i = 0; i < kMaxList; ++i)
        if (records[i] && !Inside(q, records[i], size))
            fuzz::Fail("a listed record lies outside the block");
}

void Walk(const IngredientDataTables& tables, const ERQuickData& q)
{
    const u8* list[kMaxList];
    tables.GetIngredientTypes(list, kMaxList);
    CheckList(q, list, IngredientDataTables::kTypeBytes);
    for (s32 i = 0; i < kMaxList && list[i]; ++i) {
        u32 length = 0;
        const u8* name = tables.GetTypeName(list[i], &length);
        // Two bytes per unit plus a two-byte terminator: a length of 4 needs 10 bytes. Widening
        // before doubling matters, since a length of 0x80000000 would double to 0 in 32 bits.
        if (name && !Inside(q, name, 2 * u64(length) + 2))
            fuzz::Fail("a type's name outside the block");
    }
    tables.GetIngredients(list, kMaxList);
    CheckList(q, list, IngredientDataTables::kIngredientBytes);
    for (s32 i = 0; i < kMaxList && list[i]; ++i) {
        u32 length = 0;
        const s16 id = EBE::ReadS16(list[i]);
        const u8* found = tables.FindIngredient(id);
        // Ids are compared, not addresses, so records sharing an id pass whichever of them is
        // returned.
        if (!found || EBE::ReadS16(found) != id)
            fuzz::Fail("a listed ingredient is not found by its id");
        const u8* name = tables.GetIngredientName(list[i], &length);
        if (name && !Inside(q, name, 2 * u64(length) + 2))
            fuzz::Fail("an ingredient's name outside the block");
        const u8* description = tables.GetIngredientDescription(list[i], &length);
        if (description && !Inside(q, description, 2 * u64(length) + 2))
            fuzz::Fail("an ingredient's description outside the block");
        for (s32 e = 0; e < IngredientDataTables::kEffects; ++e)
            IngredientDataTables::GetIngredientEffect(list[i], e);
        // A separate array, because the outer loop is still stepping through list.
        const u8* ofType[kMaxList];
        tables.GetIngredientsOfType(tables.GetIngredientTypeId(list[i]), ofType, kMaxList);
        CheckList(q, ofType, IngredientDataTables::kIngredientBytes);
    }
    // Ids without a record are skipped. A seed's food must have an id from -2 to 39 to be looked
    // up here.
    for (s16 id = -2; id < 40; ++id) {
        const u8* food = tables.FindFoodResult(id);
        if (!food)
            continue;
        if (!Inside(q, food, IngredientDataTables::kFoodBytes) || EBE::ReadS16(food) != id)
            fuzz::Fail("a food result outside the block or of another id");
        s16 ids[4];
        tables.GetFoodResultIngredients(food, ids);
        // The answer may be null or another food with the same ingredients, so only its bounds are
        // checked.
        const u8* made = tables.FindFoodForIngredients(ids[0], ids[1], ids[2], ids[3]);
        if (made && !Inside(q, made, IngredientDataTables::kFoodBytes))
            fuzz::Fail("a food for ingredients outside the block");
        // This overwrites the ingredient ids, so the lookup by ingredients has to come first.
        tables.GetFoodResultTypes(food, ids);
        const u8* typed = tables.FindFoodForTypes(ids[0], ids[1], ids[2], ids[3]);
        if (typed && !Inside(q, typed, IngredientDataTables::kFoodBytes))
            fuzz::Fail("a food for types outside the block");
        // Both -1 and kFoodNames itself are tried, and a null answer is accepted for any kind.
        for (s32 kind = -1; kind <= IngredientDataTables::kFoodNames; ++kind) {
            u32 length = 0;
            const u8* units = tables.GetFoodName(food, kind, &length);
            // Inside must come first: the terminator is read only once its two bytes are known to
            // lie in the block.
            if (units && (!Inside(q, units, 2 * u64(length) + 2) || EBE::Read16(units + 2 * length) != 0))
                fuzz::Fail("a food name outside the block or without its terminator");
        }
    }
}

void Input(const u8* data, size_t size)
{
    const fuzz::Bytes resource(data, data + size);
    ERQuickData* q = fuzz::Make<ERQuickData>(gQuickDataSet, resource, kFoodId);
    if (!q)
        return;
    sData = q;
    // Dropping any earlier tables after sData is set makes Instance() start from this input's
    // block.
    IngredientDataTables::Destroy();
    if (q->GetImage())
        Walk(*IngredientDataTables::Instance(), *q);
    // The tables go while the block is still held; only then is the source cleared and the
    // reference released.
    IngredientDataTables::Destroy();
    sData = nullptr;
    q->Release();
}

void Seeds(const fuzz::Seeds& out)
{
    foodtest::Tables tables{{10, 20},
                            {{1, 0}, {2, 0}, {3, 1, 40, {10, -5, 0, 3}, 2, u"Beef", u"Red"}, {5, -1}},
                            {{7, {2, 3}, {u"Stew", u"Boiled"}, {1, 2}}, {8, {3, 2, 3}}, {9, {0, 1, -1}}},
                            {{u"Meat", 1, 2}}};
    out.Add("kitchen", tables.Resource());
    out.Add("empty", foodtest::Tables{}.Resource());
}

} // namespace

const fuzz::Target gFuzzTarget = {.setUp = SetUp, .input = Input, .seeds = Seeds, .consoleBlocks = true};
