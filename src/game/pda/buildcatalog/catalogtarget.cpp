// The handheld's build catalogue (see catalogtarget.h).
#include "pda/buildcatalog/catalogtarget.h"

#include "buildbuy/catalogrecords.h"
#include "pdainventory/invshared.h"
#include "ui/base/uidb.h"
#include "ui/framework/dialogs/dialoganswers.h"

namespace {

// A tab value's step: a jump between the first and last of three tabs is one step the other way.
s32 TabStep(s32 value, u32 last)
{
    // From tab 0 to 2 the difference 2 becomes -1, and from 2 to 0 the difference -2 becomes 1;
    // neighbouring tabs give their plain difference.
    const s32 d = value - s32(last);
    return d < -1 ? 1 : d > 1 ? -1 : d;
}

bool IsObjectCategory(u32 category)
{
    // Relies on the ids from kWalls to kFloorTiles lying together, with no object category among
    // them.
    return category < INVTarget::kWalls || category > INVTarget::kFloorTiles;
}

} // namespace

// Indexed by category: the buy group starts at 0 and the build group at kFirstBuildCategory, as
// ShowGroup reads them.
const u32 BuildCatalogTarget::kCategoryThumbnails[kCategories] = {
    0x86C3F5DE, 0x2F750511, 0x832615C6, 0x0F16D6FE, 0xC145CB61, 0x1A52BD91, 0x87616E20,
    0xD44BA5E3, 0x8A7BF5BC, 0xDED7B027, 0x40A0D40C, 0x743236FB, 0x47C70BFC, 0x114898A4,
};

bool BuildCatalogTarget::Wanted(s32 player)
{
    return CatalogueMode() && UIDB::GetInt(player == 1 ? "INV_ModeP2" : "INV_Mode") != 1;
}

BuildCatalogTarget::BuildCatalogTarget(s32 player) : INVTarget(player) {}

u32 BuildCatalogTarget::ItemCount(u32 category) const
{
    if (category >= kCategories)
        return 0;
    // Walls has one item more than it has offers, the plain wall tool at position 0. Three fence
    // styles make four items, and wall item k is offer k - 1.
    return u32(GetCategory(category).size()) + (category == kWalls ? 1 : 0);
}

void BuildCatalogTarget::SetVariable(const char* fullName, const char* value)
{
    // A null name becomes an empty one that matches no branch here; the base class is handed the
    // name as it came, digit included.
    const char* name = fullName ? Bare(fullName) : "";
    if (invshared::Is(name, "INV_current_tab"))
        StepTab(Number(value));
    else if (invshared::Is(name, "INV_current_cell"))
        SelectCell(Number(value));
    else if (invshared::Is(name, "INV_item_selected"))
        ActOnItem();
    else
        INVTarget::SetVariable(fullName, value);
}

char* BuildCatalogTarget::GetVariable(const char* fullName)
{
    const char* name = fullName ? Bare(fullName) : "";
    if (invshared::Is(name, "INV_select_exitreset")) {
        // Level 0 enters the chosen category on its first page (drawn by the next tab command); level 1 goes
        // on to the detail level.
        if (mLevel == 0) {
            // mPage holds the group at level 0 and a page number inside a category, so the group's
            // value must be cleared on the way in.
            mPage = 0;
            mLevel = 1;
            return UIDialogAnswers::Number(1);
        }
        if (mLevel == 1) {
            mLevel = 2;
            return UIDialogAnswers::Number(0);
        }
        return UIDialogAnswers::Text("", 1);
    }
    if (invshared::Is(name, "INV_back_exitreset")) {
        // Back from a category to the category list, on the buy group.
        if (mLevel == 1) {
            mMaxPage = 1;
            mLevel = 0;
            mCategory = 0;
            mPage = kBuyGroup;
            return UIDialogAnswers::Number(1);
        }
        if (mLevel == 0) {
            mPage = kBuyGroup;
            return UIDialogAnswers::Number(0);
        }
        return UIDialogAnswers::Text("", 1);
    }
    return INVTarget::GetVariable(fullName);
}

void BuildCatalogTarget::StepTab(s32 value)
{
    const s32 d = TabStep(value, mLastTab);
    // The step is taken before the new value replaces the old one, since it is the difference
    // between the two.
    mLastTab = u32(value);
    if (mLevel == 0) {
        // Either step toggles between the buy and the build group.
        if (d != 0)
            mPage = mPage == kBuyGroup ? kBuildGroup : kBuyGroup;
        // Drawn even for a step of 0, so a repeated tab value still shows the group that a back
        // command has set.
        ShowGroup();
    } else {
        // A step of 0 redraws the current page. Setting the level afterwards also brings the
        // detail level back to the category.
        DrawPage(d);
        mLevel = 1;
    }
    SetCurrentCell(Player(), 0);
}

void BuildCatalogTarget::ShowGroup()
{
    const bool buy = mPage == kBuyGroup;
    const u32 first = buy ? 0 : kFirstBuildCategory;
    const u32 count = buy ? kBuyCategories : kBuildCategories;
    for (u32 c = 0; c < count; ++c)
        BindCell(c, kCategoryThumbnails[first + c]);
    SetCellCount(count);
    // The group's first category is selected, in line with the cursor that StepTab puts on cell 0.
    mCategory = first;
}

void BuildCatalogTarget::DrawPage(s32 step)
{
    if (mCategory >= kCategories)
        return;
    const u32 n = ItemCount(mCategory);
    if (n == 0 && IsObjectCategory(mCategory)) {
        mMaxPage = 0;
        mPage = 0;
        SetCellCount(0);
        SetCurrentCell(Player(), 0);
        return;
    }
    // The count is unsigned, so n - 1 would wrap round for 0. Exactly kCells items give a last
    // page of 0, one more gives 1.
    mMaxPage = n == 0 ? 0 : (n - 1) / kCells;
    const s32 pages = s32(mMaxPage) + 1;
    // Paging wraps both ways: one past the last page leaves remainder 0, and page 0 stepped back
    // gives a negative remainder, or 0 when there is a single page, and so ends on the last page.
    s32 page = (s32(mPage) + step) % pages;
    if (page < 0)
        page = s32(mMaxPage);
    mPage = u32(page);
    const u32 first = kCells * mPage;
    // Testing n against first keeps the unsigned subtraction from wrapping. A full page takes
    // kCells, the last one what remains.
    const u32 cells = n > first ? (n - first < kCells ? n - first : kCells) : 0;
    SetCellCount(cells);
    for (u32 c = 0; c < cells; ++c)
        BindCell(c, ItemThumbnail(first + c));
}

// The caller keeps k below ItemCount. For walls, k of 0 is answered without touching the offers,
// which may be empty.
u32 BuildCatalogTarget::ItemThumbnail(u32 k) const
{
    const std::vector<Offer>& items = GetCategory(mCategory);
    const CatalogRecordTables* tables = CatalogRecordTables::Get();
    switch (mCategory) {
    case kWalls: return k == 0 ? kWallToolThumbnail : tables->FenceStyle(items[k - 1].index).GetImageId();
    case kWallpapers: return tables->Wallpaper(items[k].index).GetImageId();
    case kFloorTiles: return tables->Floor(items[k].index).GetImageId();
    default: return ObjectThumbnail(items[k].type);
    }
}

void BuildCatalogTarget::SelectCell(s32 cell)
{
    SetCurrentCell(Player(), u32(cell));
    if (mLevel == 0) {
        // A negative cell names no category.
        const s32 category = cell + s32(mPage == kBuyGroup ? 0 : kFirstBuildCategory);
        // Cell 2 is category 2 in the buy group and kFirstBuildCategory + 2 in the build group.
        mCategory = cell < 0 ? kNoCategory : u32(category);
    } else if (mLevel == 1) {
        // A category without items (Walls without fence styles) keeps the cursor on the first cell.
        if (mCategory >= kCategories || GetCategory(mCategory).empty())
            SetCurrentCell(Player(), 0);
    }
}

void BuildCatalogTarget::ActOnItem()
{
    if (mCategory >= kCategories)
        return;
    // Turns page and cell into a position in the whole category, the same numbering DrawPage uses:
    // cell 2 on page 1 is kCells + 2.
    const u32 k = kCells * mPage + GetCurrentCell(Player());
    // Refuses a cursor beyond the last item, so the indexing below stays inside the offers.
    if (k >= ItemCount(mCategory))
        return;
    const std::vector<Offer>& items = GetCategory(mCategory);
    switch (mCategory) {
    case kWalls:
        if (k == 0) {
            // No style pointer is passed for the plain wall, the extra item that has no offer
            // behind it.
            StartWallTool(nullptr, 0);
        } else {
            const u32 style = items[k - 1].index;
            StartWallTool(&style, 0);
        }
        break;
    case kWallpapers: StartWallpaperTool(&items[k].index, 0); break;
    case kFloorTiles: StartFloorTool(&items[k].index, 0); break;
    default: PlaceFromCatalogue(items[k].type); break;
    }
}
