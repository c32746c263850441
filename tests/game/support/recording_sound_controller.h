// A sound controller that plays nothing and keeps what it is asked, for the tests of the game's callers: the
// events the game's pause and resume post, the music modes and volume, the sounds queued and the owners
// silenced, and its life written to the stand-ins' trace ("SoundController new", "SoundController Init 1",
// ...). `Maker` makes one for the simulator start-up.
#pragma once

#include <string>
#include <vector>

#include "simulator/world/soundcontroller.h"
#include "world_call_trace.h"

class RecordingSoundController : public SoundController {
public:
    RecordingSoundController() { WorldStandIns::Record("SoundController new"); }
    ~RecordingSoundController() override { WorldStandIns::Record("SoundController delete"); }

    static SoundController* Maker() { return new RecordingSoundController(); }

    void Init(u32 on) override
    {
        soundOn = on ? 1 : 0;
        initialised = 1;
        WorldStandIns::Record("SoundController Init " + std::to_string(soundOn));
    }
    void Shutdown() override
    {
        initialised = 0;
        WorldStandIns::Record("SoundController Shutdown");
    }
    void Update() override { ++updates; }
    void PauseGame() override
    {
        for (u32 event : {47u, 21u, 46u})
            postedEvents.push_back(event);
        WorldStandIns::Record("SoundController PauseGame");
    }
    void ResumeGame() override
    {
        for (u32 event : {48u, 22u, 46u})
            postedEvents.push_back(event);
        WorldStandIns::Record("SoundController ResumeGame");
    }
    void SetMusicMode(s32 mode) override { musicModes.push_back(mode); }
    void SetMusicVolume(s32 volume) override { musicVolume = volume; }
    // Recorded as the director's events: 20 stops everything, 34 with 0 or 1 as 340 or 341.
    void StopAllSounds() override { loadEvents.push_back(20); }
    void SetSoundEnabled(u32 flag) override { loadEvents.push_back(flag ? 341 : 340); }
    void RefreshPositions() override { ++listenerUpdates; }
    void QueueSound(u32 nameId, s32 owner) override { queuedSounds.push_back({nameId, s16(owner)}); }
    void StopSoundsOf(s32 owner) override { stoppedOwners.push_back(s16(owner)); }

    struct QueuedSound {
        u32 nameId;
        s16 owner;
    };
    u32 soundOn = 0;
    s32 musicVolume = -1;                    // the last SetMusicVolume, -1 before any
    u32 initialised = 0;
    std::vector<u32> postedEvents;
    std::vector<QueuedSound> queuedSounds;   // every QueueSound, in order
    std::vector<s16> stoppedOwners;          // every StopSoundsOf, in order
    std::vector<s32> musicModes;             // every SetMusicMode, in order
    std::vector<s32> loadEvents;             // every StopAllSounds and SetSoundEnabled, in order
    u32 listenerUpdates = 0;
    u32 updates = 0;
};
