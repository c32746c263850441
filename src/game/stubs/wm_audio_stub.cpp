// Stand-in sound controller and audio service block (see stubs/wm_audio_stub.h).
#include "stubs/wm_audio_stub.h"

#include <string>

#include "stubs/wm_trace_stub.h"

AudioServiceBlock  gAudioServiceBlockStorage = {};
AudioServiceBlock* gAudioServiceBlock = nullptr;
SoundController*   gSoundController = nullptr;
s32 MusicModeQueue::sPending[2] = {0, 0};

void MusicModeQueue::SetPendingA(s32 mode) { sPending[0] = mode; }

void MusicModeQueue::SetPendingB(s32 mode) { sPending[1] = mode; }

SoundController::SoundController() { WorldStandIns::Record("SoundController new"); }

SoundController::~SoundController() { WorldStandIns::Record("SoundController delete"); }

void SoundController::Init(u32 on)
{
    // Any non-zero argument is stored as 1, so the trace line ends in 0 or 1 only.
    soundOn = on ? 1 : 0;
    initialised = 1;
    WorldStandIns::Record("SoundController Init " + std::to_string(soundOn));
}

void SoundController::Shutdown()
{
    initialised = 0;
    WorldStandIns::Record("SoundController Shutdown");
}

void SoundController::PauseGame()
{
    // Order matters to a reader of the list: 46 comes last here and in ResumeGame.
    for (u32 event : {47u, 21u, 46u})
        postedEvents.push_back(event);
    WorldStandIns::Record("SoundController PauseGame");
}

void SoundController::ResumeGame()
{
    for (u32 event : {48u, 22u, 46u})
        postedEvents.push_back(event);
    WorldStandIns::Record("SoundController ResumeGame");
}
