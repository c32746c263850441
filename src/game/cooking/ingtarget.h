// The cooking screen (`INGTarget`, screen 25): the player picks up to four ingredients from ten tabs of
// twelve cells, sees each one's price and its hunger, energy and bladder values, and confirms or cancels.
//
// The road of one request: a behaviour tree's call 39 in mode 12 (one portion) or 13 (a group meal, three
// portions of each ingredient) writes the UI variables this screen reads ("ING_ModeP1" or "ING_ModeP2",
// "INV_LotNumber", "PlayerNumber"), stores the level limit here (`SetLevelLimit`) and asks for the flow
// "MixIngredients"; the in-game state makes the screen. The screen ends itself by writing the modal-screen
// result word (1 cooked, 0 not) and asking for the flow "ingame", on which the in-game state destroys it.
//
// Confirming looks the distinct types of the chosen ingredients up in the "FoodResult" table
// (household/ingredienttables.h); with a food and the receiving object the object gets the food's id and
// values and the summed effects of the ingredients, the household pays and the owned ingredients used leave
// the inventory. Ingredients above the level limit are neither offered for purchase nor selectable.
//
// The screen owns its recipe book (cooking/recipebook.h), made and destroyed by its update, and a dialog
// record for the two help pages and the exit question. Its destructor destroys an open book first, so the
// book never calls a screen that is gone; the idle time-out withdraws a dialog that is up before it ends the
// screen. One instance at a time; names carry no player digit. Application thread only.
#pragma once

#include <memory>
#include <string>

#include "base/e_types.h"
#include "cooking/cookingtext.h"
#include "cooking/recipebook.h"
#include "ui/framework/dialogs/helpdialogdata.h"
#include "ui/framework/targets/uitarget.h"

class Inventory;

class INGTarget : public UITarget, public RecipeBookListener, public HelpDialogListener {
public:
    static constexpr s32 kScreen = 25;
    static constexpr s32 kTabCount = 10;
    static constexpr s32 kCells = 12;
    static constexpr s32 kMixSlots = 4;
    static constexpr s32 kListSize = 72;
    static constexpr u32 kBoughtCount = 1000000;
    static constexpr u32 kGroupMultiplier = 3;
    static constexpr f32 kIdleSeconds = 600.0f;
    static constexpr u32 kBlankIcon = cooking::kBlankIcon;
    static constexpr u32 kSoundError = 0x3804219F;
    static constexpr s8  kOwnedSubtype = 6;   // the inventory entries that hold owned ingredients
    static constexpr s32 kFoodAttribute = 14;
    // Where an ingredient's nine effects go among the receiving object's attributes, in row order.
    static constexpr s32 kEffectAttributes[9] = {0, 1, 2, 3, 9, 12, 10, 7, 8};
    // Where the food's seven values go.
    static constexpr s32 kFoodValueAttributes[7] = {15, 17, 19, 21, 23, 25, 27};

    struct Tab {
        const u8* type = nullptr;   // its "IngredientType" record, or null: an empty tab
        s16       filterType = 0;   // 0: the record's own id
        bool      ownedOnly = false;
    };
    struct Entry {
        const u8* row = nullptr;    // its "Ingredient" record
        u32       count = 0;
    };
    enum BookAction : u32 { kBookNone = 0, kBookOpen = 1, kBookClose = 2 };

    INGTarget();
    ~INGTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    void OnRecipeBookClosed() override { mPendingBookAction = kBookClose; }
    void OnHelpDialogClosed(s32 result) override;
    void OnExitConfirm(s32 selection);   // 0 ("yes") ends without cooking

    static s32 SetLevelLimit(s32 limit);   // the old limit
    static s32 GetLevelLimit();
    static u32 GetBlankIconId() { return kBlankIcon; }

    // ---- What tests read ----
    s32  GetMode() const { return mMode; }
    u32  GetPlayer() const { return mPlayer; }
    s32  GetObjectId() const { return mObjectId; }
    s32  GetFunds() const { return mFunds; }
    u32  GetMultiplier() const { return mMultiplier; }
    u32  GetCurrentTab() const { return mCurrentTab; }
    const Tab&   GetTab(s32 index) const { return mTabs[index]; }
    const Entry* GetCell(s32 cell) const { return cell >= 0 && cell < kCells ? mPage[cell] : nullptr; }
    const Entry& GetMixSlot(s32 slot) const { return mMix[slot]; }
    const Entry& GetListEntry(s32 index) const { return mList[index]; }
    s32  GetListCount() const;
    u32  GetHelpPage() const { return mHelpPage; }
    f32  GetIdleTimer() const { return mIdleTimer; }
    bool HasEnded() const { return mEnded; }
    u32  GetPendingBookAction() const { return mPendingBookAction; }
    RCPTarget* GetRecipeBook() const { return mRecipeBook.get(); }
    const HelpDialogData& GetDialog() const { return mDialog; }
    u32  GetFilter(u32 player) const { return player < 2 ? mFilters[player] : 0; }
    bool IsSelectable(const Entry& entry) const;
    const u8* FindMixFood() const;           // the food of the chosen mix, or null
    s32  TotalCost(s32* filled = nullptr) const;

private:
    void BuildTabs();
    void BuildList();
    void FillPage();
    void SendCellStates() const;
    void SendDoneState() const;
    void Choose();
    void Remove();
    void EndScreen(bool confirmed);   // cooks when confirmed, then the result word and the flow "ingame"
    bool Cook();
    void AskExit();
    void ShowHelp();
    bool ExitAsked() const;              // the exit question is up
    void WithdrawDialog();
    void Bind(const char* shape, u32 icon);
    const Entry* CurrentCellEntry() const;
    std::u16string MixName(s32 slot) const;

    s32            mMode = 1;
    u32            mPlayer = 0;
    s32            mObjectId = 0;
    u32            mFilters[2] = {};
    HelpDialogData mDialog;
    u32            mHelpPage = 0;
    Tab            mTabs[kTabCount];
    Entry*         mPage[kCells] = {};
    Entry          mMix[kMixSlots];
    Inventory*     mInventory = nullptr;
    Entry          mList[kListSize + 1];   // ended by a null row
    s32            mFunds = 0;
    u32            mCurrentTab = 0;
    s32            mCurrentCell = 0;
    s32            mCurrentMixSlot = 0;
    u32            mMultiplier = 1;
    u32            mPendingBookAction = kBookNone;
    std::unique_ptr<RCPTarget> mRecipeBook;
    f32            mIdleTimer = kIdleSeconds;
    bool           mEnded = false;      // by confirmation, the exit question or the idle time-out
    bool           mExitAsked = false;
};
