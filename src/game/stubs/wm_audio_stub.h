// Stand-in for the audio services the simulator start-up and the sound primitives use: the game sound
// controller and the audio side's service block.
//
// `SoundController` is the game's sound front end; the start-up makes it, publishes it through
// `gSoundController`, initialises it with sound on or off, and the shutdown shuts it down and deletes it.
// Pausing and resuming the game's sounds post numbered sound events (47 and 21 then 46; 48 and 22 then 46).
// The behaviour trees queue a sound event for an owner object (`QueueSound`: the event's name id and the
// owner's object id) and stop every sound of an owner (`StopSoundsOf`). The real controller comes with the
// audio subsystem; until then it keeps the events it would post, the requests it is given and the owners it
// is asked to silence, and writes its life to the stand-ins' trace ("SoundController new", "SoundController
// Init 1", ...).
//
// `AudioServiceBlock` is a block of the audio side, zero-filled when the program starts and kept until it
// ends; the start-up publishes its address through `gAudioServiceBlock`. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

struct AudioServiceBlock {
    u32 words[16];
};

extern AudioServiceBlock  gAudioServiceBlockStorage;   // zero-filled at program start
extern AudioServiceBlock* gAudioServiceBlock;          // null until the start-up publishes it

class SoundController {
public:
    SoundController();
    ~SoundController();
    SoundController(const SoundController&) = delete;
    SoundController& operator=(const SoundController&) = delete;

    void    Init(u32 soundOn);
    void    Shutdown();
    void    Update() { ++updates; }   // the once-a-frame step of the game's sounds
    void    PauseGame();           // events 47, 21, 46
    void    ResumeGame();          // events 48, 22, 46
    // Posts the music mode (1 live play, 2 after leaving create-a-character, 3 during loads).
    void    SetMusicMode(s32 mode) { musicModes.push_back(mode); }
    // The music's volume, 0..10 as the settings keep it. Stand-in: kept.
    void    SetMusicVolume(s32 volume) { musicVolume = volume; }
    // The music director's events around a load: 20 remembers the music state, 34 comes with 0 before the
    // house loads and 1 after. Stand-in: each event recorded as 20, 340 or 341.
    void    PostEvent20() { loadEvents.push_back(20); }
    void    PostEvent34(u32 flag) { loadEvents.push_back(flag ? 341 : 340); }
    // Moves the listener with the camera that moved.
    void    UpdateListener() { ++listenerUpdates; }
    // Stops every sound of the lot (its objects and its ambience) when the lot is left.
    void    StopLotSounds() { ++lotSoundStops; }
    // Queues the sound event of that name id for the owner object (stand-in: the request is recorded).
    void    QueueSound(u32 nameId, s16 owner) { queuedSounds.push_back({nameId, owner}); }
    // Removes every queued or playing sound request of that owner object (stand-in: the owner is recorded).
    void    StopSoundsOf(s16 owner) { stoppedOwners.push_back(owner); }

    // Stand-in only.
    struct QueuedSound {
        u32 nameId;
        s16 owner;
    };
    u32     soundOn = 0;
    s32     musicVolume = -1;                // the last SetMusicVolume, -1 before any
    u32     initialised = 0;
    std::vector<u32> postedEvents;
    std::vector<QueuedSound> queuedSounds;   // every QueueSound, in order
    std::vector<s16> stoppedOwners;          // every StopSoundsOf, in order
    std::vector<s32> musicModes;             // every SetMusicMode, in order
    std::vector<s32> loadEvents;             // every PostEvent20 and PostEvent34, in order
    u32     listenerUpdates = 0;
    u32     lotSoundStops = 0;
    u32     updates = 0;
};

// The music director's queue of two pending modes, both set to 32 before a load. Stand-in: the values kept.
namespace MusicModeQueue {
void SetPendingA(s32 mode);
void SetPendingB(s32 mode);
extern s32 sPending[2];
} // namespace MusicModeQueue

extern SoundController* gSoundController;
