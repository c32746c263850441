// The player-name state (see flow/playernamestate.h).
#include "flow/playernamestate.h"

#include "flow/casstates.h"
#include "flow/gameflow.h"
#include "flow/maingamestatemachine.h"
#include "loading/loadingscreen.h"
#include "modes/uiswitches.h"
#include "registry/gameregistry.h"
#include "ui/base/uidb.h"

namespace {

// Each name variable with the UI string key of its default.
struct DefaultName {
    const char* variable;
    const char* key;
};
constexpr DefaultName kDefaultNames[] = {
    {"Player1FirstName", "default_player1_first_name"},
    {"Player1LastName", "default_player1_last_name"},
    {"Player2FirstName", "default_player2_first_name"},
    {"Player2LastName", "default_player2_last_name"},
};

} // namespace

// Overwrites all four variables on every call, so names entered earlier are lost.
void SetDefaultPlayerNames()
{
    for (const DefaultName& name : kDefaultNames) {
        RefWString text;
        UIDB::SetString(name.variable, gTheGameRegistry.GetUIString(text, name.key).CStr());
    }
}

PlayerNameState::PlayerNameState() : GameState(kId) {}

PlayerNameState::~PlayerNameState() = default;

void PlayerNameState::Startup()
{
    // The names and the mode are in the UI database before the screen is made.
    SetDefaultPlayerNames();
    UIDB::SetInt("CAK_mode", kCakModeNames);
    mScreen = GameFlow::MakeFreePlayScreen();
}

void PlayerNameState::Shutdown() { mScreen.reset(); }

void PlayerNameState::Reset()
{
    LoadingScreen::Hide();
    GameFlow::ClearColourBlack();
}

// Meant to be called every frame until true: the first call requests the screen, later ones only
// poll. If a loading screen of another kind is already active, `kind` is ignored and the answer is
// about that one.
bool PlayerNameState::LoadingScreenShown(s32 kind)
{
    if (!LoadingScreen::IsActive())
        LoadingScreen::Request(kind);
    return LoadingScreen::IsShown();
}

void PlayerNameState::Update(f32)
{
    // Zero means nothing popped. The value is cleared at once, or the next frame would resume the
    // screen again.
    if (const s32 popped = GetPoppedValue(); popped != 0) {
        ClearPoppedValue();
        LoadingScreen::Hide();
        if (mScreen)
            mScreen->Resume(popped == 1);
    }
    if (!HasMenuResult())
        return;
    switch (GetMenuResult()) {
    case kResultEnterLot:
        // Returning before the acknowledgement keeps the result pending, so the next frame comes
        // back to this case.
        if (!LoadingScreenShown(kLoadingScreenLive))
            return;
        AckMenuResult();
        GameFlow::ClampCameraOffsets();
        GameFlow::Get().SetUpPlayers();
        GameFlow::Get().EnterInGameMode();
        ChangeState(MainGameStateMachine::kInGame, 0.0f);
        break;
    case kResultCreateFamily:
        if (!LoadingScreenShown(kLoadingScreenCak))
            return;
        AckMenuResult();
        // Closed but not destroyed: `mScreen` keeps the object, which the pop handling above needs
        // for `Resume`.
        if (mScreen)
            mScreen->CloseScreen();
        PushState(MainGameStateMachine::kPlayerNameCreateCharacter);
        break;
    case kResultBackOut:
        if (!LoadingScreenShown(kLoadingScreenBackOut))
            return;
        CreateAKinBaseState::DropBackOutMovie();
        AckMenuResult();
        // The main menu resets itself on a popped 1; another non-zero value would send it back
        // through state 6.
        PopState(1);
        break;
    // Other results are left unacknowledged.
    default:
        break;
    }
}
