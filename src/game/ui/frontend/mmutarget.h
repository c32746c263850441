// The main menu: the game side of screen 38, the first screen a player chooses on.
//
// The menu is a small state machine the movie drives through button writes ("MMU_X_BUTTON", the directions,
// cancel) and choice commands: state 0 chooses the gameplay (story, free play, credits), state 1 loading or
// a new game, state 4 the number of players; state 2 is the credits screen, which the menu owns while it
// runs. Every state change is told to the movie through its function "resetState", and kept in a history
// that cancel walks back. The new-game question and the wait for a second player's controller are dialogs of
// the generic dialog screen, raised through the menu's own `UIDialogData`. The menu leaves by flow requests:
// "SlotSelect" (the memory-card selection, with "MEM_source" 0), "CAK_" (create-a-character) or, from the
// development menu, "HUD_" (live play on a chosen lot).
//
// The development menu exists only while the debug option "enable_development_menu" is set: a hint line
// drawn over the movie, then circle opens a list of six fixed neighbourhood files and, once one is chosen,
// the sixteen houses; choosing a house starts a one-player new game on that lot. With the option off every
// development command is ignored, and the files and lots it can name come only from those fixed ranges.
//
// The main-menu state makes the one instance (through `GameFlow::MakeMainMenu`, which the front end's
// install points here) and deletes it when the menu is left; `GetInstance` gives it to the credits screen.
// Application thread only.
#pragma once

#include <deque>
#include <memory>

#include "base/e_types.h"
#include "flow/gameflow.h"
#include "ui/base/uidialogdata.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/targets/uitarget.h"

class CRDTarget;
class EResource;

class MMUTarget : public UITarget, public FlowMainMenu {
public:
    static constexpr const char* kName = "MMUTarget";
    static constexpr s32 kScreen = 38;
    static constexpr const char* kDefaultNeighborhood = "DEFAULT.NGH";
    static constexpr s32 kNeighborhoodFiles = 6;
    static constexpr const char* kNeighborhoodFileNames[kNeighborhoodFiles] = {
        "DEFAULT.NGH", "Test.ngh", "Moss.ngh", "Design.ngh", "Temp.ngh", "author.ngh"};
    static constexpr s32 kLotCount = 16;
    static constexpr s32 kListItems = 16;
    static constexpr u32 kSoundBrowse = 0x0064AC15u;
    static constexpr u32 kSoundSelect = 0x374BDCEAu;
    static constexpr u32 kSoundBack = 0x048AE94Fu;
    static constexpr u32 kPlainColour = 0xFFFFFF;
    static constexpr u32 kChosenColour = 0xFF0000;
    static constexpr u32 kSecondPlayerCancelAction = 6;   // player one gives up waiting for player two
    static constexpr f32 kHintSize = 15.0f;
    static constexpr f32 kHintX = 0.02f, kHintY = 0.02f;
    static constexpr u8  kNoSkipToLot = 255;

    enum MenuState : s32 { kGameplay = 0, kLoadOrNew = 1, kCredits = 2, kPlayers = 4 };
    enum GameplayChoice : s32 { kStory = 0, kFreePlay = 1, kCreditsChoice = 2 };
    enum MainMenuChoice : s32 { kLoad = 0, kNewGame = 2 };
    enum PlayersChoice : s32 { kOnePlayer = 0, kTwoPlayers = 2 };

    MMUTarget();
    ~MMUTarget() override;

    static MMUTarget* GetInstance();   // the one menu, null while none exists
    static std::unique_ptr<FlowMainMenu> Make();

    // ---- The movie ----
    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;
    void      Render(ERenderDevice* device) override;

    // ---- The game shell and the credits ----
    // Recounts the controllers; with reset true, stops waiting for player two and opens the number of players.
    void ResetMenuState(bool reset) override;
    s32  GetMainMenuChoice() const override { return mMainMenuChoice; }
    void RequestCloseCredits() { mCloseCreditsRequest = true; }

    // ---- Menu operations (the commands above run these) ----
    void SetMenuState(s32 state);
    void GoUpTree();
    void OnSelect();
    void StartGame();
    void StartOnLot(s32 lot);
    static void SetDefaultPlayerNames();
    static s32  CountConnectedControllers();
    // The hint line the render callback draws, empty when none.
    const char* GetHintText() const;

    // ---- What tests read ----
    bool IsLoaded() const { return mLoaded; }
    s32  GetMenuState() const { return mMenuState; }
    s32  GetGameplayChoice() const { return mGameplayChoice; }
    s32  GetPlayersChoice() const { return mPlayersChoice; }
    s32  GetDevMenuState() const { return mDevMenuState; }
    s32  GetDevNeighborhoodIndex() const { return mDevNeighborhoodIndex; }
    s32  GetDevLotIndex() const { return mDevLotIndex; }
    bool IsWaitingForSecondPlayer() const { return mWaitingForSecondPlayer; }
    const std::deque<s32>& GetHistory() const { return mStateHistory; }
    const UIDialogData&    GetDialog() const { return mDialog; }
    CRDTarget*             GetCredits() const { return mCredits; }
    EResource*             GetFont() const { return mFont; }

private:
    void Redraw();
    void RedrawDevList();
    void SetChoice(s32* choice, s32* previous, const char* value);
    void SetCurrentChoice(const char* value);
    void StepCurrentChoice(s32 step);
    void MoveDevEntry(s32 step);
    void AdvanceDevMenu();
    void SetDevNeighborhood(s32 index);
    void StartDevLot(s32 index);
    void StartAuthorFreePlay();
    void CheckForTwoPlayer();
    void PollSecondPlayer();
    void PrepareDialog(s32 selections, s32 continueType, s32 cancelAllowed, s32 closedCallbackEnabled);
    void AskNewGame();
    void AskSecondPlayer();
    void OnNewGameAnswer(s32 selection);
    void OnSecondPlayerDialogClosed();
    void OnDialogIgnored(s32 selection);
    void OnDialogShown();
    void ReleasePlayerPorts();
    void SendMenuState(s32 state);
    bool DevMenuEnabled() const;
    char16_t* DevListText(const char* name) const;

    bool       mLoaded = false;
    s32        mDevMenuState = 0;          // 0 closed, 1 neighbourhood list, 2 lot list
    s32        mPreviousDevMenuState = 0;
    s32        mDevLotIndex = 0;
    s32        mDevNeighborhoodIndex = 0;
    s32        mDevLotCount = kLotCount;
    s32        mMainMenuChoice = 0, mPreviousMainMenuChoice = 0;
    CRDTarget* mCredits = nullptr;
    s32        mMenuState = 0, mPreviousMenuState = 0;
    s32        mGameplayChoice = 0, mPreviousGameplayChoice = 0;
    s32        mPlayersChoice = 0, mPreviousPlayersChoice = 0;
    std::deque<s32> mStateHistory;
    bool       mRecordHistory = true;
    bool       mCloseCreditsRequest = false;
    s32        mConnectedControllers = 0;
    UIDialogData mDialog;
    EResource* mFont = nullptr;
    bool       mWaitingForSecondPlayer = false;
    JotCommandBuilder mBuilder;
};
