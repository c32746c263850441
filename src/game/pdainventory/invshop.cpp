// The handheld's shop: the offer in 14 categories, its tabs of twelve cells, and buying into the inventory
// (see invtarget.h).
#include <cstdio>
#include <cstring>

#include "buildbuy/catalogentry.h"
#include "household/inventory.h"
#include "material/e_rshader.h"
#include "model/e_rmodel.h"
#include "pdainventory/invshared.h"
#include "pdainventory/invtarget.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "ui/base/uidb.h"

using namespace invshared;

namespace {

// Keeps the shop's stock and sells from it: buyable things are sorted into lists by category, the
// lists are cut into one flat row of tabs, and the chosen cell is shown, priced or bought.
// BuildOffer has to run first, since the other steps read the lists and tabs it fills. Tab, cell
// and colour are state shared between calls, and ResolveShopCell turns tab and cell into a
// category and an Offer, which carries either an object type or an index into the catalogue
// tables. ShopAnswer and ShopText serve queries from that state, and some queries change it too.
constexpr const char* kShopShaders[2][INVTarget::kCells] = {
    {"0InvShpItem_00", "0InvShpItem_01", "0InvShpItem_02", "0InvShpItem_03", "0InvShpItem_04", "0InvShpItem_05",
     "0InvShpItem_06", "0InvShpItem_07", "0InvShpItem_08", "0InvShpItem_09", "0InvShpItem_10", "0InvShpItem_11"},
    {"1InvShpItem_00", "1InvShpItem_01", "1InvShpItem_02", "1InvShpItem_03", "1InvShpItem_04", "1InvShpItem_05",
     "1InvShpItem_06", "1InvShpItem_07", "1InvShpItem_08", "1InvShpItem_09", "1InvShpItem_10", "1InvShpItem_11"},
};

// The icon code the movie shows for a shop tab of each category.
constexpr s32 kIconCodes[INVTarget::kCategories] = {7, 8, 2, 3, 4, 6, 1, 0, 5, 9, 10, 11, 12, 13};

// A range test, so it depends on how the categories are numbered. Offers inside the range come
// from the catalogue tables and carry no ObjectType, so callers must test this before using
// offer.type.
bool IsBuildCategory(u32 category) { return category >= INVTarget::kWalls && category <= INVTarget::kFloorTiles; }

// The inventory category a shop category's items go into: 1 objects, 2 build items.
s32 InventoryCategory(u32 category) { return category <= 8 ? 1 : category <= 13 ? 2 : 0; }

// The thumbnail of an offer: the wall tool's fixed one, a build record's own, or the object thumbnail.
u32 OfferThumbnail(u32 category, const INVTarget::Offer& offer)
{
    const CatalogRecordTables* tables = CatalogRecordTables::Get();
    switch (category) {
    // An offer's index means something different in each table, so the category has to travel with
    // the offer. The wall tool is in no table, and its id must be caught before the fence lookup.
    case INVTarget::kWalls:
        return offer.index == INVTarget::kWallToolId ? INVTarget::kWallToolThumbnail
                                                     : tables->FenceStyle(offer.index).GetImageId();
    case INVTarget::kWallpapers: return tables->Wallpaper(offer.index).GetImageId();
    case INVTarget::kFloorTiles: return tables->Floor(offer.index).GetImageId();
    default: return INVTarget::ObjectThumbnail(offer.type);
    }
}

// The set holds the resource or can load it: asking a set for an id it does not list is a missing resource.
bool Listed(EResourceSet& set, u32 id) { return id != 0 && (set.FindById(id) || set.Contains(id)); }

// The texture-sequence mode of a thumbnail shader, fetched from the shaders set and released again; -1 when
// the set has no such shader. Mode 2 marks an item the shop offers in colours.
s32 ThumbnailSequenceMode(u32 id)
{
    ERShader* shader = Listed(gShaderSet, id) ? static_cast<ERShader*>(gShaderSet.Get(id)) : nullptr;
    if (!shader)
        return -1;
    // The mode is copied out before the release, because the shader may not outlive the reference
    // taken by Get.
    const s32 mode = shader->GetTextureSequenceMode();
    shader->Release();
    return mode;
}

// Colour entry `index` of an object type's model (the first graphic state's model of its display data),
// loaded from the models set and released again; 0 when the type has no model.
u32 ModelColorEntry(ObjectType* type, u32 index)
{
    CatalogDisplayRecord display;
    // A record with an empty list has no first graphic state, so its viewParams must not be read
    // as a model id.
    if (!type || !CatalogEntry::GetDisplayRecord(type, &display) || display.listCount == 0)
        return 0;
    const u32 id = display.viewParams[0];
    ERModel*  model = Listed(gModelSet, id) ? static_cast<ERModel*>(gModelSet.Get(id)) : nullptr;
    if (!model)
        return 0;
    const u32 entry = model->GetColorEntry(index);
    model->Release();
    return entry;
}


} // namespace

void INVTarget::BuildOffer(bool shop)
{
    // Only the contents are emptied; the category lists themselves stay, so the lists can be
    // indexed by category straight afterwards.
    for (std::vector<Offer>& items : mCategoryItems)
        items.clear();
    mPageList.clear();
    mShopBuilt = true;
    // The shop offers what the house may buy; the build catalogue holds every record.
    const u32 houseMask = u32(UIDB::GetInt("INV_LotNumber"));
    // INV_LotNumber is used as a bit mask, not compared as a number: with a value of 2, a record
    // with mask 6 is offered and one with mask 4 is not. Without shop mode the test passes for
    // each record.
    const auto offered = [&](u16 available, u32 mask) { return !shop || (available != 0 && (mask & houseMask) != 0); };
    // Objects in the database's own order, unsorted.
    if (gObjectDatabase)
        for (ObjectType* type = gObjectDatabase->GetNextType(nullptr); type; type = gObjectDatabase->GetNextType(type)) {
            // Table-backed categories are left out here because their lists are filled from the
            // record tables below with null types. Objects do not go through the offered test, so
            // house and availability do not filter them.
            const u32 category = CategoryOf(type);
            if (category != kNoCategory && !IsBuildCategory(category))
                mCategoryItems[category].push_back({type, 0});
        }
    const CatalogRecordTables* tables = CatalogRecordTables::Get();
    for (u32 i = 0; i < tables->Count(CatalogRecordTables::kFloors); ++i) {
        const FloorRecordView floor = tables->Floor(i);
        if (offered(floor.GetAvailable(), floor.GetHouseMask()))
            mCategoryItems[kFloorTiles].push_back({nullptr, i});
    }
    for (u32 i = 0; i < tables->Count(CatalogRecordTables::kWallpapers); ++i) {
        const WallpaperRecordView wallpaper = tables->Wallpaper(i);
        if (offered(wallpaper.GetAvailable(), wallpaper.GetHouseMask()))
            mCategoryItems[kWallpapers].push_back({nullptr, i});
    }
    // Fence styles pass a fixed 1 as availability, which leaves the house mask as their sole
    // condition.
    for (u32 i = 0; i < tables->Count(CatalogRecordTables::kFenceStyles); ++i)
        if (offered(1, tables->FenceStyle(i).GetHouseMask()))
            mCategoryItems[kWalls].push_back({nullptr, i});
    // The catalogue needs the lists but no tabs. With mPageList left empty, ResolveShopCell fails
    // and the drawing and stepping methods return at once.
    if (!shop)
        return;
    for (u32 c = 0; c < kCategories; ++c) {
        // Walls get one cell more than their list holds, for the wall tool in front of the fences.
        // The page count rounds up: 25 wallpapers give (25 + 11) / 12 = 3 tabs, an empty category
        // gives none, and walls without any fence still give one.
        const u32 cells = u32(mCategoryItems[c].size()) + (c == kWalls ? 1 : 0);
        for (u32 p = 0; p < (cells + kCells - 1) / kCells; ++p)
            mPageList.push_back({c, p});
    }
    // The shop opens on the last tab, so a step forward from there wraps to the first.
    mShopPage = mPageList.empty() ? 0 : u32(mPageList.size() - 1);
}

u32 INVTarget::ShopCellCount(u32 tab) const
{
    if (tab >= mPageList.size())
        return 0;
    const Page& page = mPageList[tab];
    // The subtraction is done signed so that a page past the end gives a negative number, which is
    // cut to 0, instead of wrapping. With 25 items, page 0 has 12 cells and page 2 has 25 - 24 =
    // 1.
    const s32 cells = s32(mCategoryItems[page.category].size()) + (page.category == kWalls ? 1 : 0) -
                      s32(kCells * page.page);
    return cells < 0 ? 0 : cells > s32(kCells) ? kCells : u32(cells);
}

bool INVTarget::ResolveShopCell(u32* category, Offer* offer) const
{
    // The outputs are written on success, except that category is also set when the tab exists but
    // the cell is empty. Callers therefore have to look at the result before using either.
    if (mShopPage >= mPageList.size())
        return false;
    const Page& page = mPageList[mShopPage];
    const u32 k = kCells * page.page + mShopCell;
    const std::vector<Offer>& items = mCategoryItems[page.category];
    *category = page.category;
    // Walls are shifted by one because the tool takes position 0. Cell 0 of the second wall tab is
    // k = 12 and so shows fence 11 of the list.
    if (page.category == kWalls) {
        if (k == 0) {
            *offer = {nullptr, kWallToolId};
            return true;
        }
        if (k - 1 < items.size()) {
            *offer = items[k - 1];
            return true;
        }
        return false;
    }
    if (k < items.size()) {
        *offer = items[k];
        return true;
    }
    return false;
}

void INVTarget::DrawShopTab()
{
    if (mShopPage >= mPageList.size())
        return;
    const Page& page = mPageList[mShopPage];
    const std::vector<Offer>& items = mCategoryItems[page.category];
    // ShopCellCount keeps the indexing below inside the list. Shaders of cells beyond the count
    // are not rebound, so whoever shows the tab has to go by INV_SHP_item_count.
    const u32 cells = ShopCellCount(mShopPage);
    for (u32 c = 0; c < cells; ++c) {
        const u32 k = kCells * page.page + c;
        const Offer wallTool{nullptr, kWallToolId};
        // All three choices are const Offer objects, so the reference binds to the list entry or
        // to wallTool directly, and wallTool lives until the end of this pass.
        const Offer& offer = page.category != kWalls ? items[k] : k == 0 ? wallTool : items[k - 1];
        BindShader(kShopShaders[Player()][c], OfferThumbnail(page.category, offer));
    }
}

void INVTarget::SelectShopCategory(s32 value)
{
    if (mPageList.empty())
        return;
    mShopCell = 0;
    const u32 last = u32(mPageList.size() - 1);
    // Only the low byte counts, and bit 7 marks it as negative: -1 or 200 selects tab 0, 5 selects
    // tab 5. Numbers past the end are then cut to the last tab.
    u32 tab = (value & 0x80) != 0 ? 0 : u32(value & 0xFF);
    mShopPage = tab > last ? last : tab;
    DrawShopTab();
}

void INVTarget::StepShopTab(s32 step)
{
    if (mPageList.empty())
        return;
    // The new tab may have fewer cells than the old one, so the cell goes back to 0, which exists
    // on each tab that BuildOffer makes.
    mShopCell = 0;
    const u32 tabs = u32(mPageList.size());
    // Wraps at both ends. Going back from tab 0 is handled apart because mShopPage - 1 would wrap
    // to a huge unsigned value. A step of 0 counts as a step back.
    mShopPage = step > 0 ? (mShopPage + 1) % tabs : (mShopPage == 0 ? tabs - 1 : mShopPage - 1);
    DrawShopTab();
}

s32 INVTarget::ShopPrice(u32 category, const Offer& offer) const
{
    const CatalogRecordTables* tables = CatalogRecordTables::Get();
    switch (category) {
    // For fences, wallpapers and floors this is the price of a whole pack, which Purchase charges
    // without multiplying by the units.
    case kWalls: return offer.index == kWallToolId ? kWallToolPrice : tables->FenceStyle(offer.index).GetPrice();
    case kWallpapers: return tables->Wallpaper(offer.index).GetPrice();
    case kFloorTiles: return tables->Floor(offer.index).GetPrice();
    default: return ObjectPrice(offer.type);
    }
}

void INVTarget::PrepareShopInfo()
{
    // Cleared first, so a cell that resolves to nothing is reported as not ready instead of
    // keeping the answer of the cell before.
    mObjectInfoReady = 0;
    u32 category = 0;
    Offer offer;
    if (!ResolveShopCell(&category, &offer))
        return;
    // Table records have no model to preview and show just a price. Objects are shown in the
    // colour now selected, and their result depends on the 3D view being registered.
    if (IsBuildCategory(category))
        mObjectInfoReady = ShowRecordInfo(ShopPrice(category, offer), 0, true);
    else
        mObjectInfoReady = ShowObjectInfo(offer.type, 0, true, mShopColor);
}

void INVTarget::SelectShopColour(s32 colour)
{
    // The colour is kept even if the cell holds no object, since Purchase and CanColor work on the
    // same field. Only objects get their preview registered again.
    mShopColor = u8(colour);
    u32 category = 0;
    Offer offer;
    if (ResolveShopCell(&category, &offer) && !IsBuildCategory(category))
        RegisterView(offer.type, mShopColor);
}

s32 INVTarget::PackSize(s8 subtype, u32 id) const
{
    if (subtype < kFence || subtype > kWallpaper)
        return 1;
    const InventoryItem* held = mInventory ? mInventory->FindBySubtypeAndId(subtype, id) : nullptr;
    const s32 count = held ? held->GetCount() : 0;
    // A full pack is trimmed to the space left in the entry. The result can be 0 when the entry is
    // at its limit, so callers must not assume that at least one unit comes back.
    return count + kPackUnits > InventoryItem::kCountLimit ? InventoryItem::kCountLimit - count : kPackUnits;
}

namespace {
// The build subtype and id a build offer goes into the inventory as (0: an object).
void BuildKey(u32 category, const INVTarget::Offer& offer, s8* subtype, u32* id)
{
    *subtype = 0;
    *id = 0;
    // Table records are keyed by their index, doors and windows by the type id of their object.
    // Other categories keep subtype 0, which sends callers down the object path of the inventory.
    switch (category) {
    case INVTarget::kFloorTiles: *subtype = INVTarget::kFloor; *id = offer.index; break;
    case INVTarget::kWallpapers: *subtype = INVTarget::kWallpaper; *id = offer.index; break;
    case INVTarget::kWalls:
        *subtype = offer.index == INVTarget::kWallToolId ? INVTarget::kWallTool : INVTarget::kFence;
        *id = offer.index;
        break;
    case INVTarget::kDoors:
    case INVTarget::kWindows:
        *subtype = INVTarget::kDoorOrWindow;
        *id = offer.type ? offer.type->GetTypeId() : 0;
        break;
    default: break;
    }
}
} // namespace

std::string INVTarget::CanPurchase()
{
    if (!mInventory)
        return "";
    u32 category = 0;
    Offer offer;
    if (!ResolveShopCell(&category, &offer))
        return "0";
    // Room is tested for a single unit first. A pack that fits only in part can still be bought,
    // as PackSize trims it below.
    mItemCount = 1;
    s8 subtype = 0;
    u32 id = 0;
    BuildKey(category, offer, &subtype, &id);
    const bool room = subtype != 0 ? mInventory->CanAddIngredient(subtype, id, mItemCount)
                                   : offer.type && mInventory->CanAddById(offer.type->GetTypeId(), mItemCount, mShopColor);
    if (!room) {
        // This query has a visible effect: asking whether a purchase is possible opens the
        // full-inventory dialog when it is not for lack of room.
        ShowInventoryFullDialog(2);
        return "0";
    }
    if (subtype >= kFence)
        mItemCount = u8(PackSize(subtype, id));
    // Table records cost the flat pack price whatever the trimmed unit count is. Other offers are
    // priced by the unit, with mItemCount units.
    const s32 price = IsBuildCategory(category) ? ShopPrice(category, offer) : mItemCount * ShopPrice(category, offer);
    return Funds() >= price || FreeItems() ? "1" : "0";
}

void INVTarget::Purchase()
{
    u32 category = 0;
    Offer offer;
    if (!mInventory || !ResolveShopCell(&category, &offer))
        return;
    s8 subtype = 0;
    u32 id = 0;
    BuildKey(category, offer, &subtype, &id);
    // The purchase tests room and funds itself rather than trusting an earlier "INV_SHP_can_purchase": a
    // pack is trimmed to what the entry can still hold (at the full pack price), and money is taken only
    // when units were added.
    s32 units = 0;
    s32 price = 0;
    if (subtype != 0) {
        // Packs are measured afresh, while build items numbered below kFence take the count left
        // in mItemCount, with 1 as the floor.
        const s32 count = subtype >= kFence ? PackSize(subtype, id) : (mItemCount > 0 ? mItemCount : 1);
        price = subtype >= kFence ? ShopPrice(category, offer) : count * ShopPrice(category, offer);
        // The count test comes first because PackSize returns 0 for a full entry, and no units
        // means no charge.
        if (count > 0 && mInventory->CanAddIngredient(subtype, id, count) && (FreeItems() || Funds() >= price))
            units = mInventory->AddIngredient(subtype, id, count);
    } else if (offer.type) {
        mItemCount = 1;
        price = ShopPrice(category, offer);
        if (mInventory->CanAddById(offer.type->GetTypeId(), 1, mShopColor) && (FreeItems() || Funds() >= price))
            units = mInventory->AddById(offer.type->GetTypeId(), 1, mShopColor) > 0 ? 1 : 0;
    }
    if (units > 0)
        ChangeFunds(-price, FreeItems());
    // This part runs after a failed purchase too: the inventory cells are refilled for the
    // category bought from, and colour and cell return to 0.
    FillCells(InventoryCategory(category));
    mShopColor = 0;
    mShopCell = 0;
}

std::string INVTarget::ShopAnswer(const char* name)
{
    if (!mShop)
        return "";
    char text[16];
    // Must be tested before the prefix below, which this name also matches; otherwise "count"
    // would be read as a tab number.
    if (Is(name, "INV_SHP_category_count")) {
        std::snprintf(text, sizeof text, "%d", int(mPageList.size()));
        return text;
    }
    if (std::strncmp(name, "INV_SHP_category_", 17) == 0) {
        const u32 n = u32(ReadInt(name + 17));
        // A tab number past the end falls back to category 0 and so answers icon code 7.
        const u32 category = n < mPageList.size() ? mPageList[n].category : 0;
        std::snprintf(text, sizeof text, "%d", int(kIconCodes[category]));
        return text;
    }
    if (Is(name, "INV_SHP_item_count")) {
        std::snprintf(text, sizeof text, "%d", int(ShopCellCount(mShopPage)));
        return text;
    }
    if (Is(name, "INV_SHP_shptab_to_invtab")) {
        // Turns 1 and 2 into the inventory tabs 0 and 1, and gives -1 when there is no current
        // tab. The query also refills the inventory cells to match.
        const s32 c = mShopPage < mPageList.size() ? InventoryCategory(mPageList[mShopPage].category) : 0;
        FillCells(c);
        std::snprintf(text, sizeof text, "%d", int(c - 1));
        return text;
    }
    if (Is(name, "INV_SHP_can_purchase"))
        return CanPurchase();
    if (Is(name, "INV_SHP_default_color"))
        return "0";
    if (Is(name, "INV_SHP_can_color"))
        return CanColor() ? "1" : "0";
    // Accepts exactly one digit from 0 to 8 after the prefix. The end-of-string test is reached
    // only once name[13] is known to be a digit, so it does not read past a shorter name.
    if (std::strncmp(name, "INV_SHP_color", 13) == 0 && name[13] >= '0' && name[13] <= '8' && name[14] == 0) {
        u32 category = 0;
        Offer offer;
        if (!ResolveShopCell(&category, &offer) || IsBuildCategory(category))
            return "";
        // The entry is printed as a signed number, so 0xFF000000 comes out as -16777216.
        std::snprintf(text, sizeof text, "%d", int(s32(ModelColorEntry(offer.type, u32(name[13] - '0')))));
        return text;
    }
    return "";
}

bool INVTarget::CanColor()
{
    u32 category = 0;
    Offer offer;
    // The wall tool is ruled out before its thumbnail is fetched. Other offers are judged by the
    // sequence mode of their thumbnail shader.
    if (!ResolveShopCell(&category, &offer) || (category == kWalls && offer.index == kWallToolId))
        return false;
    if (ThumbnailSequenceMode(OfferThumbnail(category, offer)) != 2)
        return false;
    // Table records have no object to preview, so they answer yes without touching the view or the
    // selected colour.
    if (IsBuildCategory(category))
        return true;
    // An object offered in colours: its preview starts from colour 0.
    if (!RegisterView(offer.type, 0))
        RemoveView();
    // The stored colour must agree with the preview just registered, or a purchase could deliver a
    // colour other than the one on view.
    mShopColor = 0;
    return true;
}

std::u16string INVTarget::ShopText(const char* name)
{
    u32 category = 0;
    Offer offer;
    // Outside the shop, or on an empty cell, nothing resolves; the branches below check this
    // before they use category or offer, and the text ends up empty.
    const bool resolved = mShop && ResolveShopCell(&category, &offer);
    const CatalogRecordTables* tables = CatalogRecordTables::Get();
    if (Is(name, "INV_SHP_object_name") && resolved) {
        switch (category) {
        case kWalls:
            return offer.index == kWallToolId ? UIString(CatalogEntry::kPlainWallNameKey)
                                              : tables->FenceStyle(offer.index).GetName().ToString();
        case kWallpapers: return tables->Wallpaper(offer.index).GetName().ToString();
        case kFloorTiles: return tables->Floor(offer.index).GetName().ToString();
        default: return invshared::CatalogName(offer.type);
        }
    }
    // Table records have no description and fall through to the empty string at the end.
    if (Is(name, "INV_SHP_object_description") && resolved && !IsBuildCategory(category))
        return invshared::CatalogText(offer.type);
    if (Is(name, "INV_SHP_motive_text") && resolved) {
        switch (category) {
        case kWalls: return std::u16string();
        case kWallpapers: return PDAString("inv_wallpaper");
        case kFloorTiles: return PDAString("inv_floor_tile");
        default: return MotiveText(offer.type);
        }
    }
    return std::u16string();
}
