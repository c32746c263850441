// Stand-in for the character services a person uses: its animation controller (`KinAnimController`) and its
// drawn character (`EKinStandIn`, which owns the engine's animation player).
//
// The controller's operations are kept in the order of the real controller's table, 2 to 39, named where the
// person code names them; the others do nothing. The particle-effect request follows them. Until the character code comes, each operation records
// its number in `calls` (with its argument, when it has one) and answers what a test set in `answers` (by
// operation number; 0 when unset): the real controller animates, walks and streams its own record, which
// this one leaves empty; its walk keeps only whether it runs and the steps a test scripts. The data the
// person code reads or writes (the flag word, the walk-started byte, the stored facing angle, the record
// word) are plain fields. Application thread only.
#pragma once

#include <deque>
#include <vector>

#include "base/e_types.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"
#include "scene/e_instance.h"
#include "anim/e_animplayer.h"
#include "base/e_ring.h"

class ERenderDevice;
class PersonInterface;
class Recon;
class StackFrame;
class WorldObjectImpl;

class KinAnimController : public KinAnimControllerBase {
public:
    static constexpr u32 kOperations = 40;
    static constexpr u32 kFlagIdleBreakable = 0x1;   // an idle animation may be broken off by the player

    struct Call {
        u32 operation;
        s64 argument;
    };

    KinAnimController() = default;
    ~KinAnimController() override = default;
    KinAnimController(const KinAnimController&) = delete;
    KinAnimController& operator=(const KinAnimController&) = delete;

    // The facing angle in radians of a direction 0..7: (d - 2) x -pi/4, wrapped to -pi..pi.
    static f32 GetFacingAngle(s32 direction);

    void Attach(PersonInterface* person) override;                            // 2
    void Forward(u32 value) override { Record(3, value); }                    // 3: person operation 1
    void Operation4() override { Record(4); }
    void AbortAsyncLoads() override;                                          // 5: clears the burn word
    void Operation6() override { Record(6); }                                 // does nothing
    void Operation7() override { Record(7); }
    void Refresh() override { Record(8); }                                    // 8: after a load or a move
    s64  Animate(StackFrame* frame, const s16* operands) override;            // 9
    s64  IdleAnimate(StackFrame* frame, const s16* operands) override;        // 10
    s64  Poll() override { return Answer(11); }                               // 11
    void Operation12() override { Record(12); }
    void BeginWalk(f32 distance) override;                                    // 13: walking from now on
    s32  WalkStep() override;                                                 // 14: 1 arrived, 0 blocked, 2 walking
    s32  StopWalk() override;                                                 // 15: nonzero once standing
    bool IsWalking() override;                                                // 16
    void Operation17() override { Record(17); }
    void Operation18() override { Record(18); }
    void Stream(Recon& stream, s32 version) override;                         // 19: writes nothing here
    void Operation20() override { Record(20); }                               // does nothing
    void Operation21() override { Record(21); }                               // does nothing
    // 22 to 24: a suit is a value of the suit table; test answers nonzero when the suit applies.
    void PutOnSuit(s32 suit) override { Record(22, suit); }                   // 22
    s32  TestSuit(s32 suit) override { Record(23, suit); return s32(answers[23]); }   // 23
    void TakeOffSuit(s32 suit) override { Record(24, suit); }                 // 24
    void Operation25() override { Record(25); }
    void Operation26() override { Record(26); }
    void Operation27() override { Record(27); }
    void Operation28() override { Record(28); }
    void Operation29() override { Record(29); }
    void Operation30() override { Record(30); }
    void Operation31() override { Record(31); }
    void Operation32() override { Record(32); }
    void Operation33() override { Record(33); }
    void AfterLoad(s32 value) override { Record(34, value); }                 // 34
    void Operation35() override { Record(35); }
    void TakeCarryValue(u32 value) override;                                  // 36
    void Forward37() override { Record(37); }                                 // 37: person operation 95
    void Forward38() override { Record(38); }                                 // 38: person operation 96
    virtual s64  ReturnToIdle() { return Answer(39); }                       // 39
    // Starts a particle effect on the character, described by two 32-bit values (effect and attachment):
    // 1 when started. Stand-in: records the request and answers `particleAnswer`.
    virtual s32  StartParticleEffect(u32 effect, u32 attachment);

    // What the character instance asks of its person's controller: the per-frame update, the effects of an
    // attachment entry started and toggled off on a bone, and a tracked point (1 the head, 2 the body
    // centre) in level units. Stand-in: counted and recorded; the points are what a test set.
    struct EffectCall {
        s32 bone;
        u32 emitter;
        s32 flags;
        bool start;
    };
    void         Update() { ++updates; }
    void         StartEffect(s32 bone, u32 emitter, s32 flags) { effectCalls.push_back({bone, emitter, flags, true}); }
    void         ToggleEffect(s32 bone, u32 emitter, s32 flags) { effectCalls.push_back({bone, emitter, flags, false}); }
    void         GetTrackedPoint(u32 point, f32 out[3]) const
    {
        for (u32 i = 0; i < 3; ++i)
            out[i] = point < 3 ? trackedPoints[point][i] : 0.0f;
    }
    u32                     updates = 0;
    std::vector<EffectCall> effectCalls;
    f32                     trackedPoints[3][3] = {};

    bool         IsFreeToAnimate() const { return freeToAnimate; }
    void         SetFacingAngle(f32 angle) { facingAngle = angle; }
    f32          GetStoredFacingAngle() const { return facingAngle; }
    u32          CountCalls(u32 operation) const;                            // stand-in only

    PersonInterface*  person = nullptr;
    u32               flags = 0;
    u8                walkStarted = 0;
    f32               facingAngle = 0.0f;
    const void*       recordWord = nullptr;     // person operation 43 answers it when set
    u32               burnWord = 0;             // kept by a burning person across a restart
    u32               carryValue = 0;           // the carry controller's pending value
    bool              freeToAnimate = true;
    s64               answers[kOperations] = {};
    ERing<Call> calls;
    struct ParticleRequest {
        u32 effect;
        u32 attachment;
    };
    ERing<ParticleRequest> particleRequests;
    s32               particleAnswer = 1;
    // The walk: begin walk starts it and keeps the distance; each walk step answers the next of `walkSteps`
    // (then `answers[14]`); a stop answers `answers[15]` and, when nonzero, ends it; is walking answers
    // whether a walk runs (or `answers[16]`).
    bool              walking = false;
    f32               walkDistance = 0.0f;
    std::deque<s32>   walkSteps;

protected:
    void         Record(u32 operation, s64 argument = 0) { calls.push_back({operation, argument}); }
    s64          Answer(u32 operation) { Record(operation); return answers[operation]; }
};

// The drawn character of a person when no maker is installed (a program or test that runs the simulation
// without the game registry; the game's is the character instance, kin/kin.h): ready once a test says so,
// shown or hidden by the person; it draws the plain marker (stubs/chars_kinmarker_stub.h) where its owner
// stands. The shared resources and the cached bodies the registry names stay with it until their issue.
// The blob shadow of a drawn character: a shadow-caster instance of the level that carries a word of user
// data the owner gives it.
class EKinShadow : public EIGameInstance {
public:
    EKinShadow() { flags |= kShadowCaster; }
    void* userData = nullptr;
};

class EKinStandIn : public PersonKin {
public:
    explicit EKinStandIn(WorldObjectImpl* object = nullptr) : PersonKin(object), owner(object) {}
    void    RefreshModel() override { ++refreshes; }
    EKinShadow* GetShadow() { return &shadow; }

    bool       IsReady() const override { return ready != 0; }
    void       SetVisible(bool on) override { visible = on; }
    bool       IsVisible() const override { return visible; }
    EInstance* GetCompanionInstance() override { return &shadow; }

    // The stand-in body: a plain marker (stubs/chars_kinmarker_stub.h) where the owner stands and the way it
    // faces, placed again before every draw of the level; culled while hidden, off the lot or out of view.
    void        PrepareDraw() override;
    s32         IsCulled(const EViewCamera* camera) override;
    void        Draw(ERenderContext* context) override;
    const char* GetTypeName(s32* kind) const override;   // kind 0, "EKin"
    bool        JoinLevel(ERLevel* to, f32 originY, f32 originX) override;

    static void LoadSharedResources();       // the two shared shaders, when missing
    static void ReleaseSharedResources();
    static u32  sSharedResources;            // stand-in: 1 while taken
    static u32  sSharedLoads;                // stand-in: how often the shared state was reset at start

    u32  ready = 0;
    bool visible = true;
    WorldObjectImpl* owner = nullptr;
    EKinShadow       shadow;
    f32              markerOrigin[2] = {0.5f, 0.5f};   // the lot's origin (y, x)
    f32              markerBase[3] = {0.0f, 0.0f, 0.0f};
    f32              markerFacing[2] = {1.0f, 0.0f};
    bool             markerPlaced = false;             // the owner stood on the lot at the last placing
    u32              markerDraws = 0;                  // stand-in: how often the marker was drawn
    u32              refreshes = 0;
};

// The stand-in behind a person's character, or null when the character is another kind (stand-in only).
inline EKinStandIn* StandInKin(PersonKin* kin) { return dynamic_cast<EKinStandIn*>(kin); }

// The six shared character-animation records: cleared, their weights 1.0. Stand-in: counted.
struct KinAnimTables {
    static void Reset() { ++sResets; }
    static inline u32 sResets = 0;
};
