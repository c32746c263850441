// A person's animation controller: it drives the person's character instance from the simulation's
// requests through the instance's animation player.
//
// Every person owns one, allocated zero-filled and 16-byte aligned by the registry's maker, attached once to
// its person and destroyed through the interface. Each frame the instance's update calls `Update`: the frame's
// speed (0 while the simulation stands still or an animation load is pending and the person is not walking),
// the events of the main and effect animations pumped by time window, the effect maps, then the instance
// placed where the person stands, turned by its facing, with its box, its shadow's box and the tracked points
// (held objects, head, body centre) read back from the posed skeleton. `Reset` returns it to a neutral state;
// `Stream` saves and loads the part that survives a saved game (kin/kinanimsave.h).
//
// Each window of event time goes to the animation code's dispatcher (`SetEventHooks`,
// animation/events/animevents.h), which fires the events inside it; the attached effects those events and the
// character instance start live in the two effect maps, follow their bones and take the person's hidden state
// each frame, and end when the controller goes.
//
// The operations come in the interface's order. The two animate operations go to the handlers the animation
// library installs (`SetAnimateHandlers`, animation/animateprimitives.h), and the embedded carry and
// attention controller is the one its maker makes (kin/kincarry.h); none installed, an animate answers 0 and
// there is no carry controller. The idles, gestures, mood and carry overlays are the animation library's too
// (`SetIdleHooks`, animation/idles.h), and so are route walking, turning and the postures (`SetMotionHooks`,
// animation/routewalk.h and animation/postures.h). The steps of the frame call the companion trace
// (`SetTrace`) in the order they run; with nothing installed the operations answer what a person that plays
// nothing answers (a route that cannot be walked).
// Application thread only.
#pragma once

#include <deque>

#include "base/e_types.h"
#include "characters/kinanimcontrollerbase.h"
#include "kin/kinanimeffects.h"
#include "kin/kinanimevents.h"
#include "kin/kinanimpose.h"
#include "kin/kinanimsave.h"
#include "math/e_matrix.h"
#include "math/e_vector.h"

class CostumeTable;
class EAnimPlayer;
class ERenderDevice;
class EShaderPass;
struct ERenderContext;
class EAnimTrack;
class KinCarry;
class WorldObject;
class EKin;
class PersonKin;
class Person;
struct RoutePoint;

class KinAnimController : public KinAnimControllerBase {
public:
    // Track masks of the animation player.
    static constexpr u32 kTrackBase = 0x1;
    static constexpr u32 kTrackWalk = 0x2;
    static constexpr u32 kTrackFx = 0x8000;
    static constexpr u32 kTrackCurrent = 0x10000;

    // State bits of `flags`.
    static constexpr u32 kFlagSelected = 0x1;
    static constexpr u32 kFlagIdleBreakable = kFlagSelected;   // what the idle-animate primitive tests
    static constexpr u32 kFlagMainBackwards = 0x100;
    static constexpr u32 kFlagFxBackwards = 0x200;
    static constexpr u32 kFlagFxEvents = 0x80;                 // the fx animation's events are firing
    static constexpr u32 kFlagNewMain = 0x10000;
    static constexpr u32 kFlagFxEnded = 0x20000;

    static constexpr u32 kStatusShadowKept = 0x1;              // the person's status: leave the shadow's box

    // What the animation library installs behind the animate operations (animation/animateprimitives.h):
    // none installed, both answer 0 and nothing plays.
    using AnimateHandler = s64 (*)(KinAnimController& controller, StackFrame* frame, const s16* operands);
    struct AnimateHandlers {
        AnimateHandler animate = nullptr;
        AnimateHandler idleAnimate = nullptr;
    };
    static void SetAnimateHandlers(const AnimateHandlers& handlers) { sAnimate = handlers; }

    // The steps whose behaviour is still to come, in the order `Update`, `Reset`, `Stream` and the
    // operations run them. The trace sees each as it runs (none installed: nothing).
    enum class Step {
        CarryUpdate, BodyTurn, RouteFollow, DirectControl, MainEvents, FxEvents, CarryOverlay, Posture,
        OutfitCheck, CensorCheck, TrackExists, MoodOverlay, CarryStateEvent, EffectVisibility,
        ReleaseHolds, CarryReset, Animate, IdleAnimate, StartIdle, EndEffects, CarryDestroy,
    };
    using Trace = void (*)(const KinAnimController* controller, Step step, const KinEventWindow* window);
    static void SetTrace(Trace trace) { sTrace = trace; }

    // The animation code behind the events: `fire` handles the events of one animation's time window (the
    // id record's animation, fx 1 for the effect animation's). None installed: the windows go by unfired.
    struct EventHooks {
        void (*fire)(KinAnimController* controller, const u32* record, const KinEventWindow& window, u32 fx) = nullptr;
    };
    static void SetEventHooks(const EventHooks& hooks) { sEventHooks = hooks; }

    // The idle behaviour (animation/idles.h): the carry overlay before the posture update, the mood overlay
    // that ends it, StartIdle, and the release of the prepared fidget and desperate idle on Reset and
    // destruction (the posture's idle handlers are the posture update's, `MotionHooks`). None installed:
    // nothing idles and StartIdle answers 0.
    struct IdleHooks {
        void (*carryOverlay)(KinAnimController& controller) = nullptr;
        void (*mood)(KinAnimController& controller) = nullptr;
        s64  (*startIdle)(KinAnimController& controller) = nullptr;
        void (*release)(KinAnimController& controller) = nullptr;
    };
    static void SetIdleHooks(const IdleHooks& hooks) { sIdle = hooks; }

    // What the person's status bits answer (bit 0x1 keeps the shadow's box as it is); none installed: 0.
    using StatusBits = u32 (*)(const PersonKin* instance);
    static void SetStatusBits(StatusBits status) { sStatusBits = status; }

    // The animation code behind walking, turning and the postures (animation/routewalk.h,
    // animation/postures.h). None installed: a route is taken and stopped at once and walks nowhere, no
    // posture handler runs and there is nothing to release.
    struct MotionHooks {
        void (*startRoute)(KinAnimController& c, f32 distance) = nullptr;
        s32  (*stepRoute)(KinAnimController& c) = nullptr;
        s32  (*stopRoute)(KinAnimController& c) = nullptr;
        void (*followRoute)(KinAnimController& c) = nullptr;     // walk state 1, phases up to 5
        void (*bodyTurn)(KinAnimController& c) = nullptr;        // phases 6 to 8
        void (*directControl)(KinAnimController& c) = nullptr;   // the selected person outside routes
        void (*postureUpdate)(KinAnimController& c) = nullptr;   // the posture choice and its handler
        void (*releaseHolds)(KinAnimController& c) = nullptr;    // the motive walks and the rest animation
    };
    static void SetMotionHooks(const MotionHooks& hooks) { sMotion = hooks; }

    KinAnimController();
    ~KinAnimController() override;
    KinAnimController(const KinAnimController&) = delete;
    KinAnimController& operator=(const KinAnimController&) = delete;

    // ---- The interface's operations, in its order --------------------------------------------------
    void Attach(PersonInterface* person) override;                            // binds to the person
    void OnOwnerNotify(u32) override {}
    void Update() override;
    void Reset() override;
    void OnResetDone() override {}
    void RequestPositionSync() override { resyncRequested = 1; }
    void SyncPosition() override { RequestPositionSync(); }
    s64  Animate(StackFrame* frame, const s16* operands) override;            // 0: nothing plays yet
    s64  IdleAnimate(StackFrame* frame, const s16* operands) override;        // 0: nothing plays yet
    s64  WaitForOutfit() override;                                            // kin/kinoutfits.cpp: 1 done, 2 yield
    void OnSnap() override {}
    void StartRoute(f32 distance) override;
    s32  StepRoute() override;                                                // 2 walking, 1 arrived, 0 not
    s32  StopRoute() override;                                                // 1 when not walking a route
    bool IsRouting() override { return walkState != 0; }
    bool CanRoute() override { return true; }
    bool PopEventValue(u32* out) override;                                    // the oldest queued value
    void Stream(Recon& stream, s32 version) override;
    void OnStreamed() override {}
    void OnSuspend() override {}
    void AttachModel(s32 model) override;                                     // kin/kinattachedmodels.cpp
    s32  HasModel(s32 model) override;                                        // 0: not resident, its load asked
    void DetachModel(s32 model) override;
    void Operation25() override {}                                            // GetHoldFrame below
    void Operation26() override {}                                            // DrawAttachedModels below
    void Operation27() override {}                                            // DrawCensor below
    void Operation28() override {}                                            // GetTrackedPoint below
    void Operation29() override {}                                            // GetPosition below
    void Operation30() override {}                                            // GetBoneMatrix below
    // An effect that persists, unless the bone has one already; ToggleEffect makes or ends one that goes
    // with the main animation. Emitter 0 asks for nothing. A hidden person's effects are made hidden.
    void StartEffect(s32 bone, u32 emitter, s32 effectFlags) override;
    void ToggleEffect(s32 bone, u32 emitter, s32 effectFlags) override;
    s32  StartParticleEffect(u32, u32) override { return 0; }                 // persons start none
    void SetIdleStyleApplied(s32 applied) override { idleStyleApplied = applied != 0 ? 1 : 0; }
    f32  GetFacing() override { return facing; }
    bool SetLookTarget(WorldObject* object) override;                         // to the carry controller
    bool ReleaseLookTarget(WorldObject* object) override;
    bool ClearLookTarget(WorldObject* object) override;
    // Added behind them.
    s64  StartIdle() override;                                                // 1: an idle started
    bool IsSelected() const override { return (flags & kFlagSelected) != 0; }
    void SetRouteByte(s8 value) override { routeByte = value; }
    f32  GetStoredFacingAngle() const override { return facing; }
    void SetFacingAngle(f32 angle) override { facing = angle; }

    // ---- Outfits (kin/kinoutfits.cpp) ---------------------------------------------------------------------
    // The costume table the registry made (none: nothing is dressed and the outfit is tried again), and the
    // person's outfit lock (none installed: never locked).
    static void SetCostumeTable(const CostumeTable* table) { sCostumes = table; }
    using OutfitLock = bool (*)(const Person* person);
    static void SetOutfitLock(OutfitLock lock) { sOutfitLock = lock; }
    // Dresses the outfit in the person's data field 8 once the instance is idle (each frame from Update).
    void UpdateOutfit();
    static const char* CostumeName(s32 outfit);                              // null for 0, 3 and others
    bool ApplyCostume(const char* name);                                      // the rebuild request's answer
    bool ApplyCareerOutfit();
    bool RestoreEverydayClothes();

    // ---- Attached prop models (kept in `saved.models`, kin/kinattachedmodels.cpp) ------------------------
    // Appends a record of the model with the caller's flag; the model is taken from the models set when it
    // is there (null otherwise, looked up again when drawn).
    void AddModel(u32 id, u32 flag);
    void RemoveModelAt(u32 index);                                            // its reference given back
    // The props in order, each posed by the instance's bones: nothing while the instance is busy. With
    // flaggedOnly only flagged records. The special props (IsSpecialModel) go through the caller's shader
    // pass when one is given, their sub-models submitted as they are; every other prop draws with its own
    // sub-model shaders.
    void DrawAttachedModels(ERenderDevice* device, bool flaggedOnly, EShaderPass* shaderPass);
    // The flagged props' sub-models handed to a shadow pass (the shadow model's cast): the context's device
    // in the shadow's state. Nothing while the instance is busy.
    void CastAttachedShadows(ERenderContext* pass);
    // Whether a prop's model asks to be drawn sorted (its sort word): the draw then queues the props.
    bool HasSortedModels() const;
    static bool IsSpecialModel(u32 id);
    static constexpr u32 kSpecialModels[5] = {0xDF85DFA0, 0xF281A334, 0x321DE146, 0xBE8F6817, 0xFFC9CA1B};

    // ---- Censor boxes (kin/kincensor.h) ----------------------------------------------------------------
    void UpdateCensor();                                                      // each frame, from Update
    void DrawCensor(ERenderDevice* device);                                   // the censor record's draw

    // ---- What the operations are by name --------------------------------------------------------
    void GetHoldFrame(f32 position[3], f32 direction[3], EMatrix4* matrix) const;
    void GetTrackedPoint(u32 point, f32 out[3]) const;                        // 0, 1, 2; others leave out
    const f32* GetPosition() const { return &positionX; }                     // positionX, positionY
    void GetBoneMatrix(s32 bone, EMatrix4* out) const;                        // identity without a player
    // The request into the map of the animation whose events fire (fxEffects while kFlagFxEvents is set).
    void ToggleAttachedEffect(const KinEffectRequest& request, u32 mode);
    // Hidden: the person's flag word has 0x2, or its data field 40 is set.
    bool IsPersonHidden() const;
    void UpdateEffectVisibility();

    // ---- Accessors ----------------------------------------------------------------------------------
    PersonInterface* GetOwner() const { return owner; }
    u32  StatusBitsOfPerson() const { return sStatusBits && instance ? sStatusBits(instance) : 0u; }
    bool IsWalking() const { return walkState == 1; }
    bool IsDirectlyControlled() const { return posture >= 9 && posture <= 14; }
    PersonKin*   GetInstance() const { return instance; }
    Person*      OwnerPerson() const;                                         // the owner when it is a person
    EKin*        InstanceKin() const;                                         // the instance when it is an EKin
    EAnimPlayer* GetPlayer() const;
    bool AnyLoadPending() const;
    s32  FindModel(u32 id) const;                                             // index, -1 none
    void SetMainAnim(const u32* record);
    void SetFxAnim(const u32* record) { fxAnim = record; events.StartFx(); }
    void SetTargetFacing(f32 angle) { kinpose::SetTargetFacing(angle, &targetFacing, &walkStartFacing); }
    void SetSelected(s32 on);
    f32  SetAnimSpeedFactor(f32 factor);                                      // the previous factor
    // The registry's selection change: the person's controller is told, when it is this class's.
    static void SetSelectedOf(PersonInterface* person, s32 on);
    const EMatrix4& GetHeadMatrix() const { return headMatrix; }
    EVector3 WorldPosition() const { return kinpose::WorldPosition(positionX, positionY); }
    static void FillBoneMasks() { kinpose::FillBoneMasks(); }
    static void SetCarryMode(s32 value);                                      // automatic carrying, for all
    // Fires the main animation's events of a window at once (an animation that ended before its cursor
    // reached its end).
    void FireMainWindow(const KinEventWindow& window) { FireMain(this, window); }

    WorldObject* GetLookTarget() const;                                       // the carry controller's target
    KinCarry*    GetCarry() const { return carryController; }

    // What this class tells the embedded carry and attention controller: its selection, the frame's speed
    // and the personal speed factor (the controller reads its speed factors from here).
    struct CarryState {
        s32 selected = 0;
        f32 speed = 0.0f;
        f32 animSpeedFactor = 0.0f;
    };

    // ---- Fields ---------------------------------------------------------------------------------------
    PersonInterface* owner = nullptr;
    PersonKin*       instance = nullptr;
    std::vector<RoutePoint>* route = nullptr;
    s32  walkState = 0;
    s32  routeSegment = 0;
    s32  walkPhase = 0;
    f32  positionX = 0.0f;
    f32  positionY = 0.0f;
    u32  resyncRequested = 0;
    u32  pendingLoadId = 0;
    s32  posture = 0;
    f32  facing = 0.0f;
    f32  lastPositionX = 0.0f;
    f32  lastPositionY = 0.0f;
    u32  calibratedMask = 0;
    f32  turnDurations[2][11];
    f32  turnRate = 6.2831855f;
    f32  walkSpeed = 19.84f;
    f32  runSpeed = 64.96f;
    f32  shuffleSpeed = 24.0f;
    f32  slowSpeed2 = 9.92f;
    f32  slowSpeed3 = 9.92f;
    s32  requestedPosture = 9;
    f32  targetFacing = kinpose::kNoFacing;
    f32  gaitBoost = 0.0f;
    KinEventCursors  events;                   // main and fx cursors with the carried remainder
    const u32*       mainAnim = nullptr;       // id record of the animation whose events are pumped
    const u32*       fxAnim = nullptr;
    std::deque<u32>  eventValues;
    KinAnimSaveState saved;                    // attached models, the mid-run state, the saved description
    f32  speed = 1.0f;
    f32  previousSpeed = -1.0f;
    f32  animSpeedFactor = 0.0f;
    s32  gait = 0;
    s32  previousGait = 0;
    f32  walkBlend = 0.0f;
    f32  currentWalkSpeed = -1.0f;
    s32  turnStep = 0;
    s32  idleLoops = 0;
    u32  idleStyleApplied = 0;
    s32  idleStyle = 0;
    f32  idleTimer = 0.0f;
    s32  outfit = 0;
    f32  holdPosition[3] = {};
    f32  bodyDirection[3] = {};
    f32  headPosition[3] = {};
    f32  centrePosition[3] = {};
    s16  heldObjectId = 0;
    u32  moodAnimId = 0;
    u32  censorActive = 0;
    EMatrix4 headMatrix;
    s32  smoothSegment = 0;
    KinEffectMap effects;
    KinEffectMap fxEffects;
    s8   routeByte = 0;
    u8   motiveWalk = 0;
    u8   desperateMotive = 0;
    u8   fidgetKey = 0;
    u32  roomCheckDone = 0;
    u32  mayRun = 0;
    f32  walkStartFacing = kinpose::kNoFacing;
    s32  boneIndex[4] = {-1, -1, -1, -1};
    u32  flags = 0;
    CarryState carry;
    KinCarry*  carryController = nullptr;      // made by the carry maker at construction (kin/kincarry.h)
    u32  mainRecord = 0;                       // the id word mainAnim points at while the primitives play it
    u32  fxRecord = 0;                         // the id word fxAnim points at
    f32  lastBlendIn = 0.0f;                   // the blend-in time of the main track last started
    EAnimTrack* turnBlendTrack = nullptr;      // the walk track blended out while turning, null none
    u32  holdAnimA = 0;                        // the motive walk held for direct control (flag 0x400000)
    u32  holdAnimB = 0;                        // the motive walk held for routes (flag 0x2000000)
    u32  restAnim = 0;                         // the rest animation asked for (flag 0x40000)

private:
    static void FireMain(void* user, const KinEventWindow& window);
    static void FireFx(void* user, const KinEventWindow& window);
    void TraceStep(Step step, const KinEventWindow* window = nullptr) const
    {
        if (sTrace)
            sTrace(this, step, window);
    }
    void UpdateSpeed();
    void AdvancePlayer();
    void PumpEvents();
    void EndOfPosture();
    void ApplyInstanceTransform();

    static Trace           sTrace;
    static StatusBits      sStatusBits;
    static AnimateHandlers sAnimate;
    static EventHooks      sEventHooks;
    static IdleHooks       sIdle;
    static MotionHooks     sMotion;
    static inline const CostumeTable* sCostumes = nullptr;
    static inline OutfitLock          sOutfitLock = nullptr;
};

class WorldObjectImpl;

// The point over a person's head to which the player's selection marker and the person's balloons are
// driven: tracked point 1 of the person's animation controller (the head bone's place in the last pose) when
// the controller tracks a head bone of its skeleton; otherwise the place the controller gives the body for the
// person's fine position (kinpose::WorldPosition), raised to kKinHeadHeight. False for an object off the lot.
inline constexpr f32 kKinHeadHeight = 1.7f;
bool KinHeadPoint(const WorldObjectImpl* person, f32 out[3]);
