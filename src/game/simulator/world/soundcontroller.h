// The game's sound front door: the interface every part of the game calls for sound, and the audio side's
// service block.
//
// The simulator start-up makes the controller (through the maker the application installs; without one, a
// controller that plays nothing), publishes it in `gSoundController`, initialises it with the enable_sound
// option, and the shutdown shuts it down and deletes it. The game's states, the behaviour-tree primitives,
// animation events and the options screen call it; the sound itself (the music director and its engine)
// lies above, in the game's audio folder, which implements this interface.
//
// Owners are object ids; an owner of -2 means "no sound" and is ignored. Volume options are 0..10.
// `AudioServiceBlock` is a block of the audio side, zero-filled when the program starts and kept until it
// ends; the start-up publishes its address through `gAudioServiceBlock`. Application thread only.
#pragma once

#include "base/e_types.h"

struct AudioServiceBlock {
    u32 words[16];
};

extern AudioServiceBlock  gAudioServiceBlockStorage;   // zero-filled at program start
extern AudioServiceBlock* gAudioServiceBlock;          // null until the start-up publishes it

// The base controller plays nothing: every operation does nothing and the music mode reads 3.
class SoundController {
public:
    static constexpr s32 kNoSound = -2;                 // the owner that asks for no sound

    SoundController() = default;
    virtual ~SoundController() = default;
    SoundController(const SoundController&) = delete;
    SoundController& operator=(const SoundController&) = delete;

    virtual void Init(u32 soundOn) { (void)soundOn; }
    virtual void Shutdown() {}
    virtual void Update() {}                            // once a frame
    virtual void PauseGame() {}                         // the game's sounds pause (events 47, 21, 46)
    virtual void ResumeGame() {}                        // and resume (48, 22, 46)
    virtual void SetMusicMode(s32 mode) { (void)mode; } // 1 live play, 2 menus, 3 loading, 4, 6 music, 5 silence
    virtual s32  GetMusicMode() { return 3; }
    virtual void SetMusicVolume(s32 option) { (void)option; }
    virtual void SetSfxVolume(s32 option) { (void)option; }
    virtual void SetVoiceVolume(s32 option) { (void)option; }
    virtual void SetAmbienceVolume(s32 option) { (void)option; }
    virtual void StopAllSounds() {}                     // every sound and every queued request
    virtual void SetSoundEnabled(u32 flag) { (void)flag; }
    virtual void RefreshPositions() {}                  // positional sounds follow the cameras and owners
    // Queues the sound event of that name id (or resource name) for the owner object: it plays once loaded.
    virtual void QueueSound(u32 nameId, s32 owner) { (void)nameId, (void)owner; }
    virtual void QueueSoundByName(const char* name, s32 owner) { (void)name, (void)owner; }
    // Stops every playing and queued sound of that owner object.
    virtual void StopSoundsOf(s32 owner) { (void)owner; }
};

extern SoundController* gSoundController;

// What the start-up makes the controller with; null: the base controller.
using SoundControllerMaker = SoundController* (*)();
void                 SetSoundControllerMaker(SoundControllerMaker maker);
SoundController*     MakeSoundController();

// The fades the game's states start before a load: the music stream (A) and the effect volumes (B) fade out
// at the rate given (1/1024 of full volume an update). They reach the current music director through the
// hook the audio side installs; the last rates asked are kept.
namespace MusicModeQueue {
using FadeHook = void (*)(u32 which, s32 rate);   // which: 0 the stream, 1 the effects
void SetFadeHook(FadeHook hook);
void SetPendingA(s32 rate);
void SetPendingB(s32 rate);
extern s32 sPending[2];
}   // namespace MusicModeQueue
