// Loading screens: a full-screen overlay that fades in over whatever is on screen, stays while the game
// loads or switches something heavy, and fades out again.
//
// Game states use only the `LoadingScreen` service: request a screen of a kind (0 to 5), ask it to hide,
// ask whether one is up (`IsActive`) and whether it is fully shown (`IsShown`). Behind it is one root
// machine, `LoadingScreenStateMachine` (tag "LdSc"), made once at start-up and entered in the root machine
// list, so it is updated every frame and drawn in the topmost pass after everything else. It owns the fade
// and the view (`LoadingScreenView`, loading/loadingscreenview.h) that draws the screen.
//
// The machine runs four sub-states: 0 idle, 1 fading in, 2 shown, 3 fading out. A request creates the view
// at once; the idle state starts the fade in on its next update. A hide is taken by the fade-in and shown
// states; a hide while idle does nothing and is cleared by the next request. A request during a fade out
// turns it back into a fade in from (about) the brightness reached. Kind 0 fades in 0.25 s each way, every
// other kind 0.75 s; the view keeps the kind of the request that made it. The fade advances by the engine's
// frame time capped at 0.05 s, whatever time the machine's update is given. The renderer's scene effects
// (its environment) are off from a request in the idle state until the fade out ends.
//
// Every service operation does nothing (queries answer false) while the machine does not exist. Application
// thread only.
#pragma once

#include "base/e_types.h"
#include "states/gamestatemachine.h"

class ERenderDevice;
class LoadingScreenView;

namespace LoadingScreen {
void Request(s32 kind);
void Hide();
bool IsActive();      // from the request until the machine is back in its idle state
bool IsShown();       // the fade in has finished and no fade out has started
// Destroys the view at once and returns the machine to its idle state without a fade.
void Cancel();
} // namespace LoadingScreen

// The fade of the overlay: a duration, the time left and what it is doing.
struct LoadingScreenFade {
    static constexpr u32 kFadingIn  = 1;
    static constexpr u32 kFadingOut = 2;
    static constexpr u32 kShown     = 4;    // the fade in finished
    static constexpr u32 kHidden    = 8;    // the fade out finished
    static constexpr u32 kRunning   = 16;

    void Start(f32 duration, bool fadeIn);  // flags: kRunning | kFadingIn (17) or kRunning | kFadingOut (18)
    void Advance(f32 time);                 // only while running with time left
    f32  Alpha() const;                     // 0..1: rising while fading in, falling while fading out

    f32 total = 0.0f;
    f32 inverse = 0.0f;
    f32 remaining = 0.0f;
    u32 flags = 0;
};

class LoadingScreenStateMachine : public GameStateMachine {
public:
    enum SubState : s32 { kIdle = 0, kFadeIn = 1, kUpdate = 2, kFadeOut = 3 };
    static constexpr u32 kTag = MakeTag('L', 'd', 'S', 'c');
    static constexpr f32 kQuickFade = 0.25f;   // kind 0
    static constexpr f32 kFade = 0.75f;        // every other kind
    static constexpr f32 kLeastReversal = 0.01f;

    // The machine publishes itself (`Get`) for its lifetime; a second one replaces the first there.
    explicit LoadingScreenStateMachine(s32 stateId = -1);
    ~LoadingScreenStateMachine() override;       // the view and the sub-states go with it

    static LoadingScreenStateMachine* Get() { return sInstance; }

    void Startup() override;                     // registers the four sub-states and goes idle

    void Request(s32 kind);
    void CreateView();                           // with the stored kind, when none exists
    void DestroyView();                          // when one exists; clears requested
    void Cancel();
    bool IsRequested() const { return requested != 0; }
    bool IsActive() const;
    bool IsShown() const { return (fade.flags & LoadingScreenFade::kShown) != 0; }
    // The fade duration: the quick one for a view of kind 0, else the normal one.
    f32  FadeDuration() const;
    void SetSceneEffects(bool on);               // the renderer's environment flag

    LoadingScreenView* GetView() const { return view; }

    LoadingScreenView* view = nullptr;
    s32                kind = 0;
    s32                requested = 0;            // set by a request, cleared when the fade in ends
    s32                hide = 0;                 // set by a hide, cleared by every request
    LoadingScreenFade  fade;

private:
    static LoadingScreenStateMachine* sInstance;
};

// The sub-states. Each reaches its machine through its owner; Draw and the other operations are the
// GameState defaults. The sub-states 1 to 3 draw the view in the topmost pass with the fade's alpha.
class LoadingScreenSubState : public GameState {
public:
    LoadingScreenSubState(s32 stateId, const char* name) : GameState(stateId), mName(name) {}
    void DrawTopmost(ERenderDevice* device) override;

protected:
    LoadingScreenStateMachine* Machine() const;
    void UpdateView() const;                     // the view's update, when one exists
    const char* mName;                           // named in the debug line written before each draw
};

class LoadingScreenIdleState : public LoadingScreenSubState {
public:
    LoadingScreenIdleState() : LoadingScreenSubState(LoadingScreenStateMachine::kIdle, nullptr) {}
    void Update(f32 dt) override;                // starts the fade in once requested
    void DrawTopmost(ERenderDevice*) override {}
};

class LoadingScreenFadeInState : public LoadingScreenSubState {
public:
    LoadingScreenFadeInState();
    void Update(f32 dt) override;
};

class LoadingScreenUpdateState : public LoadingScreenSubState {
public:
    LoadingScreenUpdateState();
    void Update(f32 dt) override;
};

class LoadingScreenFadeOutState : public LoadingScreenSubState {
public:
    LoadingScreenFadeOutState();
    void Update(f32 dt) override;
};
