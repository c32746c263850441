// The build and buy catalogue: browsing, its texts and pictures (see pcttarget.h). The tools it starts and
// what their results do are in pcttools.cpp.
#include "buildbuy/pcttarget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "buildbuy/bbhtarget.h"
#include "buildbuy/catalogrecords.h"
#include "hud/h2dtarget.h"
#include "hudmenu/hudmenucontroller.h"
#include "lot/lotlevel.h"
#include "lot/walls.h"
#include "registry/gameoptions.h"
#include "registry/gameregistry.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"
#include "ui/base/uiframework.h"
#include "ui/framework/dialogs/dialoganswers.h"
#include "ui/framework/dispatch/uitokens.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui/framework/targets/ui3dviewregistry.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "simulator/world/unlockregistry.h"

namespace pct {

// Runs the catalogue as a set of answers to its screen: SetVariable takes cell, tab, scroll and
// button requests, GetVariable and GetLocalizable report the state, and pictures go out through
// the registries. SelectTab rebuilds mEntries; the selected entry follows from mScrollColumn and
// mCurrentCell together, so a change of either must end in ShowCurrentCell. Accepting an item only
// asks the screen to hide, and the tool starts in OnVisibleChanged when the screen reports back.
// Constructor and destructor pair up the shared state: live pointer, button filters, record tables
// and registrations.
constexpr const char* kName = "PCTTarget";

// Names registered with the handler lists and registries live as long as the program: the lists keep the
// pointers.
const char* const kIcons[PCTTarget::kCells] = {"PCT_Icon0", "PCT_Icon1", "PCT_Icon2", "PCT_Icon3",
                                               "PCT_Icon4", "PCT_Icon5", "PCT_Icon6", "PCT_Icon7",
                                               "PCT_Icon8", "PCT_Icon9", "PCT_Icon10", "PCT_Icon11"};
const char* const kOverlays[PCTTarget::kCells] = {
    "PCT_Overlay0", "PCT_Overlay1", "PCT_Overlay2", "PCT_Overlay3", "PCT_Overlay4",  "PCT_Overlay5",
    "PCT_Overlay6", "PCT_Overlay7", "PCT_Overlay8", "PCT_Overlay9", "PCT_Overlay10", "PCT_Overlay11"};
const char* const kOldIcons[6] = {"PCT_OldIcon0", "PCT_OldIcon1", "PCT_OldIcon2",
                                  "PCT_OldIcon3", "PCT_OldIcon4", "PCT_OldIcon5"};
const char* const kTabIcons[PCTTarget::kTabIcons] = {"PCT_TabIcon0", "PCT_TabIcon1", "PCT_TabIcon2", "PCT_TabIcon3",
                                                     "PCT_TabIcon4", "PCT_TabIcon5", "PCT_TabIcon6", "PCT_TabIcon7",
                                                     "PCT_TabIcon8", "PCT_TabIcon9"};
const char* const kMotiveIcons[PCTTarget::kTopRatings] = {"PCT_MotiveIcon0", "PCT_MotiveIcon1", "PCT_MotiveIcon2"};
const char* const kLockedNames[PCTTarget::kCells] = {
    "PCT_GetItemLocked0", "PCT_GetItemLocked1", "PCT_GetItemLocked2",  "PCT_GetItemLocked3",
    "PCT_GetItemLocked4", "PCT_GetItemLocked5", "PCT_GetItemLocked6",  "PCT_GetItemLocked7",
    "PCT_GetItemLocked8", "PCT_GetItemLocked9", "PCT_GetItemLocked10", "PCT_GetItemLocked11"};
constexpr const char* kMoneyIconName = "PCT_MoneyIcon";
constexpr const char* kDisplay2D = "PCT_ObjDisp2D";
constexpr const char* kDisplay3D = "PCT_ObjDisp3D";

const char* const kGetNames[] = {"PCT_exists",        "PCT_GetTabCount",   "PCT_GetItemCount", "PCT_RotateItems",
                                 "PCT_ShowObjDisp2D", "PCT_ShowObjDisp3D", "PCT_ShowArrowL",   "PCT_ShowArrowR",
                                 "PCT_ShowDesc",      "PCT_CanAffordObject", "PCT_CancelEnabled", "PCT_CatalogMode"};
const char* const kSetNames[] = {"PCT_CurrCell", "PCT_Scroll",   "PCT_CurrTab",       "PCT_TabsReady", "PCT_Cancel",
                                 "PCT_ShowHelp", "PCT_Accept",   "PCT_EnterToolMode", "PCT_SetVisible"};
const char* const kTextNames[] = {"PCT_TabName",      "PCT_ObjName",      "PCT_ObjCost",      "PCT_ObjDescription",
                                  "PCT_MotiveValue0", "PCT_MotiveValue1", "PCT_MotiveValue2", "PCT_Money",
                                  "PCT_Points",       "PCT_PlaceButton"};

struct SoundName {
    const char* name;
    u32         id;
};
const SoundName kSounds[] = {{"PCT_SndTabChanged", 0x649E20F6}, {"PCT_SndBrowse", 0x6A7A1517},
                             {"PCT_SndError", 0x3804219F},      {"PCT_SndSelect", 0x5D5565E8},
                             {"PCT_SndCancel", 0x76D81C2A},     {"PCT_SndScroll", 0x93914889}};

constexpr u32 kTextUnits = 4096;
constexpr s32 kFlagRatingValue = 99;


// Sixteen bytes hold the longest 32-bit number, -2147483648, with its terminator.
char* Number(s32 value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return UIDialogAnswers::Text(text, u32(std::strlen(text) + 1));
}

// False for null or for text that does not begin with a number; the output then keeps its value.
// Text after the number is ignored, so 3x reads as 3.
bool ReadNumber(const char* value, s32* out) { return value && std::sscanf(value, "%d", out) == 1; }

void Bind(const char* name, u32 image)
{
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get())
        shaders->RegisterById(name, image, kName, 0);
}

char16_t* Answer(const std::u16string& text)
{
    // Cuts to 4095 units, which leaves one of the 4096 for the terminator.
    std::u16string cut = text.substr(0, kTextUnits - 1);
    return UILocalizableAnswer(cut.c_str());
}

// Null, not an empty text, when the registry is missing or the key yields nothing; GetLocalizable
// passes that null on.
char16_t* AnswerKey(const char* key, bool pda)
{
    if (!gGameRegistry)
        return nullptr;
    RefWString text;
    if (pda)
        gGameRegistry->GetPDAString(text, key);
    else
        gGameRegistry->GetUIString(text, key);
    if (text.Length() == 0)
        return nullptr;
    return Answer(text.CStr());
}

std::u16string Money(s32 amount)
{
    char16_t text[kUITextUnits] = {};
    UIFormatMoney(amount, text, kUITextUnits, 0);
    return text;
}

std::u16string Decimal(s32 value)
{
    char16_t text[32] = {};
    UIFormatNumber(value, text);
    return text;
}

} // namespace pct

const u32 PCTTarget::kRatingIcons[CatalogEntry::kRatings] = {
    0x80E49746, 0x73FA9736, 0x37F1D2C4, 0xDC5505E4, 0x43427F9B, 0xC9C631D1, 0xFCA321FC,
    0xBE9F08EE, 0x9D7B45AA, 0x47869E5D, 0xED7E661F, 0xCA8DFC9B, 0xE899BC58, 0xEE2FDFE6,
};

PCTTarget*                   PCTTarget::sLive = nullptr;
PCTTarget::EventHook         PCTTarget::sEventHook = nullptr;
PCTTarget::CatalogPlayerHook PCTTarget::sCatalogPlayerHook = nullptr;

// Turns an untyped pointer back into the catalogue only while that very object is live. A stale or
// null pointer gives null without being dereferenced.
PCTTarget* PCTTarget::FindLive(const void* user)
{
    return user && user == sLive ? sLive : nullptr;
}

void PCTTarget::SetEventHook(EventHook hook) { sEventHook = hook; }
void PCTTarget::SetCatalogPlayerHook(CatalogPlayerHook hook) { sCatalogPlayerHook = hook; }

PCTTarget::PCTTarget(s32 mode, u32 player) : UITarget(pct::kName), mPlayer(player), mMode(mode)
{
    sLive = this;
    mDialog.autoCloseEnabled = 1;
    mDialog.answeringPlayers = UIDialogData::kEitherPlayer;
    mMenuController = HUDMenuController::ForPlayer(s32(player));
    if (mMenuController)
        mMenuController->Back();
    if (gGameRegistry)
        gGameRegistry->Leave().catalogOpen = kCatalogOpen;

    RegisterUpdate(kUpdatePriority);
    RegisterRender(kRenderPriority);
    mHud = new BBHTarget(player);
    // The handles are kept for the destructor to pop. The second player's filter is pushed only in
    // a two-player game, and the destructor skips a handle of 0.
    mFilterHandle[0] = UIButtonFilter::PushClaimAll(0, pct::kName);
    if (gGameFlowFlags.twoPlayer)
        mFilterHandle[1] = UIButtonFilter::PushClaimAll(1, pct::kName);

    // Held for the catalogue's whole life, because building a tab reads the tables again and
    // entries name their records by position.
    CatalogRecordTables::AcquireDiscTables();
    if (gObjectDatabase) {
        // The type pointers are collected once, in database order. Object tabs then filter this
        // list instead of walking the database again.
        mAllTypes.reserve(gObjectDatabase->GetTypeCount());
        for (ObjectType* type = gObjectDatabase->GetNextType(nullptr); type; type = gObjectDatabase->GetNextType(type))
            mAllTypes.push_back(type);
    }

    for (const char* name : pct::kGetNames)
        RegisterGet(name);
    for (const char* name : pct::kLockedNames)
        RegisterGet(name);
    for (const char* name : pct::kSetNames)
        RegisterSet(name);
    for (const char* name : pct::kTextNames)
        RegisterLocalizable(name);
    // The cell pictures get a blank image before the screen is loaded; RefreshCells later binds
    // the real ones to the same names.
    for (u32 c = 0; c < kCells; ++c) {
        pct::Bind(pct::kIcons[c], kBlankImage);
        pct::Bind(pct::kOverlays[c], kBlankImage);
    }
    for (const char* name : pct::kOldIcons)
        pct::Bind(name, kBlankImage);
    for (const char* name : pct::kTabIcons)
        pct::Bind(name, kBlankImage);
    for (const char* name : pct::kMotiveIcons)
        pct::Bind(name, kBlankImage);
    pct::Bind(pct::kMoneyIconName, kBlankImage);
    if (UISoundRegistry* sounds = UISoundRegistry::Get())
        for (const pct::SoundName& sound : pct::kSounds)
            sounds->Register(sound.name, sound.id, pct::kName);

    // Modes 0 and 2 share the buy tabs, but mode 2 leaves browsing as soon as PCT_TabsReady
    // arrives.
    if (mode == 1) {
        mTabs = CatalogTabs::kBuild;
        mTabCount = CatalogTabs::kBuildCount;
    } else if (mode == 0 || mode == 2) {
        mTabs = CatalogTabs::kBuy;
        mTabCount = CatalogTabs::kBuyCount;
    }
    // A tab's text key doubles as the name of a picture, here the selected form of its icon.
    for (u32 t = 0; t < mTabCount; ++t)
        pct::Bind(mTabs[t].nameKey, mTabs[t].selectedIcon);

    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreen, player);

    // Without a neighborhood or family there is no unlock record, and object entries are then
    // neither locked nor new.
    Family* family = gNeighborhood ? gNeighborhood->GetFamilyByNumber(1) : nullptr;
    mUnlocks = family ? family->GetTable() : nullptr;

    // Limits already passed when the catalogue opens are marked as warned. The full limit is
    // tested inside the high one, so the full mark is not set here without the other.
    const f32 usage = gGameRegistry ? gGameRegistry->GetFireCodeUsage(1) : 0.0f;
    if (usage > kWarnHigh) {
        mWarnedHigh = 1;
        if (usage > kWarnFull)
            mWarnedFull = 1;
    }
    if (gGameFlowFlags.twoPlayer && sCatalogPlayerHook)
        sCatalogPlayerHook(s32(player));
}

PCTTarget::~PCTTarget()
{
    // Another catalogue may have taken the pointer since, so it is cleared only when it still
    // names this one.
    if (sLive == this)
        sLive = nullptr;
    UnregisterAll();
    // One call per registry is enough, since the names were registered with kName as their group.
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get())
        shaders->UnregisterGroup(pct::kName);
    if (UI3DViewRegistry* views = UI3DViewRegistry::Get())
        views->UnregisterGroup(pct::kName);
    if (UISoundRegistry* sounds = UISoundRegistry::Get())
        sounds->UnregisterGroup(pct::kName);
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreen);
    // Entries refer to records by position, so they go before the tables are released.
    mAllTypes.clear();
    mEntries.clear();
    CatalogRecordTables::ReleaseDiscTables();
    delete mHud;
    mHud = nullptr;
    for (u32 p = 0; p < 2; ++p)
        if (mFilterHandle[p])
            UIButtonFilter::Pop(p, mFilterHandle[p]);
    if (gGameRegistry)
        gGameRegistry->Leave().catalogOpen = 0;
    // The new marks come off only on closing. An entry already looked at therefore keeps its
    // overlay when its tab is rebuilt during the same visit.
    if (mUnlocks)
        for (u16 index : mSeenNew)
            mUnlocks->SetNew(CatalogEntry::kUnlockKind, index, 0);
    // The use is read again, so a house that is no longer above the limit when the catalogue
    // closes raises nothing.
    if (mOverFull && gH2DTarget && gGameRegistry && gGameRegistry->GetFireCodeUsage(1) > kWarnFull)
        gH2DTarget->firePending = 1;
    // Here -1 takes the place of a player number. Unlike the call in the constructor, this one is
    // made with one player too.
    if (sCatalogPlayerHook)
        sCatalogPlayerHook(-1);
}

// ---- Variables ----

char* PCTTarget::GetVariable(const char* name)
{
    using pct::Number;
    if (!name)
        return UIDialogAnswers::Text("", 1);
    const CatalogTab* tab = CurrentTab();
    // Rounded up to whole columns: 13 entries make (13 + 5) / 6 = 3.
    const u32 columns = u32((mEntries.size() + kColumnCells - 1) / kColumnCells);
    if (std::strcmp(name, "PCT_exists") == 0)
        return UIDialogAnswers::Text("loaded", sizeof "loaded");
    if (std::strcmp(name, "PCT_GetTabCount") == 0)
        return Number(s32(mTabCount));
    if (std::strcmp(name, "PCT_GetItemCount") == 0)
        return Number(s32(mEntries.size()));
    if (std::strcmp(name, "PCT_RotateItems") == 0)
        return tab ? Number(tab->kind == CatalogEntry::kWallpaper ? 3 : 0) : UIDialogAnswers::Text("", 1);
    if (std::strcmp(name, "PCT_ShowObjDisp2D") == 0)
        return Number(mShow2D ? 1 : 0);
    if (std::strcmp(name, "PCT_ShowObjDisp3D") == 0)
        return Number(mShow3D ? 1 : 0);
    if (std::strcmp(name, "PCT_ShowArrowL") == 0)
        return Number(columns > 2 && mScrollColumn > 0 ? 1 : 0);
    // The test for more than two columns must come first, because columns - 2 is unsigned and
    // would wrap. With 5 columns the right arrow shows at scroll columns 0 to 2.
    if (std::strcmp(name, "PCT_ShowArrowR") == 0)
        return Number(columns > 2 && mScrollColumn < columns - 2 ? 1 : 0);
    // Wall, wallpaper and floor tabs answer 0, as their entries have no description. Without a tab
    // the answer is 1.
    if (std::strcmp(name, "PCT_ShowDesc") == 0)
        return Number(tab && tab->kind >= CatalogEntry::kWall && tab->kind <= CatalogEntry::kFloor ? 0 : 1);
    if (std::strcmp(name, "PCT_CanAffordObject") == 0)
        return Number(mCanAfford ? 1 : 0);
    if (std::strcmp(name, "PCT_CancelEnabled") == 0) {
        // Asking changes state: once this is set, SetVariable ignores cell, scroll, tab, help,
        // accept and tool requests.
        mClosing = 1;
        return Number(CancelBlocked() ? 0 : 1);
    }
    if (std::strcmp(name, "PCT_CatalogMode") == 0)
        return Number(mMode == 1 ? 1 : 0);
    for (u32 c = 0; c < kCells; ++c) {
        if (std::strcmp(name, pct::kLockedNames[c]) == 0) {
            // The names belong to places on the screen, so the scroll offset is needed to find the
            // entry. A cell past the end of the list answers 0.
            const u32 at = mScrollColumn * kColumnCells + c;
            return Number(at < mEntries.size() && mEntries[at].locked ? 1 : 0);
        }
    }
    return UIDialogAnswers::Text("", 1);
}

// Button handlers send their moves through the same text path as the screen, so the closing test
// and the wrap rules in SetVariable hold for both.
void PCTTarget::SetOwn(const char* name, s32 value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetVariable(name, text);
}

void PCTTarget::SetVariable(const char* name, const char* value)
{
    if (!name)
        return;
    s32 number = 0;
    const bool isNumber = pct::ReadNumber(value, &number);
    if (std::strcmp(name, "PCT_CurrCell") == 0) {
        if (mClosing || !isNumber)
            return;
        // Wraps around the twelve cells: -1 selects cell 11 and 12 selects cell 0. The chosen cell
        // may be empty; SelectedEntry is then null and ShowCurrentCell clears the details.
        mCurrentCell = u32(number < 0 ? s32(kCells) - 1 : number > s32(kCells) - 1 ? 0 : number);
        ShowCurrentCell();
    } else if (std::strcmp(name, "PCT_Scroll") == 0) {
        if (!mClosing && isNumber)
            Scroll(number);
    } else if (std::strcmp(name, "PCT_CurrTab") == 0) {
        // Without tabs there is no tab to take the value modulo: the request is ignored.
        if (mClosing || !isNumber || mTabCount == 0)
            return;
        // A negative number selects the last tab, and the remainder handles the other end: with
        // nine tabs, 9 becomes 0.
        if (number < 0)
            number = s32(mTabCount) - 1;
        mCurrentTab = u32(number) % mTabCount;
        SelectTab();
    } else if (std::strcmp(name, "PCT_TabsReady") == 0) {
        // Mode 2 has no browsing, so its placement starts at once. In the other modes the tab
        // icons are blanked until SelectTab binds them.
        if (mMode == 2) {
            StartSinglePlacement();
            return;
        }
        for (const char* icon : pct::kTabIcons)
            pct::Bind(icon, kBlankImage);
    } else if (std::strcmp(name, "PCT_Cancel") == 0 || std::strcmp(name, "PCT_CANCEL_BUTTON") == 0) {
        mClosing = 1;
        if (!CancelBlocked())
            UIRequestFlowChange("Pause");
    } else if (std::strcmp(name, "PCT_ShowHelp") == 0) {
        if (!mClosing)
            ShowHelp();
    } else if (std::strcmp(name, "PCT_Accept") == 0 || std::strcmp(name, "PCT_ACCEPT_BUTTON") == 0) {
        if (!mClosing && !Accept())
            UIPlaySound(kSoundError);
    } else if (std::strcmp(name, "PCT_EnterToolMode") == 0 || std::strcmp(name, "PCT_SQUARE_BUTTON") == 0) {
        if (!mClosing && !EnterToolMode())
            UIPlaySound(kSoundError);
    } else if (std::strcmp(name, "PCT_SetVisible") == 0) {
        // This name and the two callbacks below all end in OnVisibleChanged, which starts the tool
        // once the screen is hidden.
        if (isNumber)
            OnVisibleChanged(number != 0 ? 1 : 0);
    } else if (std::strcmp(name, "PCT_HideCallback") == 0) {
        OnVisibleChanged(0);
    } else if (std::strcmp(name, "PCT_ShowCallback") == 0) {
        OnVisibleChanged(1);
    } else if (std::strcmp(name, "PCT_PAGE_LEFT") == 0) {
        if (mTabCount)
            SetOwn("PCT_CurrTab", mCurrentTab == 0 ? s32(mTabCount) - 1 : s32(mCurrentTab) - 1);
    } else if (std::strcmp(name, "PCT_PAGE_RIGHT") == 0) {
        if (mTabCount)
            SetOwn("PCT_CurrTab", mCurrentTab + 1 >= mTabCount ? 0 : s32(mCurrentTab) + 1);
    } else if (std::strcmp(name, "PCT_DPAD_LEFT") == 0) {
        // Left and right move by a column of six cells. Cell 7 goes to 1; cell 3 is already in the
        // left column, so a scroll is requested and the cell number stays.
        if (s32(mCurrentCell) - 6 >= 0)
            SetOwn("PCT_CurrCell", s32(mCurrentCell) - 6);
        else
            SetOwn("PCT_Scroll", 1);
    } else if (std::strcmp(name, "PCT_DPAD_RIGHT") == 0) {
        if (mCurrentCell + 6 <= kCells - 1)
            SetOwn("PCT_CurrCell", s32(mCurrentCell) + 6);
        else
            SetOwn("PCT_Scroll", 3);
    } else if (std::strcmp(name, "PCT_DPAD_UP") == 0) {
        // Unsigned: cell 0 minus one leaves its group of six.
        const u32 up = mCurrentCell - 1;
        // From cell 7, up gives 6 in the same column. From cell 6 it would give 5 in the other
        // column, so 2 is sent instead, which Scroll ignores, as it does 4.
        if (up / kColumnCells == mCurrentCell / kColumnCells)
            SetOwn("PCT_CurrCell", s32(up));
        else
            SetOwn("PCT_Scroll", 2);
    } else if (std::strcmp(name, "PCT_DPAD_DOWN") == 0) {
        const u32 down = mCurrentCell + 1;
        // Cells 5 and 11 are the lowest of their columns: 6 / 6 and 12 / 6 differ from 5 / 6 and
        // 11 / 6, so the selection stays put.
        if (down / kColumnCells == mCurrentCell / kColumnCells)
            SetOwn("PCT_CurrCell", s32(down));
        else
            SetOwn("PCT_Scroll", 4);
    }
}

// Null means there is no text for the name. An empty description is still answered as a text.
char16_t* PCTTarget::GetLocalizable(const char* name)
{
    if (!name)
        return nullptr;
    const CatalogTab* tab = CurrentTab();
    const CatalogEntry* entry = SelectedEntry();
    const bool selectorNames = gGameOptions && gGameOptions->show_selector_names != 0;
    if (std::strcmp(name, "PCT_TabName") == 0)
        return tab ? pct::AnswerKey(tab->nameKey, true) : nullptr;
    if (std::strcmp(name, "PCT_ObjName") == 0) {
        if (!entry)
            return nullptr;
        if (selectorNames && entry->kind == CatalogEntry::kObject) {
            const char* selector = entry->type ? entry->type->GetName() : nullptr;
            if (!selector || !*selector)
                return nullptr;
            std::u16string text;
            // Each byte goes through u8 first, so that codes above 127 are not sign-extended when
            // widened.
            for (const char* c = selector; *c; ++c)
                text.push_back(char16_t(u8(*c)));
            return pct::Answer(text);
        }
        std::u16string text = entry->GetName();
        if (selectorNames && (entry->kind == CatalogEntry::kWallpaper || entry->kind == CatalogEntry::kFloor))
            text += u" " + pct::Decimal(entry->index);
        return text.empty() ? nullptr : pct::Answer(text);
    }
    if (std::strcmp(name, "PCT_ObjCost") == 0) {
        if (!entry)
            return nullptr;
        // Answering the cost also hands the price to the HUD, so both show the same figure for the
        // entry.
        if (mHud)
            mHud->SetPrice(entry->GetPrice());
        return pct::Answer(pct::Money(entry->GetPrice()));
    }
    if (std::strcmp(name, "PCT_ObjDescription") == 0) {
        if (!entry)
            return nullptr;
        if (entry->locked && entry->kind == CatalogEntry::kObject) {
            // The definition holds the cost in hundreds: a field of 25 is shown as 2500. An entry
            // without a type shows 0.
            const s32 points = entry->type ? entry->type->GetDefinition().Field16(Objd::kUnlockCost) * 100 : 0;
            const std::u16string red = u"<COLOR_FFFF0000>" + pct::Money(points);
            // Stored before the message is fetched. In the other order the database would still
            // hold the amount of the entry asked for earlier at that moment.
            UIDB::SetString("unlock_aspiration_points", red.c_str());
            return pct::AnswerKey("cat_locked_msg", true);
        }
        return pct::Answer(entry->GetDescription());
    }
    if (std::strncmp(name, "PCT_MotiveValue", 15) == 0) {
        // The slot number is parsed from the end of the name. A missing number or one outside the
        // three slots gives null before it can be used as an array index.
        s32 slot = -1;
        if (std::sscanf(name, "PCT_MotiveValue%d", &slot) != 1 || slot < 0 || slot >= s32(kTopRatings))
            return nullptr;
        // Flag ratings, numbers 7 and up, have an icon but no number, since the 99 kept for them
        // only serves the ordering.
        if (mTopRatingValue[slot] == 0 || mTopRatingIndex[slot] >= CatalogEntry::kValueRatings)
            return nullptr;
        return pct::Answer(pct::Decimal(mTopRatingValue[slot]));
    }
    if (std::strcmp(name, "PCT_Money") == 0) {
        const char16_t* money = UIDB::GetString("dovrelins");
        return money ? pct::Answer(money) : nullptr;
    }
    if (std::strcmp(name, "PCT_Points") == 0) {
        Family* family = gNeighborhood ? gNeighborhood->GetFamilyByNumber(1) : nullptr;
        return family ? pct::Answer(pct::Money(family->GetAspirationPoints())) : nullptr;
    }
    if (std::strcmp(name, "PCT_PlaceButton") == 0) {
        if (tab && tab->kind == CatalogEntry::kObject)
            return pct::AnswerKey("inv_callout_grab_mode", true);
        if (tab && tab->kind >= CatalogEntry::kWall && tab->kind <= CatalogEntry::kFloor)
            return pct::AnswerKey("inv_callout_tool_mode", true);
        return nullptr;
    }
    return nullptr;
}

void PCTTarget::Update()
{
    if (mMenuController)
        mMenuController->Update();
    if (mHud && mHud->IsVisible())
        mHud->UpdateMoney();
    // At most one warning is shown per update, with the first text taking priority.
    // ShowFireCodeWarning clears the flag it serves; otherwise the same dialog would be requested
    // in every update.
    if (mFireWarning1)
        ShowFireCodeWarning("firecode_text_1");
    else if (mFireWarning2)
        ShowFireCodeWarning("firecode_text_2");
    else if (mFireWarning3)
        ShowFireCodeWarning("firecode_text_3");
}

void PCTTarget::Render(ERenderDevice*)
{
    if (mMenuController)
        mMenuController->Present();
}

void PCTTarget::ClearPendingA() { mDialogOpen = 0; }
void PCTTarget::ClearPendingB() { mDialogOpen = 0; }

// ---- Browsing ----

const CatalogTab* PCTTarget::CurrentTab() const
{
    return mTabs && mCurrentTab < mTabCount ? &mTabs[mCurrentTab] : nullptr;
}

const CatalogEntry* PCTTarget::SelectedEntry() const
{
    // Scroll column 2 and cell 7 give 2 * 6 + 7 = 19. A list of 19 entries or fewer has no such
    // entry, and the answer is null.
    const u32 at = mScrollColumn * kColumnCells + mCurrentCell;
    return at < mEntries.size() ? &mEntries[at] : nullptr;
}

bool PCTTarget::CancelBlocked() const { return mHelpDialog.IsOpen() || mDialogOpen || FireWarningPending(); }

void PCTTarget::SelectTab()
{
    if (mCurrentTab > mTabCount)
        return;
    // The list is replaced before anything is refreshed, because cells and details both read
    // mEntries by position. Pointers taken from SelectedEntry earlier do not survive this.
    mEntries.clear();
    BuildEntries();
    if (mTabCount != 0)
        for (u32 t = 0; t < mTabCount && t < kTabIcons; ++t)
            pct::Bind(pct::kTabIcons[t], t == mCurrentTab ? mTabs[t].selectedIcon : mTabs[t].icon);
    // Back to the start before RefreshCells, or the new tab would open at the scroll position of
    // the old one.
    mScrollColumn = 0;
    RefreshCells();
    mCurrentCell = 0;
    ShowCurrentCell();
}

void PCTTarget::BuildEntries()
{
    const CatalogTab* tab = CurrentTab();
    if (!tab)
        return;
    switch (tab->kind) {
    case CatalogEntry::kObject: BuildObjectEntries(*tab); break;
    case CatalogEntry::kWall: BuildWallEntries(); break;
    case CatalogEntry::kWallpaper: BuildWallpaperEntries(); break;
    case CatalogEntry::kFloor: BuildFloorEntries(); break;
    default: return;
    }
    // The plain wall stays first.
    const auto first = mEntries.begin() + (tab->kind == CatalogEntry::kWall && !mEntries.empty() ? 1 : 0);
    // Both sorts are stable, so entries that compare equal keep the order in which they were
    // built. Any other sort mode leaves the list as it is.
    if (mSortMode == kSortByPrice) {
        std::stable_sort(first, mEntries.end(), CatalogEntry::ByPrice);
    } else if (mSortMode == kSortByName) {
        std::stable_sort(first, mEntries.end(), [](const CatalogEntry& a, const CatalogEntry& b) {
            std::u16string x = a.GetName(), y = b.GetName();
            // An opening quotation mark is dropped from object names, so a quoted name sorts by
            // its first letter. The comparison goes by UTF-16 unit, which puts plain capitals
            // before small letters.
            if (a.kind == CatalogEntry::kObject && !x.empty() && x[0] == u'"')
                x.erase(0, 1);
            if (b.kind == CatalogEntry::kObject && !y.empty() && y[0] == u'"')
                y.erase(0, 1);
            return x < y;
        });
    }
}

void PCTTarget::BuildObjectEntries(const CatalogTab& tab)
{
    for (ObjectType* type : mAllTypes)
        if (CatalogTabs::Holds(tab, type))
            mEntries.push_back(CatalogEntry::ForObject(type, mUnlocks));
}

// Style position s becomes index s + 1, because wall indices count fence styles from 1. With an
// empty fence table the plain wall is still offered.
void PCTTarget::BuildWallEntries()
{
    mEntries.push_back(CatalogEntry::ForWall(CatalogEntry::kPlainWall));
    const u32 styles = CatalogRecordTables::Get()->Count(CatalogRecordTables::kFenceStyles);
    for (u32 s = 0; s < styles; ++s)
        mEntries.push_back(CatalogEntry::ForWall(s32(s) + 1));
}

void PCTTarget::BuildWallpaperEntries()
{
    const CatalogRecordTables* tables = CatalogRecordTables::Get();
    const bool all = gGameOptions && gGameOptions->enable_object_catalog != 0;
    // Counts the offered records only, while p is the place in the table. If record 1 of three is
    // unavailable, the entries get position 0 with index 0 and position 2 with index 1.
    u32 index = 0;
    for (u32 p = 0; p < tables->Count(CatalogRecordTables::kWallpapers); ++p)
        if (all || tables->Wallpaper(p).GetAvailable())
            mEntries.push_back(CatalogEntry::ForWallpaper(p, index++));
}

void PCTTarget::BuildFloorEntries()
{
    const CatalogRecordTables* tables = CatalogRecordTables::Get();
    const bool all = gGameOptions && gGameOptions->enable_object_catalog != 0;
    // The current house's own floor is not offered: its image id is the house's "HouseData" number.
    const LotLevel* level = gGameRegistry ? gGameRegistry->GetLotLevel() : nullptr;
    const u32 houseFloor = gGameRegistry ? gGameRegistry->GetHouseDataValue(level ? level->GetLevelName() : "") : 0;
    for (u32 p = 0; p < tables->Count(CatalogRecordTables::kFloors); ++p) {
        const FloorRecordView floor = tables->Floor(p);
        // Record 0 is left out whatever its available byte says. The debug option overrides all
        // three tests.
        if (!all && (p == 0 || floor.GetImageId() == houseFloor || floor.GetAvailable() == 0))
            continue;
        mEntries.push_back(CatalogEntry::ForFloor(p));
    }
}

void PCTTarget::RefreshCells()
{
    for (u32 c = 0; c < kCells; ++c) {
        const u32 at = mScrollColumn * kColumnCells + c;
        const CatalogEntry* entry = at < mEntries.size() ? &mEntries[at] : nullptr;
        pct::Bind(pct::kIcons[c], entry ? entry->imageId : kBlankImage);
        // A locked entry shows the lock even when it is also new. Cells past the end get the blank
        // picture, which removes what the previous tab or scroll position left there.
        const u32 overlay = entry && entry->locked ? kLockedOverlay : entry && entry->isNew ? kNewOverlay : kBlankImage;
        pct::Bind(pct::kOverlays[c], overlay);
    }
}

// Picks the three highest ratings. A set flag counts as 99, and equal values keep the lower rating
// number first. With rating 2 at 5, rating 4 at 8, flag 9 set and the rest 0, the result is 9, 4,
// 2 with the values 99, 8, 5.
void PCTTarget::ComputeTopRatings(const CatalogEntry* entry)
{
    // Cleared before the early return, so a wall or an empty cell does not keep the ratings of the
    // object selected before.
    for (u32 i = 0; i < kTopRatings; ++i)
        mTopRatingIndex[i] = mTopRatingValue[i] = 0;
    if (!entry || entry->kind != CatalogEntry::kObject)
        return;
    s32 order[CatalogEntry::kRatings];
    s32 value[CatalogEntry::kRatings];
    for (s32 n = 0; n < CatalogEntry::kRatings; ++n) {
        order[n] = n;
        const s32 rating = entry->GetRating(n);
        value[n] = n >= CatalogEntry::kValueRatings ? (rating ? pct::kFlagRatingValue : 0) : rating;
    }
    std::stable_sort(order, order + CatalogEntry::kRatings, [&](s32 a, s32 b) { return value[a] > value[b]; });
    for (u32 i = 0; i < kTopRatings; ++i) {
        mTopRatingIndex[i] = order[i];
        mTopRatingValue[i] = value[order[i]];
    }
}

// Registers a flat picture for walls, wallpapers and floors and a 3D view for objects. It returns
// 0 when nothing could be registered, and ShowCurrentCell then leaves both display flags off.
u32 PCTTarget::ShowObjectDisplay(const CatalogEntry& entry)
{
    if (entry.kind >= CatalogEntry::kWall && entry.kind <= CatalogEntry::kFloor) {
        if (entry.imageId == 0)
            return 0;
        UIShaderRegistry* shaders = UIShaderRegistry::Get();
        return shaders ? shaders->RegisterById(pct::kDisplay2D, entry.imageId, pct::kName, 0) : 0;
    }
    if (entry.kind != CatalogEntry::kObject)
        return 0;
    CatalogDisplayRecord display;
    // An object with no display record, an empty list or a zero first parameter has no 3D view,
    // and no flat picture takes its place.
    if (!CatalogEntry::GetDisplayRecord(entry.type, &display) || display.listCount == 0 || display.viewParams[0] == 0)
        return 0;
    UI3DViewRegistry* views = UI3DViewRegistry::Get();
    return views ? views->Register(pct::kDisplay3D, display.viewParams[0], display.viewParams[1],
                                   display.viewParams[2], pct::kName, 0)
                 : 0;
}

void PCTTarget::ShowCurrentCell()
{
    const CatalogEntry* entry = SelectedEntry();
    // Must run before the icons are bound, because they read the arrays it fills. A rating of 0
    // gets the blank picture.
    ComputeTopRatings(entry);
    for (u32 i = 0; i < kTopRatings; ++i)
        pct::Bind(pct::kMotiveIcons[i], mTopRatingValue[i] != 0 ? kRatingIcons[mTopRatingIndex[i]] : kBlankImage);
    // Both flags start at 0 and at most one is set below. The clean-up further down relies on them
    // to know which display is no longer wanted.
    mShow2D = mShow3D = 0;
    if (entry && ShowObjectDisplay(*entry)) {
        if (entry->kind == CatalogEntry::kObject)
            mShow3D = 1;
        else
            mShow2D = 1;
    }
    pct::Bind(pct::kMoneyIconName, entry ? kMoneyIcon : kBlankImage);
    mCanAfford = CanAffordCurrent();
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    // Drops the display that no longer applies. Moving from a wall to an object would otherwise
    // leave the wall's picture registered, and an empty cell would keep the last entry's view.
    if (!mShow2D && shaders && shaders->Contains(pct::kDisplay2D))
        shaders->Unregister(pct::kDisplay2D);
    UI3DViewRegistry* views = UI3DViewRegistry::Get();
    if (!mShow3D && views && views->Contains(pct::kDisplay3D))
        views->Unregister(pct::kDisplay3D);
    // Each seen index is remembered once, and only from 0 to 65534, so that it fits the 16-bit
    // list. The destructor goes through this list to take the new marks off.
    if (entry && entry->isNew && entry->unlockIndex >= 0 && entry->unlockIndex < 0xFFFF &&
        std::find(mSeenNew.begin(), mSeenNew.end(), u16(entry->unlockIndex)) == mSeenNew.end())
        mSeenNew.push_back(u16(entry->unlockIndex));
    // An empty cell sets the price to 0 instead of keeping that of the last entry.
    mCurrentPrice = entry ? entry->GetPrice() : 0;
}

void PCTTarget::Scroll(s32 direction)
{
    // With 20 entries there are 4 columns. From scroll column 1 and cell 7, a step right tests 13
    // + 6 = 19 against 24 and moves on to column 2. There 19 + 6 = 25 is past the end, and the
    // list stays.
    const s32 columns = s32((mEntries.size() + kColumnCells - 1) / kColumnCells);
    const s32 at = s32(mScrollColumn * kColumnCells + mCurrentCell);
    if (direction == 1) {
        if (at - 6 < 0)
            return;
        --mScrollColumn;
    } else if (direction == 3) {
        if (at + 6 >= columns * 6)
            return;
        ++mScrollColumn;
    } else {
        return;
    }
    // The cell number stays but now stands for another entry, so the pictures and the selected
    // entry's details both need refreshing.
    RefreshCells();
    ShowCurrentCell();
}

u32 PCTTarget::CanAffordCurrent() const
{
    // Tested first, so the free-items option also covers locked entries and empty cells.
    if (gGameOptions && gGameOptions->enable_free_items)
        return 1;
    const CatalogEntry* entry = SelectedEntry();
    if (!entry)
        return 0;
    const s32 funds = gGameRegistry ? gGameRegistry->GetHouseholdFunds() : 0;
    // A price equal to the funds is still affordable. Without a registry the funds count as 0.
    return !entry->locked && entry->GetPrice() <= funds ? 1 : 0;
}

u32 PCTTarget::Accept()
{
    const CatalogEntry* entry = SelectedEntry();
    if (!entry || entry->kind < CatalogEntry::kObject || entry->kind > CatalogEntry::kFloor)
        return 0;
    // Wallpaper and floor keep this 0, so the fire code does not hold them back. Objects, the
    // plain wall and fences are each measured by their own meter.
    f32 usage = 0.0f;
    if (entry->kind == CatalogEntry::kObject)
        usage = gGameRegistry ? gGameRegistry->GetFireCodeUsage(1) : 0.0f;
    else if (entry->kind == CatalogEntry::kWall)
        usage = entry->index == CatalogEntry::kPlainWall ? WallSet::BuildMeter(nullptr) : WallSet::FenceMeter();
    // A use of 0.99 passes, while exactly 1.0 is refused. The flag is set before the hide request
    // because OnVisibleChanged reads it to decide how to start the tool.
    if (usage < 1.0f) {
        mToolWithItem = 1;
        RequestVisible(0);
        return 1;
    }
    mDialog.autoCloseEnabled = 0;
    ShowFireCodeWarning("firecode_text_3");
    UIPlaySound(kSoundError);
    return 0;
}

u32 PCTTarget::EnterToolMode()
{
    const CatalogTab* tab = CurrentTab();
    if (!tab || tab->kind < CatalogEntry::kObject || tab->kind > CatalogEntry::kFloor)
        return 0;
    // Makes OnVisibleChanged start the tool by the tab's kind alone, without the selected entry.
    mToolWithItem = 0;
    RequestVisible(0);
    return 1;
}

void PCTTarget::OnVisibleChanged(u32 flag)
{
    mVisible = flag;
    // Catalogue and HUD take turns on the screen: a nonzero flag hides the HUD and ends here,
    // while zero shows it and goes on to start a tool.
    if (flag) {
        if (mHud)
            mHud->Hide();
        return;
    }
    if (mHud)
        mHud->Show();
    // Accept or EnterToolMode made this choice before asking the screen to hide. The entry is
    // looked up now, not carried over from Accept, so it can be null.
    if (mToolWithItem) {
        StartToolWithItem(SelectedEntry());
    } else if (const CatalogTab* tab = CurrentTab()) {
        StartToolWithoutItem(tab->kind, 0);
    }
}

void PCTTarget::ShowHelp()
{
    const CatalogTab* tab = CurrentTab();
    if (!tab)
        return;
    const char* key = nullptr;
    // While browsing, the mode picks the text. With the catalogue hidden the tab's kind does, and
    // for walls, wallpaper and floors also whether the tool was started with an item.
    if (mVisible)
        key = mMode == 1 ? "cat_build_cat_help" : "cat_buy_help";
    else if (tab->kind == CatalogEntry::kObject)
        key = "cat_grab_help";
    else if (tab->kind >= CatalogEntry::kWall && tab->kind <= CatalogEntry::kFloor)
        key = mToolWithItem ? "cat_build_help" : "cat_removal_help";
    if (key)
        mHelpDialog.ShowByKey(s32(mPlayer), key, nullptr, 0, nullptr);
}

void PCTTarget::RequestVisible(u32 flag)
{
    // This is only a request. mVisible changes later, when SetVariable receives the screen's
    // report.
    const char* const args[1] = {flag ? "1" : "0"};
    UICallRootFunction("PCT_SetVisible", 1, args);
}

void PCTTarget::ShowFireCodeWarning(const char* bodyKey)
{
    // The flag goes down before the dialog is shown, so Update does not ask for the same warning
    // again. A key other than the first two clears the third flag.
    if (std::strcmp(bodyKey, "firecode_text_1") == 0)
        mFireWarning1 = 0;
    else if (std::strcmp(bodyKey, "firecode_text_2") == 0)
        mFireWarning2 = 0;
    else
        mFireWarning3 = 0;
    mDialog.preselection = 0;
    mDialog.number_of_selections = 1;
    if (gGameRegistry) {
        gGameRegistry->GetUIString(mDialog.titleText, "firecode_dialog_title");
        gGameRegistry->GetUIString(mDialog.selectionText[0], "ok");
        gGameRegistry->GetUIString(mDialog.bodyText, bodyKey);
    }
    mDialog.selectionCallback.Bind(this, &PCTTarget::OnFireCodeDialogClosed);
    mDialog.shownCallback.Bind(this, &PCTTarget::ClearPendingA);
    mDialog.DialogClosedCallback.Bind(this, &PCTTarget::ClearPendingB);
    UIPlaySound(kSoundError);
    // Raised before ShowDialog: set afterwards, it would overwrite the 0 of a callback run inside
    // that call, and CancelBlocked would go on answering true.
    mDialogOpen = 1;
    mDialog.ShowDialog();
}

// The selection is ignored, because the dialog offers a single button.
void PCTTarget::OnFireCodeDialogClosed(s32) { mDialogOpen = 0; }
