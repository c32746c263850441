// The in-game mode (mode 1): live play on a lot.
//
// Entering it prepares for a lot; its first update finds it uninitialised and pushes the live-mode start on
// the main machine, which loads the house and, when it pops, leaves the mode initialised with hold clear.
// From then on each update advances the simulation clock, the cameras, the rooms, the balloons and the
// cursor tools, hands the free-will flag to the simulation core, and watches the requests the simulation's
// scripts raise: leave the house, change lot, quit to the menu. Leaving for the menu fades a loading screen
// in (`BeginLeave`), then `ReturnToFrontEnd` tears the lot's objects down and switches to the front-end
// mode, whose entry exits this one: `Exit` unloads what the lot held (resources, particles, markers, tools,
// the lot level, rooms and caches) between two heap consolidations. Leaving for another house with the
// change pending pushes the change-house machine instead.
//
// Hold is set while the live-mode start runs: other parts of the game read it to suspend their own work,
// and the update then neither moves the cameras nor gives the simulation a scaled frame time. There is one
// in-game mode; its construction publishes it as the game flow's. Application thread only.
#pragma once

#include <optional>

#include "modes/gamemode.h"
#include "modes/liveviewstate.h"
#include "resource/e_resourcehandle.h"

class CameraDirector;
class EResource;
class EViewCamera;
class LotCamera;

class InGameMode : public GameMode {
public:
    static constexpr u32 kId = 1;
    static constexpr u32 kShaderId = 0x8E4C2D0B;          // of the "shaders" set, taken at Enter
    static constexpr f32 kCountdownStart = 1200.0f;
    static constexpr s32 kLiveModeStartState = 18;        // pushed on the main machine
    static constexpr s32 kChangeHouseState = 19;
    static constexpr s32 kLoadingScreenKind = 0;          // shown while the lot is left
    static constexpr s32 kPendingMusicMode = 32;
    static constexpr s32 kLoadMusicMode = 3;
    // The split-screen divider: a grey bar over x 308..332 of a 640 by 480 view, at depth 10.
    static constexpr f32 kDividerLeft = 308.0f;
    static constexpr f32 kDividerRight = 332.0f;
    static constexpr f32 kDividerDepth = 10.0f;
    static constexpr u32 kDividerGrey = 127;
    // The arrival camera's hold before the hand-over (seconds) and the longest frame it counts.
    static constexpr f32 kArrivalHold = 10.0f;
    static constexpr f32 kLongestArrivalStep = 1.0f / 15.0f;
    static constexpr s32 kIntroLots = 12;                 // lots 0..11 have a story intro
    // The kind of the arriving household's flag table whose item of a house is new while the house's intro
    // is still to be shown.
    static constexpr s32 kIntroPendingKind = 2;
    static constexpr u32 kAnimRefQuickData = 0x0C33DB41;  // of the "quickdatas" set
    static constexpr const char* kAnimRefElement = "AnimRef";
    static constexpr const char* kCakExitAnimation = "cam_transition_cak_exit";

    InGameMode();
    ~InGameMode() override;

    void Enter(s32 id) override;
    void Update(f32 dt) override;
    void Draw(ERenderDevice* device) override;
    void Exit(s32 nextId) override;
    u32  GetCountdownWord() const override { return countdownWord; }

    void BeginLeave();
    void ReturnToFrontEnd();
    void PushChangeHouse();
    // Whether the rest of the frame's update may run (see the update's first step).
    bool PreUpdate();

    // ---- Drawing (modes/ingamedraw.cpp) ----
    // Each player view of the lot: the whole screen for one player (or while player 1's camera runs an
    // arrival animation full screen), else the two halves and the divider.
    void DrawViews(ERenderDevice* device);
    // The player's cursor visuals queued for the view, and its selection marker drawn unless the cursor
    // tool draws it.
    void QueueCursorAndMarker(s32 player, ERenderDevice* device);
    void SetSplitView(ERenderDevice* device, EViewCamera* view, s32 player);
    void DrawDivider(ERenderDevice* device);
    void UpdateDirectorEffects(s32 player, ERenderDevice* device);

    // ---- The arrival camera (modes/arrivalcamera.cpp) ----
    // A scripted camera move when the player arrives on a lot (a story lot's intro, or the return from
    // create-a-character), then the camera goes back to the player. Steps 1..6, 0 idle; while it runs the
    // people's autonomy holds back.
    void StartArrivalCamera(CameraDirector* director);
    bool PlayArrivalAnimation(CameraDirector* director, LotCamera* camera);
    bool FinishArrivalAnimation(CameraDirector* director, LotCamera* camera);
    void UpdateArrivalCamera();
    // "cam_intro_lotNN_story_part01" for lots 0..11 (NN the lot plus one), null for any other.
    static const char* IntroAnimationName(s32 lot);
    // The look-ups the sequence makes: whether a person is ready to take the camera (the object module's);
    // whether the registry has an active control and a selected view whose player's selected person has a
    // placed model (placement row not (0, 0, 0, 1)); and an animation record by name (the "AnimRef" element
    // of the arrival quick data; null when missing). Tests put their own in.
    static bool (*sReadyPersonTest)();
    static bool (*sSelectionPlacedTest)();
    static const u8* (*sFindAnimation)(const char* name);
    // What the shot of a record plays from (the camera skeleton and the record's animation) is held while the
    // sequence runs, with the quick data the look-up took, and given back as it ends.
    static void (*sHoldShot)(const u8* record);
    static void (*sReleaseShot)();

    // The lot's fixed resource lists: preloading purges the resource-file cache and asks for every one
    // without waiting; unloading unloads every one, purges the cache, clears the region graph and shrinks
    // the room manager to 8 by 8 tiles.
    static void PreloadLotResources();
    static void UnloadLotResources();

    s32        sequenceStep = 0;       // the arrival camera's sequence step (0 idle)
    f32        sequenceTimer = 0.0f;
    f32        countdown = 0.0f;       // 1200 from the live-mode start and from a change of lot
    u32        countdownWord = 0;
    s32        intermission = 0;       // a story-house intro: resumes the simulation at the next update
    s32        intermissionFade = 0;
    s32        leaving = 0;
    s32        changeLot = 0;
    s32        hold = 1;
    s32        initialised = 0;
    s32        exited = 1;             // drawing is skipped while set
    s32        enteredId = 0;
    EResourceHandle shader;            // taken at Enter without waiting, given back at the next or at exit
    u32        enterCleared = 0;       // cleared at each Enter
    s32        lastWord = -1;          // the lot whose intro played last
    f32        promptTimer = 0.0f;     // the intermission prompt's blink
    bool       promptVisible = false;
    std::optional<LiveViewState> liveView;   // from Enter to Exit

private:
    void ReleaseShader();
    void DrawIntermission(ERenderDevice* device);
    void EndArrival();                 // the sequence cannot run: everything back to the player
    void UpdateCameras();              // steps 2 to 5 of the update
    void UpdateScaledFrameTime();
    void UpdateLotLevel();
    void HandFreeWillToSimulation();
    void HandleLotRequests();          // leave house, change lot, quit to the menu
};

// The game's scaled frame time: the frame time times the simulation speed (halved in a two-player game),
// 0 while the simulation is paused or the in-game mode holds. The in-game mode writes it once a frame.
extern f32 gScaledFrameTime;
