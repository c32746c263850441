// The camera director: takes a player's lot camera away from the player for scripted moves (hold on a camera
// object, fly to one, hold an animation's pose, play a camera animation relative to a person or object, timed
// hold, close-up) and gives it back, saving and restoring the camera's tuning around the move; while it runs it
// masks the player's left stick, owns the player's three frame effects and fires the events of the camera
// animation it was given. The game registry makes one per player.
//
// The director's state: 0 idle, 1 holding the target or letting an animation run out, 2 timed hold, 3 holding
// a camera object or an animation pose, 4 move then release, 5 flying to a camera object, 6 playing a camera
// animation, 7 returning to the player, 8 close-up with restricted player control. It is busy in every state
// but 0 and 8.
//
// The shot word: set while the director holds a scripted shot, a frame it cut or flew to on request (a camera
// object, or an animation's pose); the shot's own camera animation keeps it. Release, Reset and the return to
// the player clear it. A flight or animation played without such a frame (the live mode's arrival flights) is
// no shot: a player's selection change may end a shot (Release), but waits for anything else.
//
// Frames are look-at matrices (`EMatrix4::SetLookAt` of eye, look-at point and up). Camera animations play
// on the director's animation player, bound to the camera skeleton: bone 0 is the camera bone, its world
// transform the camera's look-at frame, and its first scalar channel, when animated, the camera node's field
// of view in radians. The clock this director reads comes through CameraDirectorClock. Application thread
// only.
#pragma once

#include "anim/e_animplayer.h"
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
// suspension and speed multiplier, the game flow's in-play and two-player flags. Defaults: the frame clock's time and frame
// time, no world clock, speed 1, in play.
struct CameraDirectorClock {
    f32 (*now)() = nullptr;
    f32 (*frameDelta)() = nullptr;
    bool (*suspended)() = nullptr;
    f32 (*speed)() = nullptr;
    // The renderer's light parameters, reset on release.
    void (*setLightParams)(f32 a, f32 b, f32 c, f32 d) = nullptr;
    void (*setScreenParams)(f32 a, f32 b, f32 c, f32 d) = nullptr;
    bool (*inPlay)() = nullptr;
    bool (*twoPlayer)() = nullptr;
};
void SetCameraDirectorClock(const CameraDirectorClock& clock);

class CameraDirector {
public:
    static constexpr u32 kLockBit = 1;
    static constexpr s32 kSkipAllowed = 1, kSkipped = 2;                 // skip modes
    static constexpr f32 kDefaultObjectFov = 45.0f, kNoObjectFov = 50.0f;   // degrees
    static constexpr f32 kCloseUpMinZoom = 2.25f, kCloseUpMaxZoom = 4.0f;
    static constexpr u32 kAnimationTrack = EAnimPlayer::kMainTrack;     // the track camera animations play on
    static constexpr u32 kStartMask = 1;                                 // the mask they are started with
    static constexpr f32 kAfterAnimationHold = 5.0f;                     // seconds
    static constexpr f32 kSkipReturnSpeed = 5.0f;
    static constexpr f32 kSkipStickMove = 0.2f;
    static constexpr u32 kLeftStickBits = 0xF0000;
    static constexpr u32 kStickMaskPriority = 100;
    static constexpr const char* kStickMaskName = "CameraDirector: mask LEFT stick control";

    explicit CameraDirector(s32 player);
    ~CameraDirector();
    CameraDirector(const CameraDirector&) = delete;
    CameraDirector& operator=(const CameraDirector&) = delete;

    // ---- Lifetime --------------------------------------------------------------------------------------
    void Reset();
    void SetCamera(LotCamera* camera, bool force);
    void Begin();
    void Release();

    // ---- Stick mask --------------------------------------------------------------------------------------
    void MaskLeftStick();
    void UnmaskStick();

    // ---- Scripted requests (refused in skip mode 2 or with the lock bit set) -------------------------
    // Anchors for the next request: the object's world matrix as anchor 1 and `matrix` (or the own identity)
    // as anchor 2; without an object the own identity and the matrix; neither: both cleared. The anchored
    // frame follows the two matrices while they move; `holder` is what keeps them (an object's model and the
    // model it shows), which lets go of them through LetGoOf before they go. Null: they outlive the director.
    void SetTargets(const EMatrix4* object, const EMatrix4* matrix, const void* holder = nullptr);
    // Every director whose anchors `holder` keeps holds them from now on where they are, in copies of its own:
    // the holder calls it before the matrices go (an object model destroyed or given another model). A
    // director never reads an anchor after its holder let go of it.
    static void LetGoOf(const void* holder);
    void SetCameraObject(const CameraObject* object);
    void MoveToCameraObject(const CameraObject* object, bool byDuration, f32 value);
    // Holds the first pose of the animation, mirrored onto the player's side of the anchor. False when it
    // cannot (refused, no camera, no skeleton, the animation does not start).
    bool HoldAnimationPose(u32 animation);
    // Flies from the present frame to the animation's first pose (by duration when `duration` > 0, else at
    // `speed`), then holds it as state 1 does.
    bool MoveToAnimationPose(u32 animation, f32 speed, f32 duration);
    bool PlayCameraAnimation(u32 animation, u32 option, bool releaseAfterwards);
    // Plays the animation named by the first word (big-endian) of the reference record and fires its events.
    bool PlayCameraAnimationFor(const u8* reference, u32 option, bool releaseAfterwards);
    void StartCloseUp();
    void HoldFor(f32 seconds);
    bool Stop();
    bool StopKeepingCloseUp();
    bool ReturnToPlayer(bool byDuration, bool recompute, f32 value);
    void SetLetterbox(bool on);
    void DrawLetterbox(ERenderDevice* device) const { ::DrawLetterbox(device, IsBusy(), letterbox != 0); }
    bool SkipRequested() const;
    void SetFieldOfView(f32 radians);
    // Events of this animation's markers fire as the director's event clock passes them (null: none).
    void SetEventSource(const PooledArray* events) { eventSource = events; eventClock.Reset(); }

    void Update();

    bool IsBusy() const { return state != 0 && state != 8; }
    bool HasTarget() const { return anchors[0] || anchors[1]; }   // targets set for a request
    bool HoldsShot() const { return shot != 0; }
    bool IsExclusive() const;
    EEffectGroup* GetEffects() { return effects; }
    EAnimPlayer*  GetAnimPlayer() { return &animPlayer; }
    bool          SkeletonBound();            // binds the camera skeleton once it is resident

    s32        player;
    s32        state = 0;
    u32        shot = 0;                                 // 1 while a scripted shot is held
    s32        pendingState = 0;
    f32        holdTime = 0.0f;
    u32        exclusive = 0;
    u32        lock = 0;
    u32        letterbox = 1;
    s32        skipMode = 0;
    u32        relative = 1;
    u32        recomputeReturn = 0;
    u32        mirrored = 0;
    u32        animationOption = 0;
    f32        animationTime = 0.0f;
    LotCamera* camera = nullptr;
    EMatrix4   startMatrix{}, targetMatrix{};
    EVector3   capturedFocus{}, capturedUp{};
    const EMatrix4* anchors[2] = {nullptr, nullptr};
    const void* anchorHolder = nullptr;                  // what keeps the anchors; null: nothing that can go
    EMatrix4   heldAnchors[2]{};                         // the anchors as their holder left them
    EMatrix4   ownIdentity{};
    EMatrix4   returnMatrices[2]{};
    f32        capturedFov = 0.0f;                       // radians
    f32        savedMinFov = 0.0f, savedMaxFov = 0.0f, savedNearMax = 0.0f, savedNearMin = 0.0f;
    f32        savedPitch = 0.0f;
    f32        pivotHeight = 0.5f;
    f32        moveStart = 0.0f, moveDuration = 0.0f;
    u32        moving = 0;
    f32        startFov = 0.0f, targetFov = 0.0f;        // radians
    f32        savedMinZoom = 0.0f, savedMaxZoom = 0.0f;
    u32        stickMask = 0;                            // focus layer handle, 0: none
    s32        maskedPlayer = -1;
    const PooledArray* eventSource = nullptr;
    CameraEventClock   eventClock;

private:
    bool Refused() const { return skipMode == kSkipped || (lock & kLockBit) != 0; }
    void TargetFrom(const CameraObject* object);
    void AnchorFrame(EMatrix4& out) const;           // anchor 1 x anchor 2, identity where unset
    void RebuildTargetFromAnchors();
    bool StartPoseAnimation(u32 animation);
    bool PoseTarget(u32 animation);
    void StartMove(f32 value, bool byDuration);
    bool StepMove();
    void CurrentFrame(EMatrix4& out) const;
    void ApplyFrame(const EMatrix4& m);
    void ApplyAnimation();
    void ComputeReturn();
    bool CameraFrameOfPose(const EMatrix4& root, EMatrix4& frame, f32* fov);
    bool StopCommon();

    void ClearAnchors();

    EAnimPlayer   animPlayer;
    EEffectGroup* effects;
    CameraDirector* mNextLive = nullptr;          // the live directors, for LetGoOf
};
