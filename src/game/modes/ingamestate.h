// The in-game state: state 13 of the main game machine, current while a player is on a lot.
//
// It does not run the simulation itself: each frame it lets the current game mode run (the in-game mode
// does the live play) and then acts on the result the in-game screens posted into the main machine's
// menu-result mailbox: the pause menu and its sub-screens, the handheld screens, the memory-card select
// dialog, the options screens, and the two long ways out of live play (to create-a-character, and to
// another lot), which first save the house and the card behind a loading screen. A result it does not know
// stays unacknowledged. The screens are owned by the game flow's slots (`gGameFlow.screens`); this state
// makes and deletes them, always clearing the slot.
//
// Leaving the lot: a card save that fails (result 2) does not hold the game behind the loading screen for
// ever: the lot is left without the card save (the house is already saved into the neighbourhood) and the
// skip is logged; a save cut short by a quit to the menu (result 3) leaves the quit to the in-game mode.
//
// The state is the people's in-game link: while the in-game mode's arrival camera runs, the autonomy holds
// back. Application thread only.
#pragma once

#include "simulator/people/ingamelink.h"
#include "states/gamestate.h"
#include "ui/base/uidialogdata.h"

class InGameState : public GameState, public InGameStateLink {
public:
    static constexpr s32 kId = 13;
    static constexpr s32 kCreateCharacterState = 14;
    static constexpr s32 kLotLoadState = 15;
    static constexpr s32 kLeaveLoadingScreen = 1;
    static constexpr s32 kLeaveCardFlow = 5;
    static constexpr s32 kQuitScreenId = 44;      // while open, the pause waits
    static constexpr s32 kFrontEndMode = 2;
    static constexpr const char* kAnalogNavigation = "DisableAnalogNavigation";
    // Told when a save the options screen started has ended, with its outcome (1 saved, 0 not); the program
    // that runs the game may install it (null: nobody is told).
    static inline void (*sGameSaveEnded)(s32 saved) = nullptr;

    // Menu results.
    enum : s32 {
        kQuit = 1, kToCreateCharacter = 5, kResume = 8, kCloseHUD = 9, kToOtherLot = 10, kHandheldFirst = 11,
        kHandheldLast = 20, kPause = 21, kHandheldOptions = 22, kMemCardSelect = 23, kIngredients = 25,
        kWantsAndFears = 26, kProgress = 29, kInfoPanel = 30, kRelationships = 35, kBuyMode = 36,
        kBuildMode = 37, kCameraCapture = 38, kPauseOptions = 39, kSave = 41, kCatalog = 42,
        kCatalogSecond = 43,
    };

    InGameState() : GameState(kId) {}

    void Reset() override;
    void Shutdown() override;
    void Update(f32 dt) override;
    void Draw(ERenderDevice* device) override;

    // The in-game mode's arrival-camera step (0 without an in-game mode).
    u32  GetTransitionStep() const override;

    static bool IsDirectToolActive(s32 player);
    static void RecordCharacterToolFlags();
    void CloseScreensForQuit();

    s32  pauseOpen = 0;
    s32  gamePausePushed = 0;
    s32  toolFlags[2] = {0, 0};
    UIDialogData dialogData;

    // The leave-the-lot sequences' steps (results 5 and 10), program-wide, each from 0.
    static inline s32 sLeaveStep[2] = {0, 0};

private:
    bool savedHouse = false;                      // the leave-the-lot sequence saved before its card request
    void Resume();
    void OpenHandheld(s32 result);
    void OpenPause();
    void OpenCatalog(s32 result);
    void ReportSaveOrOpen(s32 result);
    void EnterPause(u32 music);
    void LeaveLot(s32 result);
};
