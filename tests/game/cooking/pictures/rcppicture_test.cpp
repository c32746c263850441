// Tab 4 of the recipe book as a picture: a movie standing for the recipe book's (tests/data/movies/
// recipe-book.txt, custom shapes of kind "CCR2D" named as the book binds them) served to the player through the
// game's UI host with the shape drawing installed; the book, over the test kitchen's cooking tables and family 1's
// unlock record (recipe 13 unlocked, 14 locked, 15 unlocked and new), reads its tab count and is turned to tab 4,
// so that the tab row shows tab 4 selected and the rows show recipes 13, 14 and 15: the ingredients' small icons
// on their backgrounds, the locked recipe's placeholders and lock mark, the new mark, the preparation icons and
// plus signs of each recipe's kind. Every picture the book binds is a picture of one colour (FlatColour, the
// generator's flat_colour) drawn unlit; the blank picture has none, so it draws nothing. Drawn by the host's frame
// through the console frame device and the substitute's pixel pipeline and compared with the generator's picture
// (tools/reference_recipe_book.py, scene "recipe-book-tab4").
#include "shape_picture_fixture.h"

#include <memory>
#include <set>
#include <string>

#include "../kitchen_tables.h"
#include "cooking/recipebook.h"
#include "data/e_quickdata.h"
#include "household/ingredienttables.h"
#include "simulator/world/cakprogress.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/unlockregistry.h"

namespace rcppicture_test {

constexpr u32 kTextureIds = 0x7E1C0000u;   // the flat pictures' textures, numbered in the order they are made

// The colour of a picture's flat texture: the top three bytes of its id times 0x9E3779B1 (32 bits).
void FlatColour(u32 pictureId, u8 rgba[4])
{
    const u32 mixed = pictureId * 0x9E3779B1u;
    rgba[0] = u8(mixed >> 24);
    rgba[1] = u8(mixed >> 16);
    rgba[2] = u8(mixed >> 8);
    rgba[3] = 255;
}

class Owner : public RecipeBookListener {
public:
    void OnRecipeBookClosed() override {}
};

class RecipeBookPicture : public shapepicture::ShapePictureFixture {
protected:
    void SetUp() override
    {
        ShapePictureFixture::SetUp();
        // The kitchen's tables, read as the registry reads them from its quick data.
        sKitchen = new ERQuickData();
        streamtest::ByteStream stream(kitchen::Kitchen().Resource());
        sKitchen->Read(&stream, 0);
        IngredientDataTables::SetQuickDataSource([]() -> ERQuickData* { return sKitchen; });
        IngredientDataTables::Destroy();
        household = static_cast<CakProgress*>(neighborhood.CreateProgressFamily(1));
        ASSERT_NE(household, nullptr);
        gNeighborhood = &neighborhood;
        RCPTarget::ResetRecipes();
    }
    void TearDown() override
    {
        book.reset();
        RCPTarget::ResetRecipes();
        gNeighborhood = nullptr;
        IngredientDataTables::Destroy();
        IngredientDataTables::SetQuickDataSource(nullptr);
        if (sKitchen)
            sKitchen->Destroy();
        sKitchen = nullptr;
        ShapePictureFixture::TearDown();
    }

    // Every picture the book can bind on its tabs and rows but the blank.
    void EnterBookPictures()
    {
        std::set<u32> ids = {RCPTarget::kLockedMark,        RCPTarget::kNewMark,        RCPTarget::kIngredientBack,
                                RCPTarget::kLockedIngredient, RCPTarget::kLockedProcess, RCPTarget::kPlusSign};
        for (const RCPTarget::TabIcons& icons : RCPTarget::kTabIcons) {
            ids.insert(icons.normal);
            ids.insert(icons.current);
        }
        for (const RCPTarget::KindLook& look : RCPTarget::kKindLooks)
            for (u32 process : look.process)
                if (process)
                    ids.insert(process);
        for (const foodtest::Ingredient& ingredient : kitchen::Kitchen().ingredients)
            ids.insert(ingredient.smallIcon);
        u32 textureId = kTextureIds;
        for (u32 id : ids) {
            u8 rgba[4];
            FlatColour(id, rgba);
            ASSERT_NO_FATAL_FAILURE(EnterFlatPicture(id, textureId++, rgba));
        }
    }

    Neighborhood                 neighborhood;
    CakProgress*                 household = nullptr;
    Owner                        owner;
    std::unique_ptr<RCPTarget>   book;
    static inline ERQuickData*   sKitchen = nullptr;
};

TEST_F(RecipeBookPicture, TabFourShowsAnUnlockedALockedAndANewRecipeAsTheGeneratorDrawsThem)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ASSERT_NO_FATAL_FAILURE(EnterBookPictures());
    UnlockRegistry& unlocks = *household->GetTable();
    unlocks.Unlock(0, 13);
    unlocks.SetNew(0, 13, 0);
    unlocks.Unlock(0, 15);
    unlocks.SetNew(0, 15, 1);
    u32 stage = 0;
    ASSERT_NO_FATAL_FAILURE(LoadTestMovie("recipe-book", &stage));
    book = std::make_unique<RCPTarget>(&owner, 0);
    // As the book's movie opens it: the tab count read, then the tab shown.
    JotViewer::Free(book->GetVariable("RCP_GetTabCount"));
    book->SetVariable("RCP_TabChanged", "4");
    ASSERT_EQ(book->GetFirstRecipe(), 12u);

    EXPECT_TRUE(PicturesMatch(DrawFrame(stage), ReferencePicture("recipe-book-tab4-efb"), "recipe-book-tab4"));
    book.reset();
    JotViewer::Get()->UnloadRootMovie();
}

} // namespace rcppicture_test
