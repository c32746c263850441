// The ambient score player: positional background sound for a lot. A score (`ERAmbientScore`, "ambientscores"
// set, loaded by name id) lists emitters, each with a shape in the world, a time-of-day window, a weight, a
// volume, a list of sample ids and an optional motion. Once a second the player starts at most one new sound,
// chosen by weight among the emitters whose window is open, that have nothing playing, whose shape a listener
// is in and that have samples; every frame it moves the playing sounds and sets their volume and pan from the
// listeners through the current music director's positional gains.
//
// The score's stored fields as this player reads them: byte E the guaranteed count (below it every choice
// starts something), the channel count the instance capacity, byte G the score volume in percent. Each
// layer is an emitter: values 0..2 corner A (a point emitter's centre), 3..5 corner B; bytes volume percent,
// flags, shape, weight, radius, start hour, end hour, direction (0..255 a full turn), spread (degrees) and
// speed (tenths); its items the sample ids. A box runs x from A.x to B.x, y from B.y to A.y, z from B.z to A.z.
//
// Scores come from the disc: every emitter, sample and instance index is checked against its count, and a
// shape byte outside 0..4 is never heard. Without a sound player (`gSoundPlayer`) instances are silent.
// Until the game registry is published every gain is 0. Application thread only.
#pragma once

#include <vector>

#include "audio/soundpositional.h"
#include "base/e_types.h"

class ERAmbientScore;
class SoundInstance;

class AmbientScorePlayer {
public:
    enum State : s32 { kStopped = 0, kPlaying = 1, kPaused = 2 };
    enum Shape : u8 { kPoint = 0, kEverywhere = 1, kBox = 2, kEverywhereToo = 3, kBoxToo = 4 };
    enum Flag : u8 { kFollow = 0x1, kRoomBound = 0x2, kEdge = 0x4, kNoFade = 0x8 };

    static constexpr u32 kChoiceIntervalMs = 1000;
    static constexpr f32 kOtherRoomScale = 0.45f;

    // An emitter as the score stores it (a copy, so that nothing points into the score).
    struct Emitter {
        SoundVec a, b;
        u8       volume = 0, flags = 0, shape = 0, weight = 0, radius = 0;
        u8       startHour = 0, endHour = 0, direction = 0, spread = 0, speed = 0;
    };

    struct Listener {
        SoundVec position;
        SoundVec facing;
        s32      room = -1;
    };

    struct Instance {
        s32            emitter = -1;       // index of the score's emitter; -1: free
        SoundInstance* voice = nullptr;
        s32            gain = 0;
        s32            pan = 512;
        s32            voiceVolume = -1;   // what the voice was last given
        SoundVec       position;
        f32            vx = 0.0f, vy = 0.0f;
        u32            sampleId = 0;
        s32            room = -1;          // -1: not room-bound
    };

    // Where the player's random numbers and milliseconds come from: the game's generator and timer unless a
    // test installs its own (null: back to the game's).
    using Source = u32 (*)();
    static void SetSources(Source random, Source milliseconds);

    explicit AmbientScorePlayer(s32 owner);
    ~AmbientScorePlayer();   // Unload

    AmbientScorePlayer(const AmbientScorePlayer&) = delete;
    AmbientScorePlayer& operator=(const AmbientScorePlayer&) = delete;

    void LoadScore(u32 nameId);   // stops everything, gives back the score held, asks for this one
    void Start();                 // playing, and the choice timer starts now
    void Stop();                  // stopped; every instance freed
    void Unload();                // Stop, and the score and the instances go
    void SetPaused(bool paused);  // the voices pause or resume; no new instance starts while paused
    void SetVolume(s32 volume) { mVolume = volume; }
    s32  GetVolume() const { return mVolume; }
    void SetListenerCount(u32 count);
    void SetListener(u32 index, const SoundVec& position, const SoundVec& facing);
    void SetTimeOfDay(f32 hours) { mHours = hours; }
    f32  GetTimeOfDay() const { return mHours; }
    void Update();

    s32                          GetState() const { return mState; }
    s32                          GetOwner() const { return mOwner; }
    u32                          GetScoreId() const { return mScoreId; }
    bool                         HasScore() const { return mScore != nullptr; }
    u32                          CountActive() const;
    const std::vector<Instance>& GetInstances() const { return mInstances; }
    const std::vector<Emitter>&  GetEmitters() const { return mEmitters; }
    const std::vector<Listener>& GetListeners() const { return mListeners; }

    // The rules of the score's fields, answered on their own.
    static bool IsWindowOpen(u8 startHour, u8 endHour, f32 hours);
    bool        Hears(const Emitter& emitter) const;   // whether a listener is in the emitter's shape
    // The voice volume of a gain: ((gain x emitter % / 100) x score % / 100) x player volume / 1024.
    s32         VoiceVolume(s32 gain, u8 emitterPercent) const;

private:
    bool TakeScore();             // the requested score once it has loaded
    void FreeInstance(Instance& instance);
    void FreeAll();
    void FreeEnded();
    void Choose();
    void StartInstance(Instance& instance, s32 emitter);
    void PlaceStart(Instance& instance, const Emitter& e);
    void PlaceFollow(Instance& instance, const Emitter& e);
    void UpdateInstance(Instance& instance);   // moves it, places it again when it follows, then ApplyGain
    void ApplyGain(Instance& instance, const Emitter& e);
    s32  RoomAt(const SoundVec& position) const;   // the room at the tile on level 1; -2 outside the lot
    bool RoomHasListener(s32 room) const;

    s32                   mOwner;
    s32                   mState = kStopped;
    ERAmbientScore*       mScore = nullptr;
    u32                   mScoreId = 0;
    bool                  mRequested = false;
    bool                  mTaken = false;      // its emitters and instances are made
    std::vector<Emitter>  mEmitters;
    std::vector<Instance> mInstances;
    u8                    mGuaranteed = 0;
    u8                    mScorePercent = 0;
    s32                   mVolume = 1024;
    std::vector<Listener> mListeners;
    f32                   mHours = 0.0f;
    u32                   mLastChoice = 0;
    bool                  mFirstChoicePending = false;
};
