// The main menu's states of the main game machine: entering the main menu (6: the menu's data and, the first
// time, the simulator started in the background), the main menu itself (7: its 3-D scene and the handling of
// the menu movie's results) and the state that waits for a menu result (17: the credits). The development
// entry into live play (16) is not one of these.
//
// Entering: the sets are purged and the data set "mainmenu" requested; the UI sound events preloaded; the
// data set 0x5012E600 taken and, while the simulator does not run (no room manager), its start-up posted as
// a load job and waited for; then the music volume and the statistics overlay from the options, and once
// "mainmenu" is loaded it is released and the main menu follows.
//
// The main menu's reset starts every visit afresh: the memory-card dialog's result words, both players'
// records and words (no active player, one-player game), the controller ports, the game kind (the menu's),
// the houses' chunks in the neighbourhood file, the menu's screen and the visible scene.
//
// The main menu acts on these results: "Credits" pushes 17 (the scene kept); "SlotSelect" opens the
// memory-card select dialog (the scene hidden); "MainMenuBootCheckAccept" and any "CAK_" flow push the
// pre-game (8) and "ingame"/"HUD_" flows the development entry (16), each only once a loading screen covers
// the menu (one is requested when none is up; the result stays pending meanwhile), deleting the menu's screen
// and its scene; the load dialog's answers close the dialog and tell the menu's screen. A pop of 1 back to
// the menu resets it; any other pop value goes back to 6. The menu's screen is the front end's (made through
// `GameFlow::MakeMainMenu`) and runs through the UI framework's frame callbacks; while it is up, the flows
// it requests are answered into the main machine's mailbox. Application thread only.
#pragma once

#include "states/gamestate.h"

class EnterMainMenuState : public GameState {
public:
    static constexpr u32 kDataSet = 0x5012E600u;
    static constexpr const char* kMenuDataSet = "mainmenu";
    static constexpr u32 kSoundEvents[10] = {0x0064AC15u, 0x374BDCEAu, 0x048AE94Fu, 0xCB2FA7CDu, 0x5D6996BBu,
                                             0x2AAFF358u, 0x212EDD24u, 0xAE80F928u, 0xCD34ABDCu, 0x76D81C2Au};
    static constexpr s32 kMenuMusicMode = 2;
    static constexpr f32 kStatsAt[2] = {0.05f, 0.05f};

    EnterMainMenuState() : GameState(6) {}
    void Startup() override;
    void Reset() override;
    void Update(f32 dt) override;

    bool Restarted() const { return mRestarted; }
    bool PostedSimulatorStart() const { return mPostedStart; }

private:
    bool mRestarted = false;
    bool mPostedStart = false;     // this visit posted the simulator's start-up
};

class MainMenuState : public GameState {
public:
    static constexpr s32 kSlotSelect = 23;
    // Told when the card selector has loaded a game and the menu has taken it; the program that runs the
    // game may install it (null: nobody is told).
    static inline void (*sGameLoaded)() = nullptr;

    MainMenuState() : GameState(7) {}
    ~MainMenuState() override;
    void Startup() override;
    void Shutdown() override;
    void Reset() override;
    void Update(f32 dt) override;
    void Draw(ERenderDevice* device) override;

private:
    // The flows that leave the menu for a later state once a loading screen covers it; false: not yet.
    bool LeaveBehindLoadingScreen(s32 pushed, bool deleteDialog);
    void ShowScene();
};

// The main menu state while it exists; null otherwise.
extern MainMenuState* gMainMenuState;

class WaitMenuResultState : public GameState {
public:
    WaitMenuResultState() : GameState(17) {}
    void Update(f32 dt) override;
    void Shutdown() override;
};
