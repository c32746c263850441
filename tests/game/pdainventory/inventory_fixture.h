// The inventory screen's tests' world: the catalogue's world (object types made from definition words, the
// build records, the interactor manager with recording build tools and the real grab and place tools, funds
// and fire-code use a test sets), a neighbourhood whose family 1 is the active family with an inventory,
// and a dialog screen that records what it is asked to show.
#pragma once

#include <memory>
#include <string>

#include "../buildbuy/catalogue_fixture.h"
#include "household/inventory.h"
#include "pdainventory/invtarget.h"
#include "simulator/world/cakprogress.h"
#include "simulator/world/neighborhood.h"
#include "../support/recording_dialog_screen.h"
#include "ui/base/uidb.h"

namespace inventory_fixture {

using catalogue_fixture::TypeSpec;
using catalogtest::RecordsBlock;

class InventoryWorld : public catalogue_fixture::CatalogueWorld {
protected:
    void SetUp() override
    {
        CatalogueWorld::SetUp();
        family = static_cast<CakProgress*>(neighborhood.CreateProgressFamily(1));
        gNeighborhood = &neighborhood;
        gGameFlowFlags.currentFamily = 1;
        UIDB::SetInt("INV_Mode", 0);
        UIDB::SetInt("INV_ModeP2", 0);
        UIDB::SetInt("INV_LotNumber", 1);
        // The tab and cell outlive the screen: each test starts from tab 0, cell 0.
        INVTarget(0).SetTab(0);
        INVTarget(1).SetTab(0);
    }
    void TearDown() override
    {
        screens2.reset();
        screen.reset();
        gNeighborhood = nullptr;
        gGameFlowFlags.currentFamily = 0;
        gTheGameRegistry.GetOptions().enable_all_objects_moveable = 0;
        INVTarget::SetPendingFireHook(nullptr);
        INVTarget::SetLocalisationListHook(nullptr);
        CatalogueWorld::TearDown();
    }

    Inventory& Held() { return *family->GetInventory(); }
    // The build records with every record offered to the house masks given (floors and wallpapers also
    // carry the offered flag).
    void InstallOffered(RecordsBlock block, u16 mask = 0xFFFF)
    {
        blockBytes = block.Bytes();
        const u32 floorsAt = CatalogRecordTables::kHeaderBytes;
        const u32 wallpapersAt = floorsAt + u32(block.floors.size()) * FloorRecordView::kBytes;
        const u32 fencesAt = wallpapersAt + u32(block.wallpapers.size()) * WallpaperRecordView::kBytes;
        for (u32 i = 0; i < block.floors.size(); ++i)
            RecordsBlock::BE16(blockBytes, floorsAt + i * FloorRecordView::kBytes + 16, mask);
        for (u32 i = 0; i < block.wallpapers.size(); ++i)
            RecordsBlock::BE16(blockBytes, wallpapersAt + i * WallpaperRecordView::kBytes + 12, mask);
        for (u32 i = 0; i < block.fences.size(); ++i)
            RecordsBlock::BE16(blockBytes, fencesAt + i * FenceStyleRecordView::kBytes + 16, mask);
        tables = CatalogRecordTables(blockBytes.data(), u32(blockBytes.size()));
        CatalogRecordTables::Install(&tables);
    }
    INVTarget& OpenInventory(s32 player = 0)
    {
        screen = std::make_unique<INVTarget>(player);
        return *screen;
    }
    INVTarget& OpenShop(s32 player = 0)
    {
        UIDB::SetInt(player == 1 ? "INV_ModeP2" : "INV_Mode", 1);
        screen = std::make_unique<INVTarget>(player);
        return *screen;
    }
    void Set(const char* name, const char* value) { screen->SetVariable(name, value); }
    std::string Get(const char* name) { return Ask(*screen, name); }
    std::u16string Localized(const char* name) { return Text(*screen, name); }
    static std::u16string Ui(const char* name)
    {
        const char16_t* text = UIDB::GetString(name);
        return text ? std::u16string(text) : std::u16string(u"(none)");
    }
    void Close() { screen.reset(); }

    Neighborhood                neighborhood;
    CakProgress*                family = nullptr;
    RecordingDialogScreen       dialogs;
    std::unique_ptr<INVTarget>  screen;
    std::unique_ptr<INVTarget>  screens2;
};

} // namespace inventory_fixture
