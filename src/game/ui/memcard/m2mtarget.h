// The card selector: the game side of the memory-card screen (screen 48), through which every save, every
// load and the card check before a new game go.
//
// A game state sets "MEM_source" (0 load or new game from the main menu, 2 leaving create-a-character, 4 save
// from the in-game options, 7 quit from the game) and makes the selector. It asks the questions of that reason
// through the generic dialog screen (the selector is its own dialog record), shows the two card slots as a list
// when a card must be chosen, runs one card flow at a time on the chosen slot (cardflow.h) and hands back by
// writing "MEM_result" and "MEM_destination" and requesting the flow named after the destination. The state
// that made it watches for that and deletes it.
//
// The selector's progress is a step (what it is doing: `Step`) and a mode (what the screen shows: `Mode`);
// `Update` moves both once a frame. The list's buttons arrive as the movie's writes "0M2M_DPAD_UP",
// "0M2M_DPAD_DOWN", "0M2M_X_BUTTON" and "0M2M_CANCEL_BUTTON". Application thread only.
#pragma once

#include <memory>

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "memcard/cardselector.h"
#include "ui/base/uidialogdata.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/targets/uitarget.h"
#include "ui/memcard/cardflow.h"

class M2MTarget : public UITarget, public UIDialogData, public CardSelectorScreen {
public:
    static constexpr const char* kName = "0M2MTarget";   // also the group of its registrations
    static constexpr s32 kScreen = 48;
    static constexpr s32 kNoSelection = 255;
    static constexpr s32 kSingleSelection = -1;
    static constexpr s32 kItemTexts = 8;
    static constexpr s32 kSlots = 2;
    static constexpr u32 kIconShader = 0x9F93FF74u;
    static constexpr u32 kNavigateSound = 6597653u;
    static constexpr u32 kSelectSound = 927718634u;
    static constexpr u32 kBadSelectSound = 76212559u;
    static constexpr s32 kBoxWidth = 432;
    static constexpr s32 kBodyWidth = 368;
    static constexpr f32 kBodyTextSize = 12.0f;
    static constexpr u32 kCursorColour = 0xFFFFFF, kCursorBadColour = 0xFF0000;
    static constexpr u32 kItemColour = 0x050671, kItemBadColour = 0x7F0000;
    // Flags of the flows made here: a load, a save (from create-a-character), a silent card check, a check
    // with dialogs.
    static constexpr u32 kLoadFlags = 19, kSaveFlags = 0, kSaveFromCakFlags = 1, kSilentCheckFlags = 250,
                         kDialogCheckFlags = 406;

    enum Source : s32 { kFromMainMenu = 0, kFromCak = 2, kFromOptions = 4, kFromQuit = 7 };
    enum Mode : s32 { kHidden = 0, kBuildList = 1, kListShown = 2, kHandingBack = 3, kWaitForClose = 4, kFinished = 5 };
    enum Step : s32 {
        kDecide = 0,
        kAbort = 1,
        kCardCheck = 2,
        kAskNoCardForNewGame = 3,
        kCheckAccepted = 5,
        kAskLoadWithoutCard = 6,
        kNoCardForLoad = 8,
        kLoadChoose = 9,
        kLoadDone = 10,
        kAskSaveBeforeLeaving = 11,
        kAskLeaveWithoutSaving = 12,
        kNoCardForSave = 13,
        kAskSaveWithoutCard = 14,
        kSaveChoose = 15,
    };
    // Values of "MEM_destination".
    enum Destination : s32 {
        kNoDestination = -1,
        kToMainMenu = 0,
        kToPause = 1,
        kToGame = 2,
        kToLoadAccept = 5,
        kToLoadCancel = 6,
        kToBootCheckAccept = 7,
        kToBootCheckCancel = 8,
        kToGameAfterCak = 9,
        kToCak = 10,
        kToPauseSubmenu = 11,
    };

    M2MTarget();
    ~M2MTarget() override;
    static std::unique_ptr<CardSelectorScreen> Make();   // the maker the program installs for the states

    // ---- The movie ----
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      SetVariable(const char* name, const char* value) override;
    void      Update() override;

    // ---- The card flows ----
    void SetSelectedCard(s32 slot);
    s32  GetSelectedCard() const { return mSelectedCard; }
    s32  GetSecondSelection() const { return mSecondSelection; }
    s32  GetCardInUse() const { return mSelectedCard == -1 ? mSecondSelection : mSelectedCard; }
    void HideSelector();

    // ---- The dialog's answers ----
    void OnSelection(s32 selection) override;
    void OnShown() override;
    void OnClosed() override;

    // ---- What tests read ----
    bool       IsLoaded() const { return mLoaded; }   // the movie has asked "M2M_exists"
    s32        GetStep() const { return mStep; }
    s32        GetMode() const { return mMode; }
    s32        GetCursor() const { return mCursor; }
    s32        GetItemCount() const { return mItemCount; }
    bool       IsListReady() const { return mListReady != 0; }
    CardFlow*  GetFlow() const { return mFlow.get(); }
    s32        GetPlayer() const { return mPlayer; }
    u32        GetButtonFilter(s32 player) const { return mButtonFilters[player]; }
    s32        GetBoxHeight() const { return mBoxHeight; }
    s32        GetBoxHeight2() const { return mBoxHeight2; }

    // The destination's flow name, null for -1 and the values that name none.
    static const char* DestinationFlow(s32 destination);

private:
    using Question = s32;   // the step the question belongs to, or the create-a-character variant below
    static constexpr Question kQuestionSaveBeforeCakExit = 111;

    void ActOnStep();
    void ApplyMode();
    void BuildList();
    void ShowList();
    void DrawHighlight();
    bool IsItemSelectable(s32 item);
    bool SlotAnswers(s32 slot) const;
    void RefreshBodyAndItems();
    void ReadFlowStatus();
    void FlowDone();
    void FlowEnded();
    void MakeFlow(CardFlowKind kind, s32 slot, u32 flags);
    void StartCardCheck();
    void StartLoading();
    void StartLoadedGame();
    void Abort();
    void HandBack();
    void ClearSelection();
    void ClearIcon();
    void AskQuestion(Question question);
    void ReleaseNeighborhood();
    void TearDown();
    void EmptyTexts();
    void MoveCursor(s32 step);

    s32        mSelectedCard = kNoSelection;
    s32        mSecondSelection = kNoSelection;
    s32        mDefaultChoice = 1;
    std::unique_ptr<CardFlow> mFlow;
    s32        mStep = kDecide;
    JotCommandBuilder mBuilder;
    RefWString mBodyText;
    RefWString mItemTexts[kItemTexts];
    s32        mCardResults[kSlots] = {0, 0};
    s32        mBoxHeight = 0, mBoxHeight2 = 0;
    s32        mMode = kHidden;
    s32        mAppliedMode = kHidden;
    u32        mButtonFilters[kSlots] = {0, 0};
    s32        mCardSeen[kSlots] = {0, 0};
    u32        mAct = 0;
    u32        mListReady = 0;
    s32        mItemCount = 0;
    s32        mCursor = 0;
    s32        mPlayer = 0;
    u32        mFromCak = 0;
    bool       mLoaded = false;
};
