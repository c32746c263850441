// The carry and attention controller every person's animation controller embeds (kin/kincarry.h): small,
// unscripted behaviour over the animations the trees start. A person turns its head towards a nearby
// selected person and may show a relationship balloon or play a greeting; a person looked at looks back; a
// person turns towards objects that radiate a passive influence and may play a look animation; and while
// automatic carrying is on, an idle person holds one of two props with a carry animation.
//
// The head turn is a pose callback on track 0x4000 of the person's animation player that turns two bones
// about z: bone A (the head) and bone B (the neck), the current head angle moving towards the target angle
// by frame time x speed factor A x speed factor B x pi a frame. Tracks used: 0x200 look animations, 0x400
// reactions, 0x80 reactions with a body turn, 0x1000 the carry pose. Animations come through the person's
// animation id table by index: reactions 0x133..0x13A, looks 0x140..0x142, carry poses 11 and 15.
//
// What it asks of the people and the lot that no landed interface answers yet (the location and link
// words, relationships, the look-blocking and carry-allowed conditions, the balloon, the influence source at
// a tile) comes through `CarryWorld`, which the game installs; without it a person has no relationship,
// no link and no influence source near it. Application thread only; the pose callbacks run inside the
// player's pose evaluation on the same thread.
#pragma once

#include "base/e_types.h"
#include "kin/kincarry.h"

class EAnimPlayer;
class EAnimTrack;
class ERCharacter;
class KinAnimController;
class Person;
class WorldObject;
class WorldObjectImpl;
struct EAnimSample;
struct EMatrix4;

// What the carry controller asks of the world.
struct CarryWorld {
    struct InfluenceSource {
        WorldObjectImpl* object = nullptr;
        s32              kind = 0;           // 0..4
        u32              animation = 0;      // the source's own look animation, 0 none
    };
    s32  (*locationWord)(Person* person) = nullptr;                       // none: 0
    bool (*linked)(Person* person) = nullptr;                             // linked to another person; none: false
    s32  (*secondLinkWord)(Person* person) = nullptr;                     // none: 0
    s32  (*relationshipLevel)(Person* person, WorldObject* other, s32 relationshipClass) = nullptr;   // -1 none
    void (*showBalloon)(Person* person, s32 icon) = nullptr;              // the relationship balloon
    bool (*lookBlocked)(Person* person) = nullptr;                        // none: false
    bool (*carryAllowed)(Person* person) = nullptr;                       // none: true
    bool (*influenceSource)(Person* person, InfluenceSource* out) = nullptr;   // none: no source
    WorldObjectImpl* (*selection)(s32 player) = nullptr;                  // none: the registry's selections
};
void InstallCarryWorld(const CarryWorld& world);

namespace carry {

constexpr f32 kPi = 3.14159265358979f;
constexpr f32 kReach = 15.0f;                  // tiles
constexpr f32 kMaxAngle = 1.9198622f;          // 110 degrees either way
constexpr f32 kTargetLimit = 1.2217305f;       // 70 degrees: bone A's share in the target callback
constexpr f32 kGlanceLimit = 0.87266463f;      // 50 degrees: bone B's share in the glance callback
constexpr f32 kGlanceInterval = 5.0f;          // seconds
constexpr f32 kLookBlend = 0.4f;
constexpr f32 kCarryBlend = 0.6f;
constexpr f32 kBlendStep = 0.01f;
constexpr u32 kPropA = 0x8919F4C7;             // carried with pose 15
constexpr u32 kPropB = 0x1F5AFFFD;             // carried with pose 11
constexpr s32 kPoseA = 15;
constexpr s32 kPoseB = 11;
constexpr s32 kBalloonFirst = 903;             // the relationship balloon of class 0; 903 + class

// Tracks.
constexpr u32 kTrackTurnReaction = 0x80;
constexpr u32 kTrackLook = 0x200;
constexpr u32 kTrackReaction = 0x400;
constexpr u32 kTrackCarry = 0x1000;
constexpr u32 kTrackPose = 0x4000;

// Reaction kinds.
enum Reaction : s32 { kNone = 0, kBalloon = 1, kAnimation = 2, kAnimationTurn = 3 };

bool ShouldRun(bool selected, bool autoCarry, f32 distance);
bool InReach(f32 distance, f32 angle);                     // below 15 tiles and within 110 degrees either way
// The reaction to a relationship level: `desperate` the person's motive state, `walkingOrIdle` the walk
// state 1 or the idle style 0 or 3.
s32  ReactionFor(s32 level, bool desperate, bool walkingOrIdle);
u32  ReactionAnimationIndex(s32 relationshipClass);        // 0x133..0x13A; 0 outside 0..7
// The head angle after one frame's step towards the target.
f32  StepAngle(f32 current, f32 target, f32 frameTime, f32 factorA, f32 factorB);
// The two bones' shares of a head angle: the target callback gives bone A up to 70 degrees and bone B the
// rest; the glance callback gives bone B up to 50 degrees and bone A the rest.
struct BoneTurn {
    f32 boneA;
    f32 boneB;
};
BoneTurn TargetTurn(f32 angle);
BoneTurn GlanceTurn(f32 angle);

} // namespace carry

class CarryController : public KinCarry {
public:
    // Flags.
    static constexpr u32 kSelected = 0x1;
    static constexpr u32 kHeadTurn = 0x2;
    static constexpr u32 kInstallCallback = 0x4;
    static constexpr u32 kStopTurn = 0x8;
    static constexpr u32 kReactionLoading = 0x10;
    static constexpr u32 kTargetFromOther = 0x20;
    static constexpr u32 kLookLoading = 0x40;
    static constexpr u32 kInfluenceTarget = 0x80;
    static constexpr u32 kLookPlaying = 0x100;
    static constexpr u32 kCarryPose = 0x200;
    static constexpr u32 kSecondProp = 0x400;
    static constexpr u32 kTargetReleased = 0x800;

    CarryController();
    ~CarryController() override;

    void         Attach(KinAnimController* controller, EAnimPlayer* player) override;
    void         Reset() override;
    void         Update(s32 stateCode) override;
    void         OnStateEvent(s32 stateCode) override;
    void         SetSelected(s32 on) override;
    bool         ShouldRun(f32 distance) const override;
    bool         SetTarget(WorldObject* object) override;
    bool         ReleaseTarget(WorldObject* object) override;
    bool         ClearTarget(WorldObject* object) override;
    WorldObject* GetTarget() const override { return target; }

    static void  SetAutoCarry(s32 value) { sAutoCarry = value; }
    static s32   GetAutoCarry() { return sAutoCarry; }

    bool  IsReactionFinished() const;
    bool  CheckTarget(WorldObject* object);
    f32   AngleTo(WorldObject* object) const;
    f32   DistanceTo(WorldObject* object) const;      // tiles
    void  IdleGlance(s32 stateCode);
    void  FollowTarget(s32 stateCode);
    void  UpdateCarry();
    void  StartCarry();
    void  StopCarry();
    void  StopLook();
    void  StopLookAnimation();
    void  UpdatePoseCallback();
    void  PlayReaction(s32 kind, s32 relationshipClass);
    bool  StartReaction(s32 kind, s32 relationshipClass);
    void  ShowBalloon(s32 relationshipClass);
    void  StepHead();                                  // one frame's angle step, as both callbacks take it

    static void TargetCallback(void* user, EAnimTrack* track, const EMatrix4* root, ERCharacter* character,
                               EAnimSample* samples, EAnimPlayer* player);
    static void GlanceCallback(void* user, EAnimTrack* track, const EMatrix4* root, ERCharacter* character,
                               EAnimSample* samples, EAnimPlayer* player);

    u32               flags = 0;
    KinAnimController* controller = nullptr;
    EAnimPlayer*      player = nullptr;
    f32               headAngle = 0.0f;
    f32               glanceTimer = 0.0f;
    s32               relationshipClass = -1;
    s32               reactionKind = carry::kNone;
    WorldObject*      target = nullptr;
    f32               targetAngle = 0.0f;
    s32               boneA = -1;
    s32               boneB = -1;
    Person*           person = nullptr;
    f32               lookWait = 0.0f;
    u32               pendingLook = 0;
    u32               reactionAnim = 0;        // the reaction animation waiting for its load

private:
    f32  FactorA() const;
    f32  FactorB() const;
    bool MayLook(s32 stateCode) const;
    void ApplyTurn(EAnimSample* samples, EAnimPlayer* player, const carry::BoneTurn& turn) const;
    static s32 sAutoCarry;
};

// Makes every animation controller's embedded carry controller this class (`false`: none).
void InstallCarryAttention(bool on);
