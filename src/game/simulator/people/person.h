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
// - Tree control (persontreecontrol.cpp): a tree the person pushes of another object is noted in the
//   interacting-with list with the stack depth it was pushed at, and the object's data field 62 counts the
//   entries that name it; when the entry's frame is popped the entry goes, and when the list is empty the
//   running action has finished. A restart (with no object, or with an object the person uses, shows or
//   routes to) unwinds those frames, restarts the objects, ends social mode, places the person again on
//   the lot and restarts its main tree; the queue then loses everything (no object) or what names the object.
//   Flag 0x800 marks a restart in progress and makes a nested one report and do nothing.
// - Control, pairing and relationships (personoperations.cpp): `IsControllable` asks the away field, the lot,
//   then the world manager's membership test (while the game-mode switch is on) or the family of the
//   person's neighbour record (family 1: any player, but never the other player's own character), and
//   last the player mask (person data 75). Relationships live in the neighbour record's table:
//   value 1 towards the other neighbour, ±100 stored as ±2^31 (a value out of that range is stored at the
//   nearest end).
// - Memories (personmemory.cpp) are read and written in the neighbour records through the object module.
// - The interface's operations whose behaviour belongs to the person's primitives, autonomy, social mode
//   and route requests answer their least form here (empty, 0, the generic object's operation, or the field
//   they read) until that behaviour is built.
// Application thread only.
#pragma once

#include <vector>

#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/actionqueue.h"
#include "simulator/people/motives.h"
#include "simulator/people/personinterface.h"
#include "simulator/world/objectcomponents.h"
#include "simulator/objects/treecontext.h"

class Curve;
class PersonKin;
class IDoor;
class Neighbor;
class ObjectModuleImpl;
class Recon;
class RelationshipTableInterface;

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

// An object whose tree the person runs on its own stack: the object (may be null), the number of frames on
// the stack right after its tree was pushed, and whether the object becomes the running action's icon.
struct InteractingWith {
    WorldObject* object;
    u32          depth;
    bool         iconFlag;
};

// A waypoint the route planner leaves in a request: word 6 names an object the route passes through (0 none),
// word 7 a value for person data 37.
struct RouteWaypoint {
    static constexpr u32 kWordPassThrough = 6;
    static constexpr u32 kWordField37 = 7;
    s16 words[8] = {};
};

// One step of 16 fine units in a route direction 0..7 (taken mod 8), as (first, second) coordinates:
// 0 (-1, 0), 1 (-1, 1), 2 (0, 1), 3 (1, 1), 4 (1, 0), 5 (1, -1), 6 (0, -1), 7 (-1, -1).
inline FinePoint RouteDirectionStep(s32 direction)
{
    static constexpr s32 kSteps[8][2] = {{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}};
    const s32 d = ((direction % 8) + 8) % 8;
    return {kSteps[d][0] * 16, kSteps[d][1] * 16};
}

// A spot around a route's target where the walk may end: fine position (y, x), its score, the object to use
// from there (a seat; 0 none) and the direction bit that produced it (0 none).
struct RouteGoal {
    s32 y = 0;
    s32 x = 0;
    s32 score = 0;
    u16 objectId = 0;
    u16 dirBit = 0;
};

// One pending route request; loading a record recreates them empty (no person, no target, the default goal).
// A restart forgets the objects it names. The route planner (simulator/navigation/routeplanner.h) makes and
// plans requests; the route state machine (routerequest.cpp) runs them.
struct RouteRequest {
    // The first five words as loaded or as a test sets them; the rest at their defaults.
    RouteRequest(u32 startedWord = 0, WorldObject* targetObject = nullptr, WorldObject* asked = nullptr,
                 u32 moved = 0, u32 actionId = 0)
        : started(startedWord), target(targetObject), askedPerson(asked), askedPersonMoved(moved), stepAsideId(actionId)
    {
    }

    u32          started = 0;             // 0 after person operation 76: the next step starts over
    WorldObject* target = nullptr;        // the object the route goes to
    WorldObject* askedPerson = nullptr;   // the person asked to step aside
    u32          askedPersonMoved = 0;    // 1 when the asked person finished its step-aside route well
    u32          stepAsideId = 0;         // unique id of the step-aside action
    // The routing person, the goal copy and what the planner leaves.
    WorldObject*               person = nullptr;
    RoutingSlot             goal;
    std::vector<RouteWaypoint> waypoints;
    s32          currentWaypoint = -1;
    s32          exitDirection = 0;       // a direction mask handed to a seat's exit tree: 1 << d when the
                                          // route starts by leaving the seat through its exit direction d
    WorldObject* ignoreList = nullptr;    // a person the planner ignores
    s32          ignorePeople = 0;        // 1: no person is an obstacle
    s32          failureReason = 0;
    s16          failureDetail = 0;       // the planner leaves the id of the object found in the way
    // The blocked cycle and the door passage.
    s32          substate = 0;
    u32          waitStart = 0;           // tick the current wait began; 0 none
    FinePoint    lastPosition = {0, 0};
    IDoor*       door = nullptr;          // the door being passed; null none
    s16          savedField72 = 0;        // person data 72 when the request was made
    // The planner's goal spots and where the walk starts.
    std::vector<RouteGoal> goals;
    s32          chosenGoal = -1;         // index into goals; -1 none
    s32          bestScore = -1;          // highest goal score; -1 without goals
    FinePoint    start = {0, 0};
    s32          goalLimit = 48;          // most goals kept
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
    // Bits of the object's flag word the restart uses (beside kFlagRemoving: neither stop the animations nor
    // place the person again).
    static constexpr u32 kFlagRestarting = 0x800;
    static constexpr u32 kFlagKeepInteracting = 0x1000;  // the restart leaves the interacting objects running
    static constexpr s32 kObjectFieldUsers = 62;          // object data: interacting-with entries naming it
    static constexpr s16 kIgnoresRoomsBit = 0x4;          // of person data 74: routes leave rooms out
    static constexpr s16 kPostureFree = 0;                // person data 0
    static constexpr s16 kPostureHeld = 1;
    static constexpr s16 kPostureReleased = 3;
    static constexpr s32 kEmptyActionPriority = 100;
    static constexpr s16 kImmediateRunPriority = -100;    // person data 33 while an action runs at once

    // Person data fields with a fixed meaning.
    enum Field : u32 {
        kFieldPosture = 0, kFieldMoneyBalloon = 1, kFieldActiveTrait = 3, kFieldSocialScale = 6, kFieldSuit = 8,
        kFieldTickCounter = 27, kFieldDecayOff = 29, kFieldNeighbor = 31, kFieldVisitor = 32,
        kFieldRunningPriority = 33, kFieldSocialPartner = 40, kFieldConstant20 = 58, kFieldPositionMoved = 64,
        kFieldNoTypeFlag = 65, kFieldNoInterrupt = 71, kFieldFlags = 74, kFieldPlayerMask = 75,
        // Cleared or set when the running action changes or the person restarts.
        kFieldAnimationState = 30, kFieldRoute38 = 38, kFieldRoute39 = 39, kField59 = 59, kFieldRoute72 = 72,
        kFieldFootprintStale = 73,
    };
    // Money balloon: the display kind, priority, scale, state and duration it sets, and its icons.
    static constexpr s32 kBalloonKindMoney = 45;
    static constexpr s32 kBalloonPriorityMoney = 2;
    static constexpr s32 kMoneyBalloonTicks = 20;
    static constexpr s32 kMoneyBalloonMode = 1;
    static constexpr s32 kMoneyBalloonFrames = 3;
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
    // The interaction tests read the person's values by person-data number (36: how much autonomy the person
    // has) and run their test trees through the person's own context: at once on its own tree runner, the
    // person receiving the result in data field 50.
    s32              GetValueByNumber(s32 number) override { return number >= 0 ? GetPersonData(u32(number)) : 0; }
    TreeContext*     GetTreeContext() override { return &mTreeContext; }

    // ---- Person interface, in slot order ----
    using TreeRunner::Init;                               // the tree runner's Init(frameCapacity, defaultArguments)
    void             ForwardToAnimController(u32 value) override;
    RefWString       GetQueuedActionName(u32 index) override { return mRules.GetQueuedActionName(index); }
    void             Init() override;
    void             Reset() override;
    void             AfterLoad(s32 version, bool flag) override;
    void             BeforeSave() override;
    s64              ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4]) override;
    bool             PushTreeOn(WorldObject* other, const s16* arguments, s16 treeId) override;   // no icon
    void             OnFramePopped() override;
    void             Restart(s32 mode) override;          // mode 0: Restart(nullptr); any other: nothing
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
    // Want and fear points: the aspiration meter on its 0..1000 scale, and the balloon that shows points
    // won or lost (the money balloon's look, its icon chosen by the points as by an amount).
    f32              GetMoodScaled() { return GetAspirationScaled(); }
    void             SetMoodScaled(f32 value) { SetAspirationScaled(value); }
    void             ShowPointsBalloon(s32 points) { ShowMoneyBalloon(points); }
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
    bool             IsPlayerCharacter(s32 player) override;
    s32              CallFlagStore(s32 selector) override;
    s16              GetPersonData(u32 index) override { return index < kPersonDataFields ? mPersonData[index] : 0; }
    void             SetPersonData(u32 index, s16 value) override;
    s16*             GetPersonDataAddress() override { return mPersonData; }
    const ObjectType::PersonRecordA* GetTypePersonRecordA() override;
    const void*      GetLookRecord() override;
    const ObjectType::PersonRecordB* GetTypePersonRecordB() override;
    s16              GetPosture() override { return mPersonData[kFieldPosture]; }
    bool             IsCarrying() override;
    bool             IsCarryingKind35To37() override;
    s16              GetCarriedKind();              // the held object's type category, 0 holding nothing
    bool             IsMale();                      // its description says so; without one, not
    std::vector<RoutePoint>& GetRoutePoints() override { return mRoutePoints; }
    KinAnimControllerBase* GetAnimController() override { return mAnimController; }
    void             DoNothing50() override {}
    void             DoNothing51() override {}
    s16              GetRoom() override { return mRoom; }
    void             UpdateRoom() override;
    s16              GetPersonNeighborId() override { return mPersonData[kFieldNeighbor]; }
    s32              GetNeighborId() const override { return mPersonData[kFieldNeighbor]; }
    void             SetNeighborId(s32 id) override { mPersonData[kFieldNeighbor] = s16(id); }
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
    void             ForwardToAnimOperation36(WorldObject* looker) override;
    void             ForwardToAnimOperation37(WorldObject* looker) override;
    void             ForwardToAnimOperation38(WorldObject* looker) override;
    PersonInterface* GetPersonSelf() override { return this; }
    s32              GetRouteStackSize() override { return s32(mRouteStack.size()); }
    WorldObject*     GetPendingWord() override { return mPendingWord; }
    void             SetPendingWord(WorldObject* object) override { mPendingWord = object; }
    void             ClearPendingWord() override { mPendingWord = nullptr; }
    bool             IsInSocialMode() override { return mPersonData[kFieldSocialPartner] != 0; }
    // The busy word a player's tool sets while it hands the person over (the person counts as occupied
    // while it is set). Setting it counts as input on the active tool of every player whose selection the
    // person is, so their idle time starts again.
    u32              IsBusy() const { return mBusy; }
    void             SetBusy(u32 value);
    // The two-player hand-over flags: stop and idle once free, and hand the person back to the other player.
    u32              GetPendingStop() const { return mPendingStop; }
    void             SetPendingStop(u32 value) { mPendingStop = value; }
    u32              GetPendingRelease() const { return mPendingRelease; }
    void             SetPendingRelease(u32 value) { mPendingRelease = value; }
    void             SetSocialWord1(u32 value) override { mSocialWords[0] = value; }
    void             SetSocialWord2(u32 value) override;
    u32              GetSocialWord1() override { return mSocialWords[0]; }
    u32              GetSocialWord2() override { return mSocialWords[1]; }
    u32              GetSocialWord3() override { return mSocialWords[2]; }
    void             SetSocialWord3(u32 value) override { mSocialWords[2] = value; }
    PersonInterface* GetSocialPartner() override;
    WorldObject*     LeaveSocialUnlessBusy(s64* result) override;
    void             EndTwoPlayerPairing() override;
    // Memories (personmemory.cpp): this person's view of the other, by both neighbour ids (person data 31),
    // through the object module; without the other person or the module: 0, nothing, -1.
    s32              GetMemory(PersonInterface* other, s32 index) override;
    void             SetMemory(PersonInterface* other, s32 index, s32 value) override;
    s32              FindMemoryAtLeast(PersonInterface* other, s32 minimum) override;   // -1: none
    void             ApplyInterestIncrement(f32 step) override;
    f32              GetRelationshipTo(PersonInterface* other) override;
    void             SetRelationshipTo(PersonInterface* other, f32 value) override;
    void             RefreshWantFearPanel() override;
    void             BuildNeighborNotice(u32 slot) override;
    void             ClosePlayerMenu() override;

    // ---- What the queue rules ask of the person ----
    WorldObjectImpl* GetQueueOwnerObject() override { return this; }
    s16              GetQueueOwnerPersonData(u32 index) const override { return index < kPersonDataFields ? mPersonData[index] : 0; }
    void             SetQueueOwnerPersonData(u32 index, s16 value) override { SetPersonData(index, value); }
    f32              GetQueueOwnerMotive(u32 index) const override { return index < Motives::kMotives ? mMotives.motives[index] : 0.0f; }
    bool             IsQueueOwnerRunning() const override { return mRunning != 0; }
    bool             RunQueueOwnerTreeImmediate(TreeSource* source, s16 stackObject, s16 tree, const s16 arguments[4]) override;

    // ---- Tree control and restart (persontreecontrol.cpp) ----
    // Pushes a tree of the other object onto the person's stack (the generic push) and notes the object in the
    // interacting-with list; with the icon flag, the object becomes the running action's icon. False when the
    // push failed: nothing changes then.
    bool             PushTreeOn(WorldObject* other, const s16* arguments, s16 treeId, bool iconFlag);
    // With null, restarts the person. With an object, only when the person uses it (interacting-with list),
    // shows it (the running action's icon) or routes to it (route stack) is the person restarted; in every
    // case the queue then loses what names the object. The module's restart notice calls this for each
    // person.
    virtual void     Restart(WorldObjectImpl* object);
    bool             RunFoundAction(const Action& action);   // at the head, running; false when the queue is full
    // How many interactions the person's own choice (kFindBestAction) has started through kGosubFoundAction,
    // and the last one's name: what a person has done on its own, for the run's summary and the tests.
    u32               GetFoundActionCount() const { return mFoundActions; }
    const RefWString& GetLastFoundActionName() const { return mLastFoundAction; }
    void             RefreshRunningAction();              // person data 33, 38, 39, 71..73, motive changes
    void             FinishRunningAction();               // the running action's tree has ended
    bool             RemoveAction(const Action* entry);   // the queue entry at that address; false when none
    // An object that is being deleted: the person lets go of it as on a restart notice, and then forgets
    // every reference it still holds to it (a restart in progress skips the notice): its pending word,
    // interacting-with entries (which keep their depth) and queue entries. The interaction history that
    // autonomy will keep goes here too.
    virtual void     ForgetObjectHistory(WorldObjectImpl* deleted);

    // ---- Control, pairing and relationships (personoperations.cpp) ----
    // Names the first entry of the queue (nothing when it is empty).
    void             SetFirstActionName(const RefWString& text);
    // Appends the person's id, the tick count, its position and its route points, with the fine points
    // between each two route points, to the text file at the path; nothing when it cannot be opened.
    void             DumpDebugState(const char* path);

    // ---- What the object module tells a person ----
    // Appends a copy of the action to the queue, without the rules of `QueueAction`: false when it is full.
    virtual bool     PushAction(const Action& action) { return mActionQueue.Append(action); }

    // ---- Person primitives (personprimitives.cpp) ----
    // The opcodes only a person runs; `ExecutePrimitive` sends every other opcode to the generic dispatcher.
    // kSetMotiveDelta (29): flags byte 3 (0x02 or 0x04: the generic form; 0x01 empties the motive-change
    // list), motive byte 2 (4 to 9, 14 or 15, error 26), the change per game hour (value word 2, scope byte 0)
    // and the stop value (value word 3, scope byte 1); a full list (16 entries) takes nothing.
    s64              PrimSetMotiveDelta(StackFrame* frame, const s16 operands[4]);
    // kGosubFoundAction (30): pushes the tree of the interaction that object data field 20 names in the stack
    // object's table (error 21 without a stack object id, false without the object or its table, error 22
    // without that interaction) and makes it the running action; answers 3.
    s64              PrimGosubFoundAction(StackFrame* frame, const s16 operands[4]);
    // kTestInteractingWith (37): whether the person is interacting with the stack object.
    s64              PrimTestInteractingWith(StackFrame* frame, const s16 operands[4]);
    // kAnimateNew (44): kinds 7 and 8 (byte 3 + 3, or from byte 5's bits 0x01 and 0x10) are the generic
    // handler's; any other kind is the animation controller's.
    s64              PrimPersonAnimateNew(StackFrame* frame, const s16 operands[4]);
    static s32       AnimateNewKind(const s16 operands[4]);
    // kIdleForInput (17): word 0 the frame argument that counts the ticks to idle (error 8 outside the
    // arguments), word 1 nonzero allows starting an action that would interrupt. When the queue asks to
    // interrupt, the next action starts; otherwise the count runs down a tick at a time (yield) and at zero
    // the person's idle bit (0x40 of object data field 8) is cleared and the answer is true.
    s64              PrimIdleForInput(StackFrame* frame, const s16 operands[4]);
    // Starts the head of the queue from an idling tree: sets the idle bit, tests the head's availability and
    // pushes its tree (answer 3), drops a head without a target or that cannot run (yield), or leaves a head
    // that may not interrupt (true; error 82 when allowed to interrupt while an action runs).
    s64              StartNextAction(StackFrame* frame, s32 counterArgument, bool allow);
    // kIdleAnimate (64): the controller's idle animation, then a count of ticks (byte 6 mode 1) or of
    // animation loops (mode 2) from byte 7 (byte 5 flag 0x10) or the frame argument at byte 3 (error 8
    // outside the arguments; flag 0x02: at least 1). Yields until the drawn character is ready and while the
    // count runs; a player's busy tool on a breakable idle ends it at once.
    s64              PrimIdleAnimate(StackFrame* frame, const s16 operands[4]);
    bool             IsDrawnObjectReady() const;
    // kFindBestAction (3), autonomy (personautonomy.cpp): the person picks, on its own, the interaction to
    // use next among those the objects of the lot offer it. True when one was chosen: object data field 20
    // then holds its interaction number and the frame's stack object its target; nothing else changes (the
    // queue is untouched). False when the person may not choose or nothing was chosen; yield while the game
    // moves between lots. The person's eight temporaries are as they were before, whatever the tests ran.
    s64              ChooseNextAction(StackFrame* frame);
    // kChangeSuit (6): byte 0 the suit number, byte 1 the source, word 1 flags (0x1 take off, 0x2 test only).
    // Source 1, the person's own suit: true at once when testing or for a type with the second person
    // record; else person data 8 becomes the number and the controller's poll gives the answer. Sources 0
    // and 2 take the suit from list 304 of the global file or of the running tree's private file (error 49
    // when the list has no such suit, a value of 0) and have the controller take it off, test it (its answer)
    // or put it on. Any other source: error 48.
    s64              PrimChangeSuit(StackFrame* frame, const s16 operands[4]);
    // kLookTowards (22): word 0 the mode: 0 nothing (true), 1 towards the view, 2 towards the stack object,
    // 3 away from it (error 39 for any other; error 21 without the stack object). The first run turns the
    // person, which must stand (posture 0 or 3, else false), by a walk of no length to its own position
    // towards the look point; later runs step that walk until it ends (1 arrived, 0 blocked). Yields until
    // the drawn character is ready.
    s64              PrimLookTowards(StackFrame* frame, const s16 operands[4]);
    // kSocialMode (62, socialmode.cpp), for a player's selected person only (error 85; yields while the
    // drawn character is not ready). Byte 6 the mode: 0 pair with the partner (the stack object, or byte 7
    // bit 0: the object of the local at the u16 of byte 4; errors 21, 52, 28) when neither is paired
    // elsewhere (else error 86), switch the player's tool to the social-mode tool and load each one's
    // relationship into motive 4; 1 part (each motive 4 written back as the relationship, the ordinary tool
    // asked for); 2 the menu: the partner's interactions listed by behaviour constants 8206 + the local's
    // value whose checks pass here, shown by the social-mode tool, waited for in the frame's primitive
    // state and chosen into temp 0, with a time-out of 20 ticks a unit from the temp at the u16 of byte 2
    // (error 2 from 8); 3 close; 4 pair this side only. Modes 1 and 2 need an intact pair (errors 86, 28).
    s64              PrimSocialMode(StackFrame* frame, const s16 operands[4]);
    // The player (0 or 1) whose selected person this is; -1 for neither.
    s32              GetSelectingPlayer() const;

    // ---- Routes (routerequest.cpp, stepaside.cpp, routerelative.cpp) ----
    // The route state machine of a goto primitive: the frame's stack object is the target, its primitive
    // state the route state between ticks; the goal may be null once the state is non-zero. Answers true
    // (arrived), false (failed: reason in person data 62, or no request), yield, continue (a tree was pushed
    // onto the person) or -1 (error 53: held in a slot whose container has no pass-through tree).
    s64              RequestRoute(StackFrame* frame, const RoutingSlot* goal);
    RouteRequest*    GetCurrentRoute() { return mRouteStack.empty() ? nullptr : &mRouteStack.back(); }
    // Plans the request and prepares the route points: 0 failed, 1 already at the object on the route, 2 the
    // route is ready, 3 that object's pass-through tree was pushed.
    s32              PlanRouteStep(RouteRequest& request);
    bool             PassThroughDoor(RouteRequest& request);     // a door's pass-through tree was pushed
    bool             AskBlockerToMove(RouteRequest& request);    // a person on the route was asked to move
    // Called on the person in the way of another's route (the request and its probe points): true when a
    // step-aside action was queued on this person.
    bool             AskToStepAside(RouteRequest& request, const std::vector<RoutePoint>& points);
    // Queues a step-aside action (towards any of the four sides) at the priority: false when one is queued
    // already or none could be queued. A marker that carries no queued action is deleted again.
    bool             StepAside(s32 priority);
    bool             HasStepAsideQueued();                       // the running action included
    // kGotoRoutingSlot (45): word 0 the slot number or the index of the frame argument holding it, word 1
    // the source (0 argument, 1 literal, 2 the module's global slots; else error 37), byte 4 bit 0 no failure
    // feedback. Error 53 without a stack object, 8 for an argument index out of range, 37 for a slot number
    // out of range. Yields while the drawn character is not ready.
    s64              PrimGotoRoutingSlot(StackFrame* frame, const s16 operands[4]);
    // kGotoRelative (27, routerelative.cpp): word 1 high byte the sides of the stack object (0..7 a side or
    // two, -2 none, -1 and any other value all four sides one to two tiles away), low byte the facing (-1
    // keep the walking direction, -2 face the object, 0..7 relative to its facing; others false); word 3 high
    // byte flags (0x2 no failure feedback, 0x4 goal flag 0x8000). False while the drawn character is not ready.
    s64              PrimGotoRelative(StackFrame* frame, const s16 operands[4]);
    // kReach (47): word 0 the mode (0 the stack object where it lies, 1 a container slot of it, the slot
    // number in the frame argument of word 2's index, error 8 outside the arguments; 2 nothing to reach); a
    // successful check answers true only when word 1 is 0.
    enum ReachResult { kReachSuccess, kReachFailure, kReachError };
    ReachResult      ResolveReachTarget(StackFrame* frame, const s16 operands[4]);
    s64              PrimReach(StackFrame* frame, const s16 operands[4]);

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
    PersonKin*       GetKin() { return mKin; }
    // ---- What the character instance reads (kin/kin.h) ----
    // The display flags: 1 never drawn, 2 lit by the flat light set, 4 the special look (its effects run).
    static constexpr u32 kDisplayNeverDrawn = 0x1;
    static constexpr u32 kDisplayFlatLight = 0x2;
    static constexpr u32 kDisplaySpecialLook = 0x4;
    // Body kinds 2, 3 and 4 are drawn from a stand-alone model; an ordinary person is of kind 0.
    static constexpr s32 kBodyStandAloneFirst = 2;
    static constexpr s32 kBodyStandAloneLast = 4;
    u32              GetDisplayFlags() const { return mDisplayFlags; }
    void             SetDisplayFlags(u32 flags) { mDisplayFlags = flags; }
    s32              GetBodyKind() const { return mBodyKind; }
    // The stand-alone model record (its third word a model id), none for an ordinary person.
    const u32*       GetStandAloneModelRecord() const { return mStandAloneModel; }
    void             SetStandAlone(s32 bodyKind, const u32* record) { mBodyKind = bodyKind; mStandAloneModel = record; }
    u32              GetRigIndex() const { return mRigIndex; }   // selects the skeleton: 0 or 1
    void             SetRigIndex(u32 rig) { mRigIndex = rig != 0 ? 1u : 0u; }
    s32              NotifyCharacter() { return 1; }
    u32              GetAnimationWait() const { return mAnimationWait; }
    void             SetAnimationWait(u32 value) { mAnimationWait = value; }
    // ---- What the context menu reads: the state code, the wait and the target (least form) ----
    // State code 3 and a wait of mode 1 make the player's context menu show its hourglass; the target
    // record holds the id of the object the person is aimed at under direct control (0: none), which the
    // menu's direct-control prompt names. Until the people's own code keeps them, these are the values set.
    struct WaitRecord {
        s32 mode = 0;
    };
    struct TargetRecord {
        s16 objectId = 0;
        s32 hasObject = 0;   // the person is aimed at something (whose id may be 0: a spot, not an object)
    };
    s16              GetStateCode() const { return mStateCode; }
    void             SetStateCode(s16 code) { mStateCode = code; }
    const WaitRecord& GetWaitRecord() const { return mWait; }
    WaitRecord&      GetWaitRecord() { return mWait; }
    const TargetRecord& GetTargetRecord() const { return mTargetRecord; }
    TargetRecord&    GetTargetRecord() { return mTargetRecord; }
    bool             HasTargetObject() const { return mTargetRecord.hasObject != 0; }
    bool             IsTargetUsable() const { return false; }   // no usable-target test of its own yet
    u32              GetRunningFlag() const { return mRunning; }
    void             SetRunningFlag(u32 value) { mRunning = value; }
    s16              GetIdleCountdown() const { return mIdleCountdown; }

private:
    TreeContext      mTreeContext;
    bool             LifeStageIs(s32 stage);
    bool             FlagBit(u32 bit) const { return (u16(mPersonData[kFieldFlags]) >> bit & 1u) != 0; }
    void             ApplyMotiveChanges();
    void             ApplyGodMode();
    void             SetTypeDerivedFields();              // person data 58 and 65
    bool             StreamQueue(Recon& stream, s32 version, bool load);
    bool             StreamInteractingWith(Recon& stream, bool load);
    bool             StreamMotiveChanges(Recon& stream, bool load);
    Neighbor*        FindNeighbor();
    // The relationship values of the person's neighbour record towards the other person's, made two values
    // long; null without a record or another person.
    RelationshipTableInterface* GetRelationshipList(PersonInterface* other);
    // Tree control (persontreecontrol.cpp).
    void             RemoveLastInteracting();             // field 62 of its object less 1, the entry gone
    void             AfterInteractingRemoved(bool removed);   // the running action ends as the list says
    bool             IsInvolvedWith(const WorldObjectImpl* object);
    void             RestartInPlace(bool keep);           // steps that end everything and start again
    void             EndSocialModeOnRestart();
    void             PlaceAgainOnRestart();
    void             CleanQueueAfterRestart(WorldObjectImpl* object);
    // Social mode (socialmode.cpp): each answers true when it went on, else the primitive's result.
    s64              FindSocialPartnerOperand(StackFrame* frame, const s16 operands[4], Person** out);
    s64              CheckSocialPair(Person** out);
    s64              PairWith(Person* partner, s32 player);
    s64              PairOneSided(Person* partner);
    s64              PartFrom(Person* partner, s32 player);
    s64              RunSocialMenu(StackFrame* frame, const s16 operands[4], Person* partner, s32 player);
    s64              BuildSocialMenu(StackFrame* frame, const s16 operands[4], Person* partner, s32 player);
    s64              WaitForSocialChoice(StackFrame* frame, s32 player);

    s16                          mPersonData[kPersonDataFields] = {};
    Motives                      mMotives;
    ActionQueue                  mActionQueue;
    PersonActionRules            mRules{mActionQueue, *this};
    std::vector<MotiveChange>    mMotiveChanges;
    KinAnimControllerBase*           mAnimController = nullptr;
    std::vector<RoutePoint>      mRoutePoints;
    CurveSet*                    mCurveSet = nullptr;
    std::vector<RouteRequest>    mRouteStack;
    s16                          mRoom = kNoRoom;
    std::vector<InteractingWith> mInteractingWith;
    u32                          mAutonomyWords[kAutonomyWords] = {};
    u32                          mAnimationWait = 0;
    u32                          mRunning = 0;
    s16                          mStateCode = 0;
    WaitRecord                   mWait;
    TargetRecord                 mTargetRecord;
    WorldObject*                 mPendingWord = nullptr;
    u32                          mBusy = 0;
    u32                          mPendingStop = 0;
    u32                          mPendingRelease = 0;
    s16                          mIdleCountdown = 0;
    u32                          mFoundActions = 0;
    RefWString                   mLastFoundAction;
    u32                          mSocialWords[kSocialWords] = {};
    PersonKin*                   mKin = nullptr;
    u32                          mDisplayFlags = 0;
    s32                          mBodyKind = 0;
    const u32*                   mStandAloneModel = nullptr;
    u32                          mRigIndex = 0;
    ObjectFacet                  mPersonFacet;
};

// The person of an object, or null.
Person* PersonFacetOf(const WorldObjectImpl* object);
