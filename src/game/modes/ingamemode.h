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

#include "modes/gamemode.h"

class EResource;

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
    EResource* shader = nullptr;
    u32        enterCleared = 0;       // cleared at each Enter
    s32        lastWord = -1;

private:
    void ReleaseShader();
    void UpdateCameras();              // steps 2 to 5 of the update
    void UpdateScaledFrameTime();
    void UpdateLotLevel();
    void HandFreeWillToSimulation();
    void HandleLotRequests();          // leave house, change lot, quit to the menu
};

// The game's scaled frame time: the frame time times the simulation speed (halved in a two-player game),
// 0 while the simulation is paused or the in-game mode holds. The in-game mode writes it once a frame.
extern f32 gScaledFrameTime;
