// The main game machine: the root machine of the whole game flow (tag "KINS"). It owns the twenty states from
// the platform notice to live play, gates its update on the controller and disc check of the game flow and
// its drawing on the disc drive, and carries the menu-result mailbox through which the vector-UI movies tell
// the states what the player chose: its flow target, which "flowGoto" writes of movies and game code's flow
// requests reach through the root dispatcher.
//
// The mailbox keeps two codes, the request and the last acknowledged one; a result is pending while they
// differ, so a code requested twice counts once and a code equal to the last acknowledged one is not seen.
// States reach it through their owner (GameState::HasMenuResult, GetMenuResult, AckMenuResult).
// Application thread only.
#pragma once

#include <memory>

#include "states/gamestatemachine.h"

class FlowGotoTarget;

class MainGameStateMachine : public GameStateMachine {
public:
    static constexpr u32 kTag = MakeTag('K', 'I', 'N', 'S');
    static constexpr s32 kStateCount = 20;

    // State ids.
    enum : s32 {
        kPlatformNotice = 0, kUIBoot = 1, kBootLevel = 2, kLogo = 3, kIntroMovie = 4, kStartScreen = 5,
        kEnterMainMenu = 6, kMainMenu = 7, kPreGame = 8, kPlayerName = 9, kPreGameCreateCharacter = 10,
        kPreGameCreateCharacterPad = 11, kPlayerNameCreateCharacter = 12, kInGame = 13,
        kInGameCreateCharacter = 14, kLotLoad = 15, kCreateCharacterDev = 16, kWaitMenuResult = 17,
        kLiveModeInit = 18, kChangeHouse = 19,
    };
    // The ids in the order Startup registers them.
    static const s32 kRegistrationOrder[kStateCount];
    static constexpr u32 kStartScreenTag = MakeTag('S', 'T', 'R', 'T');
    static constexpr u32 kChangeHouseTag = MakeTag('C', 'H', 'N', 'G');

    MainGameStateMachine();
    ~MainGameStateMachine() override;

    void Startup() override;
    void Shutdown() override;
    void Update(f32 dt) override;
    void Draw(ERenderDevice* device) override;

    bool HasMenuResult() const override;
    s32  GetMenuResult() const override;
    void AckMenuResult() override;

    FlowGotoTarget* GetMenuTarget() const { return mTarget.get(); }   // made by Startup

    // Whether the frame is drawn at this drive status: not while the drive reports no disc, an open cover, a
    // wrong disc or a fatal error.
    static bool DriveAllowsDrawing(s32 driveStatus);

private:
    std::unique_ptr<FlowGotoTarget> mTarget;
    bool mStatesMade = false;
};
