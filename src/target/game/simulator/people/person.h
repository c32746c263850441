// The person: the simulation object the object module makes for every object type of kind 2.
//
// A `Person` is a generic simulation object (`WorldObjectImpl`, a virtual base, so that the person has one
// `WorldObject`, one tree runner and one primitive handler) and implements the person interface
// (personinterface.h). It adds 80 person data fields, the motive block with its decay and mood (motives.h),
// a queue of up to ten actions, ongoing motive changes, the objects it is interacting with, its route points
// and route stack, its own curve set, its drawn character's animation controller and the link to its
// neighbour record (person data 31).
//
// Contract:
// - Construction leaves person data 0, the motives reset, room -5 and no controller; `Init` (after creation
//   or after a record was read) makes the controller and the curve set and builds the process-wide mood
//   curves and autonomy tuning once.
// - `TickTree` runs the generic tick; only when that succeeds (nonzero) does the person update its motives
//   (every 60 ticks), its room motive, its tick counter (person data 27, 0..32767), its motive changes, the
//   god-mode floor and the money-balloon request (person data 1).
// - The saved record follows the generic one and is read from every version 0 to 97. Every count in it is
//   bounded by the bytes left: a count that cannot fit marks the record corrupt, and nothing more is read.
//   Queued actions beyond the ten of the ring are read and dropped.
// - The queue operations go to the queue rules (actionqueue.h), for which the person is the owner: they read
//   its person data 33 and 71, its hunger, bladder and energy and its running flag, and run trees on it.
// - The interface's operations whose behaviour belongs to the person's primitives, autonomy, tree control,
//   social mode, control and relationship tests and route requests answer their least form here
//   (empty, 0, the generic object's operation, or the field they read) until that behaviour is built;
//   `IsControllable` answers from the away field, the lot and the player mask (person data 75) only.
// Application thread only.
#pragma once

#include <vector>

#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/actionqueue.h"
#include "simulator/people/motives.h"
#include "simulator/people/personinterface.h"
#include "simulator/world/objectcomponents.h"

class Curve;
class EKin;
class Neighbor;
class ObjectModuleImpl;
class Recon;

// What the person reads of the layers above the simulator: the god_mode and enable_all_objects_moveable
// options. The game registry installs them at its start; a hook that is not installed answers 0.
struct PersonHooks {
    u32 (*godMode)() = nullptr;
    u32 (*allObjectsMoveable)() = nullptr;
};

// An ongoing change of one motive: `change` each tick until the motive reaches `stop`.
struct MotiveChange {
    s32 motive;
    f32 change;
    f32 stop;
};

// An object the person is interacting with.
struct InteractingWith {
    WorldObject* object;
    u32          value;
    bool         flag;
};

// One pending route request; loading a record recreates them empty.
struct RouteRequest {
    u32 started = 0;
};

class Person : public PersonInterface, public virtual WorldObjectImpl, public ActionQueueOwner {
public:
    static constexpr u32 kPersonDataFields = 80;
    static constexpr u32 kTypeTag = 0x50455253;          // 'PERS'
    static constexpr s16 kNoRoom = -5;
    static constexpr s16 kNoIdleCount = s16(-32768);
    static constexpr u32 kMotiveUpdateTicks = 60;
    static constexpr u32 kMotiveChangeCapacity = 16;
    static constexpr u32 kAutonomyWords = 7;
    static constexpr u32 kSocialWords = 3;

    // Person data fields with a fixed meaning.
    enum Field : u32 {
        kFieldPosture = 0, kFieldMoneyBalloon = 1, kFieldActiveTrait = 3, kFieldSocialScale = 6, kFieldSuit = 8,
        kFieldTickCounter = 27, kFieldDecayOff = 29, kFieldNeighbor = 31, kFieldVisitor = 32,
        kFieldRunningPriority = 33, kFieldSocialPartner = 40, kFieldConstant20 = 58, kFieldPositionMoved = 64,
        kFieldNoTypeFlag = 65, kFieldNoInterrupt = 71, kFieldFlags = 74, kFieldPlayerMask = 75,
    };
    // Money balloon: the display kind, priority, scale, state and duration it sets, and its icons.
    static constexpr s32 kBalloonKindMoney = 45;
    static constexpr s32 kBalloonPriorityMoney = 2;
    static constexpr u32 kBalloonIconGroup = 6;
    static s32 MoneyIcon(s32 amount);                     // 37, 36, 35 or 34 by the amount
    static void SetHooks(const PersonHooks& hooks);

    explicit Person(ObjectType* type = nullptr, ObjectModuleImpl* module = nullptr);
    ~Person() override;

    // ---- Generic operations the person replaces ----
    void             SetGroupBits(u32 value) override;
    void             Rotate(s32 steps) override;
    void             PlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot) override;
    bool             CanPickUp() override;
    void             OnPositionChanged() override;
    void             Stream(Recon* stream, s32 version, bool creating) override;
    u32              GetTypeTag() const override { return kTypeTag; }
    s32              RunTick(u32 tick) override;          // the person's TickTree
    void             InitAfterCreate() override { Init(); }
    void             ResetState(bool) override { Reset(); }
    bool             IsVisitor() override { return GetPersonData(kFieldVisitor) != 0; }
    Action*          GetCurrentAction() override { return GetRunningAction(); }

    // ---- Person interface, in slot order ----
    void             ForwardToAnimController(u32 value) override;
    RefWString       GetQueuedActionName(u32 index) override { return mRules.GetQueuedActionName(index); }
    void             Init() override;
    void             Reset() override;
    void             AfterLoad(s32 version, bool flag) override;
    void             BeforeSave() override;
    s64              ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4]) override;
    bool             PushTreeOn(WorldObject* other, const s16* arguments, s16 treeId) override;
    void             OnFramePopped() override;
    void             Restart(s32 mode) override;
    f32              GetMotive(u32 index) override { return index < Motives::kMotives ? mMotives.motives[index] : 0.0f; }
    f32*             GetMotivePtr(u32 index) override { return index < Motives::kMotives ? &mMotives.motives[index] : nullptr; }
    f32*             GetLastMotivePtr(u32 index) override { return index < Motives::kMotives ? &mMotives.lastTick[index] : nullptr; }
    void             SetMotive(u32 index, f32 value) override;
    void             UpdateMotives() override;
    void             ComputeMood() override;
    f32              GetAspirationScaled() override;
    void             SetAspirationScaled(f32 value) override;
    s32              GetAspirationLevel() override;
    void             ShowMoneyBalloon(s32 amount) override;
    bool             HasNoRunningAction() override { return mRunning == 0; }
    bool             QueueAction(Action* action) override { return action && mRules.QueueAction(*action); }
    bool             CancelAction(u32 uniqueId) override { return mRules.CancelAction(uniqueId); }
    bool             CancelLastAction() override { return mRules.CancelLastAction(); }
    bool             CancelAllActions() override { return mRules.CancelAllActions(); }
    bool             CancelQueuedActions() override { return mRules.CancelQueuedActions(); }
    s32              CountActions(bool withRunning) override { return mRules.CountActions(withRunning); }
    Action*          GetQueuedAction(s32 index, bool withRunning) override { return mRules.GetQueuedAction(index, withRunning); }
    Action*          GetRunningAction() override { return mRules.GetRunningAction(); }
    WorldObject*     GetRunningTarget() override { return mRules.GetRunningTarget(); }
    WorldObject*     GetRunningIcon() override { return mRules.GetRunningIcon(); }
    void             RemoveFirstWaitingAction() override { mRules.RemoveFirstWaitingAction(); }
    void             DoNothing33() override {}
    void             ForwardToAnimOperation20() override;
    bool             TestSelectionBit() override { return (GetGroupBits() & 2) != 0; }
    bool             IsControllable(s32 player) override;
    bool             IsPlayerCharacter(s32) override { return false; }
    s32              CallFlagStore(s32) override { return 0; }
    s16              GetPersonData(u32 index) override { return index < kPersonDataFields ? mPersonData[index] : 0; }
    void             SetPersonData(u32 index, s16 value) override;
    s16*             GetPersonDataAddress() override { return mPersonData; }
    const ObjectType::PersonRecordA* GetTypePersonRecordA() override;
    const void*      GetLookRecord() override;
    const ObjectType::PersonRecordB* GetTypePersonRecordB() override;
    s16              GetPosture() override { return mPersonData[kFieldPosture]; }
    bool             IsCarrying() override;
    bool             IsCarryingKind35To37() override;
    std::vector<RoutePoint>& GetRoutePoints() override { return mRoutePoints; }
    KinAnimController* GetAnimController() override { return mAnimController; }
    void             DoNothing50() override {}
    void             DoNothing51() override {}
    s16              GetRoom() override { return mRoom; }
    void             UpdateRoom() override;
    s16              GetPersonNeighborId() override { return mPersonData[kFieldNeighbor]; }
    void             SetPersonNeighborId(s16 id) override { mPersonData[kFieldNeighbor] = id; }
    bool             IsDeeplyAsleep() override { return mMotives.motives[Motives::kSleepState] < -30.0f; }
    bool             HasRouteRequest() override { return !mRouteStack.empty(); }
    bool             IsLifeStage2() override { return LifeStageIs(2); }
    bool             IsLifeStage3() override { return LifeStageIs(3); }
    bool             IsLifeStage4() override { return LifeStageIs(4); }
    bool             IsLifeStage2To4() override { return LifeStageIs(2) || LifeStageIs(3) || LifeStageIs(4); }
    bool             IsLifeStage1() override { return LifeStageIs(1); }
    u32              GetTypeRecordFlag() override;
    bool             LacksTypeRecordFlag() override { return GetTypeRecordFlag() == 0; }
    bool             AlwaysTrue() override { return true; }
    bool             GetFlagBit2() override { return FlagBit(2); }
    bool             GetFlagBit3() override { return FlagBit(3); }
    bool             GetFlagBit4() override { return FlagBit(4); }
    bool             GetFlagBit5() override { return FlagBit(5); }
    bool             GetFlagBit0() override { return FlagBit(0); }
    bool             GetFlagBit1() override { return FlagBit(1); }
    s16              GetFlagWord() override { return mPersonData[kFieldFlags]; }
    f32*             GetMotiveBlock() override { return mMotives.motives; }
    CurveSet*        GetCurveSet() override { return mCurveSet; }
    void             ResetRouteStack() override;
    u32              GetAutonomyWord1() override { return mAutonomyWords[0]; }
    u32              GetAutonomyWord2() override { return mAutonomyWords[1]; }
    void             SetAutonomyWord2(u32 value) override { mAutonomyWords[1] = value; }
    u32              GetAutonomyWord3() override { return mAutonomyWords[2]; }
    void             SetAutonomyWord3(u32 value) override { mAutonomyWords[2] = value; }
    u32              GetAutonomyWord5() override { return mAutonomyWords[4]; }
    u32              GetAutonomyWord4() override { return mAutonomyWords[3]; }
    u32              GetAutonomyWord6() override { return mAutonomyWords[5]; }
    u32              GetAutonomyWord7() override { return mAutonomyWords[6]; }
    void             DoNothing86() override {}
    void             DoNothing87() override {}
    void             DoNothing88() override {}
    u32              AnswerZero89() override { return 0; }
    void             DoNothing90() override {}
    void             DoNothing91() override {}
    bool             ShouldInterrupt() override { return mRules.ShouldInterrupt(); }
    WorldObject*     GetInteractingWithObject() override;
    void             ForwardToAnimOperation36(u32 value) override;
    void             ForwardToAnimOperation37() override;
    void             ForwardToAnimOperation38() override;
    PersonInterface* GetPersonSelf() override { return this; }
    s32              GetRouteStackSize() override { return s32(mRouteStack.size()); }
    WorldObject*     GetPendingWord() override { return mPendingWord; }
    void             SetPendingWord(WorldObject* object) override { mPendingWord = object; }
    void             ClearPendingWord() override { mPendingWord = nullptr; }
    bool             IsInSocialMode() override { return mPersonData[kFieldSocialPartner] != 0; }
    void             SetSocialWord1(u32 value) override { mSocialWords[0] = value; }
    u32              GetSocialWord1() override { return mSocialWords[0]; }
    void             SetSocialWord2(u32 value) override { mSocialWords[1] = value; }
    u32              GetSocialWord2() override { return mSocialWords[1]; }
    void             SetSocialWord3(u32 value) override { mSocialWords[2] = value; }
    u32              GetSocialWord3() override { return mSocialWords[2]; }
    PersonInterface* GetSocialPartner() override;
    u32              LeaveSocialUnlessBusy() override { return 0; }
    void             EndTwoPlayerPairing() override {}
    // Memories (personmemory.cpp): this person's view of the other, by both neighbour ids (person data 31),
    // through the object module; without the other person or the module: 0, nothing, -1.
    s32              GetMemory(PersonInterface* other, s32 index) override;
    void             SetMemory(PersonInterface* other, s32 index, s32 value) override;
    s32              FindMemoryAtLeast(PersonInterface* other, s32 minimum) override;   // -1: none
    void             ApplyInterestIncrement(f32) override {}
    f32              GetRelationshipTo(PersonInterface*) override { return 0.0f; }
    void             SetRelationshipTo(PersonInterface*, f32) override {}
    void             RefreshWantFearPanel() override {}
    void             BuildNeighborNotice(u32) override {}
    void             ClosePlayerMenu() override {}

    // ---- What the queue rules ask of the person ----
    WorldObjectImpl* GetQueueOwnerObject() override { return this; }
    s16              GetQueueOwnerPersonData(u32 index) const override { return index < kPersonDataFields ? mPersonData[index] : 0; }
    void             SetQueueOwnerPersonData(u32 index, s16 value) override { SetPersonData(index, value); }
    f32              GetQueueOwnerMotive(u32 index) const override { return index < Motives::kMotives ? mMotives.motives[index] : 0.0f; }
    bool             IsQueueOwnerRunning() const override { return mRunning != 0; }
    bool             RunQueueOwnerTreeImmediate(TreeSource* source, s16 stackObject, s16 tree, const s16 arguments[4]) override;

    // ---- What the object module tells a person ----
    // Appends a copy of the action to the queue, without the rules of `QueueAction`: false when it is full.
    virtual bool     PushAction(const Action& action) { return mActionQueue.Append(action); }
    // An object that is being removed: the person drops the queued actions about it (an action that only
    // shows it loses its icon), its pending word when it names it, and stops interacting with it.
    virtual void     ForgetObject(WorldObjectImpl* removed);
    // An object that is being deleted leaves the person's interaction history (which comes with autonomy);
    // whatever else the person still holds of it goes as on a removal.
    virtual void     ForgetObjectHistory(WorldObjectImpl* deleted) { Person::ForgetObject(deleted); }
    using WorldObjectImpl::ForgetObject;

    // ---- Process-wide mood curves ----
    static void      BuildMotiveCurves();                 // the first set, once
    static void      FreeMotiveCurves();                  // releases the first set's points; built again later
    static bool      AreMotiveCurvesBuilt();
    static const Curve& GetMoodCurve(u32 set, u32 index);   // set 0 or 1, index 0..6

    // ---- The person's own parts ----
    void             LoadCurveSet();
    Motives&         GetMotives() { return mMotives; }
    ActionQueue&     GetActionQueue() { return mActionQueue; }
    std::vector<MotiveChange>& GetMotiveChanges() { return mMotiveChanges; }
    std::vector<InteractingWith>& GetInteractingWith() { return mInteractingWith; }
    std::vector<RouteRequest>& GetRouteStack() { return mRouteStack; }
    EKin*            GetKin() { return mKin; }
    u32              GetAnimationWait() const { return mAnimationWait; }
    void             SetAnimationWait(u32 value) { mAnimationWait = value; }
    u32              GetRunningFlag() const { return mRunning; }
    void             SetRunningFlag(u32 value) { mRunning = value; }
    s16              GetIdleCountdown() const { return mIdleCountdown; }

private:
    bool             LifeStageIs(s32 stage);
    bool             FlagBit(u32 bit) const { return (u16(mPersonData[kFieldFlags]) >> bit & 1u) != 0; }
    void             ApplyMotiveChanges();
    void             ApplyGodMode();
    void             SetTypeDerivedFields();              // person data 58 and 65
    bool             StreamQueue(Recon& stream, s32 version, bool load);
    bool             StreamInteractingWith(Recon& stream, bool load);
    bool             StreamMotiveChanges(Recon& stream, bool load);
    Neighbor*        FindNeighbor();

    s16                          mPersonData[kPersonDataFields] = {};
    Motives                      mMotives;
    ActionQueue                  mActionQueue;
    PersonActionRules            mRules{mActionQueue, *this};
    std::vector<MotiveChange>    mMotiveChanges;
    KinAnimController*           mAnimController = nullptr;
    std::vector<RoutePoint>      mRoutePoints;
    CurveSet*                    mCurveSet = nullptr;
    std::vector<RouteRequest>    mRouteStack;
    s16                          mRoom = kNoRoom;
    std::vector<InteractingWith> mInteractingWith;
    u32                          mAutonomyWords[kAutonomyWords] = {};
    u32                          mAnimationWait = 0;
    u32                          mRunning = 0;
    WorldObject*                 mPendingWord = nullptr;
    s16                          mIdleCountdown = 0;
    u32                          mSocialWords[kSocialWords] = {};
    EKin*                        mKin = nullptr;
    ObjectFacet                  mPersonFacet;
};

// The person of an object, or null.
Person* PersonFacetOf(const WorldObjectImpl* object);
