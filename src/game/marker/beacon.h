// The selection marker: the floating, spinning model over the person a player has selected, tinted in the
// player's colour and lit by its own light, with up to two sparkle emitters ("beacon_emitter") about it.
//
// There is one marker per player (player 1's only in a two-player game), made by `CreateMarkers` and
// deleted by `DestroyMarkers`; `ForPlayer` finds it, and marker/playermarker.h keeps who may drive it. A
// marker moves with the motion integrator (its first twelve floats are the motion record): it snaps, falls or
// flies to its rest position, or bounces on it.
// Its appearance state picks its model and emitters, changed with a shrink-and-grow pop; state 1 pulses.
// It grows as the player's camera zooms out, unless the camera director runs a move. `Update` runs once
// until the driver resets the counter (once a frame); `Draw` draws it into the view being drawn.
//
// Emitter flags it uses: 0x2 active (the switch), 0x4 visible, 0x8 emission stopped, 0x4000 handed to the
// particle system. Every operation tests its model holder and emitter pointers. Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/physicsmove.h"
#include "scene/e_lightgrid.h"
#include "scene/e_ordertable.h"

class BeaconModel;
class EIEmitterInstance;
class PersonKin;
class ERenderDevice;

class Beacon : public MotionBody {
public:
    static constexpr u32 kVisible        = 0x1;
    static constexpr u32 kBounceEnded    = 0x2;     // cleared at the start of every update
    static constexpr u32 kSwitchOn       = 0x4;     // the emitters' switch
    static constexpr u32 kSwitchSaved    = 0x8;     // the switch while hidden
    static constexpr u32 kEmittersShown  = 0x10;

    enum Mode : s32 { kIdle, kSnap, kFall, kFly, kLanded, kBounce, kBounceAndPark, kParked };

    static constexpr u32 kMarkerModel    = 0x6D1F0956;
    static constexpr u32 kKeptModel      = 0x8AF61033;   // appearance state 3 keeps it once popped in
    static constexpr u32 kFirstEmitter   = 0x73A1B85A;   // state 0's
    static constexpr u32 kSortKey        = 1024;
    static constexpr s32 kMaxEmitters    = 2;
    static constexpr u32 kStackSize      = 4;
    static constexpr f32 kStateSeconds   = 3.0f;      // states 2 and 3 return to 0 after it
    static constexpr f32 kPulseRate      = 3.0f;      // a second
    static constexpr f32 kPulseLow       = 0.8f;
    static constexpr f32 kPulseHigh      = 1.25f;
    static constexpr f32 kPopRate        = 6.0f;      // a second
    static constexpr f32 kPopHigh        = 1.2f;
    static constexpr f32 kMaxEmitterSize = 3.5f;

    Beacon();                                      // flags 0x11, idle, nothing held
    ~Beacon();                                     // Clear
    Beacon(const Beacon&) = delete;
    Beacon& operator=(const Beacon&) = delete;

    // ---- The two players' markers ----
    static Beacon* ForPlayer(s32 player);          // null: none, or outside 0..1; never makes one
    // The player's marker, made when missing (coloured by player) except player 2's in a one-player game;
    // null then and outside 0..1. Who may drive it: marker/playermarker.h.
    static Beacon* MakeForPlayer(s32 player);
    // Player 0's, and player 1's in a two-player game, made when missing (coloured by player); then every
    // marker gets its model.
    static void    CreateMarkers();
    static void    DestroyMarkers();

    void EnsureModel();                            // model, height and the two state-0 emitters when none
    void Clear();                                  // positions, owner, model holder and emitters go

    void AddEmitter(u32 effect);                   // nothing when both slots are taken or the effect is not resident
    void RemoveEmitters();                         // handed to the particle system, which lets their particles finish
    void SetEmittersHidden(u32 shown);             // emitter flag 0x4 and flag 0x10 follow: 0 hides them
    void SetEmitterSwitch(u32 on);                 // emitter flag 0x2 and flag 0x4 follow
    void SetVisible(u32 visible);
    void SetMode(s32 mode);
    void SetModel(u32 id);
    void SetSecondModel(u32 id);                   // 0 removes it
    void SetColor(const f32 rgb[3]);               // diffuse rgb, ambient rgb x the tuning's factor
    void SetColorIndex(s32 row);                   // the tuning's colour row (0 or 1)
    void PushPosition(const Beacon& marker);       // nothing with four stored
    void PopPosition();                            // nothing when empty
    void ClearPositions() { mStackCount = 0; }
    void ResetMotion(bool keepVertical);

    void Update(s32 player);
    void Draw(ERenderDevice* device);
    static void DrawRecord(ERenderContext* context, EOrderRecord* record);
    void DrawSecondModel(ERenderDevice* device);

    void ResetUpdateCounter() { mUpdateCounter = 0; }
    void SetOwner(u32 owner) { mOwner = owner; }       // the object id of the person it follows
    void SetRestPosition(const f32 point[3]);
    void SetAppearance(s32 state) { mAppearance = state; }
    void SetPulse(u32 on) { mPulseOn = on; }
    void SetPlayer(s32 player) { mPlayer = player; }

    u32                GetFlags() const { return mFlags; }
    s32                GetMode() const { return mMode; }
    u32                GetOwner() const { return mOwner; }
    s32                GetPlayer() const { return mPlayer; }
    const f32*         GetRestPosition() const { return mRest; }
    const f32*         GetLandingVelocity() const { return mLanding; }
    const ELightSet&   GetLights() const { return mLights; }
    f32                GetPopScale() const { return mPop; }
    f32                GetPulse() const { return mPulse; }
    u32                GetPulseOn() const { return mPulseOn; }
    s32                GetAppearance() const { return mAppearance; }
    f32                GetStateTimer() const { return mStateTimer; }
    s32                GetBounceCount() const { return mBounces; }
    u32                GetStackCount() const { return mStackCount; }
    s32                GetEmitterCount() const { return mEmitterCount; }
    EIEmitterInstance* GetEmitter(s32 i) const { return i >= 0 && i < kMaxEmitters ? mEmitters[i] : nullptr; }
    BeaconModel*       GetModel() const { return mModel; }
    const EOrderRecord& GetRecord() const { return mRecord; }
    s32                GetUpdateCounter() const { return mUpdateCounter; }

private:
    struct Stacked {
        f32 position[3];
        u32 owner;
    };
    void StepMotion();
    void StepBounce();
    void Arrive();
    f32  PulseScale();
    f32  Appearance();
    void PlaceEmitters(f32 modelScale);
    bool PersonHidesMarker() const;

    ELightSet          mLights{};                  // ambient, diffuse and direction of its own light
    f32                mRest[3] = {0.0f, 0.0f, 0.0f};
    f32                mLanding[3] = {0.0f, 0.0f, 0.0f};
    f32                mPop = 1.0f;
    f32                mPulse = 1.0f;
    s32                mPulseDirection = 0;
    s32                mPopDirection = 0;
    f32                mStateTimer = 0.0f;
    u32                mFlags = kVisible | kEmittersShown;
    s32                mMode = kIdle;
    u32                mPulseOn = 0;
    s32                mAppearance = 0;
    BeaconModel*       mModel = nullptr;
    s32                mBounces = 0;
    u32                mOwner = 0;
    u32                mStackCount = 0;
    Stacked            mStack[kStackSize]{};
    EOrderRecord       mRecord;
    EIEmitterInstance* mEmitters[kMaxEmitters] = {nullptr, nullptr};
    s32                mEmitterCount = 0;
    s32                mUpdateCounter = 0;
    s32                mPlayer = 0;                // whose selected person and camera it reads
};

// The game states' names for making and deleting both markers.
namespace SelectionMarkers {
inline void Update() { Beacon::CreateMarkers(); }
inline void Destroy() { Beacon::DestroyMarkers(); }
} // namespace SelectionMarkers
