// The inventory's cells: tabs, names and texts of the selected item, selling, and placing an item back into
// the world (see invtarget.h).
#include "buildbuy/catalogentry.h"
#include "household/inventory.h"
#include "pdainventory/invshared.h"
#include "pdainventory/invtarget.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "ui/base/uiframework.h"
#include "ui/framework/targets/uishaderregistry.h"

using namespace invshared;

namespace {

// Implements the item side of the inventory screen. A tab change copies pointers to the
// inventory's items into twelve cells, and naming, describing, selecting and placing then work on
// the player's current cell, while selling takes a cell number. An item's category and subtype
// decide whether its id is looked up as an object type or in a catalogue table of floors,
// wallpapers or fences. Selection passes a fire-code check before placement starts. The cells
// point into the inventory, so they have to be refilled whenever its contents change.
constexpr const char* kCellShaders[2][INVTarget::kCells] = {
    {"0InvItem_00", "0InvItem_01", "0InvItem_02", "0InvItem_03", "0InvItem_04", "0InvItem_05", "0InvItem_06",
     "0InvItem_07", "0InvItem_08", "0InvItem_09", "0InvItem_10", "0InvItem_11"},
    {"1InvItem_00", "1InvItem_01", "1InvItem_02", "1InvItem_03", "1InvItem_04", "1InvItem_05", "1InvItem_06",
     "1InvItem_07", "1InvItem_08", "1InvItem_09", "1InvItem_10", "1InvItem_11"},
};


bool IsObject(const InventoryItem& item)
{
    return item.GetCategory() == Inventory::kCategoryObject || item.GetCategory() == Inventory::kCategorySpecial;
}
bool IsBuild(const InventoryItem& item, s8 subtype)
{
    return item.GetCategory() == Inventory::kCategoryIngredient && item.GetSubtype() == subtype;
}
// An item placed by its object type: objects and special objects, doors and windows.
bool IsTyped(const InventoryItem& item) { return IsObject(item) || IsBuild(item, INVTarget::kDoorOrWindow); }


} // namespace

// Null for an empty cell and for a cell number of 12 or more. The comparison is unsigned, so a
// negative number stored there would also be refused. Callers test for null.
InventoryItem* INVTarget::CurrentItem() const
{
    const u32 cell = sCurrentCell[Player()];
    return cell < kCells ? mCells[cell] : nullptr;
}

void INVTarget::SetTab(s32 tab)
{
    if (!mInventory)
        return;
    // Stepping past either end wraps round: with three tabs, -1 becomes 2 and 3 becomes 0.
    if (tab < 0)
        tab = s32(mTabCount) - 1;
    else if (tab >= s32(mTabCount))
        tab = 0;
    sCurrentTab[Player()] = u32(tab);
    // The old cell number belonged to the previous tab's list, so selection restarts at the first
    // cell.
    sCurrentCell[Player()] = 0;
    // Tabs count from 0 but inventory categories from 1, so tab 0 lists category 1.
    FillCells(tab + 1);
}

// Rebuilds the cells from the inventory's slots, then refreshes their thumbnails and count texts.
// Matching items are packed together in slot order: if slots 4 and 9 are the first matches, they
// land in cells 0 and 1. A category outside 1 to 3, or no inventory, leaves all cells empty.
void INVTarget::FillCells(s32 category)
{
    for (InventoryItem*& cell : mCells)
        cell = nullptr;
    mCellCount = 0;
    if (mInventory && category >= 1 && category <= 3) {
        // This is the inventory's own count for the category, not the number of cells filled,
        // which stops at twelve.
        mCellCount = u32(mInventory->CountCategory(category));
        u32 n = 0;
        for (s32 slot = 0; slot < Inventory::kSlotCount && n < kCells; ++slot) {
            InventoryItem* item = mInventory->GetSlot(slot);
            if (item && item->GetCategory() == category)
                mCells[n++] = item;
        }
    }
    const CatalogRecordTables* tables = CatalogRecordTables::Get();
    for (u32 i = 0; i < kCells; ++i) {
        const InventoryItem* item = mCells[i];
        if (!item) {
            // An empty cell only loses its count text; its shader binding is not touched here.
            SetCountText(i, Player(), u"");
            continue;
        }
        u32 thumbnail = 0;
        // Outside the build category the id names an object type. Within it, the subtype decides
        // which table the id belongs to, and the wall tool has one fixed thumbnail instead of a
        // record.
        if (category != Inventory::kCategoryIngredient) {
            thumbnail = ObjectThumbnail(TypeById(item->GetId()));
        } else {
            switch (item->GetSubtype()) {
            case kFloor: thumbnail = tables->Floor(item->GetId()).GetImageId(); break;
            case kWallTool: thumbnail = kWallToolThumbnail; break;
            case kWallpaper: thumbnail = tables->Wallpaper(item->GetId()).GetImageId(); break;
            case kDoorOrWindow: thumbnail = ObjectThumbnail(TypeById(item->GetId())); break;
            case kFence: thumbnail = tables->FenceStyle(item->GetId()).GetImageId(); break;
            default: break;
            }
        }
        BindCell(i, thumbnail);
        // A single item shows no number; a stack of 3 shows "3".
        SetCountText(i, Player(), item->GetCount() > 1 ? Decimal(item->GetCount()).c_str() : u"");
    }
}

// The player picks the row of shader names, so both players' cells can be bound at once. The
// bounds test keeps the lookup inside that row.
void INVTarget::BindCell(u32 cell, u32 thumbnail)
{
    if (cell < kCells)
        BindShader(kCellShaders[Player()][cell], thumbnail);
}

void INVTarget::ClearCells()
{
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    for (u32 i = 0; i < kCells; ++i) {
        // Only names that are currently registered are removed, since a cell that never held an
        // item may have none. The count texts are reset even without a registry.
        if (shaders && shaders->Contains(kCellShaders[Player()][i]))
            shaders->Unregister(kCellShaders[Player()][i]);
        SetCountText(i, Player(), u" ");
    }
}

std::u16string INVTarget::ItemName(const InventoryItem* item) const
{
    if (!item)
        return std::u16string();
    const CatalogRecordTables* tables = CatalogRecordTables::Get();
    // Typed items go first: doors and windows are build items by category, yet their names come
    // from the object type and not from a catalogue table.
    if (IsTyped(*item)) {
        ObjectType* type = TypeById(item->GetId());
        return invshared::CatalogName(type);
    }
    switch (item->GetSubtype()) {
    case kFence: return tables->FenceStyle(item->GetId()).GetName().ToString();
    case kWallTool: return UIString(CatalogEntry::kPlainWallNameKey);
    case kFloor: return tables->Floor(item->GetId()).GetName().ToString();
    case kWallpaper: return tables->Wallpaper(item->GetId()).GetName().ToString();
    default: return std::u16string();
    }
}

std::u16string INVTarget::ItemDescription(const InventoryItem* item) const
{
    if (!item || !IsTyped(*item))
        return std::u16string();
    ObjectType* type = TypeById(item->GetId());
    return invshared::CatalogText(type);
}

std::u16string INVTarget::ItemMotiveText(const InventoryItem* item) const
{
    if (!item)
        return std::u16string();
    // Special items also count as typed, so this test must precede the typed one or they would get
    // the object's motive text instead.
    if (item->GetCategory() == Inventory::kCategorySpecial)
        return PDAString("inv_power_social");
    if (IsTyped(*item))
        return MotiveText(TypeById(item->GetId()));
    switch (item->GetSubtype()) {
    case kFloor: return PDAString("inv_floor_tile");
    case kWallpaper: return PDAString("inv_wallpaper");
    case kFence: return PDAString("inv_fence");
    default: return std::u16string();
    }
}

void INVTarget::PrepareItemInfo()
{
    // Cleared first so that an empty cell or an unknown subtype leaves the info marked as not
    // ready.
    mObjectInfoReady = 0;
    const InventoryItem* item = CurrentItem();
    if (!item)
        return;
    const CatalogRecordTables* tables = CatalogRecordTables::Get();
    if (IsTyped(*item)) {
        mInfoObjectType = TypeById(item->GetId());
        mObjectInfoReady = ShowObjectInfo(mInfoObjectType, item->GetCount(), false, item->GetSubKey());
        return;
    }
    s32 price = 0;
    switch (item->GetSubtype()) {
    case kFloor: price = tables->Floor(item->GetId()).GetPrice(); break;
    case kWallpaper: price = tables->Wallpaper(item->GetId()).GetPrice(); break;
    case kFence: price = tables->FenceStyle(item->GetId()).GetPrice(); break;
    case kWallTool: price = kWallToolPrice; break;
    default: return;
    }
    // Build items other than doors and windows have no object type, so their info is made from
    // price and count alone.
    mObjectInfoReady = ShowRecordInfo(price, item->GetCount(), false);
}

bool INVTarget::ExitResetOnSelect() const
{
    const InventoryItem* item = CurrentItem();
    // An empty cell counts as a reset. Starting from true also makes the loop's || skip the item
    // access, which would otherwise go through a null pointer.
    bool reset = !item;
    for (u32 id : kExitResetTypes)
        reset = reset || item->GetId() == id;
    if (reset)
        UIPlaySound(kSoundOutOfBounds);
    return reset;
}

// Either places the current item at once or raises a fire-code dialog first. Levels 0 to 2 warn
// once each, tracked by mFireCodeWarned; level 3 raises its dialog on every selection.
void INVTarget::SelectItem()
{
    // The cell itself must hold an item: an empty cell raises no dialog and places nothing.
    if (!CurrentItem())
        return;
    const f32 usage = FireCodeUsage();
    s32 level = -1;
    if (usage >= kFireCodeThresholds[3]) {
        level = 3;
    } else {
        for (s32 k = 2; k >= 0; --k) {
            if (usage >= kFireCodeThresholds[k]) {
                if (!mFireCodeWarned[k])
                    level = k;
                // Stops at the highest level reached even if it was already warned about. With
                // usage at level 1, the first selection warns and the next one places the item,
                // without falling back to a level 0 warning.
                break;
            }
        }
    }
    if (level < 0) {
        PlaceSelectedItem();
        return;
    }
    mFireCodeWarned[level] = 1;
    ShowFireCodeDialog(u32(level));
}

void INVTarget::PlaceSelectedItem()
{
    const InventoryItem* item = CurrentItem();
    if (!item)
        return;
    // A local copy, because the floor, wall and wallpaper tools take the id by address.
    u32 id = item->GetId();
    if (IsTyped(*item)) {
        PlaceFromInventory(TypeById(id), item->GetSubKey());
        return;
    }
    switch (item->GetSubtype()) {
    case kFloor: StartFloorTool(&id, 0); break;
    case kWallTool: StartWallTool(nullptr, 0); break;
    // Fences use the same tool as plain walls; passing a fence id instead of null tells them
    // apart.
    case kFence: StartWallTool(&id, 0); break;
    case kWallpaper: StartWallpaperTool(&id, 0); break;
    default: break;
    }
}

// Sells one item or the whole stack of a cell: prices it, removes it from the inventory, credits
// the funds and redraws the tab. An empty or out-of-range cell does nothing.
void INVTarget::Sell(s32 cell, bool all)
{
    if (cell < 0 || cell >= s32(kCells) || !mCells[cell] || !mInventory)
        return;
    const InventoryItem& item = *mCells[cell];
    const s32 n = all ? item.GetCount() : 1;
    // Everything needed later is copied out before the removal, after which the item is not read
    // again.
    const s8 category = item.GetCategory();
    const s8 subtype = item.GetSubtype();
    const u32 id = item.GetId();
    mItemCount = u8(n);
    const CatalogRecordTables* tables = CatalogRecordTables::Get();
    s32 value = 0;
    if (IsObject(item)) {
        value = SaleValue(ObjectPrice(TypeById(id)), n);
        // The sub-key goes along with the id, so the removal is given the particular variant held
        // in the cell.
        mInventory->RemoveById(id, n, item.GetSubKey());
    } else {
        switch (subtype) {
        case kDoorOrWindow: value = SaleValue(ObjectPrice(TypeById(id)), n); break;
        case kFloor: value = PackSaleValue(tables->Floor(id).GetPrice(), n); break;
        case kWallTool: value = PackSaleValue(kWallToolPrice, n); break;
        case kWallpaper: value = PackSaleValue(tables->Wallpaper(id).GetPrice(), n); break;
        case kFence: value = PackSaleValue(tables->FenceStyle(id).GetPrice(), n); break;
        // An unknown subtype leaves before the removal, so neither stock nor funds change.
        default: return;
        }
        mInventory->RemoveBySubtypeAndId(subtype, id, n);
    }
    ChangeFunds(value, false);
    // Refilling replaces the cell pointers and counts that the removal has made out of date.
    FillCells(category);
}

// Adds to the registry's current funds, not to mFunds, and sums in 64 bits so that the limits are
// applied before narrowing. With funds of 100 and a delta of -250 the result is 0, or -150 when
// mayGoNegative is set.
void INVTarget::ChangeFunds(s32 delta, bool mayGoNegative)
{
    // A charge never takes the funds below 0; only the free-items path lets them fall.
    s64 funds = s64(Funds()) + delta;
    if (funds < 0 && !mayGoNegative)
        funds = 0;
    if (funds > 0x7FFFFFFF)
        funds = 0x7FFFFFFF;
    if (funds < -0x7FFFFFFF)
        funds = -0x7FFFFFFF;
    // The member and the registry receive the same clamped value.
    mFunds = s32(funds);
    SetFunds(mFunds);
}
