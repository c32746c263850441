// The catalogue grid and the fashion screens of create-a-character (see ui/cak/cakselection.h).
#include "ui/cak/cakselection.h"

#include <cstdio>
#include <cstring>

#include "cak/cakdispatcher.h"
#include "cak/cakeditcontroller.h"
#include "household/cakunlockflags.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "resource/e_resourcesets.h"
#include "ui/base/uidb.h"
#include "ui/base/uiutf.h"
#include "ui/cak/cakanswers.h"
#include "ui/cak/caktarget.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace {

// Shows a flat list of catalogue items through a window of four rows of four cells, and steps
// editor fields for the customise options. `Open` picks the list by the screen's focus and sets
// `focus`, `count` and `position`, on which the later calls rely. Scrolling shifts the held
// textures by one row and has `Fill` load only the row that came into view, while `Highlight` and
// `Select` turn a cell name into an item. Each nonzero id in `mCellTextures` stands for one
// texture reference, which is moved or released but must not be copied.
constexpr const char* kSelectionName = "CAKSelectionTarget";
constexpr const char* kTileShaderName = "CAK_csl_tileShader";
constexpr s32 kCustomiseOptions = 8;
constexpr s32 kModifierAction = 295;

// The editor field of each customise option (0 torso, 1 sleeves, 2 collar, 3 style, 4 color, 5 material,
// 6 acc; 7 wear has none) by the menu entry being customised; -1 for none.
struct CustomiseRow {
    s32 focus;
    s32 field[kCustomiseOptions - 1];
};
constexpr CustomiseRow kCustomise[] = {
    {19, {-1, -1, -1, -1, kCakHairTexture, -1, kCakHairStyle}},
    {38, {-1, -1, -1, -1, kCakHairTexture, -1, kCakHairStyle}},
    {39, {-1, -1, -1, kCakHatStyle, -1, kCakHatTexture, -1}},
    {40, {-1, -1, -1, -1, kCakGlassesTexture, -1, -1}},
    {43, {-1, kCakInnerSleeveStyle, -1, -1, -1, kCakInnerTexture, -1}},
    {44, {kCakMidTorsoStyle, kCakMidSleeveStyle, kCakMidCollarStyle, -1, -1, kCakMidTexture, -1}},
    {45, {kCakOuterTorsoStyle, kCakOuterSleeveStyle, kCakOuterCollarStyle, -1, -1, kCakOuterTexture, -1}},
    {47, {-1, -1, -1, kCakLowerBodyStyle, -1, kCakLowerBodyTexture, -1}},
    {48, {-1, -1, -1, -1, -1, kCakShoesTexture, -1}},
    {50, {-1, -1, -1, kCakArmAccessoryStyle, -1, kCakArmAccessoryTexture, -1}},
    {51, {-1, -1, -1, -1, -1, kCakBeltTexture, kCakBeltAccessories}},
    {52, {-1, -1, -1, -1, -1, kCakNecklaceTexture, -1}},
};

// A cell name: a row letter A..D and a column digit 1..4, nothing after; -1 for anything else.
s32 CellNumber(const char* name)
{
    // The tests run left to right and stop at the first failure, so a short name is not read past
    // its terminator.
    if (!name || name[0] < 'A' || name[0] > 'D' || name[1] < '1' || name[1] > '4' || name[2] != 0)
        return -1;
    // Cells count row by row: "A1" is 0, "B1" is 4 and "C3" is 2 * 4 + 2 = 10.
    return (name[0] - 'A') * 4 + (name[1] - '1');
}

} // namespace

s32 CakFieldForCustomise(s32 savedFocus, s32 option)
{
    // Option 7 has no column in the table, so it is turned away here with the out-of-range ones
    // before the row is indexed.
    if (option < 0 || option >= kCustomiseOptions - 1)
        return -1;
    for (const CustomiseRow& row : kCustomise)
        if (row.focus == savedFocus)
            return row.field[option];
    return -1;
}

// Writes one mark per customise option plus the terminator. The last option is on in every case;
// the others need both a field in the table and a yes from `hasChoices`. For entry 48, whose only
// field is the shoes texture, the result is "00000101" when there are choices and "00000001" when
// there are none or the callback is null.
void CakModifierList(s32 savedFocus, bool (*hasChoices)(s32 field, const void* context), const void* context,
                     char out[9])
{
    for (s32 option = 0; option < kCustomiseOptions; ++option) {
        const s32 field = CakFieldForCustomise(savedFocus, option);
        const bool on = option == kCustomiseOptions - 1 || (field >= 0 && hasChoices && hasChoices(field, context));
        out[option] = on ? '1' : '0';
    }
    out[kCustomiseOptions] = 0;
}

// ---- The catalogue grid -------------------------------------------------------------------------------------

const u32 CAKSelectionTarget::kCellShaderIds[kCells] = {
    0xCECE5AF2, 0xB9C96A64, 0x20C03BDE, 0x57C70B48, 0xC9A39EEB, 0xBEA4AE7D, 0x27ADFFC7, 0x50AACF51,
    0xC015D2C0, 0xB712E256, 0xD7D56BB3, 0xA0D25B25, 0x39DB0A9F, 0x4EDC3A09, 0xD0B8AFAA, 0xA7BF9F3C,
};

// Same order as `kCellShaderIds` and as the numbers from `CellNumber`, so one index serves the
// name, the id and the held texture.
const char* const CAKSelectionTarget::kCellShaderNames[kCells] = {
    "CAK_csl_itemShaderA1", "CAK_csl_itemShaderA2", "CAK_csl_itemShaderA3", "CAK_csl_itemShaderA4",
    "CAK_csl_itemShaderB1", "CAK_csl_itemShaderB2", "CAK_csl_itemShaderB3", "CAK_csl_itemShaderB4",
    "CAK_csl_itemShaderC1", "CAK_csl_itemShaderC2", "CAK_csl_itemShaderC3", "CAK_csl_itemShaderC4",
    "CAK_csl_itemShaderD1", "CAK_csl_itemShaderD2", "CAK_csl_itemShaderD3", "CAK_csl_itemShaderD4",
};

// Null until a source is installed; `Select` then leaves the unlock record alone and only drops
// its own new mark.
CakUnlockFlags* (*CAKSelectionTarget::sProgress)() = nullptr;

// Finds the row for a menu entry, or null when the entry has no grid. The second number is the
// list and the third tells whether it is a tattoo list. Both are needed, since the numbers
// overlap: list 0 is the glasses for entry 40 and the arm tattoos for entry 63. The table is
// static, so the returned pointer stays valid.
const CAKSelectionTarget::GridList* CAKSelectionTarget::ListFor(s32 gridFocus)
{
    static constexpr GridList kLists[] = {
        {19, 2, 0, kCakHair, 0x3A04928A, 0x3A04928A},
        {20, 18, 0, kCakFacialFeature, 0xD1BEBE7A, 0xC6B8501B},
        {38, 2, 0, kCakHair, 0x3A04928A, 0x3A04928A},
        {39, 19, 0, kCakHat, 0xB26FCE00, 0xB26FCE00},
        {40, 0, 0, kCakGlasses, 0x84750F8B, 0x84750F8B},
        {41, 18, 0, kCakFacialFeature, 0xD1BEBE7A, 0xC6B8501B},
        {43, 7, 0, kCakInnerTorso, 0x6BA88A93, 0x6BA88A93},
        {44, 9, 0, kCakMidTorso, 0x396B2854, 0x396B2854},
        {45, 12, 0, kCakOuterTorso, 0xFD23AD57, 0xFD23AD57},
        {47, 15, 0, kCakLowerBody, 0x91A0D8B5, 0x2EB2EC2F},
        {48, 16, 0, kCakShoes, 0x46019052, 0x46019052},
        {50, 21, 0, kCakArmAccessory, 0x0510CB1F, 0x0510CB1F},
        {51, 22, 0, kCakBelt, 0xAB9CC345, 0xAB9CC345},
        {52, 20, 0, kCakNecklace, 0xAA53DC27, 0xAA53DC27},
        {63, 0, 1, kCakTattooArm, 0xB4D908D3, 0xB4D908D3},
        {64, 1, 1, kCakTattooTorso, 0xB4D908D3, 0xB4D908D3},
        {65, 2, 1, kCakTattooLowerBody, 0xB4D908D3, 0xB4D908D3},
    };
    for (const GridList& list : kLists)
        if (list.focus == gridFocus)
            return &list;
    return nullptr;
}

CAKSelectionTarget::CAKSelectionTarget(CAKTarget* screen) : CakSubScreen(kSelectionName, screen, {16})
{
    for (const char* name : {"CAK_csl_updateScroll", "CAK_csl_select", "CAK_csl_hiliteMove", "CAK_csl_arrowState"})
        RegisterSet(name);
    for (const char* name : {"CAK_csl_getLockState", "CAK_csl_getRectPos"})
        RegisterGet(name);
    RegisterLocalizable("CAK_csl_pageNumStr");
    // The handles keep the cell shaders and the empty one requested for as long as this object
    // lives; the destructor releases them.
    for (s32 cell = 0; cell < kCells; ++cell)
        mCellShaders[cell].Request(gShaderSet, kCellShaderIds[cell]);
    mEmptyShader.Request(gShaderSet, kEmptyCellShader);
    if (registered && shaderRegistry) {
        for (s32 cell = 0; cell < kCells; ++cell)
            shaderRegistry->RegisterById(kCellShaderNames[cell], kCellShaderIds[cell], kSelectionName, 0);
        shaderRegistry->RegisterById(kTileShaderName, kDefaultTileShader, kSelectionName, 0);
    }
}

CAKSelectionTarget::~CAKSelectionTarget()
{
    // Must come before the handles are released: it puts the empty texture into every cell shader,
    // for which it needs both those shaders and the empty one, and gives back the held textures.
    Clear(0, kCells - 1);
    for (EResourceHandle& shader : mCellShaders)
        shader.Release();
    mEmptyShader.Release();
    if (registered && shaderRegistry)
        shaderRegistry->UnregisterGroup(kSelectionName);
    UnregisterAll();
}

ERShader* CAKSelectionTarget::CellShader(s32 cell)
{
    return cell >= 0 && cell < kCells ? EStorableCast<ERShader>(mCellShaders[cell].Get()) : nullptr;
}

ERTexture* CAKSelectionTarget::EmptyTexture()
{
    ERShader* empty = EStorableCast<ERShader>(mEmptyShader.Get());
    // The blank look of a cell is whatever texture the empty shader has in stage 0; null while
    // that shader can't be had.
    return empty ? empty->GetStageTexture(0) : nullptr;
}

bool CAKSelectionTarget::Male() const
{
    const KinDescription* kin = Current();
    return kin && kin->isMale != 0;
}

void CAKSelectionTarget::ShowTexture(s32 cell, ERTexture* texture)
{
    if (ERShader* shader = CellShader(cell))
        shader->SetTexture(texture, 0);
}

void CAKSelectionTarget::Open()
{
    // Kept for the whole visit, so that filling, scrolling and selecting all work on the same list
    // even if the screen's focus moves on.
    focus = mScreen ? mScreen->GetFocus() : 0;
    position = 1;
    std::memcpy(cellName, "B1", sizeof cellName);
    count = 0;
    const GridList* list = ListFor(focus);
    if (list && owner) {
        const u32 listed = list->tattoo ? owner->ListTattoos(list->list, items, itemFlags)
                                        : owner->ListParts(u32(list->list), items, itemFlags);
        count = listed > u32(kItems) ? kItems : s32(listed);   // the lists hold no more
    }
    // Rows rounded up, less one when there is more than a single row: 4 items give 1, 5 give 2 - 1
    // = 1, 9 give 3 - 1 = 2 and 16 give 4 - 1 = 3. A value of 1 means there is nothing to scroll.
    lastPosition = count == 0 ? 1 : (count + 3) / 4 - (count > 4 ? 1 : 0);
    if (list && registered && shaderRegistry)
        shaderRegistry->RegisterById(kTileShaderName, Male() ? list->tileMale : list->tile, kSelectionName, 0);
    position = 1;
    // Gives back the textures of the previous list before any of the new one are taken.
    Clear(0, kCells - 1);
    // The first item sits in cell 4, "B1", so row A stays empty at the top. The range runs one
    // cell past the last item, which also keeps it valid for a single item: `Fill` refuses a range
    // whose ends are equal, and one item gives 4 to 5.
    if (count > 0)
        Fill(4, count + 4 < kCells - 1 ? count + 4 : kCells - 1);
    RefreshIndicator();
}

void CAKSelectionTarget::Fill(s32 first, s32 last)
{
    // Both ends are included, and a range of one cell is refused along with reversed and
    // out-of-bounds ones.
    if (!(first < last && last < kCells) || first < 0)
        return;
    const GridList* list = ListFor(focus);
    for (s32 cell = first; cell <= last; ++cell) {
        const s32 item = ItemOfCell(cell);
        // Cells before the first item or past the last one show the empty texture.
        if (item < 0 || item >= count || !list || !owner) {
            ShowTexture(cell, EmptyTexture());
            continue;
        }
        const u32 id = list->tattoo ? owner->GetTattooIcon(list->list, items[item])
                                    : owner->GetIcon(u32(list->list), items[item]);
        if (id == 0)
            continue;   // the catalogue gives no thumbnail: the cell stays without one
        CellTexture& held = mCellTextures[cell];
        // Whatever the cell held is given back before its id is overwritten, as the id is the only
        // record of that reference.
        if (held.id != 0)
            gTextureSet.ReleaseById(held.id);
        held.id = id;
        held.texture = EStorableCast<ERTexture>(gTextureSet.Get(id));
        ShowTexture(cell, held.texture);
    }
}

void CAKSelectionTarget::Clear(s32 first, s32 last)
{
    // Safe for cells that hold nothing: an id of 0 is not released, and the cell is simply shown
    // empty again.
    for (s32 cell = first; cell <= last && cell < kCells; ++cell) {
        if (cell < 0)
            continue;
        CellTexture& held = mCellTextures[cell];
        if (held.id != 0)
            gTextureSet.ReleaseById(held.id);
        held = CellTexture();
        ShowTexture(cell, EmptyTexture());
    }
}

void CAKSelectionTarget::ScrollDown()
{
    if (position >= lastPosition)
        return;
    // The top row leaves the window, so its references are released before the shift overwrites
    // them.
    Clear(0, 3);
    // Runs upwards so that each cell is read before it is overwritten: cell 4 moves to 0, and
    // later cell 8 moves to 4. The shaders stay where they are and only their textures change.
    for (s32 cell = 0; cell < kCells - 4; ++cell) {
        mCellTextures[cell] = mCellTextures[cell + 4];
        ShowTexture(cell, mCellTextures[cell].texture ? mCellTextures[cell].texture : EmptyTexture());
    }
    for (s32 cell = kCells - 4; cell < kCells; ++cell) {
        mCellTextures[cell] = CellTexture();   // their references moved up a row
        ShowTexture(cell, EmptyTexture());
    }
    // The position must move before `Fill`, which maps cells to items through `ItemOfCell`;
    // otherwise the new row would get the items of the old place.
    ++position;
    RefreshIndicator();
    Fill(12, 15);
}

void CAKSelectionTarget::ScrollUp()
{
    if (position <= 1)
        return;
    Clear(12, 15);
    // The mirror of `ScrollDown`, running downwards for the same reason: cell 11 must reach 15
    // before cell 7 replaces it.
    for (s32 cell = kCells - 1; cell >= 4; --cell) {
        mCellTextures[cell] = mCellTextures[cell - 4];
        ShowTexture(cell, mCellTextures[cell].texture ? mCellTextures[cell].texture : EmptyTexture());
    }
    for (s32 cell = 0; cell < 4; ++cell) {
        mCellTextures[cell] = CellTexture();   // their references moved down a row
        ShowTexture(cell, EmptyTexture());
    }
    --position;
    RefreshIndicator();
    Fill(0, 3);
}

void CAKSelectionTarget::RefreshIndicator() const
{
    // "0" when there is a single position, "2" at the top, "1" at the bottom and "3" in between.
    // The single-position test comes first because such a list is at its top and its bottom at
    // once.
    const char* state = lastPosition == 1 ? "0" : position == 1 ? "2" : position == lastPosition ? "1" : "3";
    if (JotViewer* host = JotViewer::Get())
        host->CallMovieFunction("SetScrollIndicatorState", nullptr, nullptr, 1, state);
}

s32 CAKSelectionTarget::ItemOfCell(const char* cell) const
{
    const s32 number = CellNumber(cell);
    return number < 0 ? -1 : ItemOfCell(number);
}

void CAKSelectionTarget::Highlight(const char* cell)
{
    const s32 number = CellNumber(cell);
    const s32 item = number < 0 ? -1 : ItemOfCell(number);
    if (item < 0 || item >= count) {
        // A bad or empty cell drops the highlight but leaves `cellName`, so "CAK_csl_getRectPos"
        // still answers the last good cell.
        highlighted = -1;
        return;
    }
    // The copy goes by the size of `cellName`, not the length of the text, so it relies on
    // `CellNumber` having accepted the name first.
    std::memcpy(cellName, cell, sizeof cellName);
    highlighted = item;
}

void CAKSelectionTarget::Select(const char* cell)
{
    const s32 number = CellNumber(cell);
    const s32 item = number < 0 ? -1 : ItemOfCell(number);
    // Locked items can be highlighted but not selected.
    if (item < 0 || item >= count || (itemFlags[item] & kLocked))
        return;
    const GridList* list = ListFor(focus);
    const u32 male = Male() ? 1 : 0;
    if (list && sProgress) {
        if (CakUnlockFlags* progress = sProgress()) {
            // Tattoos and parts are recorded separately because their list numbers overlap; the
            // record is also kept by gender.
            if (list->tattoo)
                progress->ClearTattooNew(male, u32(list->list), items[item]);
            else
                progress->ClearPartNew(male, u32(list->list), items[item]);
        }
    }
    // The local mark goes too, so "CAK_csl_getLockState" stops showing the item as new without the
    // list being read again.
    itemFlags[item] &= u8(~kNew);
    std::memcpy(cellName, cell, sizeof cellName);
    if (!list)
        return;
    // The store event is posted ahead of the change; keep this order when adding events here.
    Post(CakEventStoreKin());
    Post(CakEventChangeKin(list->field, kCakChangeSet, items[item], 0));
    if (mScreen)
        mScreen->RunAction(kModifierAction);
}

char* CAKSelectionTarget::GetVariable(const char* name)
{
    const char* bare = CakAnswers::SkipDigit(name);
    if (std::strcmp(bare, "CAK_csl_getLockState") == 0) {
        char marks[kCells + 1];
        for (s32 cell = 0; cell < kCells; ++cell) {
            const s32 item = ItemOfCell(cell);
            const u8  flags = item >= 0 && item < count ? itemFlags[item] : 0;
            // Locked wins over new, so an item with both marks answers "1". Cells without an item
            // answer "0", which keeps the text at 16 marks, one per cell in row order.
            marks[cell] = flags & kLocked ? '1' : flags & kNew ? '2' : '0';
        }
        marks[kCells] = 0;
        return CakAnswers::Text(marks);
    }
    if (std::strcmp(bare, "CAK_csl_getRectPos") == 0)
        return CakAnswers::Text(cellName);
    return nullptr;
}

void CAKSelectionTarget::SetVariable(const char* name, const char* value)
{
    const char* bare = CakAnswers::SkipDigit(name);
    if (std::strcmp(bare, "CAK_csl_updateScroll") == 0) {
        // Only the first character counts: "0" scrolls up, "1" scrolls down and anything else is
        // ignored.
        if (value && value[0] == '0')
            ScrollUp();
        else if (value && value[0] == '1')
            ScrollDown();
    } else if (std::strcmp(bare, "CAK_csl_select") == 0) {
        Select(value);
    } else if (std::strcmp(bare, "CAK_csl_hiliteMove") == 0) {
        Highlight(value);
    } else if (std::strcmp(bare, "CAK_csl_arrowState") == 0) {
        RefreshIndicator();
    }
}

char16_t* CAKSelectionTarget::GetLocalizable(const char* name)
{
    if (std::strcmp(CakAnswers::SkipDigit(name), "CAK_csl_pageNumStr") != 0)
        return nullptr;
    char text[CakAnswers::kTextBytes] = " ";
    // Counted from 1 for the player, so item 0 of 12 reads "1/12"; with nothing highlighted the
    // text stays a single space.
    if (highlighted != -1)
        std::snprintf(text, sizeof text, "%d/%d", int(highlighted + 1), int(count));
    char16_t wide[CakAnswers::kTextBytes];
    // The same count serves both buffers, since UTF-16 never needs more units than UTF-8 needs
    // bytes.
    Utf8ToUtf16(text, wide, CakAnswers::kTextBytes);
    return CakAnswers::Wide(wide);
}

// ---- Fashion and customise ----------------------------------------------------------------------------------

CAKFashionTarget::CAKFashionTarget(CAKTarget* screen) : CakSubScreen("CAKFashionTarget", screen, {10, 17})
{
    RegisterGet("CAK_cfc_getModList");
    RegisterSet("CAK_cfa_randomize");
    RegisterLocalizable("CAK_cfa_randName");
}

CAKFashionTarget::~CAKFashionTarget() { UnregisterAll(); }

char* CAKFashionTarget::GetVariable(const char* name)
{
    if (std::strcmp(CakAnswers::SkipDigit(name), "CAK_cfc_getModList") != 0)
        return nullptr;
    char text[CakAnswers::kTextBytes];
    // The list is not worked out here; it is taken ready-made from `UIDB` and converted.
    Utf16ToUtf8(UIDB::GetString("CAK_cfcModListStr"), text, sizeof text);
    return CakAnswers::Text(text);
}

void CAKFashionTarget::SetVariable(const char*, const char*) {}

char16_t* CAKFashionTarget::GetLocalizable(const char* name)
{
    if (std::strcmp(CakAnswers::SkipDigit(name), "CAK_cfa_randName") != 0)
        return nullptr;
    return CakAnswers::Localized("cak_fashion_rand");
}

// Remembers the menu entry being customised, which `OnSubnav` later uses to choose the row of the
// field table.
void CAKFashionTarget::OnChangeFocus(const CakEventChangeFocus& event) { savedFocus = s32(event.screenWords[1]); }

void CAKFashionTarget::OnSubnav(s32 screen, s32 option, s32 change)
{
    // The class serves screens 10 and 17, but only 17 steps fields; a change of 0 is a plain
    // highlight and alters nothing.
    if (screen != 17 || change == 0)
        return;
    const s32 field = CakFieldForCustomise(savedFocus, option);
    // A change of 1 steps forward and any other nonzero change steps back. On entry 44, option 1
    // steps the mid sleeve style, while option 3 has no field and posts nothing.
    if (field >= 0)
        Post(CakEventChangeKin(field, change == 1 ? kCakChangeNext : kCakChangePrevious, 0, 0));
}
