// The recipe book (see recipebook.h).
#include "cooking/recipebook.h"

#include <cstring>

#include "cooking/cookingtext.h"
#include "household/ingredienttables.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/unlockregistry.h"
#include "threads/e_frameclock.h"
#include "ui/framework/registries/uiscreenmanager.h"

namespace recipebook {

constexpr const char* kName = "RCPTarget";
constexpr const char* kHelpKey = "fc_recipe_help";
// Large enough for each text GetVariable returns: the longest fixed answer is "loaded", and a
// 32-bit number printed with %u takes at most ten digits and the ending zero.
constexpr u32 kAnswerBytes = 32;
// The book reads this family's record whichever player opened it; mPlayer only goes to the screen
// and the help dialog.
constexpr u32 kFamilyWithRecipes = 1;

// The 24 recipes: ingredient ids and preparation kind.
struct RecipeSource {
    u8  ingredients[4];
    u32 kind;
};
// The order carries meaning. A recipe's index gives its page and row, its shown number and its
// unlock item, so moving an entry would attach old unlocks to another recipe. Index 6 ({13, 23,
// 43, 56}) is on tab 2, row 0, and is both number 7 and unlock item 7.
constexpr RecipeSource kRecipeSources[RCPTarget::kRecipeCount] = {
    {{2, 0, 0, 0}, 3},      {{2, 32, 26, 0}, 1},    {{30, 48, 57, 0}, 4},   {{50, 23, 0, 0}, 6},
    {{51, 62, 0, 0}, 2},    {{35, 65, 0, 0}, 1},    {{13, 23, 43, 56}, 1},  {{10, 48, 61, 0}, 1},
    {{7, 44, 63, 0}, 1},    {{14, 17, 19, 0}, 5},   {{17, 24, 55, 61}, 4},  {{15, 27, 59, 0}, 5},
    {{4, 20, 24, 37}, 4},   {{2, 26, 47, 63}, 3},   {{19, 35, 61, 0}, 6},   {{2, 18, 24, 38}, 5},
    {{7, 32, 53, 0}, 4},    {{52, 23, 17, 0}, 4},   {{23, 59, 63, 0}, 2},   {{20, 34, 0, 0}, 6},
    {{2, 18, 24, 64}, 3},   {{12, 48, 65, 0}, 2},   {{22, 27, 30, 59}, 5},  {{3, 22, 41, 55}, 5},
};

// Each open book points straight into this array, so what BuildRecipeStates writes outlives the
// book that wrote it.
RecipeEntry sRecipes[RCPTarget::kRecipeCount];
bool        sRecipesMade = false;

// Shape names, kept by pointer by the shader registry.
const char* const kTabShapes[RCPTarget::kTabs] = {"RCP_TabIcon0", "RCP_TabIcon1", "RCP_TabIcon2", "RCP_TabIcon3",
                                                  "RCP_TabIcon4", "RCP_TabIcon5", "RCP_TabIcon6", "RCP_TabIcon7"};
const char* const kLockShapes[RCPTarget::kRows] = {"RCP_ItemLocked0", "RCP_ItemLocked1", "RCP_ItemLocked2"};
// [column][row]
const char* const kIngredientShapes[RCPTarget::kColumns][RCPTarget::kRows] = {
    {"RCP_ItemIng00", "RCP_ItemIng01", "RCP_ItemIng02"}, {"RCP_ItemIng10", "RCP_ItemIng11", "RCP_ItemIng12"},
    {"RCP_ItemIng20", "RCP_ItemIng21", "RCP_ItemIng22"}, {"RCP_ItemIng30", "RCP_ItemIng31", "RCP_ItemIng32"}};
const char* const kBackShapes[RCPTarget::kColumns][RCPTarget::kRows] = {
    {"RCP_ItemBack00", "RCP_ItemBack01", "RCP_ItemBack02"}, {"RCP_ItemBack10", "RCP_ItemBack11", "RCP_ItemBack12"},
    {"RCP_ItemBack20", "RCP_ItemBack21", "RCP_ItemBack22"}, {"RCP_ItemBack30", "RCP_ItemBack31", "RCP_ItemBack32"}};
// [sign][row]
const char* const kPlusShapes[2][RCPTarget::kRows] = {{"RCP_ItemPlus00", "RCP_ItemPlus01", "RCP_ItemPlus02"},
                                                      {"RCP_ItemPlus10", "RCP_ItemPlus11", "RCP_ItemPlus12"}};
const char* const kProcessShapes[2][RCPTarget::kRows] = {{"RCP_ItemProc00", "RCP_ItemProc01", "RCP_ItemProc02"},
                                                         {"RCP_ItemProc10", "RCP_ItemProc11", "RCP_ItemProc12"}};

constexpr cooking::Sound kSounds[] = {{"RCP_SndTabChanged", 0x649E20F6}, {"RCP_SndBrowse", 0x6A7A1517},
                             {"RCP_SndError", 0x3804219F},      {"RCP_SndSelect", 0x5D5565E8},
                             {"RCP_SndCancel", 0x76D81C2A}};

constexpr const char* kRecipeNumPrefix = "RCP_RecipeNum";
constexpr const char* kRecipeNamePrefix = "RCP_RecipeName";
const char* const kLocalizables[] = {"RCP_DialogName",  "RCP_RecipeName0", "RCP_RecipeName1", "RCP_RecipeName2",
                                     "RCP_RecipeNum0", "RCP_RecipeNum1",  "RCP_RecipeNum2"};

// Fills the table on first use only. A second fill would wipe the states kept between books, so
// ResetRecipes also sets the flag when it is called directly.
void MakeRecipes()
{
    if (sRecipesMade)
        return;
    RCPTarget::ResetRecipes();
}

// The index after a name's prefix, or -1 when the name has another prefix or no number after it.
s32 IndexAfter(const char* name, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    // The two row prefixes part at "Nu" and "Na", so a name can match only one of them:
    // "RCP_RecipeNum2" gives 2 with the number prefix and -1 with the name prefix.
    if (std::strncmp(name, prefix, length) != 0)
        return -1;
    s32 index = -1;
    return cooking::ParseInt(name + length, &index) ? index : -1;
}

} // namespace recipebook

const RCPTarget::TabIcons RCPTarget::kTabIcons[kTabs] = {
    {0xB7A62AAD, 0x2E7F88D7}, {0x2EAF7B17, 0x3CCA2739}, {0x59A84B81, 0x8476405C}, {0xC7CCDE22, 0x19A178E5},
    {0xB0CBEEB4, 0xA11D1F80}, {0x29C2BF0E, 0xB3A8B06E}, {0x5EC58F98, 0x0B14D70B}, {0xCE7A9209, 0x5377C75D},
};

// Indexed by preparation kind. Kinds 4 and 5 are pairs: 4 shows the icons of kinds 1 and 3, 5
// those of kinds 2 and 3, each with two plus signs. Entry 0 must keep zero process icons, because
// RefreshRows also uses it for rows that have no recipe.
const RCPTarget::KindLook RCPTarget::kKindLooks[kKinds] = {
    {{0, 0}, 0},
    {{0xFF68C9A3, 0}, 1},
    {{0xBD9374A1, 0}, 1},
    {{0x0598FCA0, 0}, 1},
    {{0xFF68C9A3, 0x0598FCA0}, 2},
    {{0xBD9374A1, 0x0598FCA0}, 2},
    {{0xA34D844B, 0}, 1},
};

RecipeEntry* RCPTarget::Recipes()
{
    recipebook::MakeRecipes();
    return recipebook::sRecipes;
}

// Besides the lock states this clears every result pointer. Only BuildRecipeStates fills those, so
// names and effect texts stay empty until another book is made.
void RCPTarget::ResetRecipes()
{
    for (u32 i = 0; i < kRecipeCount; ++i) {
        RecipeEntry& entry = recipebook::sRecipes[i];
        entry = RecipeEntry{};
        std::memcpy(entry.ingredients, recipebook::kRecipeSources[i].ingredients, sizeof entry.ingredients);
        entry.kind = recipebook::kRecipeSources[i].kind;
    }
    recipebook::sRecipesMade = true;
}

// The name depends on both the food record and the preparation kind. The range check comes first
// because the kind is used as a selector in the name lookup.
std::u16string RCPTarget::FoodName(const RecipeEntry& recipe)
{
    if (!recipe.result || recipe.kind >= u32(kKinds))
        return {};
    u32 length = 0;
    const u8* units = IngredientDataTables::Instance()->GetFoodName(recipe.result, s32(recipe.kind), &length);
    return cooking::FromUnits(units, length);
}

std::u16string RCPTarget::EffectsText(const RecipeEntry& recipe)
{
    if (!recipe.result)
        return {};
    const IngredientDataTables* tables = IngredientDataTables::Instance();
    // The effect slots are not in display order: hunger is slot 0, energy slot 1 and bladder slot
    // 3, while the text lists hunger, bladder, energy. Unused ingredient places skip the table
    // lookup.
    s32 hunger = 0, bladder = 0, energy = 0;
    for (u8 id : recipe.ingredients) {
        const u8* row = id ? tables->FindIngredient(s16(id)) : nullptr;
        hunger += IngredientDataTables::GetIngredientEffect(row, 0);
        bladder += IngredientDataTables::GetIngredientEffect(row, 3);
        energy += IngredientDataTables::GetIngredientEffect(row, 1);
    }
    return cooking::UIText("hunger") + u": " + cooking::Number(hunger) + u"\n" + cooking::UIText("bladder") + u": " +
           cooking::Number(bladder) + u"\n" + cooking::UIText("energy") + u": " + cooking::Number(energy);
}

RCPTarget::RCPTarget(RecipeBookListener* listener, u32 player)
    : UITarget(recipebook::kName), mPlayer(player), mListener(listener)
{
    // The list and its count must be set before BuildRecipeStates, which returns at once when the
    // count is 0.
    mRecipes = Recipes();
    mRecipeCount = kRecipeCount;
    mIdleTimer = kIdleSeconds;
    RegisterUpdate(kUpdatePriority);
    cooking::ClaimButtons(recipebook::kName, mFilters);
    BuildRecipeStates();

    // These names must match the strings compared in GetVariable, SetVariable and GetLocalizable;
    // a new variable needs both its registration here and its branch there.
    for (const char* name : {"RCP_exists", "RCP_CancelEnabled", "RCP_GetTabCount"})
        RegisterGet(name);
    for (const char* name : {"RCP_TabsReady", "RCP_TabChanged", "RCP_SelectionChanged", "RCP_Accept", "RCP_Cancel",
                             "RCP_ShowHelp"})
        RegisterSet(name);
    for (const char* name : recipebook::kLocalizables)
        RegisterLocalizable(name);
    // All shapes start blank. The real icons come with the first "RCP_TabChanged", which runs the
    // three refresh methods.
    for (const char* shape : recipebook::kTabShapes)
        Bind(shape, kBlankIcon);
    for (u32 r = 0; r < kRows; ++r) {
        Bind(recipebook::kLockShapes[r], kBlankIcon);
        for (u32 c = 0; c < kColumns; ++c) {
            Bind(recipebook::kIngredientShapes[c][r], kBlankIcon);
            Bind(recipebook::kBackShapes[c][r], kBlankIcon);
        }
        for (u32 sign = 0; sign < 2; ++sign) {
            Bind(recipebook::kPlusShapes[sign][r], kBlankIcon);
            Bind(recipebook::kProcessShapes[sign][r], kBlankIcon);
        }
    }
    cooking::RegisterSounds(recipebook::kSounds, sizeof recipebook::kSounds / sizeof recipebook::kSounds[0],
                            GetName());
    // The screen is loaded last, when the variables, texts, icons and sounds it uses are already
    // registered.
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreen, mPlayer);
}

RCPTarget::~RCPTarget()
{
    UnregisterAll();
    // Takes the same filters that were handed to ClaimButtons in the constructor.
    cooking::CloseScreen(kScreen, mFilters);
}

void RCPTarget::Bind(const char* shape, u32 icon) { cooking::BindIcon(shape, icon, GetName()); }

// Reads lock and new states from the unlock record and works out each recipe's food. It runs once
// per book, so an unlock made while a book is open shows in the next one. An early return leaves
// the results as they were, too.
void RCPTarget::BuildRecipeStates()
{
    Neighborhood* neighborhood = GetNeighborhood();
    if (!neighborhood || mRecipeCount == 0)
        return;
    Family* family = neighborhood->GetFamilyByNumber(recipebook::kFamilyWithRecipes);
    mUnlocks = family ? family->GetTable() : nullptr;
    if (!mUnlocks)
        return;
    const IngredientDataTables* tables = IngredientDataTables::Instance();
    for (u32 i = 0; i < mRecipeCount; ++i) {
        RecipeEntry& recipe = mRecipes[i];
        recipe.locked = mUnlocks->IsUnlocked(kUnlockKind, s32(i + 1)) ? 0 : 1;
        // A locked recipe keeps its old isNew value; this does not show, because RefreshLockMarks
        // and SetVariable test the lock first.
        if (!recipe.locked)
            recipe.isNew = mUnlocks->IsNew(kUnlockKind, s32(i + 1)) ? 1 : 0;
        // Foods are found by ingredient types, not ids, with 0 for an unused place: recipe 0 ({2,
        // 0, 0, 0}) searches with the type of ingredient 2 and three zeros. Locked recipes get a
        // result as well, which is why their food name can still be shown.
        s16 types[4] = {};
        for (u32 c = 0; c < kColumns; ++c) {
            const u8 id = recipe.ingredients[c];
            types[c] = id ? tables->GetIngredientTypeId(tables->FindIngredient(s16(id))) : 0;
        }
        recipe.result = tables->FindFoodForTypes(types[0], types[1], types[2], types[3]);
    }
}

char* RCPTarget::GetVariable(const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "RCP_GetTabCount") == 0) {
        // Rounds up so that a partly filled last page still counts: 24 recipes give (24 + 2) / 3 =
        // 8 tabs, 25 would give 9. This question also sets mTabCount, and "RCP_TabChanged" is
        // ignored until it has been asked.
        mTabCount = (mRecipeCount + kRows - 1) / kRows;
        if (mTabCount < 1)
            mTabCount = 1;
        char text[recipebook::kAnswerBytes];
        std::snprintf(text, sizeof text, "%u", mTabCount);
        return cooking::Answer(text, recipebook::kAnswerBytes);
    }
    // Answers by the same test that makes "RCP_Cancel" do nothing while a dialog is up, so the
    // button's look and its effect agree.
    if (std::strcmp(name, "RCP_CancelEnabled") == 0)
        return cooking::Answer(HelpUp() ? "0" : "1", recipebook::kAnswerBytes);
    if (std::strcmp(name, "RCP_exists") == 0)
        return cooking::Answer("loaded", recipebook::kAnswerBytes);
    return cooking::Answer("", recipebook::kAnswerBytes);
}

char16_t* RCPTarget::GetLocalizable(const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "RCP_DialogName") == 0)
        return cooking::AnswerWide(cooking::PDAText("fc_recipe_book_title"));
    const s32 number = recipebook::IndexAfter(name, recipebook::kRecipeNumPrefix);
    const s32 named = recipebook::IndexAfter(name, recipebook::kRecipeNamePrefix);
    const s32 row = number >= 0 ? number : named;
    // A row past the end of the list has no text. On tab 2 the first recipe is 6, so
    // "RCP_RecipeNum1" means index 7 and answers 8.
    if (row < 0 || row >= s32(kRows) || mFirstRecipe + u32(row) >= mRecipeCount)
        return nullptr;
    const u32 index = mFirstRecipe + u32(row);
    if (number >= 0)
        return cooking::AnswerWide(cooking::Number(s32(index + 1)));
    const std::u16string food = FoodName(mRecipes[index]);
    return food.empty() ? nullptr : cooking::AnswerWide(food);
}

void RCPTarget::SetVariable(const char* name, const char* value)
{
    if (!name)
        return;
    s32 number = 0;
    // Parsed once for all names. Those that take no number ignore the result, and text that is not
    // a number counts as 0.
    const bool parsed = cooking::ParseInt(value, &number);
    // Negative values from the movie count as the first tab or row.
    const u32 chosen = parsed && number > 0 ? u32(number) : 0;
    if (std::strcmp(name, "RCP_TabChanged") == 0) {
        if (mTabCount == 0)
            return;
        // Values past the end go to the last tab: with eight tabs, 9 becomes 7 and the first
        // recipe 21. The selected row is kept, so an accept right after a tab change acts on the
        // same row of the new page.
        mCurrentTab = chosen < mTabCount ? chosen : mTabCount - 1;
        mFirstRecipe = mCurrentTab * kRows;
        RefreshTabIcons();
        RefreshLockMarks();
        RefreshRows();
        mIdleTimer = kIdleSeconds;
    } else if (std::strcmp(name, "RCP_SelectionChanged") == 0) {
        if (mRecipeCount == 0)
            return;
        mSelection = chosen < kRows ? chosen : kRows - 1;
        const u32 index = mFirstRecipe + mSelection;
        // Looking at a recipe clears the new flag in the unlock record only. The table's isNew is
        // left alone, so the mark stays in this book and goes when the next one reads the record.
        if (index < mRecipeCount && !mRecipes[index].locked && mRecipes[index].isNew && mUnlocks)
            mUnlocks->SetNew(kUnlockKind, s32(index + 1), 0);
        mIdleTimer = kIdleSeconds;
    } else if (std::strcmp(name, "RCP_Accept") == 0) {
        // The last page can have fewer recipes than rows, so the row is checked against the list
        // before it is used.
        const u32 index = mFirstRecipe + mSelection;
        if (index >= mRecipeCount)
            return;
        if (mRecipes[index].locked) {
            cooking::PlaySound(kSoundError);
            return;
        }
        ShowRecipe(mRecipes[index]);
        mIdleTimer = kIdleSeconds;
    } else if (std::strcmp(name, "RCP_Cancel") == 0) {
        if (HelpUp())
            return;
        // The owner destroys the book later, outside this call. Until then the flag keeps
        // "RCP_ShowHelp" from opening a dialog on a book that is about to go.
        mClosing = true;
        if (mListener)
            mListener->OnRecipeBookClosed();
    } else if (std::strcmp(name, "RCP_ShowHelp") == 0) {
        if (!mClosing)
            mDialog.ShowByKey(s32(mPlayer), recipebook::kHelpKey, nullptr, 0, nullptr);
        mIdleTimer = kIdleSeconds;
    }
}

// Counts down the idle time that the SetVariable branches restart. mEnded is set before the
// listener is told, so the time-out reports only once even if the book is updated again before it
// is destroyed.
void RCPTarget::Update()
{
    if (mEnded)
        return;
    mIdleTimer -= EFrameClock::sFrameTime;
    if (mIdleTimer <= 0.0f) {
        mEnded = true;
        if (mListener)
            mListener->OnRecipeBookClosed();
    }
}

void RCPTarget::RefreshTabIcons()
{
    // The tab count follows from the recipe count while shapes and icons are fixed at eight, so
    // both limits are needed. Before the tab count has been asked for, nothing is bound.
    for (u32 t = 0; t < mTabCount && t < kTabs; ++t)
        Bind(recipebook::kTabShapes[t], t == mCurrentTab ? kTabIcons[t].current : kTabIcons[t].normal);
}

void RCPTarget::RefreshLockMarks()
{
    for (u32 r = 0; r < kRows; ++r) {
        const u32 index = mFirstRecipe + r;
        u32 mark = kBlankIcon;
        // The lock wins over the new mark, and an unlocked recipe already looked at shows the
        // blank, as does a row without a recipe.
        if (index < mRecipeCount)
            mark = mRecipes[index].locked ? kLockedMark : mRecipes[index].isNew ? kNewMark : kBlankIcon;
        Bind(recipebook::kLockShapes[r], mark);
    }
}

void RCPTarget::RefreshRows()
{
    const IngredientDataTables* tables = IngredientDataTables::Instance();
    for (u32 r = 0; r < kRows; ++r) {
        const u32 index = mFirstRecipe + r;
        const RecipeEntry* recipe = index < mRecipeCount ? &mRecipes[index] : nullptr;
        for (u32 c = 0; c < kColumns; ++c) {
            // A row without a recipe gets id 0 in every column, so a nonzero id also means that
            // recipe is not null; the icon choice below relies on this.
            const u8 id = recipe ? recipe->ingredients[c] : 0;
            u32 icon = kBlankIcon;
            if (id)
                icon = recipe->locked ? kLockedIngredient
                                      : IngredientDataTables::GetIngredientSmallIcon(tables->FindIngredient(s16(id)));
            Bind(recipebook::kBackShapes[c][r], id ? kIngredientBack : kBlankIcon);
            Bind(recipebook::kIngredientShapes[c][r], icon);
        }
        const KindLook none = kKindLooks[0];
        // A missing recipe or a kind outside the table takes the empty look of kind 0. With its
        // zero process icons the lock test below is never reached with a null recipe.
        const KindLook& look = recipe && recipe->kind < u32(kKinds) ? kKindLooks[recipe->kind] : none;
        for (u32 sign = 0; sign < 2; ++sign) {
            u32 process = look.process[sign];
            if (process && recipe->locked)
                process = kLockedProcess;
            Bind(recipebook::kProcessShapes[sign][r], process);
            // The count fills from the left: kind 6 shows only the first plus sign, kind 4 both.
            // Locking does not change it, so a locked recipe still gives away its number of steps
            // and ingredients.
            Bind(recipebook::kPlusShapes[sign][r], sign < look.plusSigns ? kPlusSign : kBlankIcon);
        }
    }
}

// Fills the dialog record that the help page uses too, so button texts, preselection and callbacks
// are all set anew before each showing. Only "ok" is offered, and the other two texts are emptied.
void RCPTarget::ShowRecipe(const RecipeEntry& recipe)
{
    mDialog.number_of_selections = 1;
    mDialog.selectionText[0] = RefWString(cooking::UIText("ok").c_str());
    mDialog.selectionText[1] = RefWString();
    mDialog.selectionText[2] = RefWString();
    mDialog.preselection = 0;
    mDialog.autoCloseEnabled = 1;
    mDialog.titleText = RefWString(FoodName(recipe).c_str());
    mDialog.bodyText = RefWString(EffectsText(recipe).c_str());
    mDialog.selectButtonMode = 0;
    // The callbacks lead back to the dialog record itself, not to the book, so closing the dialog
    // calls no method of RCPTarget. The record is a member and must outlive the dialog it shows.
    mDialog.selectionCallback.Bind(static_cast<UIDialogData*>(&mDialog), &UIDialogData::OnSelection);
    mDialog.shownCallback.Bind(static_cast<UIDialogData*>(&mDialog), &UIDialogData::OnShown);
    mDialog.DialogClosedCallback.Bind(static_cast<UIDialogData*>(&mDialog), &UIDialogData::OnClosed);
    mDialog.ShowDialog();
}
