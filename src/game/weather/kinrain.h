// The lot's rain shower: two particle emitters, the falling rain ("rain") and the splashes on the ground in
// front of the view ("rainsplash"), whose strength rises, holds and falls over the shower's time.
//
// The lot level makes one when it starts to rain (with its kind and its fade-in, hold and fade-out times),
// advances it once a frame with its time step and deletes it (lot/lotrainshower.h: `KinRain::Make` is the
// maker the registry installs). While a shower lasts the people's automatic carrying mode is on
// (`KinAnimController::SetCarryMode`): on from construction until the shower's time has run out or it is
// deleted.
//
// Strength f at elapsed time t, for fade-in a, hold h and fade-out b: t / a while t < a, 1 up to a + h, then
// 1 - (t - a - h) / b up to a + h + b. Both emitters emit f x 500 particles a second and keep at most
// f x 1000 alive; after a + h + b they stop spawning and the carrying mode goes off (the object stays
// until the lot level deletes it).
//
// The rain emitter hangs in "weatherpsys" (not in the level), always updated, turned a quarter turn about x;
// the view's position picks its system: over a tile of room 0 of the lot's level 1 it moves to
// "globalpsys", over a tile with a room back to "weatherpsys" (the border rows and columns change nothing).
// The splash emitter stays in "weatherpsys"; before each spawn it is centred 20 units ahead of the view on the
// ground (0.06 up), kept 10.5 units inside the lot's near edges and 11.5 inside its far ones, and each
// splash starts within 10 units of that centre on either axis.
//
// Emitter resources missing from the "emitters" set are looked for again at every update; without a lot
// level or a current view camera an update does nothing. The log tells when a shower begins ("Rain: a shower
// of kind 2 ..."), when its splashes start and when it is over. Application thread only.
#pragma once

#include "base/e_types.h"
#include "lot/lotrainshower.h"

class EIEmitterInstance;
class EResource;
struct ELocalEmitter;
struct EParticleSystem;

class KinRain : public LotRainShower {
public:
    static constexpr u32 kRainEmitter = 0x81C76719;    // the same for every kind
    static constexpr u32 kSplashEmitter = 0x5A94379F;
    static constexpr f32 kFullRate = 500.0f;           // particles a second at full strength
    static constexpr f32 kFullCount = 1000.0f;         // most alive at full strength
    static constexpr u32 kStopSpawning = 0x8;          // emitter flag
    static constexpr u32 kAlwaysUpdate = 0x4000000;    // emitter flag
    static constexpr f32 kQuarterTurn = 1.5707964f;
    static constexpr f32 kSplashLead = 20.0f;          // how far ahead of the view the splashes fall
    static constexpr f32 kSplashExtent = 20.0f;        // the spawn area's side
    static constexpr f32 kSplashHeight = 0.06f;
    static constexpr f32 kNearInset = 10.5f;           // from the lot's origin
    static constexpr f32 kFarInset = 12.0f;            // from the lot's far edge (its size + 0.5)
    static constexpr u32 kInWeather = 0;               // the rain's system flag
    static constexpr u32 kInGlobal = 1;

    KinRain(s32 kind, f32 fadeIn, f32 hold, f32 fadeOut);
    ~KinRain() override;
    KinRain(const KinRain&) = delete;
    KinRain& operator=(const KinRain&) = delete;

    static LotRainShower* Make(s32 kind, f32 fadeIn, f32 hold, f32 fadeOut);

    void Update(f32 timeStep) override;

    // The strength at elapsed time t; negative once the shower's time has run out.
    static f32 Strength(f32 t, f32 fadeIn, f32 hold, f32 fadeOut);
    // The splash area's centre for a view at `eye` looking along `forward` over a lot whose origin and size
    // (in tiles) are given: x and y, the height is kSplashHeight.
    static void SplashCentre(const f32* eye, const f32* forward, f32 originX, f32 originY, s32 sizeX, s32 sizeY,
                             f32* out);

    EIEmitterInstance* GetRainInstance() const { return mRain; }
    EIEmitterInstance* GetSplashInstance() const { return mSplash; }
    u32                GetSystemFlag() const { return mSystem; }
    f32                GetElapsed() const { return mElapsed; }
    s32                GetKind() const { return mKind; }
    const f32*         GetFullValues() const { return mFull; }
    const f32*         GetSplashValues() const { return mSplashValues; }
    bool               HasEnded() const { return mEnded != 0; }
    f32                GetFadeIn() const { return mFadeIn; }
    f32                GetHold() const { return mHold; }
    f32                GetFadeOut() const { return mFadeOut; }

private:
    bool CreateRain();      // false while the rain's resource is missing
    void CreateSplash();
    void SetStrength(f32 strength);
    void StopSpawning();
    void FollowView();      // the rain's system by the room under the view
    void MoveRain(EParticleSystem* from, EParticleSystem* to, u32 flag);
    // The splash emitter's spawn area (before each spawn; the word is the shower) and each splash's start.
    static void PlaceSplashArea(uintptr_t shower);
    static void StartSplash(ELocalEmitter* emitter, f32* position, f32* direction);

    EResource*         mRainResource = nullptr;
    EIEmitterInstance* mRain = nullptr;
    u32                mSystem = kInWeather;
    EResource*         mSplashResource = nullptr;
    EIEmitterInstance* mSplash = nullptr;
    f32                mFadeIn;
    f32                mFadeOut;
    f32                mHold;
    f32                mFull[2] = {0.0f, 0.0f};          // emission rate and count at full strength
    f32                mSplashValues[2] = {0.0f, 0.0f};  // the splash emitter's own, as read
    f32                mElapsed = 0.0f;
    s32                mKind;
    u32                mRainTried = 0;
    u32                mSplashTried = 0;
    u32                mEnded = 0;
};
