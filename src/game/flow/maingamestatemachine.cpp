// The main game machine (see flow/maingamestatemachine.h).
#include "flow/maingamestatemachine.h"

#include "flow/casstates.h"
#include "flow/changehousestate.h"
#include "flow/consolidateheaps.h"
#include "flow/frontendstates.h"
#include "flow/gameflow.h"
#include "flow/playernamestate.h"
#include "flow/pregamestate.h"
#include "modes/ingamestate.h"
#include "modes/livemodeinit.h"
#include "registry/gameregistry.h"
#include "registry/lotloadstate.h"
#include "sdk_dvd.h"
#include "ui/framework/dispatch/flowgototarget.h"

// Startup makes one state per entry, so each id must appear exactly once. The order is not
// numeric: 16 to 19 follow 13, and 14 and 15 come last. A missing entry would be filled with 0 and
// register kPlatformNotice twice.
const s32 MainGameStateMachine::kRegistrationOrder[kStateCount] = {
    kPlatformNotice, kUIBoot, kBootLevel, kLogo, kIntroMovie, kStartScreen, kEnterMainMenu, kMainMenu,
    kPreGame, kPlayerName, kPreGameCreateCharacter, kPreGameCreateCharacterPad, kPlayerNameCreateCharacter,
    kInGame, kCreateCharacterDev, kWaitMenuResult, kLiveModeInit, kChangeHouse, kInGameCreateCharacter, kLotLoad,
};

MainGameStateMachine::MainGameStateMachine() : GameStateMachine(0, kTag) {}

MainGameStateMachine::~MainGameStateMachine()
{
    // The machine owns the states it made.
    if (mStatesMade)
        DeleteAllStates();
}

void MainGameStateMachine::Startup()
{
    ConsolidateAllHeaps();
    // The states are made only on the first Startup; a later one reuses them and just starts again
    // from the platform notice.
    if (!mStatesMade) {
        for (s32 id : kRegistrationOrder) {
            GameState* state;
            // The front-end factory is asked first, and a null from it means the id is not one of
            // its own. Ids that no branch claims become plain GameState objects, so a new state
            // class needs a branch here to be used.
            if (GameState* frontEnd = NewFrontEndState(id))
                state = frontEnd;
            else if (id == kStartScreen)
                state = new GameStateMachine(id, kStartScreenTag);
            else if (id == kChangeHouse)
                state = new ChangeHouseStateMachine();
            else if (id == kPreGame)
                state = new PreGameState();
            else if (id == kPlayerName)
                state = new PlayerNameState();
            else if (id == kPreGameCreateCharacter)
                state = new PreGameCreateCharacterState();
            else if (id == kPreGameCreateCharacterPad)
                state = new PreGameCreateCharacterPadState();
            else if (id == kPlayerNameCreateCharacter)
                state = new PlayerNameCreateCharacterState();
            else if (id == kInGameCreateCharacter)
                state = new InGameCreateCharacterState();
            else if (id == kLotLoad)
                state = new LotLoadState();
            else if (id == kInGame)
                state = new InGameState();
            else if (id == kLiveModeInit)
                state = new LiveModeInitState();
            else
                state = new GameState(id);
            state->updateFlag = true;
            AddState(state);
        }
        mStatesMade = true;
    }
    gTheGameRegistry.InstallTextTokens();
    ChangeState(kPlatformNotice, 0.0f);
    mTarget = std::make_unique<FlowGotoTarget>();
}

void MainGameStateMachine::Shutdown()
{
    // With the mailbox gone first, HasMenuResult answers false while the base machine shuts down.
    // The main menu screen is released only after that shutdown.
    mTarget.reset();
    GameStateMachine::Shutdown();
    GameFlow::Get().mainMenuScreen.reset();
}

void MainGameStateMachine::Update(f32 dt)
{
    // While the gate is closed the states get no update, and this dt is dropped rather than added
    // to a later one.
    if (GameFlow::Get().ControllerAndDiscGate())
        GameStateMachine::Update(dt);
}

bool MainGameStateMachine::DriveAllowsDrawing(s32 driveStatus)
{
    // Refuses every status from DVD_STATE_NO_DISK to DVD_STATE_WRONG_DISK, both included, and
    // DVD_STATE_RETRY above them.
    return driveStatus < DVD_STATE_NO_DISK || (driveStatus > DVD_STATE_WRONG_DISK && driveStatus != DVD_STATE_RETRY);
}

void MainGameStateMachine::Draw(ERenderDevice* device)
{
    if (DriveAllowsDrawing(DVDGetDriveStatus())) {
        gStateDrawTopmostFlag = true;
        GameStateMachine::Draw(device);
    } else {
        // Cleared when the states are skipped, so the flag does not keep the value of the last
        // drawn frame. The text boundaries below are drawn either way.
        gStateDrawTopmostFlag = false;
    }
    GameFlow::DrawTextBoundaries(device);
}

bool MainGameStateMachine::HasMenuResult() const { return mTarget && mTarget->request != mTarget->current; }

// The 0 given without a mailbox cannot be told from a request of 0, so ask HasMenuResult first.
s32 MainGameStateMachine::GetMenuResult() const { return mTarget ? mTarget->request : 0; }

void MainGameStateMachine::AckMenuResult()
{
    // With request 5 and current 3 a result is pending; this makes both 5 and ends it.
    if (mTarget)
        mTarget->current = mTarget->request;
}
