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
#include "../../../engine/ngc/gx_test_support.h"

#include <memory>
#include <set>
#include <string>

#include "../kitchen_tables.h"
#include "Jot.h"
#include "cooking/recipebook.h"
#include "data/e_quickdata.h"
#include "data/e_rflash.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "household/ingredienttables.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "material_builders.h"
#include "picture_compare.h"
#include "resource/e_resourcesets.h"
#include "sample_body.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "served_sample_movie.h"
#include "simulator/world/cakprogress.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/unlockregistry.h"
#include "stream_test_support.h"
#include "ui/base/uiframework.h"
#include "ui/framework/drawing/uishapedrawing.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/framework/targets/uilists.h"

namespace rcppicture_test {

constexpr u32 kWidth = 640, kHeight = 512;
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

class RecipeBookPicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        ASSERT_EQ(gRenderer->InitGraphics(), 1);   // the screen's size, as the game's start-up sets it
        ERFlash::InstallReader();
        ERShader::InstallReader();
        ERTexture::InstallReader();
        gFlashSet.Init("flashes");
        gTextureSet.Init("textures");
        gShaderSet.Init("shaders");
        JotViewer::SetPlayerEntries(JotPlayerEntries::Player());
        UIInstallFramework();
        UIInstallShapeDrawing();
        SubRasterEnable(true);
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
        JotViewer::Destroy();
        UIRemoveShapeDrawing();
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
        UIFrameworkHooks() = UIFramework{};
        RCPTarget::ResetRecipes();
        gNeighborhood = nullptr;
        IngredientDataTables::Destroy();
        IngredientDataTables::SetQuickDataSource(nullptr);
        if (sKitchen)
            sKitchen->Destroy();
        sKitchen = nullptr;
        gShaderSet.Shutdown();
        gTextureSet.Shutdown();
        gFlashSet.Shutdown();
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    // A picture of one colour under `pictureId`: a 4 x 4 texture of its flat colour under a shader that draws it
    // unlit.
    void EnterFlatPicture(u32 pictureId)
    {
        u8 rgba[4];
        FlatColour(pictureId, rgba);
        const u32 textureId = kTextureIds + mPictures++;
        streamtest::ByteStream texture(sampledisc::FlatTexture(4, 4, rgba));
        EResource* made = gTextureSet.Create(&texture, texture.GetSize(), textureId);
        ASSERT_NE(made, nullptr) << std::hex << pictureId;
        gTextureSet.AddResource(made, textureId);
        mattest::RecordSpec spec;
        spec.TextureCount = 1;
        spec.MaterialFlags = 0;
        spec.Stages[0].Texture = textureId;
        streamtest::ByteStream shader(mattest::ShaderFile(mattest::Record(spec)));
        EResource* picture = gShaderSet.Create(&shader, shader.GetSize(), pictureId);
        ASSERT_NE(picture, nullptr) << std::hex << pictureId;
        gShaderSet.AddResource(picture, pictureId);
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
        for (u32 id : ids)
            ASSERT_NO_FATAL_FAILURE(EnterFlatPicture(id));
    }

    Neighborhood                 neighborhood;
    CakProgress*                 household = nullptr;
    Owner                        owner;
    std::unique_ptr<RCPTarget>   book;
    u32                          mPictures = 0;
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
    ASSERT_NO_FATAL_FAILURE(servedmovie::Serve(TestData("movies/recipe-book.txt"), "recipe-book", &stage));
    JotViewer* host = UIFrameworkCalls().startHost();
    ASSERT_NE(host, nullptr);
    host->LoadRootMovie("recipe-book", 0);
    JotUpdateLoader();   // served
    JotUpdateLoader();   // linked
    ASSERT_NE(JotGetLevel(0), nullptr);
    book = std::make_unique<RCPTarget>(&owner, 0);
    // As the book's movie opens it: the tab count read, then the tab shown.
    JotViewer::Free(book->GetVariable("RCP_GetTabCount"));
    book->SetVariable("RCP_TabChanged", "4");
    ASSERT_EQ(book->GetFirstRecipe(), 12u);

    SubGxFillEfb(0, 0, kWidth, kHeight, stage);
    ERenderDevice* device = gRenderer->GetDevice(0);
    ASSERT_NE(device, nullptr);
    host->Render(device);
    gRenderer->ReleaseDevice(device);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("recipe-book-tab4-efb"), "recipe-book-tab4"));
    book.reset();
    host->UnloadRootMovie();
}

} // namespace rcppicture_test
