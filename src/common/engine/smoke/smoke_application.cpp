// engine_smoke: the start-up program that stands in for the game. It brings the engine up exactly as the
// game does, logs one line a frame, and ends after the host's frame limit.
#include "e_application.h"
#include "e_system.h"
#include "sub_host.h"
#include "text/e_log.h"

namespace {

class SmokeApplication : public EApplication {
public:
    int GameInit() override
    {
        ELog("engine_smoke: game init, resource path \"%s\"\n", GetResourcePath());
        return 1;
    }

    void GameUpdate() override
    {
        ELog("frame %u steps %d dt %f\n", ESystem::sFrameCount, ESystem::sFrameSteps, double(ESystem::sFrameTime));
        s32 limit = SubFrameLimit();
        if (limit >= 0 && ESystem::sFrameCount >= u32(limit))
            SetQuit(1);
    }

    void Run() override
    {
        EApplication::Run();
        // The console's loop never ends; on the host the power switch ends the process once the game has.
        SubRequestExit(0);
    }
};

// Constructed statically, as the game's application is, so that start-up finds it.
SmokeApplication gSmokeApplication;

} // namespace
