// The loading-screen machine, its fade and its sub-states (see loading/loadingscreen.h).
#include "loading/loadingscreen.h"

#include "e_system.h"
#include "graphics/e_renderer.h"
#include "loading/loadingscreenview.h"
#include "sdk_os.h"

// Runs a loading overlay from request to removal. The service functions forward to the one
// published machine, whose sub-states read the requested and hide fields on their updates, advance
// the shared fade and move on when it ends. A screen goes from idle through fade in to the shown
// state, waits there for hide, then fades out, destroys its view and returns to idle. Request has
// to create the view before the idle state's next update, because the fade's length is read from
// the view.
LoadingScreenStateMachine* LoadingScreenStateMachine::sInstance = nullptr;

// ---- The service --------------------------------------------------------------------------------------------

void LoadingScreen::Request(s32 kind)
{
    if (LoadingScreenStateMachine* machine = LoadingScreenStateMachine::Get())
        machine->Request(kind);
}

void LoadingScreen::Hide()
{
    if (LoadingScreenStateMachine* machine = LoadingScreenStateMachine::Get())
        machine->hide = 1;
}

bool LoadingScreen::IsActive()
{
    const LoadingScreenStateMachine* machine = LoadingScreenStateMachine::Get();
    return machine && machine->IsActive();
}

bool LoadingScreen::IsShown()
{
    const LoadingScreenStateMachine* machine = LoadingScreenStateMachine::Get();
    return machine && machine->IsShown();
}

void LoadingScreen::Cancel()
{
    if (LoadingScreenStateMachine* machine = LoadingScreenStateMachine::Get())
        machine->Cancel();
}

// ---- The fade -----------------------------------------------------------------------------------------------

void LoadingScreenFade::Start(f32 duration, bool fadeIn)
{
    flags = kRunning;
    total = duration;
    remaining = duration;
    // The duration must not be zero, since it is divided by here. A duration of 0.25 gives 4,
    // which Alpha multiplies by.
    inverse = 1.0f / duration;
    if (fadeIn)
        flags = (flags & ~(kFadingOut | kShown | kHidden)) | kFadingIn;
    else
        flags = (flags & ~(kFadingIn | kShown | kHidden)) | kFadingOut;
}

void LoadingScreenFade::Advance(f32 time)
{
    // kRunning stays set after a fade has ended, so it is the exact zero stored in remaining that
    // stops later calls from doing more work.
    if (!(flags & kRunning) || remaining == 0.0f)
        return;
    remaining -= time;
    if (remaining > 0.0f)
        return;
    remaining = 0.0f;
    if (flags & kFadingIn)
        flags = (flags & ~kFadingIn) | kShown;
    else if (flags & kFadingOut)
        flags = (flags & ~kFadingOut) | kHidden;
}

f32 LoadingScreenFade::Alpha() const
{
    // With a total of 0.75 and 0.25 left, a fade in gives 0.5 / 0.75 = 0.67 and a fade out gives
    // 0.33. After the end neither direction flag is set and kShown alone decides; a cleared fade
    // gives 0.
    if (flags & kFadingIn)
        return (total - remaining) * inverse;
    if (flags & kFadingOut)
        return remaining * inverse;
    return (flags & kShown) ? 1.0f : 0.0f;
}

// ---- The machine --------------------------------------------------------------------------------------------

LoadingScreenStateMachine::LoadingScreenStateMachine(s32 stateId) : GameStateMachine(stateId, kTag)
{
    sInstance = this;
}

LoadingScreenStateMachine::~LoadingScreenStateMachine()
{
    DestroyView();
    DeleteAllStates();
    // A machine made later may have taken over the pointer, so it is cleared only by the machine
    // it still names.
    if (sInstance == this)
        sInstance = nullptr;
}

void LoadingScreenStateMachine::Startup()
{
    AddState(new LoadingScreenIdleState());
    AddState(new LoadingScreenFadeInState());
    AddState(new LoadingScreenUpdateState());
    AddState(new LoadingScreenFadeOutState());
    GameStateMachine::ChangeState(kIdle, 0.0f);
}

void LoadingScreenStateMachine::SetSceneEffects(bool on)
{
    if (gRenderer)
        gRenderer->SetEnvironmentEnabled(on ? 1 : 0);
}

f32 LoadingScreenStateMachine::FadeDuration() const
{
    // Goes by the kind the view was made with, not the stored kind, which a later request may have
    // changed while the view lived on. Without a view the normal duration applies.
    return view && view->GetKind() == 0 ? kQuickFade : kFade;
}

void LoadingScreenStateMachine::Request(s32 requestedKind)
{
    kind = requestedKind;
    requested = 1;
    hide = 0;
    const s32 current = CurrentStateId();
    // From idle only the scene effects change here; the fade itself is started by the idle state's
    // next update, which sees requested.
    if (current == kIdle) {
        SetSceneEffects(false);
    } else if (fade.flags & LoadingScreenFade::kFadingOut) {
        // Back into a fade in that starts where the fade out has got to: the time it has run stands for the
        // brightness it took away (exact for the normal duration, brighter after a quick fade).
        f32 elapsed = fade.total - fade.remaining;
        if (elapsed > kFade)
            elapsed = kFade;
        // With nothing left to run, Advance would return at once and never set kShown, leaving the
        // fade in stuck, so a small time is kept.
        if (elapsed == 0.0f)
            elapsed = kLeastReversal;
        fade.Start(kFade, true);
        // This must follow Start, which sets the full time. A normal fade out with 0.5 of 0.75
        // left has run 0.25 and shows 0.67; a fade in with 0.25 left shows (0.75 - 0.25) / 0.75,
        // the same 0.67.
        fade.remaining = elapsed;
        GameStateMachine::ChangeState(kFadeIn, 0.0f);
    } else if (fade.flags & LoadingScreenFade::kShown) {
        requested = 0;   // already up: the screen simply stays
    }
    CreateView();
}

void LoadingScreenStateMachine::CreateView()
{
    if (!view)
        view = new LoadingScreenView(kind);
}

void LoadingScreenStateMachine::DestroyView()
{
    if (!view)
        return;
    delete view;
    requested = 0;
    view = nullptr;
}

void LoadingScreenStateMachine::Cancel()
{
    DestroyView();
    // A fresh fade has no flags, so IsShown answers false from here on and Alpha gives 0.
    fade = LoadingScreenFade{};
    hide = 0;
    SetSceneEffects(true);
    GameStateMachine::ChangeState(kIdle, 0.0f);
}

bool LoadingScreenStateMachine::IsActive() const
{
    // Having no current state counts as active, and so does an idle machine whose request has not
    // been taken up yet.
    if (!GetCurrentState() || CurrentStateId() != kIdle)
        return true;
    return requested != 0;
}

// ---- The sub-states -----------------------------------------------------------------------------------------

LoadingScreenStateMachine* LoadingScreenSubState::Machine() const
{
    // The cast is unchecked, so these states may be added only to a LoadingScreenStateMachine, as
    // Startup does.
    return static_cast<LoadingScreenStateMachine*>(owner);
}

void LoadingScreenSubState::UpdateView() const
{
    if (LoadingScreenView* view = Machine() ? Machine()->GetView() : nullptr)
        view->Update();
}

void LoadingScreenSubState::DrawTopmost(ERenderDevice* device)
{
    LoadingScreenStateMachine* machine = Machine();
    if (!machine || !machine->GetView())
        return;
    const f32 alpha = machine->fade.Alpha();
    if (mName)
        OSReport("  %s() alpha=%3.1f\n", mName, double(alpha));
    machine->GetView()->Draw(device, alpha);
}

void LoadingScreenIdleState::Update(f32)
{
    LoadingScreenStateMachine* machine = Machine();
    if (!machine || !machine->IsRequested())
        return;
    // The fade is started before the state changes, so the fade-in state finds it running on its
    // first update.
    machine->fade.Start(machine->FadeDuration(), true);
    ChangeState(LoadingScreenStateMachine::kFadeIn, 0.0f);
}

LoadingScreenFadeInState::LoadingScreenFadeInState()
    : LoadingScreenSubState(LoadingScreenStateMachine::kFadeIn, "LoadingScreenFadeInState")
{
}

void LoadingScreenFadeInState::Update(f32)
{
    LoadingScreenStateMachine* machine = Machine();
    if (!machine)
        return;
    machine->fade.Advance(ESystem::sFrameTimeMax20);
    // A hide ends this state early, with kFadingIn possibly still set; the shown state then starts
    // the fade out on its own update. In that case kShown is never set for this screen.
    if (machine->hide || (machine->fade.flags & LoadingScreenFade::kShown)) {
        machine->requested = 0;
        machine->SetSceneEffects(false);
        ChangeState(LoadingScreenStateMachine::kUpdate, 0.0f);
    }
    UpdateView();
}

LoadingScreenUpdateState::LoadingScreenUpdateState()
    : LoadingScreenSubState(LoadingScreenStateMachine::kUpdate, "LoadingScreenUpdateState")
{
}

void LoadingScreenUpdateState::Update(f32)
{
    LoadingScreenStateMachine* machine = Machine();
    if (!machine)
        return;
    UpdateView();
    // The hide field is left set here and stays so through the fade out and into idle, until a
    // Request or Cancel clears it.
    if (machine->hide) {
        // Always from full brightness, also when the hide came while the fade in still ran.
        machine->fade.Start(machine->FadeDuration(), false);
        ChangeState(LoadingScreenStateMachine::kFadeOut, 0.0f);
    }
}

LoadingScreenFadeOutState::LoadingScreenFadeOutState()
    : LoadingScreenSubState(LoadingScreenStateMachine::kFadeOut, "LoadingScreenFadeOutState")
{
}

void LoadingScreenFadeOutState::Update(f32)
{
    LoadingScreenStateMachine* machine = Machine();
    if (!machine)
        return;
    machine->fade.Advance(ESystem::sFrameTimeMax20);
    if (machine->fade.flags & LoadingScreenFade::kHidden) {
        machine->DestroyView();
        machine->SetSceneEffects(true);
        // Drops kRunning and kHidden, so the idle machine holds no trace of the finished fade. The
        // view is already gone by now, and the UpdateView below does nothing.
        machine->fade.flags = 0;
        ChangeState(LoadingScreenStateMachine::kIdle, 0.0f);
    }
    UpdateView();
}
