// The create-a-character stage: the small level behind the editor's screens, with its wall mirror, its four
// lighting set-ups, ten camera presets with smooth moves and a stick zoom, its ambient score and the spots
// where the people being edited stand.
//
// Exactly one exists while the editor screen is up. The screen makes a light rig (a `CakMode` that knows its
// rig name and mirror corners), calls `Start`, registers it with the editor's dispatcher, which also keeps it
// as its `previewScene`, and then calls `Update` every frame and `Draw` before the previews. The stage hears
// only focus changes: each moves the camera to the focused control's preset, selects a light set and places
// the score's listener. Everything else it hears is ignored.
//
// Light sets come from the "QDLightSet" records of the create-a-character quick data ("createakin"), one a
// view, named "<rig>_<view>"; a view's sun and ambient light, which the level takes when the view's lights
// are applied, come from a fixed table. The level (0x94A667AF, "levels"), the mirror frame (0xCA9378D8,
// "models") and the quick data may still be loading, or missing: whatever is not there is skipped.
//
// Positions are metres in a z-up world. Construction sets the renderer's active parameter set, destruction
// clears it and puts the default set back. Application thread only.
#pragma once

#include <memory>

#include "base/e_types.h"
#include "cak/cakevents.h"
#include "kin/kinlighting.h"
#include "resource/e_resourcehandle.h"
#include "scene/e_light.h"

class EMirror;
class ERLevel;
class ERModel;
class ERQuickData;
class ERenderDevice;
class EViewCamera;
struct EMatrix4;

// The stage's ambient score as the stage drives it: loaded by name and started, stepped each frame, heard
// by one listener placed where the focused arrangement stands, stopped when the stage goes. The audio side
// makes it (`CakMode::SetScoreMaker`, installed by the application over the ambient score player); without a
// maker the stage keeps a silent score that remembers what it was told.
class CakScore {
public:
    virtual ~CakScore() = default;
    virtual void Play(const char* name) { playing = name; }
    virtual void Update() { ++updates; }
    virtual void PlaceListener(const f32* position, const f32* facing)
    {
        for (int i = 0; i < 3; ++i)
            listener[i] = position[i], listenerFacing[i] = facing[i];
    }
    virtual void Stop() { playing = nullptr; }

    const char* playing = nullptr;
    u32         updates = 0;
    f32         listener[3] = {0.0f, 0.0f, 0.0f};
    f32         listenerFacing[3] = {0.0f, 0.0f, 0.0f};
};
using CakScoreMaker = CakScore* (*)(s32 owner);

// The render device's light block as the stage and the previews fill it.
using RenderLightSet = KinLightSet;

// The light set and camera the stage last published, read back by the stage itself.
class CakSceneState {
public:
    virtual ~CakSceneState() = default;

    static const RenderLightSet& GetLightSet() { return sState.mLightSet; }
    static void                  SetLightSet(const RenderLightSet& lights) { sState.mLightSet = lights; }
    static void                  GetCamera(f32* eye, f32* target);
    static void                  SetCamera(const f32* eye, const f32* target);

private:
    static CakSceneState sState;

    RenderLightSet mLightSet;
    f32            mEye[3] = {0.0f, 0.0f, 0.0f};
    f32            mTarget[3] = {0.0f, 0.0f, 0.0f};
};

// "QDLightSet" record (big-endian): ambient colour 3 f32 at 0; three directional lights (colour 3 f32,
// direction 3 f32) at 12; four point lights (colour 3 f32, position 3 f32, parameter f32) at 84; u8
// directional count at 196, u8 point count at 197.
struct CakLightSetRecord {
    static constexpr u32 kBytes = 198;
    static constexpr u32 kDirectionals = 3;
    static constexpr u32 kPoints = 4;
    static constexpr u32 kDirectionalsAt = 12;
    static constexpr u32 kPointsAt = 84;
    static constexpr u32 kCountsAt = 196;

    // The record's lights in the block's order, each direction normalised (a zero one left alone) and the
    // counts held to the record's three directional and four point lights.
    static void Read(const u8* record, RenderLightSet* out);
};

class CakMode : public CakListener {
public:
    static constexpr s32 kViews = 10;               // camera presets
    static constexpr s32 kLightViews = 4;           // clothing, roommate, genetics, mirror
    static constexpr s32 kMirrorView = 3;
    static constexpr s32 kSpots = 7;
    static constexpr u32 kLevelId = 0x94A667AF;
    static constexpr u32 kMirrorFrameModel = 0xCA9378D8;
    static constexpr const char* kMirrorShader = "mirror";   // the surface's, in "shaders"
    static constexpr f32 kMoveSeconds = 1.0f;
    static constexpr f32 kMoveDelay = 0.4f;
    static constexpr f32 kFieldOfView = 45.0f;
    static constexpr f32 kMirrorOffset = 0.006f;        // the surface stands this far in front of the wall
    static const char* const kViewNames[kLightViews];

    CakMode();
    ~CakMode() override;

    // ---- Listener -----------------------------------------------------------------------------------------
    void OnChangeFocus(const CakEventChangeFocus& event) override;

    // ---- The screen's operations --------------------------------------------------------------------------
    void Start();                                  // scene loaded, view 0, score playing
    virtual void Update(f32 frameTime);            // camera, score, level
    virtual void Draw(ERenderDevice* device);      // camera, pass state, the scene (with its reflection)

    // ---- What each rig answers --------------------------------------------------------------------------
    virtual void        LoadScene();
    virtual bool        GetSpot(s32 spot, f32* position, f32* facing) const;   // false outside 0..6
    virtual void        DrawScene(ERenderDevice* device, const EMatrix4& world);
    virtual bool        IsSceneHidden(s32 view) const { (void)view; return false; }
    virtual const char* GetAmbientScoreName() const { return "scoreCAK"; }
    virtual bool        GetMirrorCorners(s32 index, f32 (*corners)[3]) const = 0;   // four corners
    virtual const char* GetRigName() const = 0;
    virtual u32         GetLevelId(s32 index) const { return index == 0 ? kLevelId : 0; }

    // ---- Lights and camera ------------------------------------------------------------------------------
    void LoadLightSet(const char* name, s32 view);   // a missing record leaves the view's set as it was
    void ApplyViewLights(s32 view);                  // view held to 0..3
    void ApplyLights(s32 view, bool useSelected);
    void MoveCamera(s32 view, f32 duration, f32 delay);   // views 10 and above ignored
    void SetView(s32 view);                               // likewise
    void UpdateCamera(f32 frameTime);
    void SetupCamera(ERenderDevice* device);

    // ---- State ------------------------------------------------------------------------------------------
    f32  GetTransitionFraction() const { return mTransition; }   // 1.0 at rest, below while moving
    f32  GetStartDelay() const { return mStartDelay; }           // seconds before a move begins
    f32  GetZoomFraction() const { return mZoom; }
    s32  GetView() const { return mView; }
    s32  GetPreviousView() const { return mPreviousView; }
    s32  GetPublishedLightSet() const { return mPublishedLightSet; }
    const f32* GetEye() const { return mEye; }
    const f32* GetTarget() const { return mTarget; }
    const RenderLightSet& GetCurrentLights() const { return mCurrentLights; }
    const RenderLightSet& GetViewLights(s32 view) const { return mViews[view].lights; }
    const EIDirLight&     GetViewSun(s32 view) const { return mViews[view].sun; }
    const EIAmbLight&     GetViewAmbient(s32 view) const { return mViews[view].ambient; }
    ERLevel*              GetLevel();
    ERModel*              GetMirrorFrame();
    const EMirror*        GetMirror() const { return mMirror.get(); }
    const f32*            GetMirrorCorner(s32 corner) const { return mMirrorCorners[corner]; }
    CakScore*             GetScore() const { return mScore.get(); }
    static void           SetScoreMaker(CakScoreMaker maker);   // null: the silent score
    EViewCamera*          GetViewCamera() const { return mCamera; }

    // The controller whose stick turns the camera and the previews: the editing player's when that player
    // has a port, else the one in the first port with input unless that is player 0's (null: none). The
    // value is read through the player's focus layer of the dispatcher; 0 without a controller.
    static f32 ReadEditingStick(const CakEventDispatcher* dispatcher, s32 axis);

private:
    struct ViewLights {
        RenderLightSet lights;
        EIDirLight     sun;
        EIAmbLight     ambient;
    };

    void TakeLevel(ERLevel* level);   // the level has come: current level, callbacks, light grid
    void PublishPreset(s32 view);
    void CutToPreset(s32 view);       // eye, target and zoom at the view's presets, at rest

    RenderLightSet   mCurrentLights;
    ViewLights       mViews[kLightViews];
    EResourceHandle  mLevel;
    bool             mLevelTaken = false;
    EResourceHandle  mMirrorFrame;
    std::unique_ptr<EMirror> mMirror;
    f32              mMirrorCorners[4][3] = {};
    ERQuickData*     mQuickData = nullptr;
    f32              mEye[3] = {0.0f, 0.0f, 0.0f};
    f32              mTarget[3] = {0.0f, 0.0f, 0.0f};
    f32              mTransition = 1.0f;
    f32              mStartDelay = 0.0f;
    f32              mZoom = 0.0f;
    s32              mView = 1;
    s32              mPreviousView = 1;
    f32              mFieldOfView = kFieldOfView;
    std::unique_ptr<CakScore> mScore;
    f32              mStartEye[3] = {0.0f, 0.0f, 0.0f};
    f32              mEndEye[3] = {0.0f, 0.0f, 0.0f};
    f32              mZoomEye[3] = {0.0f, 0.0f, 0.0f};
    f32              mZoomTarget[3] = {0.0f, 0.0f, 0.0f};
    f32              mStartTarget[3] = {0.0f, 0.0f, 0.0f};
    f32              mEndTarget[3] = {0.0f, 0.0f, 0.0f};
    f32              mDuration = 0.0f;
    f32              mNear = 0.25f;
    f32              mFar = 50.0f;
    EViewCamera*     mCamera = nullptr;
    s32              mPublishedLightSet = 0;
};

// The "default" rig: the stage of the editor's modes 0..3, the only one the screen makes.
class CakLightRigDefault : public CakMode {
public:
    bool        GetMirrorCorners(s32 index, f32 (*corners)[3]) const override;
    const char* GetRigName() const override { return "default"; }
};

// The "console" and "personal" rigs: their own light sets, a mirror on the other wall.
class CakLightRigConsole : public CakMode {
public:
    bool        GetMirrorCorners(s32 index, f32 (*corners)[3]) const override;
    const char* GetRigName() const override { return "console"; }
};

class CakLightRigPersonal : public CakMode {
public:
    bool        GetMirrorCorners(s32 index, f32 (*corners)[3]) const override;
    const char* GetRigName() const override { return "personal"; }
};
