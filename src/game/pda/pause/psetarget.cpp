// The pause screen with a save entry (see pda/pause/psetarget.h).
#include "pda/pause/psetarget.h"

#include <cstring>

#include "audio/musicdirector.h"
#include "flow/gameflow.h"
#include "registry/gameregistry.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/gameflowflags.h"
#include "text/e_scan.h"
#include "ui/base/uidb.h"
#include "ui/framework/dialogs/dialoganswers.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace {

// Holds the game still for as long as one object lives: the constructor registers the movie's
// names, raises the music director's pause count, pauses a running simulation and pushes a button
// layer for each player in the game, and the destructor takes these back. What has to be undone is
// recorded in mPausedBySelf and in the layer handles of mButtonFilter. In between, the movie reads
// its state through GetVariable and reports the player's choice through SetVariable.
constexpr const char* kName = "PSETarget";

struct SoundName {
    const char* name;
    u32         id;
};
constexpr SoundName kSounds[] = {{"PSE_UI_SELECT_SAMPLE", 0x374bdcea},
                                 {"PSE_UI_BROWSE_SAMPLE", 0x0064ac15},
                                 {"PSE_UI_CANCEL_SAMPLE", 0x2aaff358}};

// The directions, A, B, the shoulders, X, Y, Start and the buttons the movie listens to.
constexpr u32 kClaimedActions[] = {1, 2, 3, 4, 5, 6, 17, 19, 20, 21, 22, 23, 7, 24, 25, 13, 14};

s32 PlayerCount() { return gGameFlowFlags.twoPlayer ? 2 : 1; }

} // namespace

PSETarget::PSETarget() : UITarget(kName)
{
    RegisterGet("exists_PSE");
    RegisterGet("PSE_save_enabled");
    RegisterSet("option_selected_PSE");
    if (registered && shaderRegistry)
        shaderRegistry->RegisterById("PSE_logo", GameFlow::Get().GetTitleShaderId(), kName, 0);
    if (registered && soundRegistry)
        for (const SoundName& sound : kSounds)
            soundRegistry->Register(sound.name, sound.id, kName);
    mButtonFilter[0] = mButtonFilter[1] = kNoLayer;
    if (MusicDirector* director = MusicDirector::GetCurrent())
        director->PushPause();
    // An already paused simulation is left alone and mPausedBySelf stays 0, so closing this screen
    // cannot resume a pause that something else holds.
    if (gWorldGlobals && !gWorldGlobals->IsPaused()) {
        gWorldGlobals->Pause();
        mPausedBySelf = 1;
    }
    for (s32 player = 0; player < PlayerCount(); ++player) {
        // A refused push (handle 0) leaves no layer of ours to pop.
        const u32 handle = UIButtonFilter::Push(u32(player), kName);
        if (!handle)
            continue;
        mButtonFilter[player] = handle;
        for (u32 action : kClaimedActions)
            UIButtonFilter::Claim(u32(player), mButtonFilter[player], action);
    }
}

PSETarget::~PSETarget()
{
    if (mPausedBySelf) {
        if (gWorldGlobals)
            gWorldGlobals->Resume();
        mPausedBySelf = 0;
    }
    if (MusicDirector* director = MusicDirector::GetCurrent())
        director->PopPause();
    // Goes over both slots instead of PlayerCount(), so the clean-up does not depend on the
    // two-player flag still having its value from construction; kNoLayer marks a slot that was not
    // pushed or was refused.
    for (s32 player = 0; player < kPlayers; ++player) {
        if (mButtonFilter[player] == kNoLayer)
            continue;
        UIButtonFilter::Pop(u32(player), mButtonFilter[player]);
        mButtonFilter[player] = kNoLayer;
    }
    UnregisterAll();   // its names, logo and sounds
}

char* PSETarget::GetVariable(const char* variable)
{
    if (!variable)
        return nullptr;
    if (std::strcmp(variable, "exists_PSE") == 0)
        return UIDialogAnswers::Text("loaded", 7);
    // A missing registry answers 0, the same as a failed player-control test.
    if (std::strcmp(variable, "PSE_save_enabled") == 0)
        return UIDialogAnswers::Number(gGameRegistry && gGameRegistry->TestPlayerControlStates() ? 1 : 0);
    return nullptr;
}

void PSETarget::SetVariable(const char* variable, const char* value)
{
    if (!variable || std::strcmp(variable, "option_selected_PSE") != 0)
        return;
    // A null value becomes choice 0 and, like any number but 1 and 2, leaves MEM_source as it was.
    switch (value ? EAtoi(value) : 0) {
    case 1: UIDB::SetInt("MEM_source", 1); break;
    case 2: UIDB::SetInt("MEM_source", 6); break;
    default: break;
    }
}
