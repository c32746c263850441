// The game's application: the engine's Application subclass with the game's start-up, per-frame update and
// drawing, and teardown.
//
// The engine runs `GameInit` once on the Application thread (the start-up packages, the registry, the
// controllers' action table, the mode manager, the camera and the root machines), calls `GameUpdate` once a
// frame between the System's frame begin and end (controller claims, the button-sequence detector, the
// vector-UI host, the root machines unless a UI screen holds them, audio, engine effects, drawing, the debug
// exit), and `GameShutdown` once after the quit flag is set. The program makes one instance, statically.
//
// The debug exit (action 27 held on any controller for more than three seconds) asks the System to shut
// down once per hold: it fires when the hold passes the limit and fires again only after every controller
// has let the action go. Application thread only.
#pragma once

#include <memory>

#include "base/e_types.h"
#include "e_application.h"
#include "input/e_controller.h"

class ECamera;
class EHeap;
class ERenderDevice;
class GameModeManager;
class GameStateMachine;
class MainGameStateMachine;
class MemCardStateMachine;
class LoadingScreenStateMachine;

class GameApplication : public EApplication {
public:
    static constexpr const char* kBuildString = "The Kins 2 Console Build F.09.17.0";
    static constexpr const char* kTitle = "The Kins 2 Console";
    static constexpr const char* kScreenshotName = "screenshot-x%dy%d.raw";
    static constexpr u32 kActionTableEntries = 59;
    static constexpr u32 kActionTerminator = 0x7FFFFFFF;
    static constexpr u32 kStartAction = 5;
    static constexpr u32 kDebugExitAction = 27;
    static constexpr f32 kDebugExitSeconds = 3.0f;
    static constexpr s32 kScreenshotNameBytes = 64;

    // The game's binding of controller action ids to button masks, in table order, terminator last.
    static const EControllerAction kControllerActionTable[kActionTableEntries];

    // Set by a UI screen while it waits for a background job: the root machines are not updated.
    static bool sHoldRootMachines;

    // Called with true as the UI host's update or drawing begins and false as it ends, when set: a host that
    // measures the frame's parts installs it (null: nothing is called).
    static inline void (*sUIHostSpan)(bool begin) = nullptr;

    GameApplication();
    ~GameApplication() override;

    const char* GetBuildText() override { return kBuildString; }
    const char* GetTitle() override { return kTitle; }
    EHeap*      GetMovieHeap() override;          // the texture heap: movie frames take the textures' room
    int  GameInit() override;                 // the game's start-up; 1
    void GameUpdate() override;               // Update with the System's frame time
    void GameShutdown() override;

    void Update(f32 frameTime);
    void CreateRootMachines();
    // The neighbourhood file object, when none exists, with the in-game UI's 'Uixx' handler registered once.
    void CreateNeighborhoodFile();
    // Hands the action table to the four controllers, which sort it in place and keep it.
    void InstallControllerActions();
    static const EControllerAction* GetInstalledActionTable();
    void ConsolidateHeaps();                  // every named heap consolidated twice

    // The next Update renders the frame once more as across x down tiles, each handed to the renderer's
    // screenshot operation; counts below 1 make no tiles.
    void RequestScreenshot(s32 across, s32 down);
    bool IsScreenshotRequested() const { return mScreenshot; }
    // While set, Update tries to claim a free controller for that player (0 or 1).
    void SetControllerRequired(s32 player, bool required);

    u32  GetFrameCounter() const { return mFrameCounter; }
    f32  GetDebugExitHold() const { return mDebugExitHold; }
    GameModeManager*           GetModeManager() const { return mModes.get(); }
    ECamera*                   GetCamera() const { return mCamera; }
    ERenderDevice*             GetCurrentDevice() const { return mDevice; }
    MainGameStateMachine*      GetMainMachine() const { return mMainMachine; }
    MemCardStateMachine*       GetMemCardMachine() const { return mMemCardMachine; }
    LoadingScreenStateMachine* GetLoadingMachine() const { return mLoadingMachine; }
    const u32*                 GetLocalizationShaders(u32* count) const;

    // The game's hook for the console's memory-card save header (two comment lines); the program installs
    // the console layer's setter.
    using SaveCommentSetter = void (*)(const char16_t* line1, const char16_t* line2);
    static void SetSaveCommentSetter(SaveCommentSetter setter) { sSaveComment = setter; }

    // The engine effects' clock of the frame: the time step of the shader passes, the animated shaders' time
    // step and their three clock values. Live play's simulation clock and lot while the simulation globals
    // exist; else the main menu scene's day clock while it exists; else the frame time and zeros.
    struct EffectsClock {
        f32 step;
        f32 shaderTime;
        u32 parameters[3];
    };
    static EffectsClock ChooseEffectsClock(f32 frameTime);

protected:
    // The System's shutdown (flag 0) followed by its post-shutdown hook.
    virtual void ShutdownSystem();
    // Hands one tile's file name to the renderer.
    virtual void WriteScreenshot(const char* fileName);

private:
    void ClaimController(s32 player);
    void UpdateEngineEffects(f32 frameTime);
    void Render();
    void DrawFrame(ERenderDevice* device);
    void RenderScreenshot();
    void UpdateDebugExit(f32 frameTime);
    void LoadStartupPackages();
    void CopyLocalizationShaders();

    std::unique_ptr<GameModeManager> mModes;
    ERenderDevice* mDevice = nullptr;
    ECamera*       mCamera = nullptr;
    bool           mControllerRequired[2] = {false, false};
    bool           mScreenshot = false;
    s32            mScreenshotAcross = 0;
    s32            mScreenshotDown = 0;
    u32            mFrameCounter = 0;
    f32            mDebugExitHold = 0.0f;
    bool           mDebugExitFired = false;   // latched until every controller lets the action go
    u32*           mLocalizationShaders = nullptr;
    u32            mLocalizationShaderCount = 0;
    MainGameStateMachine*      mMainMachine = nullptr;
    MemCardStateMachine*       mMemCardMachine = nullptr;
    LoadingScreenStateMachine* mLoadingMachine = nullptr;

    static SaveCommentSetter sSaveComment;
};
