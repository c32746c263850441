// engine_smoke: the start-up program that stands in for the game. It brings the engine up exactly as the
// game does, takes the game's start-up settings (the console's command line and language, the disc-error
// texts for the disc monitor), makes the game-mode manager with its two modes and updates it each frame,
// hands player 1's presses to the button-sequence detector, draws the root machines through the frame
// device, logs one line a frame, and ends after the host's frame limit with one summary line: the frames run, console and host
// time, and each heap's peak use against its size. A run that SIGINT ends (or a disc wait that outlasts the
// frame limit) still ends with that line, written by the host as the process ends.
#include <cstdio>
#include <memory>

#include "app/buttonsequence.h"
#include "app/startsettings.h"
#include "e_application.h"
#include "e_system.h"
#include "graphics/e_renderer.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "loading/loadingscreen.h"
#include "states/rootstatemachinelist.h"
#include "memory/e_heap.h"
#include "modes/gamemode.h"
#include "modes/ingamemode.h"
#include "sub_host.h"
#include "text/e_log.h"

namespace {

constexpr size_t kSummaryBytes = 1024;

// The summary line at console time `now`; it only reads counters, so the host may write it as it ends.
void FormatSummary(OSTime now, char (&line)[kSummaryBytes])
{
    int at = std::snprintf(line, sizeof line, "engine_smoke: %u frames, %.2f s console time, %.2f s host time; "
                           "heap peaks (KB used of KB):", ESystem::sFrameCount,
                           f64(now) / f64(OS_TIMER_CLOCK), SubHostSeconds());
    EHeap* (*const heaps[])() = {
        EHeap::GetRootHeap,    EHeap::GetMainHeap,      EHeap::GetResourceHeap, EHeap::GetAudioHeap,
        EHeap::GetVMHeap,      EHeap::GetShaderHeap,    EHeap::GetTextureHeap,  EHeap::GetAnimationHeap,
        EHeap::GetModelHeap,   EHeap::GetFlashesHeap,   EHeap::GetJotHeap,      EHeap::GetDebugHeap,
        EHeap::GetCUIHeap,
    };
    const char* separator = " ";
    for (EHeap* (*get)() : heaps) {
        EHeap* heap = get();
        u32 size = heap->GetSegmentTotal();
        if (size == 0 || at < 0 || size_t(at) >= sizeof line)
            continue;   // a heap without memory of its own lives on its fallbacks
        at += std::snprintf(line + at, sizeof line - size_t(at), "%s%s %u/%u", separator, heap->GetName(),
                            heap->GetHighWater() / 1024, size / 1024);
        separator = ", ";
    }
    if (at >= 0 && size_t(at) + 1 < sizeof line)
        std::snprintf(line + at, sizeof line - size_t(at), "\n");
}

void LogSummary()
{
    char line[kSummaryBytes];
    FormatSummary(OSGetTime(), line);
    ELog("%s", line);
}

// The host's end of a run the power switch ends.
void WriteSummaryAtEnd(OSTime now)
{
    char line[kSummaryBytes];
    FormatSummary(now, line);
    SubWriteLog(line);
}

// The loading-screen machine, made at start-up as the game makes it: a root machine, updated every frame, so
// that the game's requests for a loading screen reach it. Nothing draws the root machines here yet.
LoadingScreenStateMachine* gLoadingScreenMachine = nullptr;

class SmokeApplication : public EApplication {
public:
    int GameInit() override
    {
        ELog("engine_smoke: game init, resource path \"%s\"\n", GetResourcePath());
        StartSettings::Start(*this);
        // The game's mode switch, as the game makes it at start-up: the front-end mode first, then the
        // in-game mode. No mode is current until the game's flow sets one, so its update does nothing yet.
        mModes = std::make_unique<GameModeManager>();
        mModes->AddMode(std::make_unique<FrontEndMode>());
        mModes->AddMode(std::make_unique<InGameMode>());
        ButtonSequenceDetector::Get().StartTimer();
        ELog("engine_smoke: lot %d, neighbourhood \"%s\", test %d, language %d\n", StartSettings::GetLotNumber(),
             StartSettings::GetDefaultNeighborhoodFile(), StartSettings::GetTestFlag() ? 1 : 0,
             StartSettings::GetSelectedLanguage());
        RootStateMachineList::Create();
        gLoadingScreenMachine = new LoadingScreenStateMachine();
        gLoadingScreenMachine->Startup();
        RootStateMachineList::Add(gLoadingScreenMachine);
        SubSetEndReport(WriteSummaryAtEnd);
        return 1;
    }

    void GameUpdate() override
    {
        ELog("frame %u steps %d dt %f\n", ESystem::sFrameCount, ESystem::sFrameSteps, double(ESystem::sFrameTime));
        RootStateMachineList::UpdateAll(ESystem::sFrameTime);
        // Player 1's presses go to the button-sequence detector (without a game registry it compares nothing).
        if (EController* controller = EPlayerPorts::GetController(0))
            if (controller->GetPressed(kNoFocus) != 0)
                ButtonSequenceDetector::Get().OnPress(*controller);
        mModes->Update(ESystem::sFrameTime);
        DrawFrame();
        s32 limit = SubFrameLimit();
        if (limit >= 0 && ESystem::sFrameCount >= u32(limit))
            SetQuit(1);
    }

    void Run() override
    {
        EApplication::Run();
        // The mode manager's shutdown: the current mode (if any) is exited and every mode deleted.
        if (mModes)
            mModes->DestroyModes();
        mModes.reset();
        SubSetEndReport(nullptr);
        LogSummary();
        RootStateMachineList::Destroy();
        delete gLoadingScreenMachine;
        gLoadingScreenMachine = nullptr;
        // The console's loop never ends; on the host the power switch ends the process once the game has.
        SubRequestExit(0);
    }

private:
    // The frame's drawing as the game's application does it: the root machines, then their topmost layers,
    // into the renderer's frame device (the console render device), whose list is played as it is released.
    static void DrawFrame()
    {
        ERenderDevice* device = gRenderer ? gRenderer->GetDevice(0) : nullptr;
        if (!device)
            return;
        RootStateMachineList::DrawAll(device);
        RootStateMachineList::DrawTopmostAll(device);
        gRenderer->ReleaseDevice(device);
    }

    std::unique_ptr<GameModeManager> mModes;
};

// Constructed statically, as the game's application is, so that start-up finds it.
SmokeApplication gSmokeApplication;

} // namespace
