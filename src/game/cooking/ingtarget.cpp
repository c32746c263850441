// The cooking screen (see ingtarget.h).
#include "cooking/ingtarget.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/e_endian.h"
#include "cooking/cookingtext.h"
#include "household/ingredienttables.h"
#include "household/inventory.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/primitives/dialog.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/gameflowflags.h"
#include "threads/e_frameclock.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"
#include "ui/framework/registries/uiscreenmanager.h"

namespace ing {

constexpr const char* kName = "INGTarget";
constexpr u32 kAnswerBytes = 128;
constexpr const char* kUnaffordable = "<COLOR_FFFF0000>";
// The position is the tab's number and the value is the type id that gives the tab its name and
// icon: tab 1 looks for type 5.
constexpr s16 kTabTypes[INGTarget::kTabCount] = {1, 5, 6, 3, 4, 2, 7, 8, 9, 10};
constexpr s32 kOwnedTabs = 3;   // the last three: owned ingredients only
// The ingredient type that each owned tab really lists, which differs from the tab's own type. Tab
// 7 is named after type 8 but lists owned ingredients of type 1, the type whose priced ingredients
// are on tab 0.
constexpr s16 kOwnedFilters[kOwnedTabs] = {1, 6, 5};
constexpr s32 kTypeRowsSearched = 10;
constexpr s16 kResultCooked = 1;
constexpr s16 kResultCancelled = 0;

const char* const kTabShapes[INGTarget::kTabCount] = {"ING_TabIcon0", "ING_TabIcon1", "ING_TabIcon2", "ING_TabIcon3",
                                                      "ING_TabIcon4", "ING_TabIcon5", "ING_TabIcon6", "ING_TabIcon7",
                                                      "ING_TabIcon8", "ING_TabIcon9"};
const char* const kCellShapes[INGTarget::kCells] = {"ING_IngIcon1", "ING_IngIcon2",  "ING_IngIcon3",  "ING_IngIcon4",
                                                    "ING_IngIcon5", "ING_IngIcon6",  "ING_IngIcon7",  "ING_IngIcon8",
                                                    "ING_IngIcon9", "ING_IngIcon10", "ING_IngIcon11", "ING_IngIcon12"};
const char* const kMixShapes[INGTarget::kMixSlots] = {"MixIngIcon1", "MixIngIcon2", "MixIngIcon3", "MixIngIcon4"};
constexpr const char* kLargeIconShape = "ING_LargeIcon";

const char* const kGetNames[] = {
    "ING_exists",         "ING_GetTabCount1",    "ING_GetTabCount2",    "ING_GetItemCount",
    "ING_GetIngState1",   "ING_GetIngState2",    "ING_GetIngState3",    "ING_GetIngState4",
    "ING_GetIngState5",   "ING_GetIngState6",    "ING_GetIngState7",    "ING_GetIngState8",
    "ING_GetIngState9",   "ING_GetIngState10",   "ING_GetIngState11",   "ING_GetIngState12",
    "ING_GetMixIngState1", "ING_GetMixIngState2", "ING_GetMixIngState3", "ING_GetMixIngState4",
    "ING_GetMixSlot",     "ING_GetMixOK"};
const char* const kSetNames[] = {"ING_TabsReady", "ING_CurrTab",     "ING_CurrCell",   "ING_SelectIng",
                                 "ING_CurrMixIng", "ING_UnselectIng", "ING_EndDialog",  "ING_ScreenReady",
                                 "ING_Scroll",     "ING_ShowHelp",    "ING_ShowRecipes"};
const char* const kLocalizableNames[] = {
    "ING_TabName",       "ING_IngName",       "ING_IngCost",       "ING_IngDescription", "ING_IngCount",
    "ING_PriceLabel",    "ING_IngModName1",   "ING_IngModName2",   "ING_IngModName3",    "ING_IngModValue1",
    "ING_IngModValue2",  "ING_IngModValue3",  "ING_MixIngName1",   "ING_MixIngName2",    "ING_MixIngName3",
    "ING_MixIngName4",   "ING_MixIngCount1",  "ING_MixIngCount2",  "ING_MixIngCount3",   "ING_MixIngCount4",
    "ING_TotalCost",     "ING_HelpCallout",   "ING_Done"};

constexpr cooking::Sound kSounds[] = {{"ING_SndTabChanged", 0x649E20F6}, {"ING_SndBrowse", 0x6A7A1517},
                             {"ING_SndError", 0x3804219F},      {"ING_SndSelect", 0x5D5565E8},
                             {"ING_SndUnselect", 0x76D81C2A},   {"ING_SndMix", 0x5D5565E8},
                             {"ING_SndCancel", 0x76D81C2A}};

// The modifier rows: their UI string and the effect they show.
struct Modifier {
    const char* name;
    const char* value;
    const char* label;
    s32         effect;
};
// The rows follow the order on the screen, not the order of the effects: the first row, "energy",
// reads effect 1 and the second, "hunger", reads effect 0.
constexpr Modifier kModifiers[3] = {{"ING_IngModName1", "ING_IngModValue1", "energy", 1},
                                    {"ING_IngModName2", "ING_IngModValue2", "hunger", 0},
                                    {"ING_IngModName3", "ING_IngModValue3", "bladder", 3}};

// Kept outside the class so that it can be set before the screen exists; the constructor already
// needs it to build the list.
s32 gLevelLimit = 0;

// The household's funds with what a tick has still to apply: paying from the stored funds alone would undo
// a change made earlier in the same tick.
s32 CurrentFunds()
{
    if (!gWorldGlobals)
        return 0;
    // The sum is made in 64 bits and then clamped: 2147483000 stored and 1000 pending would pass
    // the 32-bit limit, so the result is 2147483647 and not a negative amount.
    const s64 total = s64(gWorldGlobals->GetFunds()) + gWorldGlobals->GetPendingFunds();
    return total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : s32(total);
}

s32 Price(const u8* row) { return IngredientDataTables::GetIngredientPrice(row); }
// A row starts with its id as a big-endian signed 16-bit number: the bytes 01 2C give 300. A null
// row gives 0.
s16 RowId(const u8* row) { return row ? EBE::ReadS16(row) : 0; }

// The index after a name's prefix (1-based in the names), or 0 when the name is another.
s32 NumberAfter(const char* name, const char* prefix)
{
    // With the prefix "ING_MixIngName", the name "ING_MixIngName2" gives 2. The names count from
    // 1, so 0 is free to mean no match.
    const size_t length = std::strlen(prefix);
    s32 number = 0;
    if (std::strncmp(name, prefix, length) != 0 || !cooking::ParseInt(name + length, &number))
        return 0;
    return number;
}

// The first owned-ingredient entry of the inventory with that id.
InventoryItem* OwnedItem(const Inventory* inventory, s16 id)
{
    if (!inventory)
        return nullptr;
    // Empty slots and items of another subtype are passed over. The item's id is narrowed to 16
    // signed bits so that it compares equal to an id read from a table row.
    for (s32 slot = 0; slot < inventory->GetSlotCount(); ++slot) {
        InventoryItem* item = inventory->GetSlot(slot);
        if (item && item->GetSubtype() == INGTarget::kOwnedSubtype && s16(item->GetId()) == id)
            return item;
    }
    return nullptr;
}

} // namespace ing

constexpr s32 INGTarget::kEffectAttributes[9];
constexpr s32 INGTarget::kFoodValueAttributes[7];

// Returns the former limit so that a caller can put it back. The limit decides which priced
// ingredients BuildList takes in, so it must be set before the screen is constructed; a later
// change only affects IsSelectable.
s32 INGTarget::SetLevelLimit(s32 limit)
{
    const s32 old = ing::gLevelLimit;
    ing::gLevelLimit = limit;
    return old;
}

s32 INGTarget::GetLevelLimit() { return ing::gLevelLimit; }

// Reads the request from the UI variables, builds the tabs and the list, then registers the names
// the movie may use. The movie is loaded last, so the data, the names and the blank pictures are
// in place by the time it can ask for them.
INGTarget::INGTarget() : UITarget(ing::kName)
{
    const s32 player = UIDB::GetInt("PlayerNumber");
    // Any number other than 1 selects player 0, so mPlayer stays usable as a player index.
    mPlayer = player == 1 ? 1 : 0;
    const s32 mode = UIDB::GetInt(mPlayer == 0 ? "ING_ModeP1" : "ING_ModeP2");
    // An unknown mode falls back to 1, the single portion. Mode 2 makes each choice count
    // kGroupMultiplier times, both in price and in owned items used.
    mMode = mode == 1 || mode == 2 ? mode : 1;
    mObjectId = UIDB::GetInt("INV_LotNumber");
    mMultiplier = mMode == 2 ? kGroupMultiplier : 1;

    // mInventory stays null without a neighborhood or family; the list then has no owned counts,
    // and the ingredients with price 0 are listed with count 0.
    if (Neighborhood* neighborhood = GetNeighborhood())
        if (Family* family = neighborhood->GetFamilyByNumber(gGameFlowFlags.currentFamily))
            mInventory = family->GetInventory();
    BuildTabs();
    BuildList();
    // A working copy that Choose and Remove change while the player tries out mixes. The
    // household's own funds are only touched in EndScreen.
    mFunds = ing::CurrentFunds();

    cooking::ClaimButtons(ing::kName, mFilters);
    for (const char* name : ing::kGetNames)
        RegisterGet(name);
    for (const char* name : ing::kSetNames)
        RegisterSet(name);
    for (const char* name : ing::kLocalizableNames)
        RegisterLocalizable(name);
    cooking::RegisterSounds(ing::kSounds, sizeof ing::kSounds / sizeof ing::kSounds[0], GetName());
    RegisterUpdate(kUpdatePriority);
    for (const char* shape : ing::kMixShapes)
        Bind(shape, kBlankIcon);
    Bind(ing::kLargeIconShape, kBlankIcon);
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreen, mPlayer);
}

INGTarget::~INGTarget()
{
    // The book goes first: it must not hear of a screen that is gone.
    mRecipeBook.reset();
    UnregisterAll();
    cooking::CloseScreen(kScreen, mFilters);
    // The limit is global and would otherwise carry over to the next screen, so each opening needs
    // its own SetLevelLimit call.
    ing::gLevelLimit = 0;
}

void INGTarget::Bind(const char* shape, u32 icon) { cooking::BindIcon(shape, icon, GetName()); }

// Pairs each tab with the table row of its type. A type that is not found leaves the row null;
// FillPage then shows an empty page and the tab has no name.
void INGTarget::BuildTabs()
{
    const u8* types[ing::kTypeRowsSearched];
    IngredientDataTables::Instance()->GetIngredientTypes(types, ing::kTypeRowsSearched);
    for (s32 t = 0; t < kTabCount; ++t) {
        mTabs[t] = Tab{};
        for (const u8* type : types)
            if (type && IngredientDataTables::GetTypeId(type) == u16(ing::kTabTypes[t])) {
                mTabs[t].type = type;
                break;
            }
        // Counts from the first owned tab: with ten tabs, tab 7 gives 0, tab 9 gives 2, and tabs 0
        // to 6 are negative and stay shop tabs.
        const s32 owned = t - (kTabCount - ing::kOwnedTabs);
        if (owned >= 0) {
            mTabs[t].ownedOnly = true;
            mTabs[t].filterType = ing::kOwnedFilters[owned];
        }
    }
}

// Builds the one list that the pages point into. Price 0 marks an ingredient that can only be
// owned; anything else is bought. An owned ingredient is listed whatever its level, but
// IsSelectable still refuses it above the limit.
void INGTarget::BuildList()
{
    const u8* rows[kListSize];
    IngredientDataTables::Instance()->GetIngredients(rows, kListSize);
    s32 count = 0;
    // What the household owns first, with its counts ...
    for (s32 slot = 0; mInventory && slot < mInventory->GetSlotCount() && count < kListSize; ++slot) {
        const InventoryItem* item = mInventory->GetSlot(slot);
        if (!item || item->GetSubtype() != kOwnedSubtype)
            continue;
        for (const u8* row : rows)
            if (row && s32(ing::RowId(row)) == s32(s16(item->GetId()))) {
                mList[count++] = Entry{row, u32(item->GetCount())};
                break;
            }
    }
    // ... then every row: what can be bought, and what could be owned but is not (count 0).
    for (const u8* row : rows) {
        if (!row || count >= kListSize)
            break;
        // A priced row gets the fixed kBoughtCount as its stock, which Choose never lowers. A row
        // with price 0 is added only when the inventory lacks it, since the first pass has already
        // listed the owned ones.
        if (ing::Price(row) != 0) {
            if (IngredientDataTables::GetIngredientLevel(row) <= ing::gLevelLimit)
                mList[count++] = Entry{row, kBoughtCount};
        } else if (!ing::OwnedItem(mInventory, ing::RowId(row))) {
            mList[count++] = Entry{row, 0};
        }
    }
    // An entry with a null row ends the list. `count` can reach kListSize, so mList needs one
    // element more than that.
    mList[count] = Entry{};
}

s32 INGTarget::GetListCount() const
{
    s32 count = 0;
    while (count < kListSize && mList[count].row)
        ++count;
    return count;
}

// Tells whether one more choice of this entry is allowed: enough stock for the multiplier, enough
// of the working funds, a level within the limit, and not in the mix yet. The last rule means an
// ingredient can fill only one slot.
bool INGTarget::IsSelectable(const Entry& entry) const
{
    if (!entry.row || entry.count == 0 || entry.count < mMultiplier)
        return false;
    // Multiplied in 64 bits so that a high price cannot overflow. mFunds already lacks what the
    // mix costs: with 100 at the start and 80 chosen, a price of 30 is refused against the 20
    // left.
    if (s64(ing::Price(entry.row)) * mMultiplier > mFunds)
        return false;
    if (IngredientDataTables::GetIngredientLevel(entry.row) > ing::gLevelLimit)
        return false;
    for (const Entry& slot : mMix)
        if (slot.row && ing::RowId(slot.row) == ing::RowId(entry.row))
            return false;
    return true;
}

// Null both when no cell is chosen and when the chosen cell is empty, so callers need only one
// test.
const INGTarget::Entry* INGTarget::CurrentCellEntry() const
{
    return mCurrentCell >= 0 && mCurrentCell < kCells ? mPage[mCurrentCell] : nullptr;
}

// Fills the cells with the first kCells list entries that fit the tab, then binds their icons and
// sends their states. The cells point into mList rather than copy it, so a count lowered by Choose
// is seen by both.
void INGTarget::FillPage()
{
    for (Entry*& cell : mPage)
        cell = nullptr;
    if (mCurrentTab < u32(kTabCount) && mTabs[mCurrentTab].type) {
        const Tab& tab = mTabs[mCurrentTab];
        // An owned tab filters by its filterType, the others by their own type id.
        const s16 wanted = tab.filterType ? tab.filterType : s16(IngredientDataTables::GetTypeId(tab.type));
        const IngredientDataTables* tables = IngredientDataTables::Instance();
        s32 taken = 0;
        for (s32 i = 0; i < kListSize && mList[i].row && taken < kCells; ++i) {
            if (tables->GetIngredientTypeId(mList[i].row) != wanted)
                continue;
            // Keeps the two kinds of tab apart: an ingredient of type 1 with price 15 appears on
            // tab 0, one with price 0 on tab 7.
            const bool owned = ing::Price(mList[i].row) == 0;
            if (owned == tab.ownedOnly)
                mPage[taken++] = &mList[i];
        }
    }
    for (s32 c = 0; c < kCells; ++c)
        Bind(ing::kCellShapes[c], mPage[c] ? IngredientDataTables::GetIngredientSmallIcon(mPage[c]->row) : kBlankIcon);
    SendCellStates();
}

// Must be sent again after each change of the mix, since funds, stock and the ingredients already
// used all affect which cells can be chosen.
void INGTarget::SendCellStates() const
{
    for (s32 c = 0; c < kCells; ++c) {
        char cell[12];
        std::snprintf(cell, sizeof cell, "%d", c + 1);
        // An empty cell is reported as selectable, so it does not get the refused state. The movie
        // counts cells from 1, hence c + 1.
        const bool selectable = !mPage[c] || IsSelectable(*mPage[c]);
        cooking::CallMovie("SetIngredientState", 2, cell, selectable ? "1" : "0");
    }
}

// Looks up the dish by the ingredient types of the four slots, with 0 for an empty slot. Null
// means that the mix makes no dish; SendDoneState then turns the button off and Cook refuses.
const u8* INGTarget::FindMixFood() const
{
    s16 types[kMixSlots] = {};
    const IngredientDataTables* tables = IngredientDataTables::Instance();
    for (s32 s = 0; s < kMixSlots; ++s)
        types[s] = mMix[s].row && mMix[s].count ? tables->GetIngredientTypeId(mMix[s].row) : 0;
    return tables->FindFoodForTypes(types[0], types[1], types[2], types[3]);
}

void INGTarget::SendDoneState() const { cooking::CallMovie("SetDoneButtonState", 1, FindMixFood() ? "1" : "0"); }

// Sums price times count over the filled slots and can also report how many are filled. Two slots
// priced 20 and 35 with count 1 give 55 and 2. An owned ingredient adds 0 to the cost but still
// counts as a filled slot.
s32 INGTarget::TotalCost(s32* filled) const
{
    s32 total = 0, slots = 0;
    for (const Entry& slot : mMix)
        if (slot.row && slot.count) {
            total += ing::Price(slot.row) * s32(slot.count);
            ++slots;
        }
    if (filled)
        *filled = slots;
    return total;
}

// Moves the ingredient of the current cell into the first free mix slot. Everything is checked
// before anything changes, so a refusal only plays the error sound.
void INGTarget::Choose()
{
    Entry* entry = mCurrentCell >= 0 && mCurrentCell < kCells ? mPage[mCurrentCell] : nullptr;
    s32 free = -1;
    for (s32 s = 0; s < kMixSlots && free < 0; ++s)
        if (mMix[s].count == 0)
            free = s;
    if (!entry || !IsSelectable(*entry) || free < 0) {
        cooking::PlaySound(kSoundError);
        return;
    }
    mMix[free] = Entry{entry->row, mMultiplier};
    // Only the working values change here: with 100 left, a price of 15 and a multiplier of 1
    // leave 85. An owned ingredient costs nothing and lowers its count in the list instead;
    // EndScreen later reads that lowered count to learn what was used.
    mFunds -= ing::Price(entry->row) * s32(mMultiplier);
    if (ing::Price(entry->row) == 0)
        entry->count -= mMultiplier;
    Bind(ing::kMixShapes[free], IngredientDataTables::GetIngredientSmallIcon(entry->row));
    char slot[12];
    std::snprintf(slot, sizeof slot, "%d", free + 1);
    cooking::CallMovie("UpdateMixIngredientName", 1, slot);
    cooking::CallMovie("UpdateItemCount", 0);
    SendCellStates();
    SendDoneState();
}

// Undoes Choose for the current mix slot: the stock or the working funds get back what was taken.
// The list entry is found by its row pointer, which Choose copied from the same list.
void INGTarget::Remove()
{
    Entry* slot = mCurrentMixSlot >= 0 && mCurrentMixSlot < kMixSlots ? &mMix[mCurrentMixSlot] : nullptr;
    Entry* listed = nullptr;
    for (s32 i = 0; slot && slot->row && i < kListSize && !listed; ++i)
        if (mList[i].row == slot->row)
            listed = &mList[i];
    if (!slot || !slot->row || slot->count == 0 || !listed) {
        cooking::PlaySound(kSoundError);
        return;
    }
    // Read before the slot is cleared below, because the refund still needs it.
    const s32 price = ing::Price(slot->row);
    // Choose fills a slot with exactly mMultiplier, so one removal brings it to 0 and the slot is
    // then cleared.
    slot->count -= slot->count < mMultiplier ? slot->count : mMultiplier;
    if (price == 0)
        listed->count += mMultiplier;
    mFunds += price * s32(mMultiplier);
    // The count on show changes only when the current cell holds this ingredient. The test needs
    // slot->row, so it comes before the slot is cleared.
    if (CurrentCellEntry() && CurrentCellEntry()->row == slot->row)
        cooking::CallMovie("UpdateItemCount", 0);
    if (slot->count == 0) {
        *slot = Entry{};
        Bind(ing::kMixShapes[mCurrentMixSlot], kBlankIcon);
        char number[12];
        std::snprintf(number, sizeof number, "%d", mCurrentMixSlot + 1);
        cooking::CallMovie("UpdateMixIngredientName", 1, number);
    }
    SendCellStates();
    SendDoneState();
}

// Writes the dish to the object the screen was opened for. All that can refuse is tested first, so
// on false no attribute has been changed. Payment is left to EndScreen.
bool INGTarget::Cook()
{
    const u8* food = FindMixFood();
    WorldObjectImpl* object = gObjectModule ? gObjectModule->GetObjectById(s32(s16(mObjectId))) : nullptr;
    // An object with fewer attributes than the food's last value cannot take the dish.
    if (!food || !object || object->GetAttributeCount() <= kFoodValueAttributes[6])
        return false;
    object->SetAttribute(kFoodAttribute, ing::RowId(food));
    // The effects below are added to what the attributes hold, so these are zeroed first to keep
    // values of an earlier dish out of the sums.
    for (s32 attribute : {0, 1, 2, 3, 7, 8, 9, 10, 12})
        object->SetAttribute(attribute, 0);
    for (const Entry& slot : mMix) {
        if (!slot.row)
            continue;
        // Effects add up over the slots: 3 from one ingredient and 4 from another give 7. The
        // slot's count plays no part, so a group meal gives the same values as a single portion.
        for (s32 e = 0; e < IngredientDataTables::kEffects; ++e) {
            const s32 value = IngredientDataTables::GetIngredientEffect(slot.row, e);
            if (value != 0)
                object->SetAttribute(kEffectAttributes[e], s16(object->GetAttribute(kEffectAttributes[e]) + value));
        }
    }
    for (s32 v = 0; v < IngredientDataTables::kFoodValues; ++v)
        object->SetAttribute(kFoodValueAttributes[v], IngredientDataTables::GetFoodValue(food, v));
    return true;
}

// Ends the screen once, as cooked or cancelled. A confirmed mix that Cook refuses ends as
// cancelled and costs nothing.
void INGTarget::EndScreen(bool confirmed)
{
    // The screen stays until the in-game state hears "ingame": a second confirmation must not cook and pay
    // again.
    if (mEnded)
        return;
    mEnded = true;
    const bool cooked = confirmed && Cook();
    if (cooked && mInventory) {
        for (s32 i = 0; i < kListSize && mList[i].row; ++i) {
            if (ing::Price(mList[i].row) != 0)
                continue;
            const InventoryItem* item = ing::OwnedItem(mInventory, ing::RowId(mList[i].row));
            // The list holds what is left after the choices and the inventory still holds the full
            // count, so the difference was used: 5 in the inventory and 3 in the list remove 2.
            if (item && s32(item->GetCount()) > s32(mList[i].count))
                mInventory->RemoveById(item->GetId(), s32(item->GetCount()) - s32(mList[i].count));
        }
        // Charged to the funds as they are now and not to mFunds, which was read when the screen
        // opened and would lose any change made since.
        if (gWorldGlobals)
            gWorldGlobals->SetFunds(ing::CurrentFunds() - TotalCost());
    }
    // Set before the flow request, so the result is in place when the game state changes.
    gModalScreenResult = cooked ? ing::kResultCooked : ing::kResultCancelled;
    UIRequestFlowChange("ingame");
}

// mExitAsked alone is not enough: the question counts as up only while the dialog screen still
// holds this record.
bool INGTarget::ExitAsked() const
{
    const UIDialogScreen* screen = UIDialogScreen::Get();
    return mExitAsked && screen && screen->Holds(&mDialog);
}

// Takes the record back from the dialog screen, but only if the screen holds this one, so another
// dialog is left alone.
void INGTarget::WithdrawDialog()
{
    if (UIDialogScreen* screen = UIDialogScreen::Get())
        if (screen->Holds(&mDialog))
            screen->Forget(&mDialog);
    mDialog.open = 0;
    mExitAsked = false;
}

void INGTarget::AskExit()
{
    // The record is the help's too: a box still up keeps it as it is.
    if (mDialog.IsOpen() || ExitAsked())
        return;
    // The fields are all set again because the help uses the same record and may have left its own
    // texts, choices and callbacks in it.
    mExitAsked = true;
    mDialog.number_of_selections = 2;
    mDialog.preselection = 0;
    mDialog.continueType = 0;
    mDialog.autoCloseEnabled = 0;
    mDialog.selectButtonMode = 0;
    mDialog.titleText = RefWString();
    mDialog.bodyText = RefWString(cooking::PDAText("fc_exit_prompt").c_str());
    mDialog.selectionText[0] = RefWString(cooking::UIText("yes").c_str());
    mDialog.selectionText[1] = RefWString(cooking::UIText("no").c_str());
    mDialog.selectionText[2] = RefWString();
    // The answering players are given as bits: 1 for player 0 and 2 for player 1.
    mDialog.answeringPlayers = mPlayer == 0 ? 1 : 2;
    mDialog.selectionCallback.Bind(this, &INGTarget::OnExitConfirm);
    mDialog.shownCallback.Bind(static_cast<UIDialogData*>(&mDialog), &UIDialogData::OnShown);
    mDialog.DialogClosedCallback.Bind(static_cast<UIDialogData*>(&mDialog), &UIDialogData::OnClosed);
    mDialog.ShowDialog();
}

// Selection 0 is "yes", the first text set in AskExit; any other answer returns to the cooking
// screen. The flag is cleared either way, so help and a new question are possible again.
void INGTarget::OnExitConfirm(s32 selection)
{
    mExitAsked = false;
    if (selection == 0)
        EndScreen(false);
}

// Shows the help page that mHelpPage names: 0 the summary, 1 the full text. OnHelpDialogClosed
// moves from one to the other.
void INGTarget::ShowHelp()
{
    if (mHelpPage > 1)
        mHelpPage = 0;
    // The exit question uses the same record: no help over it.
    if (ExitAsked())
        return;
    if (mHelpPage == 0)
        mDialog.Show(s32(mPlayer), "fc_help_title", "fc_help_summary_body", this, 0, "ok");
    else
        mDialog.Show(s32(mPlayer), "fc_help_title", "fc_help_body", this, 0, nullptr);
}

void INGTarget::OnHelpDialogClosed(s32)
{
    // Closing the summary makes the page 1 and asks for help again through SetVariable, which also
    // restarts the idle time. Closing the second page makes it 2, so the help starts over at 0
    // next time.
    ++mHelpPage;
    if (mHelpPage < 2)
        SetVariable("ING_ShowHelp", "1");
    else
        mHelpPage = 0;
}

char* INGTarget::GetVariable(const char* name)
{
    if (!name)
        return nullptr;
    // A leading player digit is skipped, so "1ING_exists" and "ING_exists" get the same answer.
    const char* bare = name[0] == '0' || name[0] == '1' ? name + 1 : name;
    if (std::strcmp(bare, "ING_exists") == 0)
        return cooking::Answer("loaded", ing::kAnswerBytes);
    if (std::strcmp(bare, "ING_GetTabCount1") == 0)
        return cooking::Answer("3", ing::kAnswerBytes);
    if (std::strcmp(bare, "ING_GetTabCount2") == 0)
        return cooking::Answer("7", ing::kAnswerBytes);
    // Other names get an empty text rather than null.
    return cooking::Answer("", ing::kAnswerBytes);
}

// The slot counts from 0 and is not checked here; GetLocalizable tests the range first. In group
// mode the price stays that of one portion, followed by " x " and the multiplier.
std::u16string INGTarget::MixName(s32 slot) const
{
    const Entry& mix = mMix[slot];
    if (!mix.row || mix.count == 0)
        return {};
    u32 length = 0;
    const u8* units = IngredientDataTables::Instance()->GetIngredientName(mix.row, &length);
    std::u16string text = cooking::FromUnits(units, length) + u" " + cooking::Money(ing::Price(mix.row));
    if (mMode == 2)
        text += u" x " + cooking::Number(s32(mMultiplier));
    return text;
}

// Answers the texts in two groups: the tab, the button, the total and the mix need no chosen cell
// and come first; the rest describe the current cell and are null without one.
char16_t* INGTarget::GetLocalizable(const char* name)
{
    if (!name)
        return nullptr;
    const char* bare = name[0] == '0' || name[0] == '1' ? name + 1 : name;
    const IngredientDataTables* tables = IngredientDataTables::Instance();
    const Entry* cell = CurrentCellEntry();
    u32 length = 0;
    if (std::strcmp(bare, "ING_TabName") == 0) {
        if (mCurrentTab >= u32(kTabCount) || !mTabs[mCurrentTab].type)
            return nullptr;
        const u8* units = tables->GetTypeName(mTabs[mCurrentTab].type, &length);
        return cooking::AnswerWide(cooking::FromUnits(units, length));
    }
    if (std::strcmp(bare, "ING_Done") == 0)
        return cooking::AnswerWide(cooking::PDAText("fc_done"));
    if (std::strcmp(bare, "ING_TotalCost") == 0) {
        s32 filled = 0;
        const s32 total = TotalCost(&filled);
        // Decided by the filled slots and not by the total, so a mix of owned ingredients shows a
        // total of 0 while an empty mix shows nothing.
        if (filled == 0)
            return nullptr;
        return cooking::AnswerWide(cooking::PDAText("fc_total") + u" " + cooking::Money(total));
    }
    if (const s32 slot = ing::NumberAfter(bare, "ING_MixIngName"); slot >= 1 && slot <= kMixSlots) {
        const std::u16string text = MixName(slot - 1);
        return text.empty() ? nullptr : cooking::AnswerWide(text);
    }
    if (!cell || !cell->row)
        return nullptr;
    const s32 price = ing::Price(cell->row);
    if (std::strcmp(bare, "ING_IngName") == 0) {
        const u8* units = tables->GetIngredientName(cell->row, &length);
        return cooking::AnswerWide(cooking::FromUnits(units, length));
    }
    if (std::strcmp(bare, "ING_IngDescription") == 0) {
        const u8* units = tables->GetIngredientDescription(cell->row, &length);
        return cooking::AnswerWide(cooking::FromUnits(units, length));
    }
    if (std::strcmp(bare, "ING_IngCost") == 0) {
        if (price == 0)
            return nullptr;
        const s32 cost = price * s32(mMultiplier);
        std::u16string text = cooking::Money(cost);
        // The colour tag in front marks a cost above the working funds. An ingredient refused for
        // another reason, such as being in the mix already, keeps the plain colour.
        if (!IsSelectable(*cell) && cost > mFunds)
            text = u"<COLOR_FFFF0000>" + text;
        return cooking::AnswerWide(text);
    }
    if (std::strcmp(bare, "ING_IngCount") == 0)
        return price == 0 ? cooking::AnswerWide(cooking::Number(s32(cell->count))) : nullptr;
    if (std::strcmp(bare, "ING_PriceLabel") == 0)
        return price != 0 ? cooking::AnswerWide(cooking::PDAText("fc_price")) : nullptr;
    for (const ing::Modifier& modifier : ing::kModifiers) {
        if (std::strcmp(bare, modifier.name) == 0)
            return cooking::AnswerWide(cooking::UIText(modifier.label));
        if (std::strcmp(bare, modifier.value) == 0)
            return cooking::AnswerWide(
                cooking::Number(IngredientDataTables::GetIngredientEffect(cell->row, modifier.effect)));
    }
    return nullptr;
}

// Takes the movie's events. Each call restarts the idle time, even one with an unknown name, so
// the screen times out only when the movie sends nothing.
void INGTarget::SetVariable(const char* name, const char* value)
{
    mIdleTimer = kIdleSeconds;
    if (!name)
        return;
    s32 number = 0;
    const bool parsed = cooking::ParseInt(value, &number);
    if (std::strcmp(name, "ING_CurrTab") == 0) {
        if (parsed)
            mCurrentTab = u32(number);
        for (s32 t = 0; t < kTabCount; ++t)
            Bind(ing::kTabShapes[t], IngredientDataTables::GetTypeIcon(mTabs[t].type, u32(t) == mCurrentTab));
        FillPage();
    } else if (std::strcmp(name, "ING_TabsReady") == 0) {
        for (s32 t = 0; t < kTabCount; ++t)
            Bind(ing::kTabShapes[t], IngredientDataTables::GetTypeIcon(mTabs[t].type, false));
    } else if (std::strcmp(name, "ING_CurrCell") == 0) {
        if (parsed)
            mCurrentCell = number - 1;
        const Entry* cell = CurrentCellEntry();
        Bind(ing::kLargeIconShape, cell ? IngredientDataTables::GetIngredientLargeIcon(cell->row) : kBlankIcon);
    } else if (std::strcmp(name, "ING_CurrMixIng") == 0) {
        if (parsed)
            mCurrentMixSlot = number - 1;
    } else if (std::strcmp(name, "ING_SelectIng") == 0) {
        Choose();
    } else if (std::strcmp(name, "ING_UnselectIng") == 0) {
        Remove();
    } else if (std::strcmp(name, "ING_ScreenReady") == 0) {
        SendCellStates();
    } else if (std::strcmp(name, "ING_ShowHelp") == 0) {
        ShowHelp();
    } else if (std::strcmp(name, "ING_ShowRecipes") == 0) {
        // Only noted here; Update creates the book on its next run, outside the movie's call. A
        // request that is already waiting, such as a close, is not overwritten.
        if (mPendingBookAction == kBookNone)
            mPendingBookAction = kBookOpen;
    } else if (std::strcmp(name, "ING_EndDialog") == 0) {
        // A value that is not a number is ignored. Any number but 0 confirms and cooks; 0 asks
        // before leaving.
        if (!parsed)
            return;
        if (number != 0)
            EndScreen(true);
        else
            AskExit();
    }
}

// Counts down the idle time and carries out the waiting book request. The countdown stands still
// while the recipe book is open and stops for good once the screen has ended.
void INGTarget::Update()
{
    if (!mRecipeBook && !mEnded) {
        mIdleTimer -= EFrameClock::sFrameTime;
        if (mIdleTimer <= 0.0f) {
            // The dialog goes first, so that no exit question stays up for a screen that is
            // already ending. The timeout counts as a cancel: nothing is cooked or paid.
            WithdrawDialog();
            EndScreen(false);
        }
    }
    if (mPendingBookAction == kBookOpen) {
        // make_unique builds the new book before the assignment deletes the old one. Without this
        // reset two books would exist at the same time.
        mRecipeBook.reset();
        mRecipeBook = std::make_unique<RCPTarget>(this, mPlayer);
        mPendingBookAction = kBookNone;
    } else if (mPendingBookAction == kBookClose) {
        mRecipeBook.reset();
        mPendingBookAction = kBookNone;
    }
}
