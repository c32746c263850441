// The player's camera on the lot.
//
// It orbits a focus point at a zoom distance, yaw and pitch; follows the player's cursor (control mode 0) or
// selected person (control mode 1); turns and zooms with the right stick; smooths focus, zoom, yaw and pitch
// toward their targets; and each frame writes eye, look-at point, up vector, perspective and viewport into
// its engine view camera. While the player's camera director runs a scripted move (director state neither 0
// nor 8) it stops following and only places the view. Every constant comes from the player's
// `LotCameraTuning` row and the shared `CameraCursorTuning`; what it reads of the game comes through
// `LotCameraWorld`. On top of the placement it can carry one of seven animation states: a procedural shake
// of the eye, or a camera animation on track 1. Angles are degrees, lengths lot units, the frame time the
// engine's frame step. Application thread only.
#pragma once

#include "base/e_types.h"
#include "camera/cameramath.h"
#include "camera/lotcameratuning.h"
#include "graphics/e_camera.h"
#include "math/e_vector.h"

class ERenderDevice;
class LotCameraWorld;
class PersonInterface;

// A scene object the director aims the camera with: its world position and direction (the translation and
// third axis of its instance's world matrix; (0, 0, 0) and (0, 0, 1) when it has none).
class CameraTargetObject {
public:
    virtual ~CameraTargetObject() = default;
    virtual EVector3 GetPosition() const = 0;
    virtual EVector3 GetDirection() const = 0;
};

class LotCamera {
public:
    static constexpr f32 kNoYaw = 3.4e38f;          // ResetView: reset yaw and focus too
    static constexpr u16 kNoRoom = 65531;
    static constexpr u32 kCameraSkeleton = 0xFEACE9CB;
    static inline s32    sDefaultControlMode = 1;   // direct control

    struct Block {
        EVector3 focus{};
        f32      zoom = 0.0f;
        f32      yaw = 0.0f;
        f32      pitch = 0.0f;
    };

    explicit LotCamera(s32 player);
    virtual ~LotCamera();
    LotCamera(const LotCamera&) = delete;
    LotCamera& operator=(const LotCamera&) = delete;

    void ResetControl();

    // Per frame.
    virtual void Update();
    void UpdateView();
    void PlaceView(EViewCamera* view);

    // Zoom, angles and projection.
    f32  GetZoomFraction() const;                   // clamped to 0..1; 0 when the zoom range is empty
    f32  GetFieldOfView() const;
    f32  SetZoomFromFieldOfView(f32 fieldOfView);
    f32  GetNearPlane() const;
    f32  GetFarPlane() const { return mTuning->farPlane; }
    f32  GetPitchForZoom(f32 zoom) const;
    f32  LerpByZoom() const;
    void ClampZoomDelta(f32 delta);
    void SetZoom(f32 zoom);
    void AddYaw(f32 degrees);
    void ResetZoomTuning();

    // Control modes.
    void SetControlMode(s32 mode);
    void ApplyControlMode(s32 event);

    // Placement and frames.
    void ResetView(f32 yaw);
    void SnapToTarget();
    void GetFrame(EVector3* eye, EVector3* focus, EVector3* up) const;
    void SetFrame(const EVector3& eye, const EVector3& look, const EVector3& up);
    void SetFrameAndSnap(const EVector3& eye, const EVector3& look, const EVector3& up);
    void SetFrameDefaultZoom(const EVector3& eye, const EVector3& look, const EVector3& up);
    void LookAtPoint(const EVector3& point);
    u32  IsOutsideSafeBox(const EVector3& point) const;
    void UpdateCursorBox(EVector3* point);
    EVector3 GetCursorPoint() const;
    void RefreshSplitView();
    u32  SetInputFocus(u32 handle) { mInputFocus = handle; return 1; }
    u32  ClearInputFocus() { mInputFocus = 0; return 1; }
    u32  GetInputFocus() const { return mInputFocus; }   // the focus layer the stick is read through; 0 none

    // Debug draws into the view being drawn. The text (the tuning's debug overlay flag): eye, target focus,
    // field of view and its range, and whether the director is busy, in the world's debug font, white, at
    // screen fractions x 0.2 and y 0.1, 0.15, 0.2, 0.3, 0.35, 0.4. The shapes (the shared cursor tuning's
    // debug flags): outlines of the cursor box and of the footprint.
    void DrawDebugText(ERenderDevice* device) const;
    void DrawDebugShapes(ERenderDevice* device) const;

    // Animation states and shake.
    void SetAnimState(s32 state);
    bool IsToolBusy() const;
    void ApplyAnimOffset(EVector3* out, const EVector3& eye);

    // Follow and input steps (run by Update; open for the director and tests).
    void CursorFollow();
    void DirectFollow();
    bool TurnInput();
    bool ZoomInput();
    void SmoothingStep(f32 dt);

    // Target modes of the director: 0 follow, 1 object, 2 object and direction, 3 object to object, 4 fixed.
    void SetTargetMode(s32 mode, CameraTargetObject* first, CameraTargetObject* second);

    bool DirectorBusy() const;
    bool DirectorInCloseUp() const;

    s32             GetPlayer() const { return mPlayer; }
    EViewCamera*    GetView() { return &mView; }
    LotCameraTuning* GetTuning() const { return mTuning; }
    s32             GetControlMode() const { return mControlMode; }
    s32             GetPreviousControlMode() const { return mPreviousControlMode; }
    s32             GetAnimState() const { return mAnimState; }
    u32             GetTrackAnimation() const { return mTrackAnimation; }
    u32             GetStateAnimation(s32 state) const { return mStateAnimations[state]; }
    const Block&    GetTarget() const { return mTarget; }
    const Block&    GetSmoothed() const { return mSmoothed; }
    const EVector3& GetEye() const { return mEye; }
    const EVector3& GetUp() const { return mUp; }
    const EVector3* GetCursorBox() const { return mCursorBox; }
    const EVector3* GetFootprint() const { return mFootprint; }
    const EVector3& GetLastCursor() const { return mLastCursor; }
    u16             GetEyeRoom() const { return mEyeRoom; }
    u32             IsEyeRoomFlagged() const { return mEyeRoomFlagged; }
    u32             HasInputMoved() const { return mInputMoved; }
    f32             GetFocusSpeed() const { return mFocusSpeed; }
    u32             GetNoTurnInput() const { return mNoTurnInput; }
    const CameraRig* GetRig() const { return mRig; }

    // While held (a camera move that owns the view, such as a close-up), the HUD stays hidden and a pause
    // request of this player is not sent.
    u32  hudHold = 0;
    bool BlocksHUD() const { return hudHold != 0; }

    // Each player's camera, as the player's lot view made it (null: none yet).
    static LotCamera* ForPlayer(s32 player) { return player == 0 || player == 1 ? sPlayerCameras[player] : nullptr; }
    static inline LotCamera* sPlayerCameras[2] = {nullptr, nullptr};
    // The person each player's camera follows (null: none); the people's step-aside reads it.
    static PersonInterface* GetFollowedPerson(s32 player)
    {
        return player == 0 || player == 1 ? sFollowedPersons[player] : nullptr;
    }
    static inline PersonInterface* sFollowedPersons[2] = {nullptr, nullptr};
    // Set by the in-game mode while an arrival animation runs over the whole screen in a two-player game.
    bool fullScreen = false;

    // Written by the director and the cursor tools.
    void SetTargetBlock(const Block& block) { mTarget = block; }
    void SetEye(const EVector3& eye) { mEye = eye; }
    void SetZoomTransition(u32 first, u32 second) { mZoomTransition[0] = first; mZoomTransition[1] = second; }
    void SetBoundsCheckOff(u32 off) { mBoundsCheckOff = off; }
    u32  GetBoundsCheckOff() const { return mBoundsCheckOff; }
    void SetSnap() { mSnap = 1; }
    void SetCursorBox(const EVector3* corners);

private:
    LotCameraWorld& World() const;
    void  PlaceEye(const EVector3& eye, const EVector3& look, EViewCamera* view);
    void  ClearShake();
    void  StartStateAnimation(s32 state);
    void  FindEyeRoom();
    void  BuildFootprint();
    bool  OutsideCursorBox(const EVector3& point, EVector3* nearest) const;

    LotCameraTuning* mTuning;
    s32              mPlayer;
    u32              mInputMoved = 0;
    EViewCamera      mView;
    EVector3         mCursorBox[4]{};
    EVector3         mFootprint[4]{};
    s32              mControlMode = 0;
    s32              mPreviousControlMode = 0;
    EVector3         mEye{};
    EVector3         mUp{0.0f, 0.0f, 1.0f};
    EVector3         mLastCursor{};
    Block            mTarget;
    Block            mSmoothed;
    u32              mSmoothingStarted = 0;
    f32              mFocusSpeed = 0.0f;
    u32              mNoTurnInput = 1;
    u32              mSnap = 0;
    EVector3         mShakeBase{}, mShakeDirection{}, mShakeSegment{};
    f32              mShakeElapsed = 0.0f;
    f32              mShakeLength = 0.0f;
    s32              mAnimState = -1;
    u32              mStateAnimations[kCameraAnimStateCount];
    u32              mTrackAnimation = 0;   // the animation track 1 plays (0: none)
    u32              mBoundsCheckOff = 1;
    u16              mEyeRoom = 0;
    u32              mEyeRoomFlagged = 0;
    CameraRig*       mRig;
    s32              mTargetMode = 0;
    CameraTargetObject* mTargetObjects[2] = {nullptr, nullptr};
    u32              mInputFocus = 0;
    u32              mZoomTransition[2] = {0, 0};
};
