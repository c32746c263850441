// The game flow object (see flow/gameflow.h).
#include "flow/gameflow.h"

#include <algorithm>

#include "cooking/ingtarget.h"
#include "font/e_rfont.h"
#include "graphics/e_renderdevice.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "loading/loadingscreen.h"
#include "material/e_rshader.h"
#include "modes/gamemode.h"
#include "registry/gameregistry.h"
#include "sdk_dvd.h"
#include "modes/gameflowshared.h"
#include "simulator/primitives/generickincall.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"


namespace {

// Holds the flow state shared between game states and carries out the small operations they have
// in common. Each frame the gate refreshes the controller-loss flags that ControllerPresent reads,
// while Update advances the clock and the fade whose alpha DrawCopyright uses. Values that other
// layers read, such as the catalogue player and the two-player flag, are written to global records
// or UI variables instead of members. A mode manager has to be installed before EnterInGameMode
// can switch modes.
bool Connected(const EController* controller)
{
    return (controller->GetFlags() & kControllerPresent) == kControllerPresent;
}

constexpr s32 kInGameModeId = 1;

} // namespace

GameFlow& GameFlow::Get()
{
    static GameFlow flow;
    return flow;
}

// Drops the mode manager pointer and the start-up settings too, so SetModeManager and
// SetStartSettings must be called again before anything relies on them.
void GameFlow::Reset()
{
    overlay.reset();
    mainMenuScreen.reset();
    pauseScreen.reset();
    handheldScreen.reset();
    gameKind = 0;
    menuLeft = false;
    freePlayAvailable = false;
    authorMode = 0;
    mCopyrightFlags = 0;
    mCopyrightAlpha = 0.0f;
    mCopyrightShownAt = 0.0f;
    mClock = 0.0f;
    mLost[0] = mLost[1] = false;
    mCheckWord = 0;
    gGameFlow.catalogPlayer = -1;
    mModes = nullptr;
    mStart = FlowStartSettings{};
    mPlayers[0] = mPlayers[1] = FlowPlayerRecord{};
    mOwnCak = CakData{};
    // Create-a-character data lent through SetCakData is let go here, not deleted; the flow does
    // not own it.
    mCak = &mOwnCak;
    mHousehold = HouseholdCreationRecord{};
    cakMode = 0;
    housePreview = -1;
    householdsCreated = 0;
    personUpdates = 0;
    loadChoice = 0;
    newCharacters = 0;
    gameStarting = 0;
    newGame = 0;
    chosenFamily = 0;
    cardGaveUpSlot = 0;
    cardGaveUpBits = 0;
    gUIUpdateSwitch = true;
    gUIRenderSwitch = true;
}

// ---- Controller and disc gate ------------------------------------------------------------------------

bool GameFlow::DriveAllowsFlow(s32 driveStatus)
{
    // Only these four states block the flow; any other status, a busy drive included, lets it run
    // on.
    return !(driveStatus == DVD_STATE_NO_DISK || driveStatus == DVD_STATE_COVER_OPEN ||
             driveStatus == DVD_STATE_WRONG_DISK || driveStatus == DVD_STATE_RETRY);
}

// A loss is latched: once set, the flag stays until some port reports input, even if the old
// controller is plugged in again. The player's own port is searched too, so pressing a button on
// the reconnected controller is enough. A player who never had a port is not marked lost.
void GameFlow::TrackController(s32 player)
{
    if (EPlayerPorts::IsAssigned(player)) {
        EController* own = EPlayerPorts::GetController(player);
        if (own && !Connected(own))
            mLost[player] = true;
    }
    if (!mLost[player])
        return;
    const s32 other = 1 - player;
    const s32 otherPort = EPlayerPorts::IsAssigned(other) ? EPlayerPorts::GetPort(other) : -1;
    for (s32 port = 0; port < kControllerPorts; ++port) {
        // The other player's port is passed over so that one controller cannot serve both. With
        // player 1 on port 2, a lost player 0 can take any port but 2.
        if (port == otherPort)
            continue;
        EController* controller = EControllerManager::GetController(port);
        if (controller && controller->HasInput()) {
            EPlayerPorts::Assign(player, port);
            mLost[player] = false;
            return;
        }
    }
}

bool GameFlow::ControllerAndDiscGate()
{
    mCheckWord = 0;
    // The registry's controller slots follow the players' ports by themselves; nothing to refresh here.
    if (gControllers) {
        // Player 0 goes first, so when both are lost the first port with input goes to player 0
        // and player 1's search then skips it.
        TrackController(0);
        TrackController(1);
    }
    return DriveAllowsFlow(DVDGetDriveStatus());
}

bool GameFlow::ControllerPresent(s32 player) const
{
    if (player != 0 && player != 1)
        return false;
    return EPlayerPorts::IsAssigned(player) && !mLost[player];
}

// ---- Copyright line ----------------------------------------------------------------------------------

void GameFlow::StartCopyrightFadeIn()
{
    // Alpha is left alone, so a fade that is reversed halfway goes on from its current brightness
    // without a jump.
    mCopyrightFlags = (mCopyrightFlags & ~(kFadingOut | kHidden)) | kFadingIn;
}

void GameFlow::StartCopyrightFadeOut()
{
    mCopyrightFlags = (mCopyrightFlags & ~(kFadingIn | kShown)) | kFadingOut;
}

void GameFlow::UpdateCopyright(f32 dt)
{
    // Without the cap a long frame would finish the fade at once. A frame of 0.5 s counts as 1/30
    // s, which adds about 0.067 when fading in, so that fade takes about 15 frames at least;
    // fading out runs at half the speed.
    dt = std::min(dt, kLongestFadeStep);
    if (mCopyrightFlags & kFadingIn) {
        mCopyrightAlpha += 2.0f * dt;
        if (mCopyrightAlpha >= 1.0f) {
            mCopyrightAlpha = 1.0f;
            mCopyrightFlags = (mCopyrightFlags & ~kFadingIn) | kShown;
            mCopyrightShownAt = mClock;
        }
    } else if (mCopyrightFlags & kFadingOut) {
        mCopyrightAlpha -= dt;
        if (mCopyrightAlpha < 0.0f) {
            mCopyrightAlpha = 0.0f;
            mCopyrightFlags = (mCopyrightFlags & ~kFadingOut) | kHidden;
        }
    }
}

void GameFlow::Update(f32 dt)
{
    // The clock moves first, so the time recorded when the fade in ends includes this frame. It
    // takes the full dt, not the capped one.
    mClock += dt;
    UpdateCopyright(dt);
}

void GameFlow::DrawCopyright(ERenderDevice* device) const
{
    ERFont* font = gTheGameRegistry.GetUIFont();
    if (!device || mCopyrightAlpha <= 0.0f || !font)
        return;
    RefWString text;
    gTheGameRegistry.GetUIString(text, kCopyrightKey);
    font->SetSize(1, kCopyrightSize, 1.0f);
    font->Prepare();
    font->SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    const EVector2 at{kCopyrightX, kCopyrightY};
    // The fade is passed as the last argument, while the font colour itself stays opaque white.
    font->DrawTextShadowed(device, reinterpret_cast<const u16*>(text.CStr()), at, ERFont::kCentre, ERFont::kMiddle,
                           nullptr, true, 1.0f, mCopyrightAlpha);
}

// ---- Shared operations -------------------------------------------------------------------------------

void GameFlow::DrawTextBoundaries(ERenderDevice* device)
{
    if (!device || gTheGameRegistry.GetOptions().display_text_boundaries == 0)
        return;
    if (ERShader* shader = static_cast<ERShader*>(gTheGameRegistry.GetDefaultShader()))
        shader->ApplyPass(device);
    const f32 uv0[2] = {0.0f, 0.0f};
    const f32 uv1[2] = {1.0f, 1.0f};
    // Left and right strips full height, then the top and bottom strips between them.
    const f32 rects[4][4] = {
        {0.0f, 0.0f, kSafeLeft, 1.0f},
        {kSafeRight, 0.0f, 1.0f, 1.0f},
        {kSafeLeft, 0.0f, kSafeRight, kSafeTop},
        {kSafeLeft, kSafeBottom, kSafeRight, 1.0f},
    };
    // Each row holds two corners, x and y of the first and then of the second; the left strip runs
    // from (0, 0) to (0.035, 1). The strips must not overlap, because the colour is translucent
    // and a corner drawn twice would look darker.
    for (const auto& r : rects)
        device->DrawRect(&r[0], &r[2], uv0, uv1, kBoundaryColour, 0.0f);
}

void GameFlow::ClearColourBlack() { GameRegistry::SetBackgroundBlack(); }

void GameFlow::ClampCameraOffsets() { gTheGameRegistry.ClampCameraOffsets(); }

void GameFlow::SetMusicMode(s32 mode)
{
    if (gSoundController)
        gSoundController->SetMusicMode(mode);
}

void GameFlow::SetPendingMusicModes(s32 mode)
{
    MusicModeQueue::SetPendingA(mode);
    MusicModeQueue::SetPendingB(mode);
}

void GameFlow::FinishLoading(bool finish)
{
    if (!finish)
        return;
    gUIUpdateSwitch = true;
    gUIRenderSwitch = true;
    LoadingScreen::Hide();
}

bool GameFlow::SetInventoryVariables(s32 player, s32 mode, s32 lot, s32 levelLimit)
{
    if ((player != 0 && player != 1) || mode < 0 || mode > 13)
        return false;
    // The inventory screen reads 1 as its shop: only the lot variant (mode 11) opens it so.
    UIDB::SetInt(player == 0 ? "INV_Mode" : "INV_ModeP2", mode == 11 ? 1 : 0);
    UIDB::SetInt("INV_LotNumber", lot);
    // Written for every accepted mode, so a value left by an earlier ingredient screen goes back
    // to 0. For player 1 with mode 13, INV_ModeP2 becomes 0 and ING_ModeP2 becomes 2.
    UIDB::SetInt(player == 0 ? "ING_ModeP1" : "ING_ModeP2", mode == 12 ? 1 : mode == 13 ? 2 : 0);
    if (mode == 12 || mode == 13) {
        UIDB::SetInt("PlayerNumber", player);
        INGTarget::SetLevelLimit(levelLimit);
        // Requested last, so that the variables and the level limit are in place before the screen
        // opens.
        UIRequestFlowChange("MixIngredients");
    }
    return true;
}

void GameFlow::InstallInventoryScreens() { GenericKinCall::SetScreenRequest(&GameFlow::SetInventoryVariables); }

void GameFlow::EnterInGameMode()
{
    gGameFlow.modeDrawn = 0;
    if (mModes)
        mModes->SetMode(kInGameModeId);
}

void GameFlow::SetTwoPlayerGame(bool on)
{
    // The flag is kept twice, once for the game code and once for the UI, and both must change
    // together.
    gGameFlowFlags.twoPlayer = on ? 1 : 0;
    UIDB::SetInt("TwoPlayerGame", on ? 1 : 0);
}

s32 GameFlow::SetCatalogPlayer(s32 player)
{
    const s32 previous = gGameFlow.catalogPlayer;
    // An out-of-range player such as 2 is stored as -1. The previous value is returned so that a
    // caller can put it back later.
    gGameFlow.catalogPlayer = player >= -1 && player <= 1 ? player : -1;
    return previous;
}

s32 GameFlow::GetCatalogPlayer() { return gGameFlow.catalogPlayer; }

s32 GameFlow::SetActivePlayer(s32 player) { return SetCatalogPlayer(player); }

void GameFlow::SetModeManager(GameModeManager* modes)
{
    mModes = modes;
    gGameFlow.modeManager = modes;
}
