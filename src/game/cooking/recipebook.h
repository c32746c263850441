// The recipe book (`RCPTarget`, screen 26): eight pages of three recipes from the game's fixed list of 24,
// opened by the ingredient screen (cooking/ingtarget.h) as its child.
//
// Each row shows up to four ingredient icons with their backgrounds, the preparation icons and plus signs of
// the recipe's kind, a lock mark (locked) or a new mark (unlocked and not yet looked at), the recipe's number
// and the name of the food it makes. A locked recipe shows placeholders in place of its ingredients and its
// preparation icons. Accepting an unlocked recipe shows a dialog with the food's name and the summed hunger,
// bladder and energy values of its ingredients; accepting a locked one plays the error sound.
//
// The recipe list is one table for the whole game, kept between books: each new book reads the states again
// from family 1's unlock record (recipe i is item i + 1 of kind 0); without the record every recipe keeps its
// previous state (locked at first). The book's owner hears `OnRecipeBookClosed` when the book is cancelled or
// has been left alone for 600 s, and destroys the book outside that call. The book never calls its listener
// from its destructor. Names carry no player digit. Application thread only.
#pragma once

#include <string>

#include "base/e_types.h"
#include "cooking/cookingtext.h"
#include "ui/framework/dialogs/helpdialogdata.h"
#include "ui/framework/targets/uitarget.h"

class UnlockRegistry;

class RecipeBookListener {
public:
    virtual ~RecipeBookListener() = default;
    virtual void OnRecipeBookClosed() = 0;

protected:
    RecipeBookListener() = default;
    RecipeBookListener(const RecipeBookListener&) = default;
    RecipeBookListener& operator=(const RecipeBookListener&) = default;
};

// One recipe: its "Ingredient" ids (0 = none), its preparation kind 0..6 and what the last book read of it.
struct RecipeEntry {
    u8        ingredients[4] = {};
    u32       kind = 0;
    u32       locked = 1;
    u32       isNew = 0;
    const u8* result = nullptr;   // the "FoodResult" record of the ingredients' types, or null
};

class RCPTarget : public UITarget {
public:
    static constexpr s32 kScreen = 26;
    static constexpr u32 kRecipeCount = 24;
    static constexpr u32 kRows = 3;
    static constexpr u32 kColumns = 4;
    static constexpr u32 kTabs = 8;
    static constexpr s32 kKinds = 7;
    static constexpr f32 kIdleSeconds = 600.0f;
    static constexpr u32 kUnlockKind = 0;
    static constexpr u32 kBlankIcon = cooking::kBlankIcon;
    static constexpr u32 kLockedMark = 0x88EE512F;
    static constexpr u32 kNewMark = 0x332085A9;
    static constexpr u32 kIngredientBack = 0x1BE5DBC9;
    static constexpr u32 kLockedIngredient = 0x2EE2D2EA;
    static constexpr u32 kLockedProcess = 0xE88D3840;
    static constexpr u32 kPlusSign = 0x9F932AD0;
    static constexpr u32 kSoundError = 0x3804219F;

    struct TabIcons {
        u32 normal;
        u32 current;
    };
    static const TabIcons kTabIcons[kTabs];
    // A kind's first and second process icons (0: the blank) and how many plus signs it shows.
    struct KindLook {
        u32 process[2];
        u32 plusSigns;
    };
    static const KindLook kKindLooks[kKinds];

    RCPTarget(RecipeBookListener* listener, u32 player);
    ~RCPTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    // The game-wide recipe list; `ResetRecipes` puts it back as at start (every recipe locked, none new).
    static RecipeEntry* Recipes();
    static void         ResetRecipes();
    // The food's name of a recipe (empty without a result, a kind outside 0..6 or a missing name); the effects
    // text of its ingredients (empty without a result).
    static std::u16string FoodName(const RecipeEntry& recipe);
    static std::u16string EffectsText(const RecipeEntry& recipe);

    // ---- What tests read ----
    u32  GetPlayer() const { return mPlayer; }
    u32  GetTabCount() const { return mTabCount; }
    u32  GetCurrentTab() const { return mCurrentTab; }
    u32  GetFirstRecipe() const { return mFirstRecipe; }
    u32  GetSelection() const { return mSelection; }
    f32  GetIdleTimer() const { return mIdleTimer; }
    bool HasEnded() const { return mEnded; }
    bool IsClosing() const { return mClosing; }
    u32  GetFilter(u32 player) const { return player < 2 ? mFilters[player] : 0; }
    const HelpDialogData& GetDialog() const { return mDialog; }

private:
    void BuildRecipeStates();
    void RefreshTabIcons();
    void RefreshLockMarks();
    void RefreshRows();
    void ShowRecipe(const RecipeEntry& recipe);
    void Bind(const char* shape, u32 icon);
    bool HelpUp() const { return mDialog.IsOpen(); }

    u32                 mPlayer = 0;
    u32                 mFilters[2] = {};
    HelpDialogData      mDialog;
    RecipeBookListener* mListener = nullptr;
    RecipeEntry*        mRecipes = nullptr;
    u32                 mRecipeCount = 0;
    u32                 mTabCount = 0;
    u32                 mCurrentTab = 0;
    u32                 mFirstRecipe = 0;
    u32                 mSelection = 0;
    UnlockRegistry*     mUnlocks = nullptr;
    f32                 mIdleTimer = kIdleSeconds;
    bool                mEnded = false;
    bool                mClosing = false;
};
