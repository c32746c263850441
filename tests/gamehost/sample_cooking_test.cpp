// The sample disc's cooking: cooking.txt read by the generator's reader, the tables it writes read back from
// the disc through the game's cooking tables (types, ingredients with their fields, foods by ingredient
// types, the recipe book's recipe 20), and the two cooking movies with the names the screens serve.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/e_endian.h"
#include "cooking/recipebook.h"
#include "data/e_quickdata.h"
#include "heap_test_support.h"
#include "household/ingredienttables.h"
#include "resource/e_resourcesets.h"
#include "sample_cooking.h"
#include "sample_disc_support.h"
#include "stream_test_support.h"
#include "tree_paths.h"

namespace sample_cooking_test {

using sampletest::ArchivePath;
using sampletest::IndexEntry;
using sampletest::ReadFile;
using sampledisc::Bytes;

class SampleCookingSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so the pattern has to be a modifiable array.
        char pattern[] = "/tmp/sample-cooking-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // rmdir fails on a folder that still holds a file, so cooking.txt is deleted before it.
        std::remove((dir + "/cooking.txt").c_str());
        rmdir(dir.c_str());
    }
    bool Read(const std::string& text, sampledisc::CookingSource* source, std::string* problem)
    {
        // Replaces any earlier text, and the temporary stream is closed before the reader opens
        // the file. The reader's own result is passed back, so tests can expect success or
        // refusal.
        std::ofstream(dir + "/cooking.txt") << text;
        return sampledisc::ReadCookingSource(dir, source, problem);
    }
    std::string dir;
};

TEST_F(SampleCookingSource, TypesIngredientsFoodsAndPicturesAreReadInOrder)
{
    sampledisc::CookingSource source;
    std::string problem;
    ASSERT_TRUE(Read("# a comment\n"
                     "type\t5\tFruit\t0x10\t0x11\n"
                     "ingredient\t20\t5\t7\t1\t0x20\t0x21\t1,2,3,4,5,6,7,8,9\tApple\tRed\n"
                     "food\t3\t20,0\t1,2,3,4,5,6,7\tA|B\n"
                     "picture\t0x20\t1\t2\t3\n",
                     &source, &problem))
        << problem;
    ASSERT_EQ(source.tables.types.size(), 1u);
    EXPECT_EQ(source.tables.types[0], 5);
    // typeLooks runs parallel to types: entry 0 holds the icons of type id 5.
    EXPECT_EQ(source.tables.typeLooks[0].selectedIcon, 0x10u);
    ASSERT_EQ(source.tables.ingredients.size(), 1u);
    const foodtest::Ingredient& apple = source.tables.ingredients[0];
    // The line names its type by id, 5, but the reader stores the position in the types list, here
    // 0. Use types[type] to get back to the id.
    EXPECT_EQ(apple.type, 0) << "the type's index";
    EXPECT_EQ(apple.price, 7);
    EXPECT_EQ(apple.level, 1);
    // The ninth and last of the effects, which shows that the whole list was taken.
    EXPECT_EQ(apple.effects[8], 9);
    EXPECT_EQ(apple.name, u"Apple");
    ASSERT_EQ(source.tables.foods.size(), 1u);
    // Ingredients are also turned from ids into positions: 20 is the first ingredient, so 0, and
    // the written 0 means an empty place and becomes -1.
    EXPECT_EQ(source.tables.foods[0].ingredients, (std::vector<s32>{0, -1}));
    EXPECT_EQ(source.tables.foods[0].names, (std::vector<std::u16string>{u"A", u"B"}));
    ASSERT_EQ(source.pictures.size(), 1u);
}

TEST_F(SampleCookingSource, BadLinesAreRefusedWithTheirPlace)
{
    // In turn: an ingredient whose type is missing, a type id given twice, three effects where
    // nine are needed, a food naming an unknown ingredient, a food with five ingredients, and an
    // unknown keyword.
    const char* bad[] = {
        "ingredient\t20\t5\t7\t1\t0x20\t0x21\t1,2,3,4,5,6,7,8,9\tApple\tRed\n",   // its type not given
        "type\t5\tFruit\t0x10\t0x11\ntype\t5\tAgain\t0x10\t0x11\n",
        "type\t5\tFruit\t0x10\t0x11\ningredient\t20\t5\t7\t1\t0x20\t0x21\t1,2,3\tApple\tRed\n",
        "food\t3\t99\t1,2,3,4,5,6,7\tA\n",
        "food\t3\t1,2,3,4,5\t1,2,3,4,5,6,7\tA\n",
        "soup\t1\n",
    };
    for (const char* text : bad) {
        sampledisc::CookingSource source;
        std::string problem;
        EXPECT_FALSE(Read(text, &source, &problem)) << text;
        // Only the file name and colon are checked, because the faulty line is the first in some
        // texts and the second in others.
        EXPECT_NE(problem.find("cooking.txt:"), std::string::npos) << problem;
    }
}

class SampleDiscCooking : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        ERQuickData::InstallReader();
        index = ReadFile(treepaths::SampleDisc() + "/data/index.ind");
        // An empty index is taken as a disc that was not built, and stops the test here instead of
        // in a confusing lookup failure later.
        ASSERT_FALSE(index.empty()) << "no sample disc at " << treepaths::SampleDisc();
    }
    void TearDown() override
    {
        // The tables are dropped and their source unset before the quick data behind them is
        // destroyed, so nothing is left pointing at it.
        IngredientDataTables::Destroy();
        IngredientDataTables::SetQuickDataSource(nullptr);
        if (sLookup)
            sLookup->Destroy();
        // The pointer is static and outlives the fixture, so it is reset for the next test.
        sLookup = nullptr;
    }
    // The entry's bytes on the disc.
    Bytes Entry(const char* set, u32 id)
    {
        u32 offset = 0, size = 0;
        // An entry missing from the index gives empty bytes, the same answer as one that runs past
        // its archive, so callers need only check for empty.
        if (!IndexEntry(index, set, id, &offset, &size))
            return {};
        const Bytes archive = ReadFile(ArchivePath(treepaths::SampleDisc(), set));
        // The sum is made in 64 bits because two u32 values could wrap: offset 0xFFFFFFF0 plus
        // size 0x20 would become 0x10 and pass the check.
        return u64(offset) + size <= archive.size() ? Bytes(archive.begin() + offset, archive.begin() + offset + size)
                                                    : Bytes{};
    }

    Bytes index;
    // Static so that the source lambda, which captures nothing, can return it.
    static inline ERQuickData* sLookup = nullptr;
};

TEST_F(SampleDiscCooking, TheSpriteLookupHoldsTheCookingTablesTheScreensRead)
{
    const Bytes lookup = Entry("quickdatas", EResourceNameToId("spritelookup"));
    ASSERT_FALSE(lookup.empty());
    sLookup = new ERQuickData();
    streamtest::ByteStream stream(lookup);
    sLookup->Read(&stream, 0);
    IngredientDataTables::SetQuickDataSource([]() -> ERQuickData* { return sLookup; });
    // Any instance made earlier is discarded after the new source is set, so that Instance below
    // starts from this disc's quick data.
    IngredientDataTables::Destroy();
    const IngredientDataTables* tables = IngredientDataTables::Instance();

    // Expected values come from the same cooking.txt the disc was generated from, so editing that
    // file and rebuilding the disc needs no change here.
    sampledisc::CookingSource source;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadCookingSource(treepaths::SampleDiscSources(), &source, &problem)) << problem;
    // The loop below indexes this array by the source's type count, so the source may hold at most
    // 16 types.
    const u8* types[16];
    tables->GetIngredientTypes(types, 16);
    for (size_t t = 0; t < source.tables.types.size(); ++t) {
        ASSERT_NE(types[t], nullptr);
        EXPECT_EQ(IngredientDataTables::GetTypeId(types[t]), u16(source.tables.types[t]));
        EXPECT_EQ(IngredientDataTables::GetTypeIcon(types[t], true), source.tables.typeLooks[t].selectedIcon);
    }
    for (const foodtest::Ingredient& row : source.tables.ingredients) {
        const u8* found = tables->FindIngredient(row.id);
        ASSERT_NE(found, nullptr) << row.id;
        EXPECT_EQ(IngredientDataTables::GetIngredientPrice(found), row.price);
        EXPECT_EQ(IngredientDataTables::GetIngredientSmallIcon(found), row.smallIcon);
        EXPECT_EQ(IngredientDataTables::GetIngredientEffect(found, 3), row.effects[3]);
        // The row keeps its type as a position while the disc's table answers with the id, so the
        // position is looked up in types before comparing.
        EXPECT_EQ(tables->GetIngredientTypeId(found), source.tables.types[size_t(row.type)]);
        u32 length = 0;
        const u8* units = tables->GetIngredientName(found, &length);
        EXPECT_EQ(length, row.name.size());
        EXPECT_NE(units, nullptr);
    }
    // The recipe book's recipe 20 (ingredients 20 and 34) makes the sample's first food.
    RCPTarget::ResetRecipes();
    // The list counts from 0, so recipe 20 is at index 19.
    const RecipeEntry& recipe = RCPTarget::Recipes()[19];
    // Foods are found by ingredient types, not by the ingredients themselves: each id is resolved
    // to its row, then to its type id. The recipe has two ingredients, so the remaining two
    // arguments are 0.
    const u8* food = tables->FindFoodForTypes(tables->GetIngredientTypeId(tables->FindIngredient(recipe.ingredients[0])),
                                              tables->GetIngredientTypeId(tables->FindIngredient(recipe.ingredients[1])),
                                              0, 0);
    ASSERT_NE(food, nullptr);
    // A food's row begins with its id as a big-endian 16-bit number.
    EXPECT_EQ(EBE::ReadS16(food), source.tables.foods[0].id);
}

TEST_F(SampleDiscCooking, BothCookingMoviesHoldTheNamesTheirScreensServe)
{
    const Bytes archive = ReadFile(ArchivePath(treepaths::SampleDisc(), "flashes"));
    struct Movie {
        const char*              screen;
        std::vector<std::string> names;
    } movies[] = {
        {"ING", {"ING_exists", "ING_TabsReady", "ING_CurrTab", "ING_CurrCell", "getloc:ING_TabName", "ING_TabIcon9",
                 "ING_IngIcon12", "ING_LargeIcon", "MixIngIcon4"}},
        {"RCP", {"RCP_exists", "RCP_GetTabCount", "RCP_TabChanged", "getloc:RCP_DialogName", "RCP_TabIcon7",
                 "RCP_ItemIng32", "RCP_ItemBack32", "RCP_ItemProc12", "RCP_ItemPlus12", "RCP_ItemLocked2",
                 "getloc:RCP_RecipeName2"}},
    };
    for (const Movie& movie : movies) {
        SCOPED_TRACE(movie.screen);
        u32 offset = 0, size = 0;
        ASSERT_TRUE(IndexEntry(index, "flashes", EResourceNameToId(movie.screen), &offset, &size));
        // Checked before the copy below, which would otherwise read beyond the archive's end.
        ASSERT_LE(u64(offset) + size, archive.size());
        // Built from a range, so zero bytes inside the package do not cut the string short and the
        // searches cover all of it.
        const std::string package(archive.begin() + offset, archive.begin() + offset + size);
        EXPECT_NE(package.find(std::string(movie.screen) + ".jot"), std::string::npos);
        // A name may stand anywhere in the package; this proves that it is present, not how the
        // movie uses it.
        for (const std::string& name : movie.names)
            EXPECT_NE(package.find(name), std::string::npos) << name;
    }
}

} // namespace sample_cooking_test
