// The game's sound controller: the front door the rest of the game calls (simulator/world/soundcontroller.h),
// made by the simulator start-up through the maker the application installs.
//
// With sound enabled its Init makes the sound player (the voice manager) and the music director; every
// request becomes a director event, sounds queued by name wait until their sound event has loaded, and
// Update drives the queue, the music and, unless the game is paused, the director and the player. With sound
// off it makes nothing, stops the device's streams, and every request does nothing (the volume setters still
// store their option in the settings).
#pragma once

#include <list>

#include "simulator/world/soundcontroller.h"

class ERSoundEvent;
class MusicDirector;

class GameSoundController : public SoundController {
public:
    static constexpr f32 kQueueDelay = 0.015f;   // seconds added to a queued sound's time when it plays

    GameSoundController() = default;
    ~GameSoundController() override;   // deletes the sound player it made and frees the queue

    static SoundController* Make() { return new GameSoundController(); }

    void Init(u32 soundOn) override;
    void Shutdown() override;
    void Update() override;
    void PauseGame() override;
    void ResumeGame() override;
    void SetMusicMode(s32 mode) override;
    s32  GetMusicMode() override;
    void SetMusicVolume(s32 option) override;
    void SetSfxVolume(s32 option) override;
    void SetVoiceVolume(s32 option) override;
    void SetAmbienceVolume(s32 option) override;
    void StopAllSounds() override;
    void SetSoundEnabled(u32 flag) override;
    void RefreshPositions() override;
    void QueueSound(u32 nameId, s32 owner) override;
    void QueueSoundByName(const char* name, s32 owner) override;
    void StopSoundsOf(s32 owner) override;

    void PlayEventResource(ERSoundEvent* resource, s32 owner);
    void PauseEffects();
    void ResumeEffects();
    void PauseMusic();
    void ResumeMusic();
    void SetSfxCategoryVolume(s32 option);
    void RemoveQueuedOf(s32 owner);   // drops every queued request of the owner
    void CancelQueued();              // drops every queued request

    static void OnDriveError(u32 inError);   // the device's drive-error hook

    bool           IsInitialised() const { return mInitialised; }
    bool           IsEnabled() const { return mEnabled; }
    bool           IsGamePaused() const { return mGamePaused; }
    u32            CountQueued() const { return u32(mQueue.size()); }
    MusicDirector* GetDirector() const { return mDirector; }

private:
    struct Request {
        s32 owner;
        u32 nameId;
        f32 time;
    };

    bool Active() const { return mInitialised && mEnabled; }
    void Post(u32 event, s32 value = 0, s32 owner = 0);

    bool               mInitialised = false;
    bool               mEnabled = false;
    bool               mGamePaused = false;
    bool               mMadePlayer = false;
    MusicDirector*     mDirector = nullptr;
    std::list<Request> mQueue;
};
