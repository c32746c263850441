// The skin chooser: its pages of thumbnails, the pick handed to the live shell, and the player's layer.
#include "pda/skins/skntarget.h"

#include <memory>
#include <string>
#include <vector>

#include "../pda_screen_fixture.h"
#include "memory/e_heap.h"
#include "pda/shell/pdatarget.h"
#include "simulator/world/worldglobals.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/base/uidb.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace skntarget_test {

// Drives the skin chooser as its movie would, by writing page and pick variables, and reads the
// outcome from state shared with the rest of the UI: the shader bound to each cell name, the
// PDA_skin word of the UI database and the player's stack of button layers. A pick reaches
// PDA_skin through the shell, so a chooser made on its own still turns pages but dresses nothing.
// Start must come before a screen is made, and the screens must go before Stop.
class SkinsTest : public pdatest::PdaScreenTest {
protected:
    void SetUp() override
    {
        Start({}, "SKN");
        UIDB::SetInt("PDA_skin", 0);
    }
    void TearDown() override
    {
        skins.reset();
        shell.reset();
        Stop();
    }
    static u32 Cell(s32 player, s32 cell) { return UIShaderRegistry::Get()->GetShaderId(SKNTarget::CellName(player, cell)); }

    std::unique_ptr<PDATarget> shell;
    std::unique_ptr<SKNTarget> skins;
};

TEST_F(SkinsTest, PageZeroShowsTheFirstTwelveThumbnailsAndTheScreenHoldsThePlayersButtons)
{
    // Epoch and depth are compared with their starting values: opening the screen adds one epoch
    // and closing it adds another, hence two at the end.
    const u32 epoch = EHeap::GetEpoch();
    const s32 depth = Depth(0);
    skins = std::make_unique<SKNTarget>(0);
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 1);
    EXPECT_EQ(PDAApplication::GetCurrent(0), 7);
    EXPECT_EQ(Read("0SKN_exists"), "loaded");
    EXPECT_EQ(Read("0SKN_num_items"), "19");
    EXPECT_EQ(TopLayer(0), "SKNTarget");
    EXPECT_EQ(Cell(0, 0), 0x9dec5a21u) << "skin 0's thumbnail";
    for (s32 cell = 0; cell < SKNTarget::kCells; ++cell)
        EXPECT_EQ(Cell(0, cell), PDATarget::GetSkinTexture(cell, 0)) << "the shell's table, word 0: " << cell;
    EXPECT_EQ(Cell(1, 0), 0u) << "player 1's cells are not bound";
    skins.reset();
    EXPECT_EQ(Depth(0), depth);
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 2);
    EXPECT_EQ(UIShaderRegistry::Get()->Contains("0SKN_Item_0"), 0u) << "the cells go with the screen";
}

TEST_F(SkinsTest, PageOneBindsCellsZeroToSixToSkins12To18AndLeavesTheRestAsTheyWere)
{
    skins = std::make_unique<SKNTarget>(1);
    EXPECT_STREQ(SKNTarget::CellName(1, 11), "1SKN_Item_11");
    Write("1SKN_page", "1");
    EXPECT_EQ(skins->GetPage(), 1);
    // With 19 skins and 12 cells a page, page 1 has 19 - 12 = 7 skins left: cell 0 shows skin 12
    // and cell 6 shows skin 18.
    for (s32 cell = 0; cell < 7; ++cell)
        EXPECT_EQ(Cell(1, cell), PDATarget::GetSkinTexture(12 + cell, 0)) << cell;
    for (s32 cell = 7; cell < SKNTarget::kCells; ++cell)
        EXPECT_EQ(Cell(1, cell), PDATarget::GetSkinTexture(cell, 0)) << "page 0's thumbnail stays: " << cell;
}

TEST_F(SkinsTest, APickDressesThePlayersHandheldThroughTheShellAndACellPastTheLastSkinChangesNothing)
{
    WorldGlobals globals;
    gWorldGlobals = &globals;
    shell = PDATarget::Create();
    shell->ChangeFlow(0, 7);
    auto* chooser = dynamic_cast<SKNTarget*>(shell->GetApplication(0, PDATarget::kSkinsSlot));
    ASSERT_NE(chooser, nullptr) << "the shell makes the real chooser";
    Write("0SKN_page", "1");
    // Page 1, cell 3 is position 1 * 12 + 3 = 15, the skin expected below.
    Write("0SKN_item_selected", "3");
    EXPECT_EQ(chooser->GetItemSelected(), 3);
    EXPECT_EQ(UIDB::GetInt("PDA_skin"), 15);
    EXPECT_EQ(UIShaderRegistry::Get()->GetShaderId("0XAM_SKIN_0"), PDATarget::GetSkinTexture(15, 1));
    // Position 1 * 12 + 9 = 21 lies past the last skin, 18, and 99 is the answer for no skin.
    Write("0SKN_item_selected", "9");
    EXPECT_EQ(chooser->SkinAt(1 * 12 + 9), 99);
    EXPECT_EQ(UIDB::GetInt("PDA_skin"), 15) << "99: the skin stays";
    Write("0SKN_page", "0");
    Write("0SKN_item_selected", "0");
    EXPECT_EQ(UIDB::GetInt("PDA_skin"), 0);
    // As a wrapped 32-bit product this page would start at position -12, and cell 5 would ask for
    // -7.
    Write("0SKN_page", "2147483647");   // past every position: no skin, nothing bound or chosen
    Write("0SKN_item_selected", "5");
    EXPECT_EQ(UIDB::GetInt("PDA_skin"), 0);
    // The shell goes while gWorldGlobals still points at the local object it was made over.
    shell.reset();
    gWorldGlobals = nullptr;

    skins = std::make_unique<SKNTarget>(0);
    Write("0SKN_item_selected", "5");
    EXPECT_EQ(UIDB::GetInt("PDA_skin"), 0) << "no shell: nothing to dress";
}

// A screen whose layer the full stack refused has none to pop: the layer on top, another's, stays.
TEST_F(SkinsTest, AScreenWhoseLayerWasRefusedLeavesTheLayerOnTopInPlace)
{
    std::vector<u32> fillers;
    while (Depth(0) < s32(JotViewer::kFilterLevels))
        fillers.push_back(UIButtonFilter::Push(0, "Filler"));
    // A handle of 0 means a refused push, so this shows that the last filler still fitted and the
    // stack is exactly full.
    ASSERT_NE(fillers.back(), 0u);
    skins = std::make_unique<SKNTarget>(0);
    EXPECT_EQ(skins->GetButtonFilter(), 0u) << "refused";
    EXPECT_EQ(Read("0SKN_exists"), "loaded") << "the screen works without its layer";
    skins.reset();
    EXPECT_EQ(Depth(0), s32(JotViewer::kFilterLevels));
    EXPECT_EQ(TopLayer(0), "Filler");
    for (auto handle = fillers.rbegin(); handle != fillers.rend(); ++handle)
        UIButtonFilter::Pop(0, *handle);
}

} // namespace skntarget_test
