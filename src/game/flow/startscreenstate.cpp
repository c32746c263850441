// The start screen (see flow/startscreenstate.h).
#include "flow/startscreenstate.h"

#include "audio/e_audiodevice.h"
#include "flow/gameflow.h"
#include "flow/maingamestatemachine.h"
#include "flow/screenrect.h"
#include "font/e_rfont.h"
#include "input/e_controllermanager.h"
#include "loading/loadingscreen.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "resource/e_resourcesets.h"
#include "resource/e_resprefetch.h"
#include "ui/framework/dispatch/flowgototarget.h"
#include "ui/base/uiframework.h"
#include "ui/base/uiflowrequest.h"

// Runs the start screen through a nested machine, its single state and a prompt they share by this
// pointer. The machine creates and deletes the prompt and advances its blink before the state
// updates; the state advances the show timer and draws the prompt once it is due. A press becomes
// a UI flow request, the menu's answer starts the music and a loading screen, and once that screen
// is shown the state asks the main machine to move on. The state holds its own shader references,
// the machine the data set.
PressStartPrompt* gPressStartPrompt;

const f32 PressStartPrompt::kColour[4] = {0.47f, 0.78431f, 0.35f, 1.0f};

namespace {

constexpr f32 kCopyrightHold = 5.0f;

void ResetPrefetcherPriority()
{
    if (gResourcePrefetcher)
        gResourcePrefetcher->ResetPriority();
}

} // namespace

void FadeOutShownCopyright()
{
    GameFlow& flow = GameFlow::Get();
    const u32 flags = flow.GetCopyrightFlags();
    // Needs the line fully shown and neither hidden nor already fading, so calling this every
    // frame does not restart the fade. Shown at clock 10, it starts fading at the first call after
    // 15.
    if ((flags & GameFlow::kShown) && !(flags & (GameFlow::kHidden | GameFlow::kFadingOut)) &&
        flow.GetClock() - flow.GetCopyrightShownAt() > kCopyrightHold)
        flow.StartCopyrightFadeOut();
}

// ---- Prompt --------------------------------------------------------------------------------------------

void PressStartPrompt::Reset()
{
    elapsed = 0.0f;
    blink = 0.0f;
    visible = true;
    showTimer = 0.0f;
}

void PressStartPrompt::Blink(f32 dt)
{
    elapsed += dt;
    blink += dt;
    // The remainder is carried over to keep the rhythm steady: 0.42 + 0.03 gives 0.45, which flips
    // the flag and leaves 0.02. A call flips at most once, however long the frame.
    if (blink >= kBlinkPeriod) {
        blink -= kBlinkPeriod;
        visible = !visible;
    }
}

void PressStartPrompt::Draw(ERenderDevice* device) const
{
    ERFont* font = gTheGameRegistry.GetUIFont();
    if (!visible || !device || !font)
        return;
    font->SetSize(1, kTextSize, 1.0f);
    font->Prepare();
    font->SetColour(kColour[0], kColour[1], kColour[2], kColour[3]);
    RefWString text;
    gTheGameRegistry.GetUIString(text, kTextKey);
    font->DrawTextShadowed(device, reinterpret_cast<const u16*>(text.CStr()), EVector2{kTextX, kTextY},
                           ERFont::kCentre, ERFont::kMiddle, nullptr, true, 2.0f, 1.0f);
}

// ---- The press-start state -----------------------------------------------------------------------------

StartScreenState::~StartScreenState() { ReleaseShaders(); }

void StartScreenState::ReleaseShaders()
{
    // Each get gave a reference (or queued a load whose reference is ours): one release each.
    if (mShadersTaken) {
        gShaderSet.ReleaseById(kBackgroundShader);
        gShaderSet.ReleaseById(mTitleShader);
        mShadersTaken = false;
    }
    mBackground = mTitle = nullptr;
}

void StartScreenState::Startup()
{
    ResetPrefetcherPriority();
    if (gPressStartPrompt) {
        gPressStartPrompt->visible = true;
        gPressStartPrompt->elapsed = 0.0f;
        gPressStartPrompt->blink = 0.0f;
        if (gPressStartPrompt->showTimer == 0.0f)
            GameFlow::Get().StartCopyrightFadeIn();
    }
    // Must come before mTitleShader is overwritten, since the release uses the stored id.
    ReleaseShaders();
    mTitleShader = GameFlow::Get().GetTitleShaderId();
    mBackground = gShaderSet.Get(kBackgroundShader);
    mTitle = gShaderSet.Get(mTitleShader);
    mShadersTaken = true;
}

void StartScreenState::Shutdown() { ReleaseShaders(); }

void StartScreenState::Update(f32 dt)
{
    // A shader still null after Startup is looked up again each update until it is there. Only the
    // two gets are matched by releases.
    if (mShadersTaken) {
        if (!mBackground)
            mBackground = gShaderSet.FindById(kBackgroundShader);
        if (!mTitle)
            mTitle = gShaderSet.FindById(mTitleShader);
    }
    // From here on input is ignored, so a second press cannot request the flow again. The change
    // below names GameState's version because the owner is itself a state of the main machine; its
    // own ChangeState would switch the nested states instead.
    if (LoadingScreen::IsActive()) {
        FadeOutShownCopyright();
        // The loading screen covers the start screen: the main machine goes on to the main menu's entry.
        if (LoadingScreen::IsShown() && owner)
            owner->GameState::ChangeState(StartScreenStateMachine::kEnterMainMenu, 0.0f);
        return;
    }
    if (!gPressStartPrompt)
        return;
    gPressStartPrompt->showTimer += dt;
    // The timer is tested first, so an early press is not even taken from the controller here.
    if (gPressStartPrompt->showTimer >= PressStartPrompt::kShowAfter &&
        (EControllerManager::TakeActionPressed(kPressAction, nullptr, kNoFocus) ||
         gTheGameRegistry.GetOptions().skip_to_lot != kNoSkipToLot))
        UIRequestFlowChange("MainMenu");
    // The answer can arrive in a later update than the press. It is acknowledged before the music
    // and loading screen start.
    if (HasMenuResult() && GetMenuResult() == FlowGotoTarget::kMainMenu) {
        AckMenuResult();
        UIPlaySound(kMenuSound);
        if (gAudioDevice) {
            EStreamParameters music;
            EAudioDevice::InitStreamParameters(&music, EResourceNameToId(kTitleMusic), 0);
            gAudioDevice->OpenStream(music);
            // The setting is scaled down by ten, so 7 gives a stream volume of 0.7.
            gAudioDevice->SetStreamVolume(f32(SettingsBlock::CurrentMusicVolume()) / 10.0f);
        }
        LoadingScreen::Request(0);
    }
}

bool StartScreenState::PromptDue() const
{
    return gPressStartPrompt && gPressStartPrompt->showTimer >= PressStartPrompt::kShowAfter;
}

void StartScreenState::Draw(ERenderDevice* device)
{
    // A shader that has not arrived is skipped, because passing null would draw the rectangle with
    // the default shader.
    if (mBackground)
        ScreenRect::Draw(device, mBackground, 0.0f, 0.0f, 1.0f, 1.0f, ScreenRect::kWhite);
    if (mTitle)
        ScreenRect::Draw(device, mTitle, kTitleX0, kTitleY0, kTitleX1, kTitleY1, ScreenRect::kWhite);
    if (PromptDue()) {
        // Holding the timer at exactly 4 keeps PromptDue true, as it compares with >=.
        gPressStartPrompt->showTimer = PressStartPrompt::kShowAfter;
        gPressStartPrompt->Draw(device);
    }
}

// ---- The machine ---------------------------------------------------------------------------------------

StartScreenStateMachine::~StartScreenStateMachine()
{
    // A machine that was started and not shut down still holds its state, prompt and data set.
    if (mStarted)
        Shutdown();
}

void StartScreenStateMachine::Startup()
{
    mStarted = true;
    // Replaces a prompt left by an earlier start; deleting null does nothing.
    delete gPressStartPrompt;
    gPressStartPrompt = new PressStartPrompt();
    // Starting again without a shutdown in between keeps the existing state instead of adding a
    // second one.
    if (GetStateCount() == 0)
        AddState(new StartScreenState());
    if (!mDataSetTaken) {
        gDatasetSet.GetByName(kDataSet);
        mDataSetTaken = true;
    }
    LoadingScreen::Hide();
}

void StartScreenStateMachine::Reset()
{
    if (gPressStartPrompt)
        gPressStartPrompt->Reset();
    EPlayerPorts::Assign(0, 0);
    ChangeState(0, 0.0f);
}

void StartScreenStateMachine::Update(f32 dt)
{
    if (gPressStartPrompt)
        gPressStartPrompt->Blink(dt);
    GameStateMachine::Update(dt);
}

void StartScreenStateMachine::Shutdown()
{
    // The base part runs first, while the states and the prompt still exist.
    GameStateMachine::Shutdown();
    // Deleting the states shuts the machine down once more (through this override): only the base part then.
    if (mDeleting)
        return;
    // The order is: set the flag, delete the states, whose nested call returns early, then clear
    // it. Without the flag that call would enter DeleteAllStates again.
    mDeleting = true;
    DeleteAllStates();
    mDeleting = false;
    // Keeps the destructor from shutting down a second time.
    mStarted = false;
    delete gPressStartPrompt;
    // Other code tests this pointer before use, so it must not keep pointing at the deleted
    // prompt.
    gPressStartPrompt = nullptr;
    // The data set's resources may go once the screen is gone (the main menu's entry purges the sets).
    if (mDataSetTaken) {
        gDatasetSet.ReleaseByName(kDataSet);
        mDataSetTaken = false;
    }
}
