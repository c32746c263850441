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

ERQuickData* gData = nullptr;
ERQuickData* Source() { return gData; }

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
        IngredientDataTables::Destroy();
        IngredientDataTables::SetQuickDataSource(nullptr);
        if (gData)
            gData->Destroy();
        gData = nullptr;
    }
    IngredientDataTables* Load(const Bytes& resource)
    {
        gData = new ERQuickData();
        streamtest::ByteStream stream(resource);
        gData->Read(&stream, 0);
        IngredientDataTables::Destroy();
        return IngredientDataTables::Instance();
    }
    IngredientDataTables* Load(const Tables& tables) { return Load(tables.Resource()); }

    // Types 10, 20; ingredients 1, 2, 3, 5 (of types 10, 10, 20, 20); foods 7 (3, 5), 8 (5, 3, 5), 9 (1, 2).
    static Tables Kitchen()
    {
        return {{10, 20},
                {{1, 0}, {2, 0}, {3, 1}, {5, 1}},
                {{7, {2, 3}, {u"Stew", u"Boiled stew", u"", u"", u"", u"", u"Chef's stew"}},
                 {8, {3, 2, 3}},
                 {9, {0, 1}}}};
    }
    static s16 Id(const u8* record) { return record ? EBE::ReadS16(record) : -1; }
};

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
    EXPECT_EQ(Id(tables->FindFoodForIngredients(5, 3, 5, 0)), 7) << "(3, 5) matches, (5, 3, 5) does not";
    EXPECT_EQ(Id(tables->FindFoodForIngredients(3, 5, 0, 0)), 7);
    EXPECT_EQ(Id(tables->FindFoodForIngredients(2, 1, 0, 0)), 9);
    EXPECT_EQ(Id(tables->FindFoodForIngredients(1, 2, 0, 0)), 9) << "the order does not matter";
    EXPECT_EQ(tables->FindFoodForIngredients(1, 3, 0, 0), nullptr);

    s16 ids[4];
    ASSERT_TRUE(tables->GetFoodResultIngredients(tables->FindFoodResult(8), ids));
    EXPECT_EQ(std::vector<s16>(ids, ids + 4), (std::vector<s16>{5, 3, 5, 0}));
    EXPECT_FALSE(tables->GetFoodResultIngredients(nullptr, ids));
    EXPECT_EQ(Id(tables->FindIngredient(3)), 3);
    EXPECT_EQ(tables->FindIngredient(4), nullptr);
    EXPECT_EQ(tables->FindFoodResult(6), nullptr);
    EXPECT_EQ(tables->GetIngredientTypeId(tables->FindIngredient(5)), 20);
}

TEST_F(IngredientTablesTest, ListsAreFilledInTableOrderUpToTheMaximum)
{
    IngredientDataTables* tables = Load(Kitchen());
    const u8* out[5];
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
    EXPECT_TRUE(tables->GetIngredientsOfType(10, out, 1));
    EXPECT_EQ(Id(out[0]), 1);

    EXPECT_TRUE(tables->GetIngredientTypes(out, 5));
    EXPECT_EQ(Id(out[0]), 10);
    EXPECT_EQ(Id(out[1]), 20);
    EXPECT_EQ(out[2], nullptr);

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
    EXPECT_EQ(Name(stew, 2), "");
    EXPECT_EQ(Name(stew, 6), "Chef's stew");
    EXPECT_EQ(Name(stew, 7), "(none)");
    EXPECT_EQ(Name(stew, -1), "(none)");
    EXPECT_EQ(Name(tables->FindFoodResult(8), 0), "(none)") << "no names";
}

TEST_F(IngredientTablesTest, WithoutQuickDataOrWithBadAddressesEveryTableIsEmptyOrNull)
{
    IngredientDataTables* none = IngredientDataTables::Instance();
    EXPECT_EQ(none->FindFoodForIngredients(1, 2, 0, 0), nullptr);
    const u8* out[2];
    EXPECT_FALSE(none->GetIngredients(out, 1) && out[0]) << "no ingredients";
    EXPECT_EQ(none->FindFoodResult(7), nullptr);

    // Food 7's first ingredient address points outside the block: it reads as no ingredient.
    IngredientDataTables* tables = Load(Kitchen());
    u8* stew = const_cast<u8*>(tables->FindFoodResult(7));
    EBE::Write32(stew + 4, 0x7FFFFFF0u);
    s16 ids[4];
    ASSERT_TRUE(tables->GetFoodResultIngredients(stew, ids));
    EXPECT_EQ(std::vector<s16>(ids, ids + 4), (std::vector<s16>{0, 5, 0, 0}));
    EXPECT_EQ(Id(tables->FindFoodForIngredients(5, 0, 0, 0)), 7);
    EBE::Write32(stew + 36, 0x7FFFFFF0u);
    u32 length = 99;
    EXPECT_EQ(tables->GetFoodName(stew, 0, &length), nullptr);
    EXPECT_EQ(length, 0u);
}

TEST_F(IngredientTablesTest, RecordsShorterThanTheirSizeMakeTheTableMissing)
{
    quicktest::Area image = quicktest::Image({{"FoodResult", {}, 3, 40}, {"Ingredient", {}, 2, 80}});
    IngredientDataTables* tables = Load(quicktest::Resource(image));
    EXPECT_EQ(tables->FindFoodResult(0), nullptr) << "records of 40 bytes are not food results";
    EXPECT_NE(tables->FindIngredient(0), nullptr) << "record 0 of element 1 begins with the word 100";
}

} // namespace ingredienttables_test
