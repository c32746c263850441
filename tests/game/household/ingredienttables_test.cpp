// The cooking tables: lists of types and ingredients, finding records, ingredient sets and the food they
// make, the food names, and tables or addresses that lead outside the quick data.
#include "household/ingredienttables.h"

#include <gtest/gtest.h>

#include <string>

#include "../support/food_builders.h"
#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "heap_test_support.h"
#include "stream_test_support.h"

using namespace foodtest;

namespace ingredienttables_test {

// Owned by the fixture: Load creates it and TearDown destroys it. It is null until a test calls
// Load, and the test without quick data depends on that.
ERQuickData* gData = nullptr;
// The tables are given this function and not the pointer, so it can be registered in SetUp before
// there is any data.
ERQuickData* Source() { return gData; }

// Gives each test heaps, a registered source and a way to load a built resource. The tables are a
// singleton, so whatever one test loads has to be torn down before the next.
class IngredientTablesTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        IngredientDataTables::SetQuickDataSource(&Source);
    }
    void TearDown() override
    {
        // The tables go before the quick data they were made from, and the source is withdrawn
        // before gData is destroyed, so nothing can ask for data that is already gone.
        IngredientDataTables::Destroy();
        IngredientDataTables::SetQuickDataSource(nullptr);
        if (gData)
            gData->Destroy();
        gData = nullptr;
    }
    // Replaces gData without destroying an earlier one, so a test calls it at most once.
    IngredientDataTables* Load(const Bytes& resource)
    {
        gData = new ERQuickData();
        streamtest::ByteStream stream(resource);
        gData->Read(&stream, 0);
        // An instance made before the data arrived is dropped here, so that Instance() makes a new
        // one over gData. Pointers to the former instance are invalid from this point.
        IngredientDataTables::Destroy();
        return IngredientDataTables::Instance();
    }
    IngredientDataTables* Load(const Tables& tables) { return Load(tables.Resource()); }

    // Types 10, 20; ingredients 1, 2, 3, 5 (of types 10, 10, 20, 20); foods 7 (3, 5), 8 (5, 3, 5), 9 (1, 2).
    static Tables Kitchen()
    {
        // An ingredient's second number is an index into the types, and a food's numbers are
        // indexes into the ingredients. Food 7 holds {2, 3}, which are ingredients 3 and 5;
        // ingredient 3 has type index 1, which is type 20. The seven names stand for kinds 0 to 6.
        return {{10, 20},
                {{1, 0}, {2, 0}, {3, 1}, {5, 1}},
                {{7, {2, 3}, {u"Stew", u"Boiled stew", u"", u"", u"", u"", u"Chef's stew"}},
                 {8, {3, 2, 3}},
                 {9, {0, 1}}}};
    }
    // A record begins with its id as a big-endian s16. A null record gives -1, so a failed search
    // can be compared like any other result.
    static s16 Id(const u8* record) { return record ? EBE::ReadS16(record) : -1; }
};

// Repeats are replaced by 0 and the four values are sorted ascending: (5, 3, 5, 0) keeps 5 and 3
// and becomes (0, 0, 3, 5). Zeros therefore lead, except that a negative id sorts ahead of them.
TEST_F(IngredientTablesTest, IngredientSetsAreDistinctIdsSorted)
{
    struct Case {
        s16 in[4];
        s16 set[4];
    } cases[] = {
        {{5, 3, 5, 0}, {0, 0, 3, 5}},
        {{2, 1, 0, 0}, {0, 0, 1, 2}},
        {{4, 4, 4, 4}, {0, 0, 0, 4}},
        {{-1, 7, 2, 7}, {-1, 0, 2, 7}},
        {{1, 2, 1, 2}, {0, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        s16 set[4];
        ASSERT_TRUE(IngredientDataTables::MakeIngredientSet(c.in[0], c.in[1], c.in[2], c.in[3], set));
        EXPECT_EQ(std::vector<s16>(set, set + 4), std::vector<s16>(c.set, c.set + 4)) << c.in[0] << c.in[1] << c.in[2];
    }
    EXPECT_FALSE(IngredientDataTables::MakeIngredientSet(1, 2, 3, 4, nullptr));
}

TEST_F(IngredientTablesTest, TheFoodOfASetMatchesItsOwnIngredientsSortedNotDeduplicated)
{
    IngredientDataTables* tables = Load(Kitchen());
    // The request becomes the set (0, 0, 3, 5). Food 7's own ingredients sort to the same four
    // values, while food 8's sort to (0, 3, 5, 5), which no set of distinct ids can equal.
    EXPECT_EQ(Id(tables->FindFoodForIngredients(5, 3, 5, 0)), 7) << "(3, 5) matches, (5, 3, 5) does not";
    EXPECT_EQ(Id(tables->FindFoodForIngredients(3, 5, 0, 0)), 7);
    EXPECT_EQ(Id(tables->FindFoodForIngredients(2, 1, 0, 0)), 9);
    EXPECT_EQ(Id(tables->FindFoodForIngredients(1, 2, 0, 0)), 9) << "the order does not matter";
    EXPECT_EQ(tables->FindFoodForIngredients(1, 3, 0, 0), nullptr);

    s16 ids[4];
    ASSERT_TRUE(tables->GetFoodResultIngredients(tables->FindFoodResult(8), ids));
    // The ingredients come back in the order of the record, repeats included, with 0 in the unused
    // place; sorting belongs to the search alone.
    EXPECT_EQ(std::vector<s16>(ids, ids + 4), (std::vector<s16>{5, 3, 5, 0}));
    EXPECT_FALSE(tables->GetFoodResultIngredients(nullptr, ids));
    EXPECT_EQ(Id(tables->FindIngredient(3)), 3);
    EXPECT_EQ(tables->FindIngredient(4), nullptr);
    EXPECT_EQ(tables->FindFoodResult(6), nullptr);
    EXPECT_EQ(tables->GetIngredientTypeId(tables->FindIngredient(5)), 20);
}

TEST_F(IngredientTablesTest, TheFoodOfMixedTypesMatchesTheDistinctTypesSorted)
{
    // Types 2, 5, 7; ingredients 11 (type 2), 12 and 13 (type 5), 14 (type 7). Food 30 is made of 11, none,
    // none, 12: types (2, 0, 0, 5); food 31 of 12 and 13: types (5, 5), a repeat no mix of distinct types
    // matches; food 32 of 14 alone.
    Tables tables{{2, 5, 7},
                  {{11, 0}, {12, 1}, {13, 1}, {14, 2}},
                  {{30, {0, -1, -1, 1}}, {31, {1, 2}}, {32, {3}}}};
    // The request is reduced to distinct sorted types before the comparison: (5, 2, 5, 2) becomes
    // (0, 0, 2, 5), as do food 30's types. (5, 5, 0, 0) becomes (0, 0, 0, 5) and misses food 31,
    // whose types sort to (0, 0, 5, 5).
    IngredientDataTables* kitchen = Load(tables);
    struct Case {
        s16 types[4];
        s16 food;
    } cases[] = {
        {{5, 2, 5, 2}, 30},   // repeats count once
        {{2, 5, 0, 0}, 30},
        {{0, 0, 5, 2}, 30},
        {{7, 7, 0, 0}, 32},
        {{5, 0, 0, 0}, -1},
        {{5, 5, 0, 0}, -1},
        {{2, 5, 7, 0}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Id(kitchen->FindFoodForTypes(c.types[0], c.types[1], c.types[2], c.types[3])), c.food)
            << c.types[0] << " " << c.types[1] << " " << c.types[2] << " " << c.types[3];
    s16 types[4];
    ASSERT_TRUE(kitchen->GetFoodResultTypes(kitchen->FindFoodResult(30), types));
    // The ingredients given as -1 read as type 0 and keep their places in the middle.
    EXPECT_EQ(std::vector<s16>(types, types + 4), (std::vector<s16>{2, 0, 0, 5}));
    EXPECT_FALSE(kitchen->GetFoodResultTypes(nullptr, types));
    EXPECT_EQ(Id(kitchen->FindFoodForIngredients(12, 11, 0, 0)), 30) << "the ingredient-keyed look-up is kept";
}

TEST_F(IngredientTablesTest, RecordFieldsReadInTheirOrder)
{
    Tables kitchen = Kitchen();
    kitchen.typeLooks = {{u"Meat", 0x11, 0x22}};
    Ingredient& beef = kitchen.ingredients[2];
    beef.price = 40;
    beef.smallIcon = 0xAABBCCDD;
    beef.largeIcon = 0x01020304;
    beef.level = 3;
    beef.name = u"Beef";
    beef.description = u"Red";
    // The effects run 100, -200, 300 up to 900, so a wrong index or a lost sign changes the
    // result.
    for (s32 e = 0; e < 9; ++e)
        beef.effects[e] = 100 * (e + 1) * (e % 2 ? -1 : 1);
    kitchen.foods[0].values = {1, 2, 3, 4, 5, 6, -7};
    IngredientDataTables* tables = Load(kitchen);
    const u8* row = tables->FindIngredient(3);
    EXPECT_EQ(IngredientDataTables::GetIngredientPrice(row), 40);
    EXPECT_EQ(IngredientDataTables::GetIngredientSmallIcon(row), 0xAABBCCDDu);
    EXPECT_EQ(IngredientDataTables::GetIngredientLargeIcon(row), 0x01020304u);
    EXPECT_EQ(IngredientDataTables::GetIngredientLevel(row), 3);
    for (s32 e = 0; e < 9; ++e)
        EXPECT_EQ(IngredientDataTables::GetIngredientEffect(row, e), 100 * (e + 1) * (e % 2 ? -1 : 1)) << e;
    // There are nine effects, 0 to 8; an index on either side of them reads 0.
    EXPECT_EQ(IngredientDataTables::GetIngredientEffect(row, 9), 0);
    EXPECT_EQ(IngredientDataTables::GetIngredientEffect(row, -1), 0);
    // The text of a reader called with (record, &length).
    auto Text = [&](auto reader, const u8* record) {
        // Text is big-endian 16-bit units with a separate length. Narrowing each unit to char is
        // enough because the names here are ASCII. A null pointer becomes "(none)", which keeps a
        // missing text apart from an empty one.
        u32 length = 0;
        const u8* units = (tables->*reader)(record, &length);
        std::string out;
        for (u32 i = 0; units && i < length; ++i)
            out += char(EBE::Read16(units + 2 * i));
        return units ? out : std::string("(none)");
    };
    EXPECT_EQ(Text(&IngredientDataTables::GetIngredientName, row), "Beef");
    EXPECT_EQ(Text(&IngredientDataTables::GetIngredientDescription, row), "Red");
    EXPECT_EQ(Text(&IngredientDataTables::GetIngredientName, tables->FindIngredient(1)), "(none)");
    const u8* out[2];
    tables->GetIngredientTypes(out, 2);
    EXPECT_EQ(Text(&IngredientDataTables::GetTypeName, out[0]), "Meat");
    EXPECT_EQ(IngredientDataTables::GetTypeId(out[1]), 20);
    EXPECT_EQ(IngredientDataTables::GetTypeIcon(out[0], true), 0x11u);
    EXPECT_EQ(IngredientDataTables::GetTypeIcon(out[0], false), 0x22u);
    // Value 6 is the last of the seven and is read as signed; index 7 gives 0.
    EXPECT_EQ(IngredientDataTables::GetFoodValue(tables->FindFoodResult(7), 6), -7);
    EXPECT_EQ(IngredientDataTables::GetFoodValue(tables->FindFoodResult(7), 7), 0);
    EXPECT_EQ(IngredientDataTables::GetIngredientPrice(nullptr), 0);
}

TEST_F(IngredientTablesTest, ListsAreFilledInTableOrderUpToTheMaximum)
{
    IngredientDataTables* tables = Load(Kitchen());
    const u8* out[5];
    // The answer is false because four ingredients do not fit in three places, yet the three
    // places are still filled.
    EXPECT_FALSE(tables->GetIngredients(out, 3)) << "a maximum below the count";
    EXPECT_EQ(Id(out[0]), 1);
    EXPECT_EQ(Id(out[2]), 3);
    EXPECT_TRUE(tables->GetIngredients(out, 5));
    EXPECT_EQ(Id(out[3]), 5);
    EXPECT_EQ(out[4], nullptr) << "the rest cleared";

    EXPECT_TRUE(tables->GetIngredientsOfType(20, out, 5));
    EXPECT_EQ(Id(out[0]), 3);
    EXPECT_EQ(Id(out[1]), 5);
    EXPECT_EQ(out[2], nullptr);
    // Two ingredients have type 10 and only one fits, but the answer is true. Unlike
    // GetIngredients, this list does not report that it was cut.
    EXPECT_TRUE(tables->GetIngredientsOfType(10, out, 1));
    EXPECT_EQ(Id(out[0]), 1);

    EXPECT_TRUE(tables->GetIngredientTypes(out, 5));
    EXPECT_EQ(Id(out[0]), 10);
    EXPECT_EQ(Id(out[1]), 20);
    EXPECT_EQ(out[2], nullptr);

    // A maximum of zero or less leaves no place to write, and all three lists answer false.
    for (s32 maximum : {0, -1}) {
        EXPECT_FALSE(tables->GetIngredients(out, maximum));
        EXPECT_FALSE(tables->GetIngredientTypes(out, maximum));
        EXPECT_FALSE(tables->GetIngredientsOfType(10, out, maximum));
    }
    EXPECT_FALSE(tables->GetIngredients(nullptr, 3));
}

TEST_F(IngredientTablesTest, FoodNamesByPreparationKind)
{
    IngredientDataTables* tables = Load(Kitchen());
    const u8* stew = tables->FindFoodResult(7);
    auto Name = [&](const u8* food, s32 kind) {
        u32 length = 0;
        const u8* units = tables->GetFoodName(food, kind, &length);
        if (!units)
            return std::string("(none)");
        std::string out;
        for (u32 i = 0; i < length; ++i)
            out += char(EBE::Read16(units + 2 * i));
        return out;
    };
    EXPECT_EQ(Name(stew, 0), "Stew");
    EXPECT_EQ(Name(stew, 1), "Boiled stew");
    // Kind 2 has an entry whose text is empty, so the pointer is not null and the length is 0.
    // Kinds 7 and -1 have no entry and give null.
    EXPECT_EQ(Name(stew, 2), "");
    EXPECT_EQ(Name(stew, 6), "Chef's stew");
    EXPECT_EQ(Name(stew, 7), "(none)");
    EXPECT_EQ(Name(stew, -1), "(none)");
    EXPECT_EQ(Name(tables->FindFoodResult(8), 0), "(none)") << "no names";
}

TEST_F(IngredientTablesTest, WithoutQuickDataOrWithBadAddressesEveryTableIsEmptyOrNull)
{
    // Nothing is loaded yet, so this instance is made while Source() returns null. It may be used
    // only until Load, which destroys it.
    IngredientDataTables* none = IngredientDataTables::Instance();
    EXPECT_EQ(none->FindFoodForIngredients(1, 2, 0, 0), nullptr);
    const u8* out[2];
    // Either false or a true answer with an empty first place is accepted. If the call returns
    // false, && stops there and the unset out[0] is never read.
    EXPECT_FALSE(none->GetIngredients(out, 1) && out[0]) << "no ingredients";
    EXPECT_EQ(none->FindFoodResult(7), nullptr);

    // Food 7's first ingredient address points outside the block: it reads as no ingredient.
    IngredientDataTables* tables = Load(Kitchen());
    // The readers take their fields from the record bytes in place, so overwriting an address here
    // changes what the next call finds.
    u8* stew = const_cast<u8*>(tables->FindFoodResult(7));
    EBE::Write32(stew + 4, 0x7FFFFFF0u);
    s16 ids[4];
    ASSERT_TRUE(tables->GetFoodResultIngredients(stew, ids));
    EXPECT_EQ(std::vector<s16>(ids, ids + 4), (std::vector<s16>{0, 5, 0, 0}));
    // With the first ingredient reading as 0, food 7 sorts to (0, 0, 0, 5), the same set that
    // ingredient 5 gives alone.
    EXPECT_EQ(Id(tables->FindFoodForIngredients(5, 0, 0, 0)), 7);
    EBE::Write32(stew + 36, 0x7FFFFFF0u);
    // Starting at 99 shows that the failed call itself sets the length to 0.
    u32 length = 99;
    EXPECT_EQ(tables->GetFoodName(stew, 0, &length), nullptr);
    EXPECT_EQ(length, 0u);
}

TEST_F(IngredientTablesTest, RecordsShorterThanTheirSizeMakeTheTableMissing)
{
    // Each table's last number is its record size. Too small a size discards the whole FoodResult
    // table, while the Ingredient table in the same image stays usable.
    quicktest::Area image = quicktest::Image({{"FoodResult", {}, 3, 40}, {"Ingredient", {}, 2, 80}});
    IngredientDataTables* tables = Load(quicktest::Resource(image));
    EXPECT_EQ(tables->FindFoodResult(0), nullptr) << "records of 40 bytes are not food results";
    // The id is the leading s16, and the first half of a big-endian 32-bit 100 is 0, so the search
    // for id 0 succeeds.
    EXPECT_NE(tables->FindIngredient(0), nullptr) << "record 0 of element 1 begins with the word 100";
}

} // namespace ingredienttables_test
