// The music director: where the game's numbered sound events become sound. It owns the sound-script engine,
// starts, stops, pauses and fades its threads, places positional sounds between the players' cameras and
// the objects that make them, keeps the number of audible threads down, and runs the music side: the mode's
// music streams and their fades, the loading-screen loop and the fades of the effect volumes.
//
// Events (value, owner, resource, start time; an out pointer for the four read-backs):
//   1 play; 19 stop the streams; 20 stop everything; 21/22 pause/resume the game's sounds; 23 stop an
//   owner's sounds; 30 stop the owner's sounds then play; 34 sound on/off; 36 music mode; 37, 38, 39 the
//   effects, music and voice options; 40, 41, 42 read the category options back; 43 the effects category;
//   44 the ambience option; 45 read it back; 46 nothing but the positional update; 47/48 ambience,
//   49/50 effects, 51/52 music pause and resume. Volumes given as values are options 0..10.
//
// The director owns the lot's ambient score player (owner 0), made by Init: music mode 1 loads the current
// lot's score "score<N>" into it and starts it, modes 1 and 4 hand it the listeners and the time of day each
// update, mode 5 pauses it, and any mode but 1, 4 and 5 stops its sounds.
#pragma once

#include <map>

#include "audio/musicdirectorworld.h"
#include "audio/soundengine.h"
#include "sync/e_sync.h"

class AmbientScorePlayer;
class EAudioSample;
class EResource;
class MusicDirector;

// The director's music mode queue: the mode, the fades of the stream and the effects, the loading loop and
// the tracks. (The game's states reach its fades through the free functions of soundcontroller.h.)
class MusicQueue {
public:
    static constexpr s32 kLoadingMode = 3;
    static constexpr s32 kSilentMode = 5;
    static constexpr u32 kTrackCount = 4;
    static const char* const kTrackNames[kTrackCount];

    explicit MusicQueue(MusicDirector* director) : mDirector(director) {}
    ~MusicQueue() { StopLoop(); }

    MusicQueue(const MusicQueue&) = delete;
    MusicQueue& operator=(const MusicQueue&) = delete;

    s32  GetMode() const { return mMode; }
    void SetMode(s32 mode);
    void StartStreamFade(s32 rate);    // the stream fades out by rate/1024 an update, then stops
    void StartEffectsFade(s32 rate);   // the effect volumes fade out by rate an update, then everything stops
    void Update();

    bool IsStreamFading() const { return mStreamFade; }
    bool IsEffectsFading() const { return mEffectsFade; }
    u32  GetLoopNameId() const { return mLoopNameId; }
    bool HasLoop() const { return mLoop != nullptr; }
    u32  GetRandomTrack() const { return mRandomTrack; }

private:
    void UpdateStreamVolume();
    void UpdateEffectVolumes();
    void UpdateLoadingLoop();
    void UpdateStreams();
    void PlayTrack(u32 index, f32 gain);
    void StopLoop();

    MusicDirector* mDirector;
    s32            mMode = 0;
    bool           mStreamFade = false;
    s32            mStreamRate = 0;
    bool           mEffectsFade = false;
    s32            mEffectsRate = 0;
    EAudioSample*  mLoop = nullptr;
    EResource*     mLoopResource = nullptr;
    u32            mLoopNameId = 0;
    bool           mLoopPlaying = false;
    u32            mRandomTrack = 0;
};

class MusicDirector {
public:
    MusicDirector();   // sets the current director
    virtual ~MusicDirector();
    virtual void Update();

    MusicDirector(const MusicDirector&) = delete;
    MusicDirector& operator=(const MusicDirector&) = delete;

    static MusicDirector* GetCurrent();
    static bool           IsInitialised();

    void SetWorld(MusicDirectorWorld* world);   // null: the base world
    MusicDirectorWorld& GetWorld() const { return *mWorld; }

    bool Init();
    bool Shutdown();
    s32  PostEvent(u32 event, s32 value, s32 owner, ERSoundEvent* resource, f32 startTime, s32* out = nullptr);
    s32  PlayEventResource(ERSoundEvent* resource, s32 owner, f32 startTime);
    void UpdateMusic();
    void UpdatePositional();

    // Screens that stop the game while they show stack their pauses: the first push pauses the game's
    // sounds (`SoundController::PauseGame`), the last pop resumes them (`ResumeGame`); a pop without a
    // push does nothing.
    void PushPause();
    void PopPause();
    u32  GetPauseCount() const { return mPauseCount; }

    void SetAmbientVolume(s32 volume);   // also the ambient score player's
    s32  GetAmbientVolume() const { return mAmbientVolume; }
    AmbientScorePlayer* GetAmbientPlayer() const { return mAmbient; }
    bool IsAmbiencePaused() const { return mAmbiencePaused; }

    SoundEngine*    GetEngine() const { return mEngine; }
    MusicQueue& GetQueue() { return mQueue; }
    bool            IsEnabled() const { return mEnabled; }
    u32             GetTicks() const { return mTicks; }
    u32             GetEffectsPauses() const { return mEffectsPauses; }
    u32             GetMusicPauses() const { return mMusicPauses; }
    u32             GetAmbiencePauses() const { return mAmbiencePauses; }
    u32             CountOwnerRecords() const { return u32(mOwners.size()); }

    // The gains of an event heard from its recorded owners and their volume and pan.
    SoundGains EventGains(const ERSoundEvent& event, s32 owner);
    void       OwnersVolumePan(const ERSoundEvent& event, s32* volume, s32* pan);
    // The four gains the players' listeners give a position (an ambient emitter's), with min raised to 1.0 and
    // max to min + 1.0: a listener adds its gains in full when its player's control object answers query 40
    // with 0, else 0.45 of each; left and right at most 1024. True when at least one listener hears it.
    bool       GainsAtPosition(const SoundVec& position, f32 min, f32 max, SoundGains* gains);

    static s32 OptionVolume(s32 option) { return option * 1024 / 10; }
    static s32 VolumeOption(s32 volume) { return (volume * 10 + 512) / 1024; }   // nearest: options read back as set

private:
    friend class MusicQueue;

    bool Play(ERSoundEvent* resource, s32 owner, f32 startTime);   // false: dropped, no positional update
    void StopOwner(s32 owner);
    void EraseRecordsOf(const ERSoundEvent* event);
    void SetMode(s32 previous, s32 mode);
    void PauseEffects();
    void ResumeEffects();
    void PauseMusic();
    void ResumeMusic();
    void PauseAmbience();
    void ResumeAmbience();
    void UpdateAmbience();
    void ApplyVoiceLimit();
    u32  ListenerCount(SoundVec* positions, SoundVec* facings);

    static bool SourceParameter(s32 object, s32 index, s32* value);
    static void ForgetEvent(void* director, const ERSoundEvent* event);

    MusicDirectorWorld*                          mWorld;
    bool                                         mEnabled = true;
    bool                                         mTicksEnabled = false;
    u32                                          mTicks = 0;
    std::multimap<const ERSoundEvent*, s32>      mOwners;
    MusicQueue                               mQueue;
    SoundEngine*                                 mEngine = nullptr;
    AmbientScorePlayer*                          mAmbient = nullptr;
    s32                                          mAmbientVolume = 1024;
    bool                                         mAmbiencePaused = false;
    u32                                          mEffectsPauses = 0;
    u32                                          mMusicPauses = 0;
    u32                                          mAmbiencePauses = 0;
    u32                                          mPauseCount = 0;
    ERecursiveMutex                              mMutex;
};
