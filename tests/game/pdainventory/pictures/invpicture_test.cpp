// Tab 0 of the inventory as a picture: a movie standing for the inventory screen's (tests/data/movies/
// pda-inventory.txt: three cells of kind "CCR2D" named "0InvItem_00" .. "0InvItem_02", each with a text field
// showing its count text) served to the player through the game's UI host with the shape and text drawing
// installed. The family's inventory holds three objects, 2, 1 and 3 units, whose types' catalogue display
// records name three thumbnails; the inventory screen of player 0 fills tab 0's cells with them and their count
// texts ("2", none for one unit, "3"). Each thumbnail is a picture of one colour, its colour the thumbnail id's
// low three bytes (red, green, blue). Drawn by the host's frame through the console frame device and the
// substitute's pixel pipeline with the sample disc's UI font, and compared with the generator's picture
// (tools/reference_inventory.py, scene "pda-inventory-cells").
#include "../../support/shape_picture_fixture.h"

#include <memory>
#include <string>

#include "../../support/objectdata_test_support.h"
#include "font/e_rfont.h"
#include "household/inventory.h"
#include "pdainventory/invtarget.h"
#include "resource/e_resourceloader.h"
#include "sample_font_sets.h"
#include "simulator/world/cakprogress.h"
#include "simulator/world/gameflowflags.h"
#include "simulator/world/neighborhood.h"
#include "sub_host.h"
#include "ui/base/uidb.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/text/uitextfont.h"
#include "ui/framework/text/uitextprovider.h"
#include "ui/framework/text/uitextrender.h"
#include "tree_paths.h"

namespace invpicture_test {

constexpr u32 kUIFontId = 0xD4D020ECu;
constexpr u32 kTextureIds = 0x1A7E0000u;   // the thumbnails' textures

// The family's objects on tab 0: type, thumbnail, units.
struct Held {
    u32 type;
    u32 thumbnail;
    s32 units;
};
constexpr Held kHeld[] = {{0x901, 0x01D04030u, 2}, {0x902, 0x0140B050u, 1}, {0x903, 0x015060D0u, 3}};

class InventoryPicture : public shapepicture::ShapePictureFixture {
protected:
    void SetUp() override
    {
        ShapePictureFixture::SetUp();
        UIDB::Create();
        // The count texts drawn with the sample disc's UI font.
        ERFont::InstallReader();
        gFontSet.Init("fonts");
        ERFont::sTextScale = 1.0f;
        ERFont::sSecondTextScale = 1.0f;
        std::string problem;
        font = samplefont::Enter(treepaths::SampleDiscSources(), kUIFontId, false, &problem);
        ASSERT_NE(font, nullptr) << problem;
        UIInstallTextProvider();
        UIInstallTextDrawing();
        uiFont = std::make_unique<UIFontText>(font);
        previousFont = JotGetTextFont();
        JotSetTextFont(uiFont.get());
        // The object database from a disc: each type's display record names its thumbnail.
        objtest::Kins kins;
        objtest::Source source;
        for (const Held& held : kHeld) {
            objtest::Definition d;
            d.typeId = held.type;
            d.resourceId = s16(held.type & 0xFF);
            d.graphics = true;
            d.graphicsId = held.thumbnail;
            source.definitions.push_back(d);
        }
        kins.sources = {source};
        disctest::Archive quick;
        quick.Add(ECrc32::OfIdentifier("KinsObjects"), quicktest::Resource(objtest::KinsImage(kins)));
        quick.Add(ECrc32::OfIdentifier("CreateAKin"), quicktest::Resource(objtest::CreateAKinImage({"maid"})));
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"quickdatas", quick.Table()}}));
        disc.Put("DATA/QUICKDAT.ARC", quick.bytes);
        SubConfig().discRoot = disc.Root();
        ERQuickData::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        gQuickDataSet.Init("quickdatas");
        gObjectDatabase = ObjectDatabase::Create();
        gObjectDatabase->Init("./", 1);
        // Family 1, the active family, holds the objects.
        family = static_cast<CakProgress*>(neighborhood.CreateProgressFamily(1));
        gNeighborhood = &neighborhood;
        gGameFlowFlags.currentFamily = 1;
        for (const Held& held : kHeld)
            family->GetInventory()->AddById(held.type, held.units, 0);
    }
    void TearDown() override
    {
        screen.reset();
        gNeighborhood = nullptr;
        gGameFlowFlags.currentFamily = 0;
        if (gObjectDatabase)
            ObjectDatabase::Destroy(gObjectDatabase);
        gObjectDatabase = nullptr;
        gQuickDataSet.Shutdown();
        if (uiFont)
            JotSetTextFont(previousFont);
        uiFont.reset();
        UIRemoveTextProvider();
        if (font)
            font->Release();
        font = nullptr;
        gFontSet.Shutdown();
        UIDB::Destroy();
        ShapePictureFixture::TearDown();
    }

    // Each thumbnail as a picture of one colour: the id's low three bytes as red, green and blue.
    static void EnterThumbnails()
    {
        u32 textureId = kTextureIds;
        for (const Held& held : kHeld) {
            const u8 rgba[4] = {u8(held.thumbnail >> 16), u8(held.thumbnail >> 8), u8(held.thumbnail), 255};
            ASSERT_NO_FATAL_FAILURE(EnterFlatPicture(held.thumbnail, textureId++, rgba));
        }
    }

    streamtest::ScratchDisc    disc;
    Neighborhood               neighborhood;
    CakProgress*               family = nullptr;
    ERFont*                    font = nullptr;
    std::unique_ptr<UIFontText> uiFont;
    JotTextFont*               previousFont = nullptr;
    std::unique_ptr<INVTarget> screen;
};

TEST_F(InventoryPicture, TabZeroShowsTheThreeObjectsThumbnailsAndCountsAsTheGeneratorDrawsThem)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ASSERT_NO_FATAL_FAILURE(EnterThumbnails());
    // The screen fills tab 0 before the movie's first frame reads the count texts.
    screen = std::make_unique<INVTarget>(0);
    screen->SetVariable("0INV_current_tab", "0");
    ASSERT_EQ(screen->GetCellCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(UIShaderRegistry::Get()->GetShaderId(("0InvItem_0" + std::to_string(i)).c_str()), kHeld[i].thumbnail)
            << "cell " << i;
    u32 stage = 0;
    ASSERT_NO_FATAL_FAILURE(LoadTestMovie("pda-inventory", &stage));

    EXPECT_TRUE(PicturesMatch(DrawFrame(stage), ReferencePicture("pda-inventory-cells-efb"), "pda-inventory-cells"));
    screen.reset();
    JotViewer::Get()->UnloadRootMovie();
}

} // namespace invpicture_test
