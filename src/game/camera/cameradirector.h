// The camera director's core: takes a player's lot camera away from the player for scripted moves (hold on a
// camera object, fly to one, timed hold, close-up) and gives it back, saving and restoring the camera's tuning
// around the move; it owns the player's three frame effects and fires the events of the camera animation it
// was given.
//
// The director's state: 0 idle, 1 holding the target, 2 timed hold, 3 holding a camera object, 4 move then
// release, 5 flying to a camera object, 6 playing a camera animation, 7 returning to the player, 8 close-up
// with restricted player control. It is busy in every state but 0 and 8.
//
// Camera animations (states 1 and 6 driven by the animation player), the return to the player (state 7), the
// anchored frames of people and objects and the left-stick mask are not here yet: the game still reaches its
// directors through the stand-in of stubs/lotp_cameradirector_stub.h, which draws this letterbox and hides
// this end effect. The clock this core reads comes through CameraDirectorClock. Application thread only.
#pragma once

#include "base/e_types.h"
#include "camera/cameradirectoreffects.h"
#include "graphics/e_effectgroup.h"
#include "math/e_matrix.h"

class LotCamera;
class PooledArray;

// A camera object of the level: a world matrix followed by a field of view in radians (0: 45 degrees).
struct CameraObject {
    EMatrix4 matrix;
    f32      fieldOfView = 0.0f;
};

// The clocks the director reads: the engine clock (seconds), the real frame delta, the world clock's
// suspension and speed multiplier. Defaults: clock 0, the frame clock's frame time, no world clock, speed 1.
struct CameraDirectorClock {
    f32 (*now)() = nullptr;
    f32 (*frameDelta)() = nullptr;
    bool (*suspended)() = nullptr;
    f32 (*speed)() = nullptr;
    // The renderer's light parameters, reset on release.
    void (*setLightParams)(f32 a, f32 b, f32 c, f32 d) = nullptr;
    void (*setScreenParams)(f32 a, f32 b, f32 c, f32 d) = nullptr;
};
void SetCameraDirectorClock(const CameraDirectorClock& clock);

class CameraDirectorCore {
public:
    static constexpr u32 kLockBit = 1;
    static constexpr f32 kDefaultObjectFov = 45.0f, kNoObjectFov = 50.0f;   // degrees
    static constexpr f32 kCloseUpMinZoom = 2.25f, kCloseUpMaxZoom = 4.0f;

    explicit CameraDirectorCore(s32 player);
    ~CameraDirectorCore();
    CameraDirectorCore(const CameraDirectorCore&) = delete;
    CameraDirectorCore& operator=(const CameraDirectorCore&) = delete;

    void Reset();
    void SetCamera(LotCamera* camera, bool force);
    void Begin();
    void Release();

    void SetCameraObject(const CameraObject* object);
    void MoveToCameraObject(const CameraObject* object, bool byDuration, f32 value);
    void HoldFor(f32 seconds);
    void StartCloseUp();
    bool Stop();
    void SetLetterbox(bool on);
    void DrawLetterbox(ERenderDevice* device) const { ::DrawLetterbox(device, IsBusy(), letterbox != 0); }
    bool SkipRequested() const;
    void SetFieldOfView(f32 radians);
    // Events of this animation's markers fire as the director's event clock passes them (null: none).
    void SetEventSource(const PooledArray* events) { eventSource = events; eventClock.Reset(); }

    void Update();

    bool IsBusy() const { return state != 0 && state != 8; }
    EEffectGroup* GetEffects() { return effects; }

    s32        player;
    s32        state = 0;
    s32        pendingState = 0;
    f32        holdTime = 0.0f;
    u32        lock = 0;
    u32        letterbox = 1;
    s32        skipMode = 0;
    LotCamera* camera = nullptr;
    EMatrix4   startMatrix{}, targetMatrix{};
    f32        capturedFov = 0.0f;                       // radians
    f32        savedMinFov = 0.0f, savedMaxFov = 0.0f, savedNearMax = 0.0f, savedNearMin = 0.0f;
    f32        savedPitch = 0.0f;
    f32        pivotHeight = 0.5f;
    f32        moveStart = 0.0f, moveDuration = 0.0f;
    u32        moving = 0;
    f32        startFov = 0.0f, targetFov = 0.0f;        // radians
    f32        savedMinZoom = 0.0f, savedMaxZoom = 0.0f;
    const PooledArray* eventSource = nullptr;
    CameraEventClock   eventClock;

private:
    bool Refused() const { return skipMode == 2 || (lock & kLockBit) != 0; }
    void TargetFrom(const CameraObject* object);
    void StartMove(f32 value, bool byDuration);
    bool StepMove();
    void CurrentFrame(EMatrix4& out) const;
    void ApplyFrame(const EMatrix4& m);

    EEffectGroup* effects;
};
