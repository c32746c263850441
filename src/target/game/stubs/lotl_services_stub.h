// Stand-ins for the services of the characters, audio and UI subsystems that the lot-load state calls: the
// character system's cached body builds, the game sound controller's pause and resume, and the UI's flow
// change request.
//
// The real services come with their subsystems. Until then each call writes one line to the stand-ins'
// trace (EStubTrace: "EKin FreeCachedBodies", "SoundController PauseGame", "SoundController ResumeGame",
// "UIRequestFlowChange HUD_"); the sound controller also keeps the sound events it would post (pausing: 47,
// 21, 46; resuming: 48, 22, 46) and is reached through `gSoundController`, null while there is none.
// Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class EKin {
public:
    // Deletes the two cached body builds (under the character lock in the real system).
    static void FreeCachedBodies();
    static u32  sCachedBodies;   // stand-in: the cached builds held (0 to 2)
};

class SoundController {
public:
    void    PauseGame();         // events 47, 21, 46
    void    ResumeGame();        // events 48, 22, 46

    std::vector<u32> postedEvents;   // stand-in
};

extern SoundController* gSoundController;

// Sets the UI variable "flowGoto" to the flow's name.
void UIRequestFlowChange(const char* flow);
