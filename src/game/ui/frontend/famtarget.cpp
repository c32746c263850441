// The free-play screen (see ui/frontend/famtarget.h).
#include "ui/frontend/famtarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lot/lotlevel.h"
#include "material/e_rshader.h"
#include "registry/gameregistry.h"
#include "simulator/core/nghresfile.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/family.h"
#include "simulator/world/houserecon.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"
#include "ui/framework/dispatch/uiqdtarget.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/frontend/uinames.h"

namespace {

// The position of a name in this and the following tables is data: FamIndexOf turns a matched name
// into its index, and the callers use that index as a family slot or a lot.
// "FAM_GETVAR_FAM_HAS_HOUSE_3" gives 3, for instance, which Slot turns into the family numbered
// kFirstFamily + 3. Reordering entries would answer for the wrong family.
constexpr const char* kHasHouseNames[] = {
    "FAM_GETVAR_FAM_HAS_HOUSE_0", "FAM_GETVAR_FAM_HAS_HOUSE_1", "FAM_GETVAR_FAM_HAS_HOUSE_2",
    "FAM_GETVAR_FAM_HAS_HOUSE_3", "FAM_GETVAR_FAM_HAS_HOUSE_4", "FAM_GETVAR_FAM_HAS_HOUSE_5",
    "FAM_GETVAR_FAM_HAS_HOUSE_6", "FAM_GETVAR_FAM_HAS_HOUSE_7"};

// DrawPortraits reads kPortraits names from the pointer it gets and has no other bound, so this
// table must hold at least that many.
constexpr const char* kLotHeadNames[] = {
    "FAM_Lot_00_Head_00_Shader", "FAM_Lot_00_Head_01_Shader", "FAM_Lot_00_Head_02_Shader",
    "FAM_Lot_00_Head_03_Shader"};

constexpr const char* kOccupiedHeadNames[] = {
    "FAM_Occupied_Head_00_Shader", "FAM_Occupied_Head_01_Shader", "FAM_Occupied_Head_02_Shader",
    "FAM_Occupied_Head_03_Shader"};

// A flat table with four heads to a row: head h of row r is entry r * 4 + h, so row 2, head 1 is
// entry 9. Redraw steps through it by kPortraits, so the grouping here and that constant must
// agree.
constexpr const char* kRowHeadNames[] = {
    "FAM_Select_Row_00_Head_00_Shader", "FAM_Select_Row_00_Head_01_Shader", "FAM_Select_Row_00_Head_02_Shader",
    "FAM_Select_Row_00_Head_03_Shader", "FAM_Select_Row_01_Head_00_Shader", "FAM_Select_Row_01_Head_01_Shader",
    "FAM_Select_Row_01_Head_02_Shader", "FAM_Select_Row_01_Head_03_Shader", "FAM_Select_Row_02_Head_00_Shader",
    "FAM_Select_Row_02_Head_01_Shader", "FAM_Select_Row_02_Head_02_Shader", "FAM_Select_Row_02_Head_03_Shader",
    "FAM_Select_Row_03_Head_00_Shader", "FAM_Select_Row_03_Head_01_Shader", "FAM_Select_Row_03_Head_02_Shader",
    "FAM_Select_Row_03_Head_03_Shader", "FAM_Select_Row_04_Head_00_Shader", "FAM_Select_Row_04_Head_01_Shader",
    "FAM_Select_Row_04_Head_02_Shader", "FAM_Select_Row_04_Head_03_Shader", "FAM_Select_Row_05_Head_00_Shader",
    "FAM_Select_Row_05_Head_01_Shader", "FAM_Select_Row_05_Head_02_Shader", "FAM_Select_Row_05_Head_03_Shader",
    "FAM_Select_Row_06_Head_00_Shader", "FAM_Select_Row_06_Head_01_Shader", "FAM_Select_Row_06_Head_02_Shader",
    "FAM_Select_Row_06_Head_03_Shader", "FAM_Select_Row_07_Head_00_Shader", "FAM_Select_Row_07_Head_01_Shader",
    "FAM_Select_Row_07_Head_02_Shader", "FAM_Select_Row_07_Head_03_Shader"};

constexpr const char* kLotNameTexts[] = {
    "FAM_Lot_00_Name_Text", "FAM_Lot_01_Name_Text", "FAM_Lot_02_Name_Text", "FAM_Lot_03_Name_Text"};

constexpr const char* kFamilyTexts[] = {
    "FAM_Select_Family_00_Text", "FAM_Select_Family_01_Text", "FAM_Select_Family_02_Text",
    "FAM_Select_Family_03_Text", "FAM_Select_Family_04_Text", "FAM_Select_Family_05_Text",
    "FAM_Select_Family_06_Text", "FAM_Select_Family_07_Text"};

constexpr const char* kMoneyTexts[] = {
    "FAM_Select_Money_00_Text", "FAM_Select_Money_01_Text", "FAM_Select_Money_02_Text", "FAM_Select_Money_03_Text",
    "FAM_Select_Money_04_Text", "FAM_Select_Money_05_Text", "FAM_Select_Money_06_Text", "FAM_Select_Money_07_Text"};

constexpr const char* kAddressTexts[] = {
    "FAM_Select_Address_00", "FAM_Select_Address_01", "FAM_Select_Address_02", "FAM_Select_Address_03",
    "FAM_Select_Address_04", "FAM_Select_Address_05", "FAM_Select_Address_06", "FAM_Select_Address_07"};

// Listing a name here only registers it; the answer comes from a comparison in GetVariable, so a
// new name needs both.
constexpr const char* kFamGetNames[] = {"FAM_exists", "FAM_GETVAR_CURRENT_STATE"};
constexpr const char* kFamSetNames[] = {"FAM_Set_Menu_State", "FAM_Set_Current_Choice", "FAM_X_BUTTON",
                                        "FAM_CANCEL_BUTTON",  "FAM_DPAD_UP",            "FAM_DPAD_DOWN",
                                        "FAM_DPAD_LEFT",      "FAM_DPAD_RIGHT",         "FAM_Close_Screen"};
// Texts that are a string-table key each.
constexpr uinames::TextKey kFamKeyTexts[] = {{"FAM_Menu_Title_Text", "free_select_lot"},
                                    {"FAM_Manage_Title_Text", "free_family_management"},
                                    {"FAM_Select_Family_Title_Text", "free_select_family"},
                                    {"FAM_Move_In_Text", "free_move_in"},
                                    {"FAM_Bulldoze_Text", "free_bulldoze"},
                                    {"FAM_Evict_Family_Text", "free_evict"},
                                    {"FAM_Enter_House_Text", "free_enter"},
                                    {"FAM_MF_Edit_Text", "free_family_edit"},
                                    {"FAM_MF_Delete_Text", "free_family_delete"},
                                    {"FAM_MF_Done_Text", "free_family_move"}};
// Texts that depend on the chosen lot or family. Each has its own branch in GetLocalizable; a name
// without one would be answered with null.
constexpr const char* kFamLotTexts[] = {
    "FAM_Occupied_Title_Text",      "FAM_Unoccupied_Title_Text",      "FAM_Lot_Description_Text",
    "FAM_Occupied_Description_Text", "FAM_Unoccupied_Description_Text", "FAM_Selected_Family_Name_Text",
    "FAM_Selected_Family_Money_Text", "FAM_Unoccupied_Start_Money_Text", "FAM_Occupied_Family_Name_Text",
    "FAM_Occupied_Family_Money_Text"};
constexpr const char* kFamBackgrounds[] = {"FAM_Choose_Lot_Background", "FAM_Manage_Family_Background",
                                           "FAM_Select_Family_Background", "FAM_Occupied_Lot_Background",
                                           "FAM_Unoccupied_Lot_Background"};
struct FamSound {
    const char* name;
    u32         id;
};
constexpr FamSound kFamSounds[] = {{"FAM_PANEL_SCROLL", 0x93914889u}, {"FAM_SELECT", 0xE5C52C1Au},
                                   {"FAM_BROWSE", 0xD2EA5CE5u},       {"FAM_CLOSE", 0xF5AD110Cu},
                                   {"FAM_OPEN", 0x6BBC4ACBu},         {"FAM_ERROR", 0x3804219Fu}};

// The answer callbacks test the index of the selection, so the order of the labels matters: "yes"
// is 0 in kYesNo, which evicting and bulldozing test for, and 1 in kNoYes, which deleting a family
// and leaving the screen test for.
constexpr const char* kYesNo[] = {"yes", "no", "cancel"};
constexpr const char* kNoYes[] = {"no", "yes", "cancel"};
constexpr const char* kOk[] = {"ok"};

// Null and text that does not start with a number both give 0, so a command without a value picks
// the first entry. Trailing characters are ignored: "2x" gives 2.
s32 FamNumber(const char* value) { return value ? s32(std::strtol(value, nullptr, 10)) : 0; }

GameRegistry& FamRegistry() { return gGameRegistry ? *gGameRegistry : gTheGameRegistry; }

// The index of the name in the table, -1 when absent.
template <size_t N> s32 FamIndexOf(const char* name, const char* const (&table)[N])
{
    // The bound N is deduced from the array, so it follows the table when entries are added. The
    // match is exact, upper and lower case included.
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(name, table[i]) == 0)
            return s32(i);
    return -1;
}

// The house's name: the "HouseData" text of its level name.
char16_t* FamHouseName(s32 house)
{
    RefWString text;
    return uinames::AnswerWide(CurrentGameRegistry().GetHouseDataString(text, LotLevel::GetHouseLevelName(house)).CStr());
}

// Money as the screen shows it: with the currency mark, at most 256 characters.
struct FamMoneyText {
    // Formatting in the constructor lets a caller build the text inside an argument, as MoveIn
    // does for its two sums.
    explicit FamMoneyText(s32 amount) { UIFormatMoney(amount, text, kUIMoneyUnits, 1); }
    char16_t text[kUIMoneyUnits];
};

// The temporary and its buffer last until the end of the full expression, which covers the call. A
// pointer to its text must not be kept beyond the statement.
char16_t* FamMoney(s32 amount) { return uinames::AnswerWide(FamMoneyText(amount).text); }

// A family's name: the second name of its first member's person type.
char16_t* FamFamilyName(Family* family)
{
    // Each lookup passes null on to the next: no family, no first member, no neighborhood, an
    // unknown person or a missing type all end in an empty text instead of a null pointer.
    const u32* first = family ? family->GetMemberAt(0) : nullptr;
    const Neighbor* neighbor = first && gNeighborhood ? gNeighborhood->FindNeighborByPersonId(*first) : nullptr;
    const ObjectType* type = neighbor ? neighbor->GetPersonType() : nullptr;
    return uinames::AnswerWide(type ? type->GetAltNameString().CStr() : u"");
}

// A lot's price: the value of its saved house (0 when it cannot be read).
s32 FamLotPrice(s32 house)
{
    // This value is for display: the lot's texts and the notice about money use it. Whether a
    // family can afford the lot is decided in MoveIn by HouseRecon::GetMoneyAfterPurchase.
    if (!gNeighborhood || !gNghResFile)
        return 0;
    LotInfo info{};
    return gNeighborhood->ReadLotInfo(*gNghResFile, house, info) ? info.worth : 0;
}

// Half-open range: with a count of 3, the values 0 to 2 pass while -1 and 3 fail. The address
// texts rely on -1 failing.
bool FamInRange(s32 value, s32 count) { return value >= 0 && value < count; }

} // namespace

// ---- Construction and destruction -------------------------------------------------------------------------

FAMTarget::FAMTarget() : UITarget(kName)
{
    // Names, shaders and sounds are registered before the screen is loaded, so that they are in
    // place when its movie starts to ask for them.
    RegisterUpdate(kUpdatePriority);
    for (const char* variable : kFamGetNames)
        RegisterGet(variable);
    for (const char* variable : kHasHouseNames)
        RegisterGet(variable);
    for (const char* variable : kFamSetNames)
        RegisterSet(variable);
    for (const uinames::TextKey& text : kFamKeyTexts)
        RegisterLocalizable(text.name);
    for (const char* text : kFamLotTexts)
        RegisterLocalizable(text);
    for (const auto* table : {kLotNameTexts})
        for (s32 i = 0; i < kLotCount; ++i)
            RegisterLocalizable(table[i]);
    // The three tables share one index, so entry i of each belongs to the same family slot, and
    // each needs at least kFamilyCount entries.
    for (s32 i = 0; i < kFamilyCount; ++i) {
        RegisterLocalizable(kFamilyTexts[i]);
        RegisterLocalizable(kMoneyTexts[i]);
        RegisterLocalizable(kAddressTexts[i]);
    }
    if (registered && shaderRegistry) {
        for (const char* background : kFamBackgrounds)
            shaderRegistry->RegisterById(background, kBackgroundShader, kName, 0);
        shaderRegistry->RegisterById("FAM_Lot_Select_Gold_Ball_Shader", kGoldBallShader, kName, 0);
        // Portrait names start with the placeholder. DrawPortraits registers the same names again
        // later, with a member's portrait or with the placeholder.
        for (const char* portrait : kLotHeadNames)
            shaderRegistry->RegisterById(portrait, kPlaceholderShader, kName, 0);
        for (const char* portrait : kRowHeadNames)
            shaderRegistry->RegisterById(portrait, kPlaceholderShader, kName, 0);
        for (const char* portrait : kOccupiedHeadNames)
            shaderRegistry->RegisterById(portrait, kPlaceholderShader, kName, 0);
    }
    if (registered && soundRegistry)
        for (const FamSound& sound : kFamSounds)
            soundRegistry->Register(sound.name, sound.id, kName);
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreen, 0);
    Redraw();
    // Going through SetMenuState instead of assigning mState also runs the history handling and
    // tells the movie to update.
    SetMenuState(kPickLot);
}

FAMTarget::~FAMTarget()
{
    uinames::CloseScreenTarget(*this, kScreen);
    // mDialog is a member and dies with this object, so the dialog screen is told to drop its
    // address first.
    if (UIDialogScreen* screen = UIDialogScreen::Get())
        screen->Forget(&mDialog);
}

std::unique_ptr<FlowFreePlayScreen> FAMTarget::Make() { return std::make_unique<FAMTarget>(); }

void FAMTarget::CloseScreen()
{
    // Unloads the screen but keeps this object with its state, choices and history; Resume loads
    // the screen again and carries on from them.
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreen);
}

void FAMTarget::Resume(bool dropUnfinished)
{
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreen, 0);
    // When OnSelect creates a family for an empty slot, it leaves mChosenFamily null and
    // ChooseFamily stores the new number in GameFlow. That combination marks an unfinished family
    // here, and deleting it empties the slot again. With mChosenFamily set, nothing is deleted.
    if (dropUnfinished && !mChosenFamily && gNeighborhood)
        if (Family* unfinished = gNeighborhood->GetFamilyByNumber(GameFlow::Get().chosenFamily))
            gNeighborhood->DeleteFamily(unfinished);   // refused for a family with a house
    Redraw();
}

// ---- Families and lots ------------------------------------------------------------------------------------

Family* FAMTarget::Slot(s32 slot)
{
    // Slots count from 0, family numbers from kFirstFamily. Callers read null as an empty slot:
    // GetLocalizable then offers "free_create", and OnSelect creates a family under the same
    // number.
    return gNeighborhood && FamInRange(slot, kFamilyCount) ? gNeighborhood->GetFamilyByNumber(slot + kFirstFamily)
                                                          : nullptr;
}

// Asks the neighborhood on every call, so a move or an eviction shows at once. mChosenFamily, in
// contrast, is a stored pointer that has to be kept up to date by hand.
Family* FAMTarget::LotFamily() const { return gNeighborhood ? gNeighborhood->GetFamilyForLot(ChosenHouse()) : nullptr; }

void FAMTarget::ChooseFamily(const Family* family)
{
    // The same number goes to GameFlow, the game flow flags and both play words, and these must
    // agree. The family is used without a test, so callers check for null first. mChosenFamily is
    // not touched here; callers set it themselves where they need it.
    const s32 number = family->GetNumber();
    GameFlow::Get().chosenFamily = number;
    // The chosen family is the game's current family: live play's household (its funds, its people).
    gGameFlowFlags.currentFamily = number;
    RegistryPlayWords& words = FamRegistry().GetPlayWords();
    words.familyWord[0] = number;
    words.familyWord[1] = number;
}

bool FAMTarget::TwoPlayerTestPasses(const Family* family) const
{
    // With one player any family passes. With two, a family of one member fails and a family of
    // two passes. Both entering a lot and moving in depend on this test.
    return !gGameFlowFlags.twoPlayer || family->GetMemberCount() > 1;
}

// ---- The movie's reads ----------------------------------------------------------------------------------

char* FAMTarget::GetVariable(const char* name)
{
    if (!name)
        return nullptr;
    const char* n = uinames::SkipPlayerDigit(name);
    // A read with a side effect: asking for this name is what marks the screen as loaded.
    if (uinames::Is(n, "FAM_exists")) {
        mLoaded = true;
        return uinames::AnswerText("loaded");
    }
    // Stays empty for a name that matches nothing below, so an unknown variable is answered with
    // empty text and not with null. Sixteen characters hold any 32-bit number with its sign and
    // terminator.
    char number[16] = "";
    if (uinames::Is(n, "FAM_GETVAR_CURRENT_STATE")) {
        std::snprintf(number, sizeof number, "%d", mState);
    } else if (const s32 slot = FamIndexOf(n, kHasHouseNames); slot >= 0) {
        const Family* family = Slot(slot);
        // Lot 0 means that the family has no house, the same test OnSelect makes before it opens
        // the manage state. An empty slot answers 0 as well.
        std::snprintf(number, sizeof number, "%d", family && family->GetLot() != 0 ? 1 : 0);
    }
    return uinames::AnswerText(number);
}

char16_t* FAMTarget::GetLocalizable(const char* name)
{
    if (!name)
        return nullptr;
    const char* n = uinames::SkipPlayerDigit(name);
    if (const char* key = uinames::KeyOf(n, kFamKeyTexts))
        return uinames::AnswerUIString(key);
    // The texts below describe the lot chosen at the moment of the call, so the movie has to read
    // them again after the choice changes.
    const s32 house = ChosenHouse();
    if (uinames::Is(n, "FAM_Occupied_Title_Text") || uinames::Is(n, "FAM_Unoccupied_Title_Text"))
        return FamHouseName(house);
    if (uinames::Is(n, "FAM_Lot_Description_Text") || uinames::Is(n, "FAM_Occupied_Description_Text") ||
        uinames::Is(n, "FAM_Unoccupied_Description_Text")) {
        RefWString text;
        return uinames::AnswerWide(
            CurrentGameRegistry().GetHouseDataSecondText(text, LotLevel::GetHouseLevelName(house)).CStr());
    }
    // The names in the lot list go by their position and not by the current choice: entry 2 names
    // house kFirstHouse + 2 whichever lot is chosen.
    if (const s32 lot = FamIndexOf(n, kLotNameTexts); lot >= 0)
        return FamHouseName(lot + kFirstHouse);
    Family* living = LotFamily();
    if (uinames::Is(n, "FAM_Selected_Family_Name_Text"))
        return living ? FamFamilyName(living) : uinames::AnswerUIString("free_unoccupied");
    // One field with two meanings: the funds of the family living on the lot, or the price of the
    // lot when nobody lives there.
    if (uinames::Is(n, "FAM_Selected_Family_Money_Text"))
        return FamMoney(living ? living->GetMoney() : FamLotPrice(house));
    if (uinames::Is(n, "FAM_Unoccupied_Start_Money_Text"))
        return FamMoney(FamLotPrice(house));
    // The name comes from mChosenFamily, the money below from the family living on the lot. They
    // are the same family after SetMenuState has entered kOccupiedLot from the lot list, or after
    // MoveIn has housed the chosen family.
    if (uinames::Is(n, "FAM_Occupied_Family_Name_Text"))
        return FamFamilyName(mChosenFamily);
    if (uinames::Is(n, "FAM_Occupied_Family_Money_Text"))
        return living ? FamMoney(living->GetMoney()) : uinames::AnswerWide(u"");
    if (const s32 slot = FamIndexOf(n, kFamilyTexts); slot >= 0) {
        Family* family = Slot(slot);
        return family ? FamFamilyName(family) : uinames::AnswerUIString("free_create");
    }
    if (const s32 slot = FamIndexOf(n, kMoneyTexts); slot >= 0) {
        Family* family = Slot(slot);
        return family ? FamMoney(family->GetMoney()) : uinames::AnswerWide(u"");
    }
    if (const s32 slot = FamIndexOf(n, kAddressTexts); slot >= 0) {
        Family* family = Slot(slot);
        // A missing family gives -1, and a lot outside the free-play houses falls outside the
        // range, so both are answered with empty text. The range test also guards the use of
        // `family` in the next line.
        const s32 lot = family ? family->GetLot() - kFirstHouse : -1;
        return FamInRange(lot, kLotCount) ? FamHouseName(family->GetLot()) : uinames::AnswerWide(u"");
    }
    return nullptr;
}

// ---- The movie's commands -------------------------------------------------------------------------------

void FAMTarget::SetVariable(const char* name, const char* value)
{
    if (!name)
        return;
    const char* n = uinames::SkipPlayerDigit(name);
    if (uinames::Is(n, "FAM_Set_Menu_State")) {
        const s32 state = FamNumber(value);
        // Takes 0 up to and including kSelectFamily, which therefore has to remain the highest
        // state number. Other values are dropped without a redraw.
        if (FamInRange(state, kSelectFamily + 1))
            SetMenuState(state);
    } else if (uinames::Is(n, "FAM_Set_Current_Choice")) {
        SetCurrentChoice(FamNumber(value));
    } else if (uinames::Is(n, "FAM_X_BUTTON")) {
        OnSelect();
    } else if (uinames::Is(n, "FAM_CANCEL_BUTTON")) {
        OnCancel();
    } else if (uinames::Is(n, "FAM_DPAD_UP") || uinames::Is(n, "FAM_DPAD_DOWN")) {
        // One of the two names has already matched, so this second test merely tells up from down.
        // MoveChoice does not redraw by itself, hence the call after it.
        MoveChoice(uinames::Is(n, "FAM_DPAD_UP") ? -1 : 1);
        Redraw();
    }
    // "FAM_DPAD_LEFT", "FAM_DPAD_RIGHT" and "FAM_Close_Screen" do nothing.
}

void FAMTarget::SetCurrentChoice(s32 value)
{
    // Only choices within the state's list are taken: a lot beyond 3 would reach houses outside free play.
    switch (mState) {
    case kPickLot:
        if (FamInRange(value, kLotCount))
            mLotChoice = value;
        break;
    case kOccupiedLot:
        if (FamInRange(value, 2))
            mOccupiedChoice = value;
        break;
    case kUnoccupiedLot:
        if (FamInRange(value, 2))
            mUnoccupiedChoice = value;
        break;
    case kManageFamily:
        if (FamInRange(value, 3))
            mManageChoice = value;
        break;
    case kSelectFamily:
        // A filled slot becomes the game's current family as soon as it is highlighted. An empty
        // slot moves the choice but leaves the previous family current.
        if (FamInRange(value, kFamilyCount)) {
            mFamilyChoice = value;
            if (const Family* family = Slot(value))
                ChooseFamily(family);
        }
        break;
    default:
        break;
    }
    Redraw();
}

void FAMTarget::MoveChoice(s32 step)
{
    // The count is added before the remainder because in C++ a negative operand gives a negative
    // remainder. With three entries, stepping back from 0 gives (0 - 1 + 3) % 3 = 2, and stepping
    // on from 2 gives 6 % 3 = 0.
    auto wrap = [step](s32& choice, s32 count) { choice = (choice + step + count) % count; };
    switch (mState) {
    case kPickLot: wrap(mLotChoice, kLotCount); break;
    case kOccupiedLot: wrap(mOccupiedChoice, 2); break;
    case kUnoccupiedLot: wrap(mUnoccupiedChoice, 2); break;
    case kManageFamily: wrap(mManageChoice, 3); break;
    case kSelectFamily:
        // The family list stops at its ends.
        mFamilyChoice = step < 0 ? (mFamilyChoice > 0 ? mFamilyChoice - 1 : 0)
                                 : (mFamilyChoice < kFamilyCount - 1 ? mFamilyChoice + 1 : kFamilyCount - 1);
        break;
    default: break;
    }
}

// ---- States ---------------------------------------------------------------------------------------------

void FAMTarget::UpdateMovie() { UICallRootFunction("updateStateFAM", 0, nullptr); }

// What happens on entry depends on the state being left as well as on the new one, so the old
// state is kept in mPreviousState first. The cases then settle the chosen family and the history
// before anything is drawn or reported.
void FAMTarget::SetMenuState(s32 state)
{
    mPreviousState = mState;
    mState = state;
    bool append = mRecordHistory;
    switch (state) {
    case kUnoccupiedLot:
        // The chosen family is dropped on the way forward only; when GoBack returns here, it is
        // kept.
        if (mRecordHistory)
            mChosenFamily = nullptr;
        if (mPreviousState == kOccupiedLot) {   // the lot was just emptied
            // The history is rewritten so that going back leads to the lot list and not to the
            // occupied state of a lot that is now empty. The new list already ends in this state,
            // so appending is switched off.
            mHistory = {kPickLot, kUnoccupiedLot};
            append = false;
        }
        break;
    case kManageFamily:
        if (mPreviousState == kSelectFamily) {
            mChosenFamily = Slot(mFamilyChoice);
        } else if (mPreviousState == kOccupiedLot) {
            mHistory.clear();
            mRecordHistory = true;
            SetMenuState(kPickLot);
            append = true;
        }
        break;
    case kOccupiedLot:
        if (mPreviousState == kPickLot && mRecordHistory) {
            // Coming from the lot list, the family living on the lot becomes both the chosen one
            // and the game's current one. If nobody is found, the current family stays as it was.
            mChosenFamily = LotFamily();
            if (mChosenFamily)
                ChooseFamily(mChosenFamily);
        } else if (mPreviousState == kManageFamily) {
            // Reached after a move-in: the steps of picking and managing a family are dropped from
            // the history, so that going back leads to the lot list instead of offering to move
            // into a lot that is taken.
            mHistory = {kPickLot, kOccupiedLot};
            append = false;
        }
        break;
    default:
        break;
    }
    // Must follow the switch, since the portraits of kOccupiedLot are drawn from mChosenFamily,
    // which may just have changed.
    Redraw();
    if (append)
        mHistory.push_back(state);
    // GoBack's suppression lasts for one call; from here on, state changes are recorded again.
    mRecordHistory = true;
    // Comes last so that the state, family and portraits are settled before the movie is told to
    // update.
    UpdateMovie();
}

void FAMTarget::GoBack()
{
    // The bottom entry is not popped, so there is a state to return to.
    if (mHistory.size() <= 1)
        return;
    // Without this, SetMenuState would append the state it returns to: from A, B, C the pop leaves
    // A, B, and appending would make A, B, B, so the next step back would stay on B.
    mRecordHistory = false;
    mHistory.pop_back();
    SetMenuState(mHistory.back());
}

// ---- Selecting and cancelling -----------------------------------------------------------------------------

void FAMTarget::OnSelect()
{
    switch (mState) {
    case kPickLot: {
        Family* living = LotFamily();
        // A family without members counts as nobody living there, so its lot opens as unoccupied.
        SetMenuState(living && living->GetMemberCount() > 0 ? kOccupiedLot : kUnoccupiedLot);
        break;
    }
    case kOccupiedLot:
        if (mOccupiedChoice == 0) {
            if (!mChosenFamily)
                break;
            if (TwoPlayerTestPasses(mChosenFamily))
                EnterLot();
            else
                Ask(1, kOk, "twoplayer_need_two_kins", false);
        } else {
            Ask(2, kYesNo, "free_evict_prompt", false);
        }
        break;
    case kUnoccupiedLot:
        if (mUnoccupiedChoice == 0)
            SetMenuState(kSelectFamily);
        else
            Ask(2, kYesNo, "free_bulldoze_prompt", false);
        break;
    case kManageFamily:
        if (mManageChoice == 0) {
            // The family's number and the house are stored before the flow change is requested.
            // The number is built as in Slot, so choice 2 stands for family kFirstFamily + 2.
            RegistryPlayWords& words = FamRegistry().GetPlayWords();
            words.familyWord[0] = words.familyWord[1] = mFamilyChoice + kFirstFamily;
            UIDB::SetInt("CAK_lotnumber", ChosenHouse());
            UIRequestFlowChange("CAF_");
        } else if (mManageChoice == 1) {
            Ask(2, kNoYes, "free_family_delete_prompt", false);
        } else {
            MoveIn();
        }
        break;
    case kSelectFamily: {
        Family* family = Slot(mFamilyChoice);
        if (!family) {
            // Left null although a family is created next: this is how Resume recognises a family
            // that was not finished.
            mChosenFamily = nullptr;
            family = gNeighborhood ? gNeighborhood->CreateNumberedFamily(mFamilyChoice + kFirstFamily) : nullptr;
            if (family) {
                UIDB::SetInt("CAK_lotnumber", ChosenHouse());
                UIRequestFlowChange("CAF_");
            }
        } else {
            mChosenFamily = family;
            // Only a family without a house goes on to the manage state. One with a house becomes
            // the chosen and current family, but the screen stays on the list.
            if (family->GetLot() == 0)
                SetMenuState(kManageFamily);
        }
        // Serves both branches. The pointer is null only when no family could be created, and then
        // no flow change was requested either.
        if (family)
            ChooseFamily(family);
        break;
    }
    default:
        break;
    }
}

void FAMTarget::EnterLot()
{
    GameFlow::Get().SetStartLotNumber(ChosenHouse());
    UIRequestFlowChange("INLEVEL");
}

void FAMTarget::MoveIn()
{
    Family* family = mChosenFamily;
    if (!family)
        return;
    // HouseRecon counts houses from 0, ChosenHouse from 1: house 5 is index 4.
    const s32 houseIndex = ChosenHouse() - 1;
    // Having exactly 0 left is enough; only a negative remainder stops the purchase. This test
    // comes before the two-player one, so a family that fails both sees the notice about money.
    if (HouseRecon::GetMoneyAfterPurchase(houseIndex, family) < 0) {
        // Price and funds must be stored before Ask, which replaces the tokens in the body at
        // once.
        UIDB::SetString("dovrelins", FamMoneyText(FamLotPrice(ChosenHouse())).text);
        UIDB::SetString("dovrelinsP2", FamMoneyText(family->GetMoney()).text);
        Ask(1, kOk, "free_not_enough_money", false);
        return;
    }
    if (!TwoPlayerTestPasses(family)) {
        Ask(1, kOk, "twoplayer_need_two_kins", false);
        return;
    }
    // The state changes only when the move succeeded; otherwise the screen stays in the manage
    // state.
    if (HouseRecon::MoveFamilyIn(houseIndex, family))
        SetMenuState(kOccupiedLot);
}

void FAMTarget::OnCancel()
{
    // The lot list is the root of the screen, so cancelling there asks whether to leave; elsewhere
    // it goes one step back.
    if (mState == kPickLot)
        Ask(2, kNoYes, "cak_confirm_cancel", true);
    else
        GoBack();
}

void FAMTarget::Ask(s32 selections, const char* const* texts, const char* body, bool cancelQuestion)
{
    const GameRegistry& registry = CurrentGameRegistry();
    // One dialog record serves every question, so all of its fields are set again here and nothing
    // remains from the previous question.
    mDialog.number_of_selections = selections;
    mDialog.continueType = 0;
    mDialog.autoCloseEnabled = 0;
    mDialog.closedCallbackEnabled = 0;
    mDialog.titleText = RefWString();
    // Two selections give 3 filled labels, so such a caller must pass three texts unless it asks
    // the cancel question, which fills 2. A notice fills 1, which is all that kOk holds.
    const s32 filled = selections == 2 && !cancelQuestion ? 3 : selections;   // "cancel" filled, not offered
    for (s32 i = 0; i < UIDialogData::kMaxSelections; ++i) {
        if (i < filled)
            registry.GetUIString(mDialog.selectionText[i], texts[i]);
        else
            mDialog.selectionText[i] = RefWString();
    }
    // The body's tokens are substituted now: the notice of money fills in "dovrelins" and "dovrelinsP2".
    RefWString text;
    registry.GetUIString(text, body);
    char16_t substituted[kBodyUnits];
    u32 length = 0;
    // Stops one unit early to leave room for the terminator: a longer body is cut, and a null text
    // leaves the body empty.
    for (const char16_t* c = text.CStr(); c && *c && length + 1 < kBodyUnits; ++c)
        substituted[length++] = *c;
    substituted[length] = 0;
    UIQDTarget::SubstituteTokens(substituted, kBodyUnits);
    mDialog.bodyText = RefWString(substituted);
    if (cancelQuestion)
        mDialog.selectionCallback.Bind(this, &FAMTarget::OnCancelAnswer);
    else
        mDialog.selectionCallback.Bind(this, &FAMTarget::OnDialogAnswer);
    mDialog.shownCallback.Bind(this, &FAMTarget::OnDialogShown);
    mDialog.DialogClosedCallback.Bind(&mDialog, &UIDialogData::OnClosed);
    // Shown last, once texts and callbacks are in place.
    mDialog.ShowDialog();
}

// Does nothing, but Ask binds it as the dialog's shown callback, so it has to exist.
void FAMTarget::OnDialogShown() {}

void FAMTarget::OnCancelAnswer(s32 selection)
{
    // Selection 1 is "yes" in kNoYes; any other answer leaves the screen as it is.
    if (selection == 1)
        UIRequestFlowChange("CAKBackoutP1");
}

void FAMTarget::OnDialogAnswer(s32 selection)
{
    // The callback gets only the number of the selection; which question was asked is worked out
    // from the state and its choice. Both must therefore still be what they were when Ask was
    // called.
    const s32 houseIndex = ChosenHouse() - 1;
    if (mState == kOccupiedLot && mOccupiedChoice == 1 && selection == 0) {
        if (soundRegistry)
            soundRegistry->Play(kEvictSound);
        HouseRecon::EvictFamily(houseIndex);
        // Entering this state from kOccupiedLot also clears mChosenFamily, which pointed to the
        // evicted family, and rewrites the history.
        SetMenuState(kUnoccupiedLot);
    } else if (mState == kUnoccupiedLot && mUnoccupiedChoice == 1 && selection == 0) {
        if (soundRegistry)
            soundRegistry->Play(kBulldozeSound);
        HouseRecon::BulldozeLot(houseIndex);
    } else if (mState == kManageFamily && mManageChoice == 1 && selection == 1) {
        DeleteChosenSlot();
    }
    // Runs for every answer. Bulldozing needs it, because it keeps the state and so does not pass
    // through SetMenuState.
    Redraw();
    UpdateMovie();
}

void FAMTarget::DeleteChosenSlot()
{
    Family* family = Slot(mFamilyChoice);
    if (!family || !gNeighborhood)
        return;
    // One pass for each member at most: a member that cannot be removed must not hold the screen for ever.
    for (s32 left = family->GetMemberCount(); left > 0 && family->GetMemberCount() > 0; --left) {
        const u32 personId = *family->GetMemberAt(0);
        // Looked up before the member is removed, and deleted after it, so that the family does
        // not hold the id of a deleted neighbor.
        Neighbor* neighbor = gNeighborhood->FindNeighborByPersonId(personId);
        family->RemoveMember(personId);
        if (neighbor)
            gNeighborhood->DeleteNeighbor(neighbor);
    }
    // The stored pointer is cleared before the family is deleted, since DrawPortraits and
    // GetLocalizable would otherwise follow it afterwards.
    if (mChosenFamily == family)
        mChosenFamily = nullptr;
    gNeighborhood->DeleteFamily(family);
    if (gNghResFile)
        gNeighborhood->Save(*gNghResFile, kNeighborhoodSaveVersion);
    // The managed family is gone, so the manage state is left. This follows the save, which thus
    // already records the deletion.
    GoBack();
}

// ---- Portraits ------------------------------------------------------------------------------------------

void FAMTarget::DrawPortraits(Family* family, const char* const* names)
{
    // Every name is registered again, also those beyond the last member, so that portraits of a
    // larger family drawn before are replaced by the placeholder. A null family gives placeholders
    // throughout. The shader registry is used untested; Redraw has checked it.
    for (s32 i = 0; i < kPortraits; ++i) {
        const u32* member = family ? family->GetMemberAt(i) : nullptr;
        const Neighbor* neighbor = member && gNeighborhood ? gNeighborhood->FindNeighborByPersonId(*member) : nullptr;
        ObjectType* type = neighbor ? neighbor->GetPersonType() : nullptr;
        ERShader* portrait = nullptr;
        if (type)
            type->GetPortrait(&portrait);
        if (portrait) {
            shaderRegistry->RegisterResource(names[i], portrait, kName, 0);
            // Gives back the reference obtained from GetPortrait, and only after the registration
            // has used the shader.
            portrait->Release();
        } else {
            shaderRegistry->RegisterById(names[i], kPlaceholderShader, kName, 0);
        }
    }
}

void FAMTarget::Redraw()
{
    if (!registered || !shaderRegistry)
        return;
    switch (mState) {
    case kPickLot: DrawPortraits(LotFamily(), kLotHeadNames); break;
    case kOccupiedLot: DrawPortraits(mChosenFamily, kOccupiedHeadNames); break;
    case kSelectFamily:
        // Row 2 starts at entry 2 * kPortraits of the name table. An empty slot passes null, which
        // clears its row to placeholders.
        for (s32 row = 0; row < kFamilyCount; ++row)
            DrawPortraits(Slot(row), kRowHeadNames + row * kPortraits);
        break;
    default: break;   // states 2 and 3 change no portrait
    }
}
