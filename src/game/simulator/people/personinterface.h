// The person interface: everything other code asks of a simulated person, as one table of 120 operations in
// a fixed order. The object module makes a `Person` (person.h) for every object type of kind 2; other code
// holds the person through this interface or through its `WorldObject`, which is the interface's virtual base,
// so that a person has exactly one `WorldObject`.
//
// The interface has no data. Operations that only read or write a field of the person answer from it; the
// operations whose behaviour belongs to the person's primitives, autonomy, social mode and route requests
// keep their least form in `Person` until that behaviour is built (see person.h). Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobject.h"

// Declares the abstract operations through which other code drives and questions a person, without
// giving a body to any numbered one. The calls work on a few shared groups of state: the motives,
// the 80 person data words, the action queue, the autonomy words, the social words and the values
// kept towards another person. Several named questions answer from a single person data word, so a
// write through SetPersonData can change what they return. Control questions take a player number,
// where -1 asks about either player. A pairing is left through LeaveSocialUnlessBusy or
// EndTwoPlayerPairing, which clear the partner field together with social words.
class Action;
class CurveSet;
class KinAnimControllerBase;
class StackFrame;

// One fine route point of the person's current route.
struct RoutePoint {
    // Holds the first coordinate of a position and y the second. DumpDebugState prints them the
    // other way round, so a point with x 10 and y 20 appears as (20,10).
    s32 x;
    s32 y;
};

// Because WorldObject is a virtual base, a WorldObject pointer cannot be turned into this type
// with static_cast; it takes a dynamic_cast or a lookup that returns the person. The declaration
// order gives the operations their numbers, so a new one placed in the middle shifts the number of
// each one after it.
class PersonInterface : public virtual WorldObject {
public:
    ~PersonInterface() override = default;

    // Two operations share the name Init: the tree runner's (its frame stack) and the person's own (slot 3).
    using ITreeRunner::Init;

    virtual void             ForwardToAnimController(u32 value) = 0;              // 1: controller operation 3
    virtual RefWString       GetQueuedActionName(u32 index) = 0;                  // 2
    // Declaring this name would hide the inherited Init from callers that hold a PersonInterface;
    // the using declaration above keeps both overloads callable.
    virtual void             Init() = 0;                                          // 3
    virtual void             Reset() = 0;                                         // 4
    virtual void             AfterLoad(s32 version, bool flag) = 0;               // 5
    virtual void             BeforeSave() = 0;                                    // 6
    // The 4 in the parameter is not enforced, since the array arrives as a plain pointer. The
    // caller has to supply four readable operands itself.
    virtual s64              ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4]) = 0;   // 7
    virtual bool             PushTreeOn(WorldObject* other, const s16* arguments, s16 treeId) = 0;        // 8
    virtual void             OnFramePopped() = 0;                                 // 9
    virtual void             Restart(s32 mode) = 0;                               // 10
    // The index is unsigned, so a caller's -1 arrives as 4294967295 and falls outside the range
    // instead of reaching in front of the motives.
    virtual f32              GetMotive(u32 index) = 0;                            // 11: 0 outside 0..15
    // Test the pointer before use: an index out of range gives null here, where GetMotive gives a
    // harmless-looking 0.
    virtual f32*             GetMotivePtr(u32 index) = 0;                         // 12: null outside 0..15
    virtual f32*             GetLastMotivePtr(u32 index) = 0;                     // 13: null outside 0..15
    virtual void             SetMotive(u32 index, f32 value) = 0;                 // 14: not clamped
    virtual void             UpdateMotives() = 0;                                 // 15
    virtual void             ComputeMood() = 0;                                   // 16
    virtual f32              GetAspirationScaled() = 0;                           // 17: 0..1000
    virtual void             SetAspirationScaled(f32 value) = 0;                  // 18
    virtual s32              GetAspirationLevel() = 0;                            // 19: 0 red .. 3 platinum
    virtual void             ShowMoneyBalloon(s32 amount) = 0;                    // 20
    virtual bool             HasNoRunningAction() = 0;                            // 21
    virtual bool             QueueAction(Action* action) = 0;                     // 22
    virtual bool             CancelAction(u32 uniqueId) = 0;                      // 23
    virtual bool             CancelLastAction() = 0;                              // 24
    virtual bool             CancelAllActions() = 0;                              // 25
    virtual bool             CancelQueuedActions() = 0;                           // 26
    virtual s32              CountActions(bool withRunning) = 0;                  // 27
    virtual Action*          GetQueuedAction(s32 index, bool withRunning) = 0;    // 28
    virtual Action*          GetRunningAction() = 0;                              // 29
    virtual WorldObject*     GetRunningTarget() = 0;                              // 30
    virtual WorldObject*     GetRunningIcon() = 0;                                // 31
    virtual void             RemoveFirstWaitingAction() = 0;                      // 32
    virtual void             DoNothing33() = 0;                                   // 33
    virtual void             ForwardToAnimOperation20() = 0;                      // 34
    virtual bool             TestSelectionBit() = 0;                              // 35
    // For player 0 or 1 the answer is about that player; -1 asks whether anyone may control the
    // person. It can differ between the players, because one player's own character is refused to
    // the other.
    virtual bool             IsControllable(s32 player) = 0;                      // 36
    // Player 1 has a character only while the two-player flag is set, so -1 then covers both
    // players and otherwise player 0 alone.
    virtual bool             IsPlayerCharacter(s32 player) = 0;                   // 37
    // The selector is a family number. The answer is what that family says about this person being
    // a member, and 0 when there is no neighbourhood or no family of that number.
    virtual s32              CallFlagStore(s32 selector) = 0;                     // 38
    // An answer of 0 does not tell a stored zero from an index out of range; a caller that needs
    // the difference checks the index first.
    virtual s16              GetPersonData(u32 index) = 0;                        // 39: 0 outside 0..79
    virtual void             SetPersonData(u32 index, s16 value) = 0;             // 40: nothing outside 0..79
    // Indexing through this pointer skips the range check that GetPersonData and SetPersonData
    // make, so the caller must stay within 0 to 79.
    virtual s16*             GetPersonDataAddress() = 0;                          // 41: the 80 fields
    virtual const ObjectType::PersonRecordA* GetTypePersonRecordA() = 0;          // 42: may be null
    virtual const void*      GetLookRecord() = 0;                                 // 43
    virtual const ObjectType::PersonRecordB* GetTypePersonRecordB() = 0;          // 44: may be null
    virtual s16              GetPosture() = 0;                                    // 45: person data 0
    virtual bool             IsCarrying() = 0;                                    // 46
    virtual bool             IsCarryingKind35To37() = 0;                          // 47
    // The reference is mutable, so a caller can change the route itself. Pointers and references
    // to single points go stale once the vector reallocates.
    virtual std::vector<RoutePoint>& GetRoutePoints() = 0;                        // 48
    virtual KinAnimControllerBase* GetAnimController() = 0;                           // 49
    virtual void             DoNothing50() = 0;                                   // 50
    virtual void             DoNothing51() = 0;                                   // 51
    virtual s16              GetRoom() = 0;                                       // 52: -5 none
    // Compares the person's present room with the one last recorded and does work only on a
    // change: it records the new room and brings the occupied marks of both rooms up to date.
    virtual void             UpdateRoom() = 0;                                    // 53
    // This id is the key for memories and relationships. Relationship code widens it through u16
    // first, so a stored -1 is looked up as 65535 and not as 4294967295.
    virtual s16              GetPersonNeighborId() = 0;                           // 54: person data 31
    virtual void             SetPersonNeighborId(s16 id) = 0;                     // 55
    virtual bool             IsDeeplyAsleep() = 0;                                // 56: motive 11 below -30
    virtual bool             HasRouteRequest() = 0;                               // 57
    virtual bool             IsVisitor() = 0;                                     // 58: person data 32 != 0
    virtual bool             IsLifeStage2() = 0;                                  // 59
    virtual bool             IsLifeStage3() = 0;                                  // 60
    virtual bool             IsLifeStage4() = 0;                                  // 61
    virtual bool             IsLifeStage2To4() = 0;                               // 62
    virtual bool             IsLifeStage1() = 0;                                  // 63
    virtual u32              GetTypeRecordFlag() = 0;                             // 64
    virtual bool             LacksTypeRecordFlag() = 0;                           // 65
    virtual bool             AlwaysTrue() = 0;                                    // 66
    // The flag operations do not run in bit order: bits 2 to 5 come first, as 67 to 70, and bits 0
    // and 1 follow as 71 and 72. A flag word of 5, binary 101, has bits 0 and 2 set.
    virtual bool             GetFlagBit2() = 0;                                   // 67: person data 74 bit 2
    virtual bool             GetFlagBit3() = 0;                                   // 68
    virtual bool             GetFlagBit4() = 0;                                   // 69
    virtual bool             GetFlagBit5() = 0;                                   // 70
    virtual bool             GetFlagBit0() = 0;                                   // 71
    virtual bool             GetFlagBit1() = 0;                                   // 72
    virtual s16              GetFlagWord() = 0;                                   // 73: person data 74
    virtual f32*             GetMotiveBlock() = 0;                                // 74: the 16 motives
    virtual CurveSet*        GetCurveSet() = 0;                                   // 75
    virtual void             ResetRouteStack() = 0;                               // 76
    // Words 2 and 3 have setters in this table and the other autonomy words can only be read
    // through it. Word 5 comes before word 4 in the order, so the operation number cannot be
    // worked out from the word number.
    virtual u32              GetAutonomyWord1() = 0;                              // 77
    virtual u32              GetAutonomyWord2() = 0;                              // 78
    virtual void             SetAutonomyWord2(u32 value) = 0;                     // 79
    virtual u32              GetAutonomyWord3() = 0;                              // 80
    virtual void             SetAutonomyWord3(u32 value) = 0;                     // 81
    virtual u32              GetAutonomyWord5() = 0;                              // 82
    virtual u32              GetAutonomyWord4() = 0;                              // 83
    virtual u32              GetAutonomyWord6() = 0;                              // 84
    virtual u32              GetAutonomyWord7() = 0;                              // 85
    virtual void             DoNothing86() = 0;                                   // 86
    virtual void             DoNothing87() = 0;                                   // 87
    virtual void             DoNothing88() = 0;                                   // 88
    virtual u32              AnswerZero89() = 0;                                  // 89: 0
    virtual void             DoNothing90() = 0;                                   // 90
    virtual void             DoNothing91() = 0;                                   // 91
    virtual bool             ShouldInterrupt() = 0;                               // 92
    virtual WorldObject*     GetInteractingWithObject() = 0;                      // 93
    virtual void             ForwardToAnimOperation36(WorldObject* looker) = 0;   // 94: a look at me begins
    virtual void             ForwardToAnimOperation37(WorldObject* looker) = 0;   // 95: it is released
    virtual void             ForwardToAnimOperation38(WorldObject* looker) = 0;   // 96: it ends
    virtual PersonInterface* GetPersonSelf() = 0;                                 // 97
    virtual s32              GetRouteStackSize() = 0;                             // 98
    virtual WorldObject*     GetPendingWord() = 0;                                // 99: the object a route exempts
    virtual void             SetPendingWord(WorldObject* object) = 0;             // 100
    virtual void             ClearPendingWord() = 0;                              // 101
    virtual bool             IsInSocialMode() = 0;                                // 102: person data 40 != 0
    virtual void             SetSocialWord1(u32 value) = 0;                       // 103
    virtual void             SetSocialWord2(u32 value) = 0;                       // 104: tells the kind-0 tools first
    virtual u32              GetSocialWord1() = 0;                                // 105
    virtual u32              GetSocialWord2() = 0;                                // 106
    virtual u32              GetSocialWord3() = 0;                                // 107
    virtual void             SetSocialWord3(u32 value) = 0;                       // 108
    virtual PersonInterface* GetSocialPartner() = 0;                              // 109
    // 110: the running target when there is one (nothing changes); otherwise null after leaving social mode,
    // with the animation controller's answer in `result` (may be null).
    virtual WorldObject*     LeaveSocialUnlessBusy(s64* result) = 0;
    // Changes both persons of the pair, not just this one. It does nothing outside two-player
    // play, or while the partner still has a running target.
    virtual void             EndTwoPlayerPairing() = 0;                           // 111
    // Also answers 0 when the other person is null or no object module exists, which looks the
    // same as a stored memory of 0.
    virtual s32              GetMemory(PersonInterface* other, s32 index) = 0;    // 112
    // The write is dropped without notice when the other person is null or there is no object
    // module.
    virtual void             SetMemory(PersonInterface* other, s32 index, s32 value) = 0;   // 113
    // Gives -1 when the other person is null or there is no object module, so test the result
    // before using it as a memory index.
    virtual s32              FindMemoryAtLeast(PersonInterface* other, s32 minimum) = 0;   // 114
    // The step is in points of the ±100 relationship scale and applies to the whole table of this
    // person's neighbour, not to one chosen person. Pass a positive step: the move towards the
    // goal relies on it.
    virtual void             ApplyInterestIncrement(f32 step) = 0;                // 115
    // The answer lies on the ±100 scale, and 0 also stands for a null other person or a person
    // without a neighbour. Asking is not purely a read, since it may enlarge the relationship
    // entry for the other person.
    virtual f32              GetRelationshipTo(PersonInterface* other) = 0;       // 116
    // Writes one direction only, in the table of this person's own neighbour. What the other
    // person feels in return takes a second call with the two swapped.
    virtual void             SetRelationshipTo(PersonInterface* other, f32 value) = 0;   // 117
    virtual void             RefreshWantFearPanel() = 0;                          // 118
    virtual void             BuildNeighborNotice(u32 slot) = 0;                   // 119
    // Acts for the player who has this person selected, and does nothing when neither has.
    virtual void             ClosePlayerMenu() = 0;                               // 120
};
