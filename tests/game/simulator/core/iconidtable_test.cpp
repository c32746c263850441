/*
 * Checks how an icon table turns a selected category and an index into an icon id, and how it
 * finds an icon's name. Ids come from ranges fixed per category, with 0 for an index outside them.
 * Names and the count come from a provider that the table owns, and a numbered default name is
 * used when there is no provider or it gives no text.
 */
#include "simulator/core/iconidtable.h"

#include <gtest/gtest.h>

#include <string>

namespace iconidtable_test {

struct IdCase {
    s32 select;     // -1: nothing selected
    s32 index;
    s16 id;
};

TEST(IconIdTable, IdsByCategoryAndIndex)
{
    // Category 0 joins two ranges: index 13 gives 200 + 13 = 213, index 14 starts again at 400,
    // index 18 gives 404, and 19 is past the end.
    const IdCase cases[] = {
        {3, 5, 205},   {11, 0, 1000}, {1, 0, 100},   {2, 4, 404},   {10, 99, 999},
        {0, 0, 200},   {0, 13, 213},  {0, 14, 400},  {0, 18, 404},  {0, 19, 0},    {0, -1, 0},
        {-1, 13, 213}, {-1, 14, 400}, {-1, 19, 0},   // nothing selected reads as category 0
        {7, 0, 0},     {7, 5, 0},     {7, 14, 0},
    };
    for (const IdCase& c : cases) {
        IconIdTable table;
        // Select is skipped for -1, so the table stays as constructed.
        if (c.select >= 0)
            table.Select(u32(c.select));
        EXPECT_EQ(table.GetId(c.index), c.id) << "category " << c.select << " index " << c.index;
    }
}

TEST(IconIdTable, UnknownCategoryKeepsTheSelection)
{
    IconIdTable table;
    table.Select(2);
    table.Select(12);
    EXPECT_EQ(table.GetId(0), 400);
    table.Select(0xFFFFFFFFu);
    EXPECT_EQ(table.GetId(1), 401);
}

TEST(IconIdTable, DefaultQueryUsesCategoryOne)
{
    EXPECT_EQ(IconIdTable::QueryDefault(0), 100);
    EXPECT_EQ(IconIdTable::QueryDefault(2), 102);
    EXPECT_EQ(IconIdTable::QueryDefault(3), 0);
    EXPECT_EQ(IconIdTable::QueryDefault(-1), 0);
}

// Records the number it was asked for and writes a text only for number 2, leaving the output
// alone otherwise.
class ListProvider : public IconNameProvider {
public:
    explicit ListProvider(int* destroyed) : mDestroyed(destroyed) {}
    ~ListProvider() override { ++*mDestroyed; }
    void GetText(s32 number, FixedString& out) override
    {
        asked = number;
        if (number == 2)
            out.Assign("Pizza");
    }
    s32 Count() override { return 7; }
    s32 asked = 0;

private:
    int* mDestroyed;
};

TEST(IconIdTable, NamesComeFromTheProviderOrFallBack)
{
    char buffer[32];
    FixedString name(buffer, sizeof buffer);
    // Declared outside the block so that it outlives the table, whose end destroys the provider.
    int destroyed = 0;
    {
        IconIdTable table;
        table.GetName(4, name);
        EXPECT_STREQ(name.CStr(), "Icon 4");
        EXPECT_EQ(table.Count(), 0);

        auto* provider = new ListProvider(&destroyed);
        table.SetProvider(provider);
        EXPECT_EQ(table.Count(), 7);
        table.GetName(1, name);                 // the provider's lists are 1-based
        EXPECT_EQ(provider->asked, 2);
        EXPECT_STREQ(name.CStr(), "Pizza");
        // The name still holds "Pizza" from the call before, and that old text must not pass for
        // an answer.
        table.GetName(5, name);                 // an empty text falls back
        EXPECT_STREQ(name.CStr(), "Icon 5");
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);                    // the table owned it
}

} // namespace iconidtable_test
