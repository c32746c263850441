// The character instance: how one person of the simulation is seen in the lot's level.
//
// An `EKin` is made for a person and lives until the person leaves the world. It owns what the person is
// drawn with: the animation player (its base's), the body built from part models (`KinBody`), the face
// camera, a shadow model placed in the level beside it (`GetCompanionInstance`), the change-effect model
// and the three hover-ring models. The person's animation controller drives the player; the instance
// reaches the controller through the person.
//
// Life cycle: the constructor queues job 0 with the character data set (kin/kindataset.h); on the Resource
// Loader thread that job waits until the person's object is started (object flag 0x80, tested every 10 ms),
// binds the skeleton of the person's rig and the first animation, loads and lets go of the person's data
// set "kin_%08X", builds the body from the person's description (or takes the body parked for a remembered
// person) and loads the models; then the instance is initialised. Until then, and while any later job is
// queued or runs, the instance is busy: its per-frame `Update` only hides the shadow.
//
// A rebuild (`RequestRebuild`, asked when the person is dressed anew) runs through the states
// -1 idle -> 0 requested -> 1 job queued -> 2 job done -> -1: it waits until the change effect has grown in
// (or the appearance-changed flag forces it), then job 1 re-applies the parts, morphs and skin on the loader
// thread, one instance at a time (the rebuild owner).
//
// Body cache: the bodies of the two players' remembered persons are parked in two slots when their instances
// go, and taken again by the next instance of the same person, so that a person leaving and coming back to
// the lot is not built anew. Both slots are guarded by the character lock; `FreeCachedBodies` empties them.
//
// What the instance asks of the game registry (the mode flag read at initialisation, the two players'
// remembered persons) comes through `EKin::Hooks`, which the registry installs.
//
// Threads: the constructor, `Update`, `RequestRebuild`, drawing and the destructor run on the Application
// thread (`Update` does nothing on any other); `Initialise` and `RebuildAppearance` run on the loader thread.
// The pending job count changes under the data set's lock, the body cache under the character lock.
#pragma once

#include "base/e_types.h"
#include "kin/kindataset.h"
#include "kin/kindraw.h"
#include "simulator/people/personkin.h"

class ERModel;
class ERenderDevice;
class KinAnimController;
class KinBody;
class KinFaceCamera;
class KinShadowModel;
class Person;
class REffectsAttachment;

class EKin : public PersonKin, public KinJobTarget {
    E_STORABLE_DECLARE(EKin)

public:
    // Resources.
    static constexpr u32 kSkeletonRig1 = 0xFFA60350;
    static constexpr u32 kSkeletonRig0 = 0x1FB80AF4;
    static constexpr u32 kFirstAnimation = 0xC00A15D1;
    static constexpr u32 kShadowModel = 0x6EF2F2DA;
    static constexpr u32 kMarkerModel = 0x6D1F0956;
    static constexpr u32 kRingModels[3] = {0xC1A394FD, 0x528D93C8, 0x68DE8AE2};
    static constexpr u32 kChangeEffectModel = 0x3887FCCD;
    static constexpr u32 kDisplayEffects = 0x503FE21C;   // the effects attachment of display flag 4
    static constexpr u32 kShadowlessModel = 0x9C5FC449;  // a stand-alone model drawn without a shadow

    // Instance flags.
    static constexpr u32 kUpdatedFlag = 0x100;
    static constexpr u32 kModelFlag = 0x200;
    static constexpr u32 kShadowCasterFlag = 0x40000;
    static constexpr u32 kHiddenFlag = 0x100000;          // the level's draw and shadow walks skip it

    static constexpr f32 kPoseScale = 1.0f / 4096.0f;
    static constexpr f32 kShadowLift = 0.1f;
    static constexpr u32 kReadyObjectFlag = 0x80;         // the person's object is started
    static constexpr u32 kReadyPollMilliseconds = 10;
    static constexpr u32 kNameBytes = 32;

    // Person data fields read and written.
    static constexpr u32 kFieldOutfit = 8;                // non-zero: a parked body is not taken or kept
    static constexpr u32 kFieldAnimationState = 30;       // 0x80: the change effect is wanted
    static constexpr u32 kFieldSkin = 60;
    static constexpr u16 kChangeEffectBit = 0x80;
    static constexpr s32 kFieldHidden = 34;               // object data: nothing is drawn while it is set

    // Rebuild states.
    static constexpr s32 kRebuildIdle = -1;
    static constexpr s32 kRebuildRequested = 0;
    static constexpr s32 kRebuildQueued = 1;
    static constexpr s32 kRebuildDone = 2;

    // What the registry answers the instance: its mode flag (a person is shown once initialised when it is
    // set) and the person id of each player's remembered person (-1: none).
    struct Hooks {
        bool (*modeFlag)() = nullptr;
        s32 (*rememberedPersonId)(s32 player) = nullptr;
    };
    static void         SetHooks(const Hooks& hooks) { sHooks = hooks; }
    static const Hooks& GetHooks() { return sHooks; }

    explicit EKin(Person* person);
    EKin();   // the class registry's: no person, no job; never initialised
    ~EKin() override;
    EKin(const EKin&) = delete;
    EKin& operator=(const EKin&) = delete;

    // ---- Jobs (kin/kindataset.h) ----------------------------------------------------------------------
    void OnLoaderJob(u32 kind) override;   // 0 Initialise, 1 RebuildAppearance, others nothing
    void Initialise();
    void RebuildAppearance();
    bool IsBusy() const { return GetPendingJobs() >= 1 || mJobRunning != 0; }

    // ---- Per frame -------------------------------------------------------------------------------------
    void Update() override;
    void UpdateJobFlag();
    void UpdateRebuild();
    void UpdateChangeEffect();
    void UpdateDisplayEffects();
    void UpdateShadowVisibility();         // hidden unless the person is drawn this frame with its shadow

    // The level's draw walk: the pose evaluated at the instance's matrix (placed by the animation
    // controller), the box of the posed bones culled (the sphere without bones), then the person's draw
    // (kin/kindraw.h). A busy instance is neither posed nor culled, and draws nothing.
    void        PrepareDraw() override;
    s32         IsCulled(const EViewCamera* camera) override;
    void        Draw(ERenderContext* context) override;
    const char* GetTypeName(s32* kind) const override;   // kind 0, "EKin"

    // ---- Selection marker (kin/kinmarker.h) ---------------------------------------------------------------
    void SetMarkerMode(u32 mode) override;    // recorded, then the state machine's request
    // The marker record's draw: nothing in state 10, the alternate marker while the character draws it,
    // else the shared marker positioned and scaled (when this instance owns it).
    void DrawMarker(ERenderContext* context);
    static void MarkerRoutine(ERenderContext* context, EKin* kin) { if (kin) kin->DrawMarker(context); }

    // ---- Requests --------------------------------------------------------------------------------------
    bool RequestRebuild();                 // false while busy or already rebuilding
    void RefreshModel() override { RequestRebuild(); }
    void SetVisible(bool visible) override;   // never visible while the person's display flag 1 is set
    bool IsReady() const override { return mInitialised != 0; }
    bool JoinLevel(ERLevel* to, f32 originY, f32 originX) override;   // with its shadow
    u32  GetRigIndex() const;
    s32  GetPlayerIndex() const;           // 0 or 1 for a player's selection, else -1
    EInstance* GetCompanionInstance() override;   // the shadow model
    void GetCentre(f32* out) const override;   // the centre of the person's box about its body centre
    void MakePortrait();                   // the type's thumbnail from the built body
    void MakeCapturePortraits();           // the camera-capture pictures of the model-made parts
    // The person's face through its face camera, in the face viewport of the person's player (the HUD's
    // once-a-frame draw of the selections' faces calls it).
    void DrawHead(ERenderDevice* device);
    s32  NotifyPerson();
    void ApplySkin();

    static void FreeCachedBodies();
    static KinBody* GetCachedBody(u32 slot);   // 1 or 2; null when empty
    static EKin*    GetRebuildOwner() { return sRebuildOwner; }

    // ---- State -----------------------------------------------------------------------------------------
    Person*         GetPerson() const { return mPerson; }
    KinBody*        GetBody() const { return mBody; }
    KinShadowModel* GetShadow() const { return mShadow; }
    KinFaceCamera*  GetFaceCamera() const { return mFaceCamera; }
    s32             GetRebuildState() const { return mRebuildState; }
    bool            IsRebuildPending() const { return mRebuildPending != 0; }
    void            SetRebuildPending(bool on) { mRebuildPending = on ? 1 : 0; }   // the outfit wait's
    bool            IsInitialised() const { return mInitialised != 0; }
    bool            IsVisible() const override { return mVisible != 0; }
    bool            IsJobRunning() const { return mJobRunning != 0; }
    bool            GetSkipNextDraw() const { return mSkipNextDraw != 0; }
    bool            NeedsBodyFinishing() const { return mBodyNeedsFinishing != 0; }
    bool            IsChangeEffectShown() const { return mChangeEffectShown != 0; }
    bool            IsChangeEffectWanted() const { return mChangeEffectWanted != 0; }
    f32             GetChangeEffectAmount() const { return mChangeEffectAmount; }
    u32             GetBodyCacheSlot() const { return mCacheSlot; }
    const char*     GetDatasetName() const { return mDatasetName; }
    const char*     GetPageBaseName() const { return mPageBaseName; }
    ERModel*        GetMarkerModel() const { return mMarkerModel; }
    ERModel*        GetRingModel(u32 index) const { return index < 3 ? mRingModels[index] : nullptr; }
    ERModel*        GetChangeEffectModel() const { return mChangeEffectModel; }
    REffectsAttachment* GetDisplayEffects() const { return mDisplayEffects; }
    void            SetAppearanceChanged() { mAppearanceChanged = 1; }
    bool            IsAppearanceChanged() const { return mAppearanceChanged != 0; }

    KinDrawRecords&       GetDrawRecords() { return mRecords; }
    const KinDrawRecords& GetDrawRecords() const { return mRecords; }
    bool                  IsDrawnThisFrame() const { return mDrawThisFrame != 0; }
    // The body routine leaves the body out while this is set; the censor update clears it.
    void                  SetBodyDrawSuppressed(bool on) { mBodyDrawSuppressed = on ? 1 : 0; }
    bool                  IsBodyDrawSuppressed() const { return mBodyDrawSuppressed != 0; }

private:
    friend class KinDrawing;   // the draw and its record routines (kin/kindraw.h)

    void ConstructCommon();
    void CreateShadow();
    void ResetRecords();
    bool WaitUntilReady();                 // false: the instance is going away
    bool TakeCachedBody();
    void ReleaseBody();
    void GoIdle();
    KinAnimController* Controller() const;
    bool HasStandAloneModel() const;
    u32  StandAloneModelId() const;
    void UpdateSharedMarker();
    void DrawAlternateMarker(ERenderDevice* device);
    void SwitchMarkerModel(u32 change);       // KinMarkerMachine::ModelSwitch

    Person*             mPerson = nullptr;
    u32                 mRebuildPending = 0;
    KinShadowModel*     mShadow = nullptr;
    ERModel*            mMarkerModel = nullptr;
    REffectsAttachment* mDisplayEffects = nullptr;
    ERModel*            mRingModels[3] = {nullptr, nullptr, nullptr};
    f32                 mRingTimer = 0.0f;
    u32                 mRingPulse[2] = {0, 1};
    u32                 mAppearanceChanged = 0;
    u32                 mVisible = 0;
    ERModel*            mChangeEffectModel = nullptr;
    u32                 mChangeEffectShown = 0;
    u32                 mChangeEffectWanted = 0;
    f32                 mChangeEffectAmount = 0.0f;
    u32                 mJobRunning = 0;
    u32                 mDrawThisFrame = 0;
    u32                 mBodyNeedsFinishing = 0;
    KinFaceCamera*      mFaceCamera = nullptr;
    u32                 mBodyDrawSuppressed = 0;
    s32                 mRebuildState = kRebuildIdle;
    u32                 mSkipNextDraw = 0;
    u32                 mInitialised = 0;
    KinBody*            mBody = nullptr;
    s32                 mLastAnimationState = 0;
    u32                 mCacheSlot = 0;
    ERModel*            mStandAloneModel = nullptr;
    volatile u32        mCancelled = 0;   // the destructor runs: a waiting initialisation gives up
    char                mDatasetName[kNameBytes] = {};
    char                mPageBaseName[2 * kNameBytes + 2] = {};
    KinDrawRecords      mRecords;

    static Hooks  sHooks;
    static EKin*  sRebuildOwner;
};
