// The handheld's inventory application: its life, names, shared helpers and dialogs (see invtarget.h). The
// inventory's cells are in invitems.cpp, the shop in invshop.cpp, the tools in invtools.cpp.
#include "pdainventory/invtarget.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "buildbuy/catalogentry.h"
#include "household/inventory.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "graphics/e_texture.h"
#include "resource/e_resourcesets.h"
#include "pdainventory/invshared.h"
#include "registry/gameoptions.h"
#include "registry/gameregistry.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/worldmanager.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/framework/dialogs/dialoganswers.h"
#include "ui/framework/dispatch/uitokens.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui/framework/targets/ui3dviewregistry.h"

using namespace invshared;

namespace {

// Runs one player's inventory screen: the constructor registers names, sounds and update hooks,
// finds the family's inventory and fills the shop or catalogue, and the destructor undoes what
// would outlast the screen. In between, the movie drives it by name through SetVariable,
// GetVariable and GetLocalizable, which strip the player digit, handle the common names and pass
// the rest to the shop methods. Tab, cell and the live screen are static and kept per player. The
// helpers sort, price and describe objects, and the dialogs share a single record that each caller
// fills before ShowDialog.
constexpr PDAScreen::NameSpec kAlwaysNames[] = {
    {"INV_exists", PDAScreen::kGet, 1},           {"INV_current_tab", PDAScreen::kGet, 1},
    {"INV_current_cell", PDAScreen::kGet, 1},     {"INV_object_info_ready", PDAScreen::kGet, 1},
    {"INV_inventory_count", PDAScreen::kGet, 1},  {"INV_inventory_ready", PDAScreen::kGet, 1},
    {"INV_select_exitreset", PDAScreen::kGet, 1}, {"INV_back_exitreset", PDAScreen::kGet, 1},
    {"INV_exit_place_mode", PDAScreen::kGet, 1},  {"INV_tab_count", PDAScreen::kGet, 1},
    {"INV_SHP_helpmode", PDAScreen::kGet, 1},
    {"INV_current_tab", PDAScreen::kSet, 1},      {"INV_current_cell", PDAScreen::kSet, 1},
    {"INV_prepare_object_info", PDAScreen::kSet, 1}, {"INV_remove_object_info", PDAScreen::kSet, 1},
    {"INV_item_selected", PDAScreen::kSet, 1},    {"INV_sell_one_item", PDAScreen::kSet, 1},
    {"INV_sell_all_items", PDAScreen::kSet, 1},   {"INV_grab_mode", PDAScreen::kSet, 1},
    {"INV_current_panel", PDAScreen::kSet, 1},    {"INV_next_tab", PDAScreen::kSet, 1},
    {"INV_prev_tab", PDAScreen::kSet, 1},         {"INV_close", PDAScreen::kSet, 1},
    {"INV_SHP_current_category", PDAScreen::kSet, 1},
    {"INV_object_name", PDAScreen::kText, 1},     {"INV_object_description", PDAScreen::kText, 1},
};
// Registered in shop mode only. An entry with a number format stands for as many names as its last
// value says: the 9 colours match the digits 0 to 8 that ShopAnswer accepts.
constexpr PDAScreen::NameSpec kShopNames[] = {
    {"INV_SHP_item_count", PDAScreen::kGet, 1},       {"INV_SHP_current_cell", PDAScreen::kGet, 1},
    {"INV_SHP_resources_ready", PDAScreen::kGet, 1},  {"INV_SHP_object_info_ready", PDAScreen::kGet, 1},
    {"INV_SHP_can_purchase", PDAScreen::kGet, 1},     {"INV_SHP_is_tab_enabled", PDAScreen::kGet, 1},
    {"INV_SHP_shptab_to_invtab", PDAScreen::kGet, 1}, {"INV_SHP_can_color", PDAScreen::kGet, 1},
    {"INV_SHP_color%d", PDAScreen::kGet, 9},          {"INV_SHP_default_color", PDAScreen::kGet, 1},
    {"INV_SHP_is_pack", PDAScreen::kGet, 1},          {"INV_SHP_category_count", PDAScreen::kGet, 1},
    {"INV_SHP_category_%d", PDAScreen::kGet, INVTarget::kShopCategoryNames},
    {"INV_SHP_query_tab", PDAScreen::kSet, 1},        {"INV_SHP_current_cell", PDAScreen::kSet, 1},
    {"INV_SHP_prepare_object_info", PDAScreen::kSet, 1}, {"INV_SHP_remove_object_info", PDAScreen::kSet, 1},
    {"INV_SHP_item_selected", PDAScreen::kSet, 1},    {"INV_SHP_next_tab", PDAScreen::kSet, 1},
    {"INV_SHP_prev_tab", PDAScreen::kSet, 1},         {"INV_SHP_select_color", PDAScreen::kSet, 1},
    {"INV_SHP_object_name", PDAScreen::kText, 1},     {"INV_SHP_object_description", PDAScreen::kText, 1},
};
// Has to equal the number of names in kAlwaysNames: 11 gets, 13 sets and 2 texts. Adding a name
// there means raising this as well, since the name buffers are sized by it.
constexpr s32 kAlwaysCount = 26;
// Counts expanded names: 11 single gets and 9 colours make 12 + 8, followed by the category names,
// 8 sets and 2 texts.
constexpr s32 kShopCount = 12 + 8 + INVTarget::kShopCategoryNames + 8 + 2;
// One block for each player, so that two open screens do not share name storage.
char sAlwaysNames[2][kAlwaysCount][PDAScreen::kNameBytes];
char sShopNames[2][kShopCount][PDAScreen::kNameBytes];

// Several names deliberately resolve to one id, such as the sub-panel, tab-changed and open-info
// sounds, so replacing a sound may need more than one entry changed.
constexpr PDAScreen::SoundName kSounds[] = {
    {"INV_UI_PDA_BROWSE_SAMPLE", 0x6A7A1517},     {"INV_UI_ERROR_SAMPLE", 0x3804219F},
    {"INV_UI_OPEN_SUB_SAMPLE", 0x649E20F6},       {"INV_UI_OUT_OF_BOUNDS_SAMPLE", 0x6E2778B7},
    {"INV_UI_OPEN_SAMPLE", 0xCD34ABDC},           {"INV_UI_PDA_SELECT_SAMPLE", 0x5D5565E8},
    {"INV_UI_GRAB_SAMPLE", 0x66DEDE72},           {"INV_UI_CLOSE_SAMPLE", 0x76D81C2A},
    {"INV_UI_ROTATE_OBJECT_SAMPLE", 0x735AADB9},  {"INV_UI_BROWSE_KBD_SAMPLE", 0xCB2FA7CD},
    {"INV_UI_MONEY_DOWN_SAMPLE", 0x87FA0F12},     {"INV_UI_MONEY_UP_SAMPLE", 0x75F2DD8E},
    {"INV_SHP_TAB_CHANGED_SAMPLE", 0x649E20F6},   {"INV_SHP_SELECTION_CHANGED_SAMPLE", 0x0064AC15},
    {"INV_SHP_SELECT_ITEM_SAMPLE", 0x374BDCEA},   {"INV_SHP_OPEN_INFO_PANEL_SAMPLE", 0x649E20F6},
    {"INV_SHP_CLOSE_INFO_PANEL_SAMPLE", 0x76D81C2A}, {"INV_SHP_ERROR_SAMPLE", 0x6E2778B7},
    {"INV_SHP_CHANGE_PANEL_SAMPLE", 0xCD34ABDC},
};

// Registered without the player digit: the screen made first owns them.
constexpr const char* kSharedTexts[] = {"INV_SHP_budget", "INV_motive_text", "INV_SHP_motive_text"};
// GetVariable compares against its own copy of this text, so the two must be changed together.
constexpr const char* kSharedDisplayInfo = "INV_BLD_display_info";

// Indexed by the rating number that CatalogEntry::GetRating takes, so the order is fixed. The
// words are text keys looked up through UIString, not text for display.
constexpr const char* kMotiveNames[CatalogEntry::kRatings] = {"hunger", "comfort", "hygiene", "bladder", "energy",
                                                              "fun",    "room",    "cooking", "tech",    "logic",
                                                              "body",   "creative", "charm",  "study"};
// Register and Unregister must use the same name for a player, which is why both take it from
// here.
constexpr const char* k3DViews[2] = {"0Inv3DObj", "1Inv3DObj"};

// The function flags that pick a buy category, by category 0..8.
constexpr u16 kCategoryFlags[9] = {64, 256, 32, 8, 4, 128, 2, 1, 16};

// The stand-by answer when no hook is set: true if the registry exists and lists at least one
// localisation shader.
bool DefaultLocalisationList()
{
    u32 count = 0;
    return gGameRegistry && gGameRegistry->GetLocalizationShaders(&count) && count > 0;
}

} // namespace

// One icon for each warning level from 0 to 3, used with the same level as the body text in
// ShowFireCodeDialog.
const u32 INVTarget::kFireCodeIcons[4] = {0x10C404FC, 0x89CD5546, 0xFECA65D0, 0x60AEF073};
// Rising shares of the fire code, one for each level. The last equals the 1.0 that the destructor
// compares usage with.
const f32 INVTarget::kFireCodeThresholds[4] = {0.8f, 0.9f, 0.97f, 1.0f};
const u32 INVTarget::kExitResetTypes[6] = {0x22776551, 0xF7D7F0DE, 0x8F8B678F, 0xEA5FFDD5, 0xE55ACEC2, 0xE81B14C3};

// Static, and not reset by the constructor, so a player's tab and cell carry over from one opening
// of the screen to the next.
u32 INVTarget::sCurrentTab[2] = {0, 0};
u32 INVTarget::sCurrentCell[2] = {0, 0};
INVTarget* INVTarget::sLive[2] = {nullptr, nullptr};
INVTarget::LocalisationListHook INVTarget::sLocalisationHook = nullptr;
INVTarget::PendingFireHook INVTarget::sPendingFireHook = nullptr;

// Passing null brings back DefaultLocalisationList.
void INVTarget::SetLocalisationListHook(LocalisationListHook hook) { sLocalisationHook = hook; }
// Passing null is allowed and means that no one is told when the screen closes over the fire code.
void INVTarget::SetPendingFireHook(PendingFireHook hook) { sPendingFireHook = hook; }

namespace {
// Every heap is compacted and the epoch advanced before anything else is set up.
const char* StartOfLife()
{
    // Called while the arguments of the base constructor are worked out, so it runs before
    // PDAScreen and before any member of this class is set up.
    PDAApplication::ConsolidateHeaps();
    return kName;
}
} // namespace

INVTarget::INVTarget(s32 player) : PDAScreen(StartOfLife(), player, kApplicationId)
{
    // Makes the screen findable through FindLive. A later screen of the same player would take
    // over the slot.
    sLive[Player()] = this;
    // Remembered so that the destructor can tell whether the limit was crossed while this screen
    // was open.
    mFireCodeAtOpen = FireCodeUsage();
    // The update runs before the movie's, the render after it.
    RegisterUpdate(kUpdatePriority);
    RegisterRender(kRenderPriority);
    RegisterNames();
    // Decided once here from the player's own mode variable. ShopAnswer and ShopText give empty
    // answers without it.
    mShop = UIDB::GetInt(Player() == 1 ? "INV_ModeP2" : "INV_Mode") == 1;
    if (mShop) {
        RegisterPlayerNames(kShopNames, std::size(kShopNames), sShopNames[Player()]);
        // The offer has to be built before the tab is drawn, because DrawShopTab reads the page
        // list.
        BuildOffer(true);
        DrawShopTab();
    } else if (CatalogueMode()) {
        BuildOffer(false);
    }
    RegisterSounds(kSounds, std::size(kSounds));
    // Blanks the count text of all cells, so numbers left by an earlier screen do not show up.
    for (u32 i = 0; i < kCells; ++i)
        SetCountText(i, Player(), u"");
    // Without a neighbourhood or a current family no inventory is assigned here, which is why the
    // purchase methods test mInventory for null.
    if (gNeighborhood)
        if (Family* family = gNeighborhood->GetFamilyByNumber(gGameFlowFlags.currentFamily))
            mInventory = family->GetInventory();
    mFunds = Funds();
    SetCatalogueWord(kBrowsing);
    mTabCount = kTabs;
    for (InventoryItem*& cell : mCells)
        cell = nullptr;
    mMenu.Bind(this, Player());
}

INVTarget::~INVTarget()
{
    // A layer still pushed goes with the screen, or the player's pad would stay claimed.
    PopGrabModeFilter();
    if (gWorldManager)
        gWorldManager->RebuildRoomsAndWorth();
    // Drops by group what RegisterView registered under kName, so no preview stays behind even if
    // RemoveView was not called.
    if (UI3DViewRegistry* views = UI3DViewRegistry::Get())
        views->UnregisterGroup(kName);
    SetCatalogueWord(0);
    const f32 usage = FireCodeUsage();
    // Reported only when this session crossed the limit and the last warning was given: opening at
    // 0.95 and closing at 1.02 qualifies, opening at 1.0 does not.
    if (mFireCodeAtOpen < 1.0f && usage >= 1.0f && mFireCodeWarned[3] && sPendingFireHook)
        sPendingFireHook(Player(), 1);
    // The slot is cleared only if it still points here, so closing an old screen does not hide a
    // newer one of the same player.
    if (sLive[Player()] == this)
        sLive[Player()] = nullptr;
}

void INVTarget::Update() { mMenu.Update(); }

void INVTarget::Render(ERenderDevice*) {}

INVTarget* INVTarget::FindLive(const void* user)
{
    // The pointer is compared and not followed, so a caller may pass one whose screen is already
    // gone and get null back.
    for (INVTarget* live : sLive)
        if (live && live == user)
            return live;
    return nullptr;
}

void INVTarget::RegisterNames()
{
    // These names exist in each mode, while the constructor adds the shop names only for the shop.
    RegisterPlayerNames(kAlwaysNames, std::size(kAlwaysNames), sAlwaysNames[Player()]);
    for (const char* text : kSharedTexts)
        RegisterLocalizable(text);
    RegisterGet(kSharedDisplayInfo);
}

// Without game options both switches count as off. FreeItems lets a purchase through whatever the
// funds are.
bool INVTarget::CatalogueMode() { return gGameOptions && gGameOptions->enable_object_catalog != 0; }
bool INVTarget::FreeItems() { return gGameOptions && gGameOptions->enable_free_items != 0; }

// ---- Dispatch ----

void INVTarget::SetVariable(const char* fullName, const char* value)
{
    if (!fullName)
        return;
    // From here on names are compared without the player digit, so one set of branches serves both
    // players.
    const char* name = UIDialogAnswers::StripDigit(fullName);
    const s32 n = ReadInt(value);
    if (Is(name, "INV_current_tab")) {
        SetTab(n);
    } else if (Is(name, "INV_next_tab")) {
        // SetTab is handed the plain neighbour, which can lie outside the tabs: going back from
        // tab 0 passes -1.
        SetTab(s32(sCurrentTab[Player()]) + 1);
    } else if (Is(name, "INV_prev_tab")) {
        SetTab(s32(sCurrentTab[Player()]) - 1);
    } else if (Is(name, "INV_current_cell")) {
        sCurrentCell[Player()] = u32(n);
    } else if (Is(name, "INV_remove_object_info") || Is(name, "INV_SHP_remove_object_info")) {
        // Shop and inventory share one ready flag, so removing the info of either clears it for
        // both.
        mObjectInfoReady = 0;
    } else if (Is(name, "INV_prepare_object_info")) {
        PrepareItemInfo();
    } else if (Is(name, "INV_item_selected")) {
        SelectItem();
    } else if (Is(name, "INV_sell_one_item")) {
        Sell(n, false);
    } else if (Is(name, "INV_sell_all_items")) {
        Sell(n, true);
    } else if (Is(name, "INV_grab_mode")) {
        // Tabs 0 and 2 start the grab tool and tab 1 the wall tool; on another tab the request
        // does nothing.
        if (sCurrentTab[Player()] == 0 || sCurrentTab[Player()] == 2)
            StartGrabTool();
        else if (sCurrentTab[Player()] == 1)
            StartWallTool(nullptr, 1);
    } else if (Is(name, "INV_SHP_current_category")) {
        SelectShopCategory(n);
    } else if (Is(name, "INV_SHP_next_tab") || Is(name, "INV_SHP_prev_tab")) {
        StepShopTab(Is(name, "INV_SHP_next_tab") ? 1 : -1);
    } else if (Is(name, "INV_SHP_current_cell")) {
        mShopCell = u8(n);
    } else if (Is(name, "INV_SHP_prepare_object_info")) {
        PrepareShopInfo();
    } else if (Is(name, "INV_SHP_item_selected")) {
        // The shop's selection buys at once; Purchase makes its own checks, so it does not matter
        // whether can_purchase was asked before.
        Purchase();
    } else if (Is(name, "INV_SHP_select_color")) {
        SelectShopColour(n);
    }
    // "INV_current_panel", "INV_close" and "INV_SHP_query_tab" are accepted and change nothing.
}

char* INVTarget::GetVariable(const char* fullName)
{
    if (!fullName)
        return UIDialogAnswers::Text("", 1);
    const char* name = UIDialogAnswers::StripDigit(fullName);
    // The size passed to Text counts the terminator: 7 for "loaded", and 1 for the empty answer
    // above.
    if (Is(name, "INV_exists"))
        return UIDialogAnswers::Text("loaded", sizeof "loaded");
    if (Is(name, "INV_tab_count"))
        return UIDialogAnswers::Number(s32(mTabCount));
    if (Is(name, "INV_inventory_ready") || Is(name, "INV_SHP_resources_ready"))
        return UIDialogAnswers::Number(1);
    if (Is(name, "INV_object_info_ready") || Is(name, "INV_SHP_object_info_ready"))
        return UIDialogAnswers::Number(mObjectInfoReady ? 1 : 0);
    if (Is(name, "INV_exit_place_mode")) {
        // Reading clears the flag, so the movie sees a 1 a single time for each exit from place
        // mode. A second reader would get 0.
        const u32 was = mExitPlaceMode;
        mExitPlaceMode = 0;
        return UIDialogAnswers::Number(was ? 1 : 0);
    }
    if (Is(name, "INV_BLD_display_info"))
        return UIDialogAnswers::Number(mToolActive ? 1 : 0);
    if (Is(name, "INV_current_tab"))
        return UIDialogAnswers::Number(s32(sCurrentTab[Player()]));
    if (Is(name, "INV_current_cell"))
        return UIDialogAnswers::Number(s32(sCurrentCell[Player()]));
    if (Is(name, "INV_inventory_count"))
        return UIDialogAnswers::Number(s32(mCellCount));
    if (Is(name, "INV_select_exitreset"))
        return UIDialogAnswers::Number(ExitResetOnSelect() ? 1 : 0);
    if (Is(name, "INV_back_exitreset"))
        return UIDialogAnswers::Number(0);
    if (Is(name, "INV_SHP_is_pack")) {
        // Despite the shop prefix this looks at the current inventory item, not at the shop cell.
        // An empty cell answers 0.
        const InventoryItem* item = CurrentItem();
        return UIDialogAnswers::Number(item && IsPack(*item) ? 1 : 0);
    }
    if (Is(name, "INV_SHP_helpmode")) {
        const InventoryItem* item = CurrentItem();
        // The item category is checked before the subtype, since subtypes have a meaning for build
        // items only. An empty cell counts as no door and so answers 1.
        const bool doorOrWindow = item && item->GetCategory() == Inventory::kCategoryIngredient &&
                                  item->GetSubtype() == kDoorOrWindow;
        return UIDialogAnswers::Number(doorOrWindow ? 0 : 1);
    }
    // Names not handled above go to the shop, which answers with an empty string when the screen
    // is not in shop mode or the name is unknown.
    const std::string shop = ShopAnswer(name);
    return UIDialogAnswers::Text(shop.c_str(), u32(shop.size() + 1));
}

char16_t* INVTarget::GetLocalizable(const char* fullName)
{
    if (!fullName)
        return UILocalizableAnswer(u"");
    const char* name = UIDialogAnswers::StripDigit(fullName);
    std::u16string text;
    if (Is(name, "INV_SHP_budget")) {
        text = MoneyText(Funds(), false);
        // Asking for the budget also stores the text in the UI database under the player's own
        // key, so this query has a side effect.
        UIDB::SetString(Player() == 1 ? "dovrelinsP2" : "dovrelins", text.c_str());
    } else if (Is(name, "INV_object_name")) {
        text = ItemName(CurrentItem());
    } else if (Is(name, "INV_object_description")) {
        text = ItemDescription(CurrentItem());
    } else if (Is(name, "INV_motive_text")) {
        text = ItemMotiveText(CurrentItem());
    } else {
        text = ShopText(name);
    }
    // Cut to leave one unit for the terminator within kTextUnits.
    return UILocalizableAnswer(text.substr(0, kTextUnits - 1).c_str());
}

// ---- Shared helpers ----

u32 INVTarget::CategoryOf(const ObjectType* type)
{
    // Group members are skipped so that they do not appear as items of their own.
    if (!type || type->IsGroupMember())
        return kNoCategory;
    const ObjectDefinition& definition = type->GetDefinition();
    // The build category wins over the function flags: 1 is a door, 2 a window, and other non-zero
    // values keep the object out of the shop altogether.
    const s16 build = definition.Field16(kWordBuildCategory);
    if (build == 1)
        return kDoors;
    if (build == 2)
        return kWindows;
    if (build != 0)
        return kNoCategory;
    // The flags must equal an entry exactly, not just contain it. A value of 32 gives category 2,
    // while 320, which is 64 and 256 together, matches nothing and the object is not offered.
    const u16 flags = u16(definition.Field16(kWordFunctionFlags));
    for (u32 c = 0; c < std::size(kCategoryFlags); ++c)
        if (flags == kCategoryFlags[c])
            return c;
    return flags == 512 ? kSkill : kNoCategory;
}

u32 INVTarget::ObjectThumbnail(ObjectType* type)
{
    CatalogDisplayRecord display;
    // The record is read only if GetDisplayRecord succeeded. A missing type, a missing record and
    // an image id of 0 all end in the default thumbnail.
    u32 id = type && CatalogEntry::GetDisplayRecord(type, &display) ? display.imageId : 0;
    if (id == 0)
        id = kDefaultThumbnail;
    const LocalisationListHook loaded = sLocalisationHook ? sLocalisationHook : &DefaultLocalisationList;
    // The hook is consulted only for the one id that has a localised replacement.
    if (id == kLocalisedThumbnailFrom && loaded())
        id = kLocalisedThumbnailTo;
    return id;
}

s32 INVTarget::ObjectPrice(const ObjectType* type) { return type ? type->GetDefinition().Field16(Objd::kPrice) : 0; }

s32 INVTarget::SaleValue(s32 price, s32 units) { return CatalogEntry::SaleValue(price, units); }

s32 INVTarget::PackSaleValue(s32 price, s32 units)
{
    if (price == 0 || units == 0)
        return 0;
    // The price is for a pack. The value of one unit is cut to a whole number and raised to at
    // least 1 before multiplying: at 5 a unit, 3.75 becomes 3, and 4 units bring 12.
    const s32 each = s32(f32(price) / f32(kPackUnits) * 0.75f);
    return (each < 1 ? 1 : each) * units;
}

s32 INVTarget::FirstRating(const ObjectType* type, s32* value)
{
    if (!type)
        return -1;
    CatalogEntry entry;
    entry.kind = CatalogEntry::kObject;
    // The entry's field is not const, so the cast is needed just to read ratings.
    entry.type = const_cast<ObjectType*>(type);
    for (s32 n = 0; n < CatalogEntry::kRatings; ++n) {
        const s32 rating = entry.GetRating(n);
        // The first rating above zero wins, so the order of kMotiveNames decides which motive
        // stands for an object with several. If none is found, value is left untouched.
        if (rating > 0) {
            if (value)
                *value = rating;
            return n;
        }
    }
    return -1;
}

std::u16string INVTarget::MotiveText(const ObjectType* type)
{
    s32 value = 0;
    const s32 n = FirstRating(type, &value);
    // Also covers a null type, for which FirstRating gives -1, so the type can be used freely
    // below.
    if (n < 0)
        return std::u16string();
    std::u16string name = UIString(kMotiveNames[n]);
    if (name.empty())
        return name;
    // Objects with function flags of exactly 256 show the motive without its number. Others get
    // both: "Comfort" with 6 reads "Comfort: 6".
    if (u16(type->GetDefinition().Field16(kWordFunctionFlags)) == 256)
        return name;
    return name + u": " + Decimal(value);
}

std::u16string INVTarget::MoneyText(s32 value, bool shop) const
{
    char16_t text[kUIMoneyUnits] = {};
    UIFormatMoney(value, text, kUIMoneyUnits, 1);
    std::u16string out = text;
    // A price above the present funds is put in a warning colour by a tag in front. Sale values
    // and the budget itself are passed with shop false and stay plain.
    if (shop && value > Funds())
        out = u"<COLOR_FF803030>" + out;
    return out;
}

void INVTarget::ClearObjectInfo()
{
    // The fields are blanked before new ones are written, since an object without a motive would
    // otherwise show that of the object before.
    const bool p2 = Player() == 1;
    UIDB::SetString(p2 ? "Object_ValueP2" : "Object_Value", u"");
    UIDB::SetString(p2 ? "Motive_NameP2" : "Motive_Name", u"");
    UIDB::SetString(p2 ? "Motive_ValueP2" : "Motive_Value", u"");
    RemoveView();
}

void INVTarget::RemoveView()
{
    // The flag is cleared only after a successful Unregister, so a failed attempt is tried again
    // at the next call.
    if (mView3DShown)
        if (UI3DViewRegistry* views = UI3DViewRegistry::Get())
            if (views->Unregister(k3DViews[Player()]))
                mView3DShown = 0;
}

u32 INVTarget::ShowObjectInfo(ObjectType* type, s32 count, bool shop, u8 colour)
{
    ClearObjectInfo();
    const bool p2 = Player() == 1;
    const s32 price = ObjectPrice(type);
    UIDB::SetString(p2 ? "Object_ValueP2" : "Object_Value",
                    MoneyText(shop ? price : SaleValue(price, count), shop).c_str());
    s32 value = 0;
    const s32 n = FirstRating(type, &value);
    if (n >= 0) {
        UIDB::SetString(p2 ? "Motive_NameP2" : "Motive_Name", UIString(kMotiveNames[n]).c_str());
        UIDB::SetString(p2 ? "Motive_ValueP2" : "Motive_Value", Decimal(value).c_str());
    }
    // The view's result becomes the ready state, so an object that has no preview counts as not
    // ready although its price and motive are already set.
    return RegisterView(type, colour);
}

u32 INVTarget::RegisterView(ObjectType* type, u8 colour)
{
    CatalogDisplayRecord display;
    // The list count is tested before viewParams is read. Returning here leaves an older view in
    // place, so callers clear it themselves, as ShowObjectInfo does beforehand and CanColor does
    // afterwards.
    if (!type || !CatalogEntry::GetDisplayRecord(type, &display) || display.listCount == 0 ||
        display.viewParams[0] == 0)
        return 0;
    UI3DViewRegistry* views = UI3DViewRegistry::Get();
    if (!views)
        return 0;
    mView3DShown = views->Register(k3DViews[Player()], display.viewParams[0], display.viewParams[1],
                                   display.viewParams[2], kName, colour) ? 1 : 0;
    return mView3DShown;
}

u32 INVTarget::ShowRecordInfo(s32 price, s32 count, bool shop)
{
    ClearObjectInfo();
    UIDB::SetString(Player() == 1 ? "Object_ValueP2" : "Object_Value",
                    MoneyText(shop ? price : PackSaleValue(price, count), shop).c_str());
    // No preview is involved, so the info is ready as soon as the price is stored.
    return 1;
}

// ---- Dialogs ----

void INVTarget::ShowDialog(u32 iconId)
{
    // The record is reused, so texts beyond the current choices are emptied: after a yes/no
    // dialog, a one-button dialog would still carry "no". Callers must therefore set
    // number_of_selections first.
    for (s32 i = mDialog.number_of_selections; i < UIDialogData::kMaxSelections; ++i)
        mDialog.selectionText[i] = RefWString();
    mDialog.name = "";
    mDialog.iconId = iconId;
    // The record keeps its reference to the icon until it is filled again or goes: a dialog that waits for
    // the screen still finds its icon.
    if (mDialog.icon)
        mDialog.icon->Release();
    ERShader* icon = static_cast<ERShader*>(gShaderSet.Get(iconId));
    // Each step allows for a missing shader, stage or texture, and the icon size then becomes 0.
    const ERTexture* stage = icon ? icon->GetStageTexture(0) : nullptr;
    const ETexture* pixels = stage ? stage->GetPlatformTexture() : nullptr;
    mDialog.icon = icon;
    mDialog.iconWidth = pixels ? s16(pixels->GetDesc().width) : 0;
    mDialog.iconHeight = pixels ? s16(pixels->GetDesc().height) : 0;
    mDialog.closedCallbackEnabled = 0;
    mDialog.DialogClosedCallback.Bind(&mDialog, &UIDialogData::OnClosed);
    ++mDialogsShown;
    mDialog.ShowDialog();
}

void INVTarget::ShowFireCodeDialog(u32 level)
{
    // The level indexes a table of four icons, so larger values are dropped here.
    if (level > 3)
        return;
    char body[24];
    // Levels count from 0 and text keys from 1: level 0 asks for "firecode_text_1". The longest
    // key, with its terminator, takes 16 of the 24 bytes.
    std::snprintf(body, sizeof body, "firecode_text_%u", level + 1);
    mDialog.number_of_selections = 1;
    mDialog.autoCloseEnabled = 1;
    if (gGameRegistry) {
        gGameRegistry->GetUIString(mDialog.titleText, "firecode_dialog_title");
        gGameRegistry->GetUIString(mDialog.bodyText, body);
        gGameRegistry->GetUIString(mDialog.selectionText[0], "ok");
    }
    // The time-out stays on: a dialog that times out places the item too.
    mDialog.selectionCallback.Bind(this, &INVTarget::OnFireCodeSelection);
    mDialog.shownCallback.Bind(this, &INVTarget::OnFireCodeDialogShown);
    ShowDialog(kFireCodeIcons[level]);
}

// The choice is ignored because the dialog has a single button; reaching this point is enough to
// place the item.
void INVTarget::OnFireCodeSelection(s32) { PlaceSelectedItem(); }

void INVTarget::ShowInventoryFullDialog(u32 source)
{
    // Source 2 picks the shop's wording, other values the inventory's.
    const bool shop = source == 2;
    mDialog.number_of_selections = 1;
    mDialog.autoCloseEnabled = 1;
    if (gGameRegistry) {
        gGameRegistry->GetUIString(mDialog.titleText, shop ? "inv_full_dlg_title_shp" : "inv_full_dlg_title_inv");
        gGameRegistry->GetUIString(mDialog.bodyText, shop ? "inv_full_dlg_text_shp" : "inv_full_dlg_text_inv");
        gGameRegistry->GetUIString(mDialog.selectionText[0], "ok");
    }
    // Bound again to the record's own handlers, because the shared record may still hold the fire
    // code callback, and dismissing this dialog would then place an item.
    mDialog.selectionCallback.Bind(&mDialog, &UIDialogData::OnSelection);
    mDialog.shownCallback.Bind(&mDialog, &UIDialogData::OnShown);
    ShowDialog(kInventoryFullIcon);
}

void INVTarget::ShowRefusedDialog()
{
    mDialog.number_of_selections = 2;
    // Auto-close is off, unlike in the other dialogs, because the question about deleting needs a
    // real answer.
    mDialog.autoCloseEnabled = 0;
    if (gGameRegistry) {
        gGameRegistry->GetPDAString(mDialog.titleText, "inv_add_reject_delete_title");
        gGameRegistry->GetPDAString(mDialog.bodyText, "inv_add_reject_delete_query");
        // The order matters: the handler gets the choice by position, with "yes" as entry 0 and
        // "no" as entry 1.
        gGameRegistry->GetUIString(mDialog.selectionText[0], "yes");
        gGameRegistry->GetUIString(mDialog.selectionText[1], "no");
    }
    mDialog.selectionCallback.Bind(this, &INVTarget::OnRejectDialogSelection);
    mDialog.shownCallback.Bind(this, &INVTarget::OnRejectDialogShown);
    ShowDialog(kInventoryFullIcon);
}
