/*
 * Holds the global pointers through which the game reaches its sound controller and audio service
 * block, builds the controller through a replaceable maker, and records two fade rates before
 * passing them to an optional hook.
 */
#include "simulator/world/soundcontroller.h"

AudioServiceBlock  gAudioServiceBlockStorage = {};
AudioServiceBlock* gAudioServiceBlock = nullptr;
SoundController*   gSoundController = nullptr;

namespace soundcontroller_cpp {
SoundControllerMaker      sMaker = nullptr;
MusicModeQueue::FadeHook  sFadeHook = nullptr;
}   // namespace soundcontroller_cpp

using namespace soundcontroller_cpp;

void SetSoundControllerMaker(SoundControllerMaker maker) { sMaker = maker; }

SoundController* MakeSoundController()
{
    SoundController* made = sMaker ? sMaker() : nullptr;
    return made ? made : new SoundController();
}

s32 MusicModeQueue::sPending[2] = {0, 0};

void MusicModeQueue::SetFadeHook(FadeHook hook) { sFadeHook = hook; }

void MusicModeQueue::SetPendingA(s32 rate)
{
    // Stored before the hook test, so the rate is kept even with no hook installed.
    sPending[0] = rate;
    if (sFadeHook)
        sFadeHook(0, rate);
}

void MusicModeQueue::SetPendingB(s32 rate)
{
    sPending[1] = rate;
    if (sFadeHook)
        sFadeHook(1, rate);
}
