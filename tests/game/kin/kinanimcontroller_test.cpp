// The animation controller: attaching by body kind, the frame's speed and its reach to every track, the event
// cursors under an injected frame time (with the wrap of a looping main animation), the effect maps, the
// reset with a load in flight, the saved state through the controller, the instance placed and boxed from
// the posed skeleton with its tracked points, the turn target, selection and speed factor, the description
// given back when the controller goes, and the order of the steps still to come. Through a person of the
// simulation and the engine's animation player of its drawn character.
#include "../../support/kin_double.h"
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../../support/anim_player_builders.h"
#include "../../support/kinanim_double.h"
#include "../support/controlled_person_fixture.h"
#include "description/kindescription.h"
#include "e_system.h"
#include "heap_test_support.h"
#include "kin/kinanimcontroller.h"
#include "kin/kinanimloads.h"
#include "lot/lotlevel.h"
#include "simulator/core/recon.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"

namespace kinanimcontroller_test {

using Step = KinAnimController::Step;

// SetUp makes playable animations for the first two ids only. kEventAnim gets none there; the
// cases use it where an id is enough: as a main or fx animation whose cursor runs, and as the load
// that is pending.
constexpr u32 kLoopAnim = 0xA11;
constexpr u32 kOtherAnim = 0xA12;
constexpr u32 kEventAnim = 0xC00A15D1;
constexpr f32 kEps = 1e-4f;

// One call of the trace hook. The controller is kept as well as the step, so a case can pick out
// its own controller's steps when several have run.
struct Traced {
    const KinAnimController* controller;
    Step                     step;
    KinEventWindow           window;
};
std::vector<Traced> gTrace;
void Record(const KinAnimController* controller, Step step, const KinEventWindow* window)
{
    // Steps that come without a window are stored with an empty one, so a length of 0 in the trace
    // can mean "no window" as well as "no units".
    gTrace.push_back({controller, step, window ? *window : KinEventWindow{0, 0, false}});
}
// Gives the window lengths of one step in the order they fired. It does not filter by controller,
// so clear gTrace before the frames to be measured.
std::vector<s32> Windows(Step step)
{
    std::vector<s32> lengths;
    for (const Traced& t : gTrace)
        if (t.step == step)
            lengths.push_back(t.window.length);
    return lengths;
}

// The status hook installed in SetUp reads this at every call, so a case changes a person's status
// bits by assigning here. SetUp puts it back to 0, which keeps one case's bits out of the next.
u32 gStatus = 0;

// The simulation globals a case scripts: pause, a half-done pass, the hold word and the speed multiplier.
class ScriptedGlobals : public WorldGlobals {
public:
    u32 IsPaused() const override { return paused; }
    u32 IsPassPending() const override { return passPending; }
    u32 IsPassIncomplete() const override { return held; }
    f32 GetSpeedMultiplier() const override { return multiplier; }
    u32 paused = 0;
    u32 passPending = 0;
    u32 held = 0;
    f32 multiplier = 1.0f;
};

// Hands out the address of its own member, so whatever a controller writes through the description
// pointer can be read back from the case's local object.
class FixedDescription : public DescriptionSource {
public:
    KinDescription* GetDescription() override { return &description; }
    KinDescription  description{};
};

// Swaps in three process-wide hooks (trace, status bits, world globals) around each case. They are
// static or global state, so TearDown has to undo every one of them or the next test would call
// into this fixture.
class KinAnimControllerTest : public kinanimtest::ControlledPersonTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because `made`, used just below, is inherited from it.
        ControlledPersonTest::SetUp();
        for (u32 id : {kLoopAnim, kOtherAnim}) {
            ERAnim* anim = made->Played(id, kBones, 0);   // loops
            // The radius is stored as the bit pattern of a float in an integer word. It must be
            // above zero, since the placement case asserts a posed sphere with a positive radius
            // before it compares any boxes.
            anim->wordC = animtest::FloatWord(0.8f);      // the posed sphere's radius
        }
        // Cleared before the hook goes in, so each case starts with an empty trace and nothing the
        // base set-up did is in it.
        gTrace.clear();
        KinAnimController::SetTrace(&Record);
        gStatus = 0;
        KinAnimController::SetStatusBits([](const PersonKin*) { return gStatus; });
        gWorldGlobals = &scripted;
    }
    void TearDown() override
    {
        // The hooks come out before the base tear-down, so whatever runs there is neither traced
        // nor answered by the case's scripted values. `scripted` is a member of this fixture, so
        // the global pointer must not outlive it.
        KinAnimController::SetTrace(nullptr);
        KinAnimController::SetStatusBits(nullptr);
        gWorldGlobals = globals;
        ControlledPersonTest::TearDown();
    }

    static EAnimPlayer* Player(KinAnimController* c) { return c->GetInstance()->GetAnimPlayer(); }

    ScriptedGlobals scripted;
};

TEST_F(KinAnimControllerTest, AttachSetsTheDefaultsAndTheTrackedBonesByBodyKind)
{
    // One row per body kind with the four bones expected in boneIndex. Kinds 2 and 3 track the
    // same bones; kinds 0 and 4 differ only in the first and last slot.
    const struct {
        s32 bodyKind;
        s32 bones[4];
    } cases[] = {{0, {53, 16, 2, 12}}, {4, {23, 16, 2, 14}}, {2, {2, 23, 6, 0}}, {3, {2, 23, 6, 0}}};
    static const u32 record[3] = {0, 0, 0x5A5A0001};
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    Person* person = persons[0];
    EXPECT_EQ(c->GetOwner(), static_cast<PersonInterface*>(person)) << "attached when the person was set up";
    EXPECT_EQ(c->GetInstance(), person->GetKin());
    EXPECT_EQ(c->route, &person->GetRoutePoints());
    for (const auto& k : cases) {
        person->SetStandAlone(k.bodyKind, k.bodyKind == 0 ? nullptr : record);
        // Flags and speed are set to values Attach must change, so a field it skipped would show
        // in every row: flags 0x3 has to become 0x2 (only bit 0x1 is cleared) and speed 0 has to
        // become 1.
        c->flags = 0x3;
        c->speed = 0.0f;
        c->Attach(person);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c->boneIndex[i], k.bones[i]) << "kind " << k.bodyKind << " bone " << i;
        EXPECT_EQ(c->flags, 0x2u) << "the selected bit cleared, the rest kept";
        EXPECT_EQ(c->animSpeedFactor, 1.0f);
        EXPECT_EQ(c->turnStep, 2);
        EXPECT_EQ(c->currentWalkSpeed, 0.0f);
        EXPECT_EQ(c->speed, 1.0f);
        EXPECT_EQ(c->walkStartFacing, -10000.0f);
    }
    // A controller that was never attached holds other values than an attached one: walk speed -1
    // instead of 0 and speed factor 0 instead of 1. Code that runs before Attach must not count on
    // the attached defaults.
    KinAnimController fresh;
    EXPECT_EQ(fresh.currentWalkSpeed, -1.0f) << "before Attach";
    EXPECT_EQ(fresh.animSpeedFactor, 0.0f);
    EXPECT_EQ(fresh.previousSpeed, -1.0f);
    EXPECT_EQ(fresh.boneIndex[0], -1);
    EXPECT_EQ(fresh.turnDurations[1][10], 0.7f);
}

TEST_F(KinAnimControllerTest, FacingsAndTheWorldPlaceOfTheFinePosition)
{
    // The angles are in radians within plus and minus pi: facing 5 is -3/4 pi and facing 7 is +3/4
    // pi. The two lie a quarter turn apart across the point where the sign flips, so the angle is
    // not simply the index times a step.
    EXPECT_NEAR(KinAnimControllerBase::GetFacingAngle(5), -2.356194f, 1e-5f);
    EXPECT_NEAR(KinAnimControllerBase::GetFacingAngle(7), 2.356194f, 1e-5f);
    KinAnimController c;
    // Fine positions count sixteenths of a world unit and the axes are swapped: positionY 24 gives
    // x = 24 / 16 = 1.5, and positionX 40 gives y = 40 / 16 = 2.5. Different values in the two
    // fields make a missing swap visible.
    c.positionX = 40.0f;
    c.positionY = 24.0f;
    const EVector3 at = c.WorldPosition();
    EXPECT_FLOAT_EQ(at.x, 1.5f);
    EXPECT_FLOAT_EQ(at.y, 2.5f);
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    c.SetFacingAngle(0.5f);
    EXPECT_EQ(c.GetFacing(), 0.5f);
    EXPECT_EQ(c.GetStoredFacingAngle(), 0.5f);
}

TEST_F(KinAnimControllerTest, TheSpeedIsZeroWhileTheSimulationStandsStillOrALoadIsPendingAndThePersonIsNotWalking)
{
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    // Each row switches on one reason for standing still while the multiplier stays at 5, so the
    // expected speed is either the full 5 or 0. The last row shows the exception: a walking person
    // keeps moving while a load is pending.
    const struct {
        const char* name;
        u32         paused, passPending, held;
        bool        loadPending, walking;
        f32         speed;
    } cases[] = {
        {"running", 0, 0, 0, false, false, 5.0f},   {"paused", 1, 0, 0, false, false, 0.0f},
        {"half-done pass", 0, 1, 0, false, false, 0.0f}, {"held", 0, 0, 1, false, false, 0.0f},
        {"load pending", 0, 0, 0, true, false, 0.0f}, {"load pending, walking", 0, 0, 0, true, true, 5.0f},
    };
    for (const auto& k : cases) {
        scripted.paused = k.paused;
        scripted.passPending = k.passPending;
        scripted.held = k.held;
        scripted.multiplier = 5.0f;
        // The load is begun on a local id, not on the controller's pendingLoadId. What stops this
        // controller is therefore the shared count of loads in flight, whoever started them.
        u32 pending = 0;
        if (k.loadPending)
            KinAnimLoads::Begin(kEventAnim, &pending);
        c->walkState = k.walking ? 1 : 0;
        c->Update();
        EXPECT_EQ(c->speed, k.speed) << k.name;
        EXPECT_EQ(c->carry.speed, k.speed) << k.name << ": the carry controller has the same speed";
        // Takes the load back before the next row, which would otherwise still see it counted. In
        // rows that began none, pending is 0 and the call does nothing.
        KinAnimLoads::Abort(&pending, false);
    }
}

// The controller sets track speeds only in a frame whose speed differs from previousSpeed. It then
// replaces the size of each track's speed and keeps the sign: at speed 5 the base track goes from
// 1 to 5 and the fx track from -1 to -5.
TEST_F(KinAnimControllerTest, ASpeedChangeReachesEveryTrackInThatFrameWithItsDirectionKept)
{
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    EAnimPlayer* player = Player(c);
    EAnimTrack* base = player->StartTrack(KinAnimController::kTrackBase, kLoopAnim);
    EAnimTrack* fx = player->StartTrack(KinAnimController::kTrackFx, kOtherAnim);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(fx, nullptr);
    player->SetTrackWeight(fx, true, 1.0f);   // an overlay plays once it has weight
    player->SetTrackSpeed(fx, -1.0f);
    c->Update();
    EXPECT_EQ(base->speed, 1.0f);
    EXPECT_EQ(fx->speed, -1.0f);
    scripted.multiplier = 5.0f;
    c->Update();
    EXPECT_EQ(base->speed, 5.0f);
    EXPECT_EQ(fx->speed, -5.0f) << "backwards stays backwards";
    EXPECT_EQ(c->previousSpeed, 5.0f);
    // previousSpeed is already 5 and the frame's speed is still 5, so this Update must leave the 2
    // alone. Writing the speed every frame would wipe out changes made by other code.
    player->SetTrackSpeed(base, 2.0f);   // someone else's change is not undone while the speed stays
    c->Update();
    EXPECT_EQ(base->speed, 2.0f);
}

// Each frame's update moves the player's tracks on by the frame at the frame's speed (60 frames a second, 1/60 s
// a frame: one animation frame at speed 1), and not at all while the simulation is paused.
TEST_F(KinAnimControllerTest, EachUpdateMovesThePlayersTracksOnAtTheFramesSpeed)
{
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    EAnimPlayer* player = Player(c);
    EAnimTrack* base = player->StartTrack(KinAnimController::kTrackBase, kLoopAnim);
    ASSERT_NE(base, nullptr);
    // The rows build on each other, since the track is never rewound: 1, then 2, then 2 + 5 = 7,
    // still 7 while paused, and 7 + 0.5 = 7.5. Adding or moving a row changes every expected time
    // after it.
    const struct {
        f32  multiplier;
        u32  paused;
        f32  time;   // after the update
    } frames[] = {{1.0f, 0, 1.0f}, {1.0f, 0, 2.0f}, {5.0f, 0, 7.0f}, {5.0f, 1, 7.0f}, {0.5f, 0, 7.5f}};
    for (const auto& f : frames) {
        scripted.multiplier = f.multiplier;
        scripted.paused = f.paused;
        c->Update();
        EXPECT_NEAR(base->time, f.time, kEps) << "speed " << f.multiplier << (f.paused ? " paused" : "");
    }
}

TEST_F(KinAnimControllerTest, TheMainEventCursorCarriesTheFractionAndTheSpeedFactorScalesIt)
{
    // A frame of 1/64 s is worth 15.625 event units at factor 1. The first frame fires 15 and
    // keeps 0.625, the second has 16.25, fires 16 and keeps 0.25, and after eight frames exactly
    // 125 units are done. At factor 2 each frame is worth 31.25, so four frames reach the same
    // 125.
    const struct {
        f32              factor;
        u32              frames;
        std::vector<s32> windows;
        s32              cursor;
    } cases[] = {{1.0f, 8, {15, 16, 15, 16, 16, 15, 16, 16}, 125}, {2.0f, 4, {31, 31, 31, 32}, 125}};
    // Passed by address. Being static, the id stays valid through the fixture's tear-down, which
    // runs after the test body has returned.
    static const u32 id = kEventAnim;
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    // 1/64 is exact in binary floating point, so the carried fractions add up without rounding and
    // the window lengths can be compared exactly.
    ESystem::sFrameTime = 1.0f / 64.0f;
    for (const auto& k : cases) {
        gTrace.clear();
        c->SetAnimSpeedFactor(k.factor);
        // Starts the cursor at zero again even though the second row passes the same id. Without
        // that the second row would end at 250 and not at 125.
        c->SetMainAnim(&id);
        for (u32 f = 0; f < k.frames; ++f)
            c->Update();
        EXPECT_EQ(Windows(Step::MainEvents), k.windows) << "factor " << k.factor;
        EXPECT_EQ(c->events.mainCursor, k.cursor);
        EXPECT_NEAR(c->events.remainder, 0.0f, kEps);
    }
}

// Sixteen frames of 15.625 units make 250 units over an animation 100 units long. Units 0 to 49
// are passed three times and 50 to 99 twice, and the cursor ends at 50. A wrap that skipped or
// repeated units at the seam would show as a wrong count for those units.
TEST_F(KinAnimControllerTest, ALoopingMainAnimationFiresEachEventOncePerPass)
{
    static const u32 id = kLoopAnim;
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(Player(c)->StartTrack(KinAnimController::kTrackBase, kLoopAnim), nullptr);
    ASSERT_NE(Player(c)->GetTrack(KinAnimController::kTrackCurrent), nullptr);
    ESystem::sFrameTime = 1.0f / 64.0f;
    c->SetMainAnim(&id);
    for (u32 f = 0; f < 16; ++f)   // 250 units: two and a half passes of 100
        c->Update();
    // Counts how often each unit of the animation lay inside a fired window. Units outside 0 to 99
    // are ignored, so a window reaching over the end does not index past the vector.
    std::vector<u32> covered(100, 0);
    for (const Traced& t : gTrace) {
        if (t.step != Step::MainEvents)
            continue;
        for (s32 u = t.window.start; u < t.window.start + t.window.length; ++u)
            if (u >= 0 && u < 100)
                ++covered[u];
    }
    for (s32 u = 0; u < 100; ++u)
        EXPECT_EQ(covered[u], u < 50 ? 3u : 2u) << "unit " << u;
    EXPECT_EQ(c->events.mainCursor, 50);
}

// Covers two separate clean-ups in Update. The new-main flag empties the main effect map in one
// frame and is then dropped; the fx-ended flag, with no fx track playing, empties the fx map and
// forgets the fx animation.
TEST_F(KinAnimControllerTest, ANewMainAnimationStopsAndPrunesTheEffectsOnceAndAnEndedFxTrackClearsTheFxState)
{
    static const u32 id = kEventAnim;
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    c->ToggleEffect(3, 0xE1, 0);
    c->SetMainAnim(&id);
    EXPECT_NE(c->flags & KinAnimController::kFlagNewMain, 0u);
    c->Update();
    EXPECT_EQ(c->effects.Count(), 0u);
    EXPECT_EQ(c->flags & KinAnimController::kFlagNewMain, 0u);
    // The same effect is switched on again after the flag has gone. It has to survive the next
    // Update, which proves the clean-up hangs on the flag and not on a main animation being set.
    c->ToggleEffect(3, 0xE1, 0);
    c->Update();
    EXPECT_EQ(c->effects.Count(), 1u) << "stopped once, not every frame";

    // While bit 0x80 is set, ToggleEffect files the effect in fxEffects instead of effects. The
    // bit is taken off again straight after, so later toggles go to the main map.
    c->flags |= 0x80;   // effects started now belong to the fx animation
    c->ToggleEffect(4, 0xE2, 0);
    c->flags &= ~0x80u;
    EXPECT_EQ(c->fxEffects.Count(), 1u);
    c->SetFxAnim(&id);
    c->flags |= KinAnimController::kFlagFxEnded;
    // Put straight into the fx map, after SetFxAnim, so the map surely holds an effect when the
    // Update below has to empty it.
    c->fxEffects.Toggle(c, {5, 0xE3, 0}, 0, false);
    gTrace.clear();
    c->Update();   // no fx track plays
    EXPECT_EQ(c->fxEffects.Count(), 0u);
    EXPECT_EQ(c->fxAnim, nullptr);
    EXPECT_EQ(c->flags & KinAnimController::kFlagFxEnded, 0u);
    EXPECT_TRUE(Windows(Step::FxEvents).empty());

    EAnimTrack* fx = Player(c)->StartTrack(KinAnimController::kTrackFx, kOtherAnim);
    ASSERT_NE(fx, nullptr);
    Player(c)->SetTrackWeight(fx, true, 1.0f);
    c->SetFxAnim(&id);
    // Each frame is again worth 15.625 units, but the fx cursor carries nothing over: two frames
    // give 15 and 15 and a cursor of 30, where the main cursor would have fired 15 and 16 and
    // reached 31.
    ESystem::sFrameTime = 1.0f / 64.0f;
    c->Update();
    c->Update();
    EXPECT_EQ(Windows(Step::FxEvents), (std::vector<s32>{15, 15})) << "the fx cursor drops the fraction";
    EXPECT_EQ(c->events.fxCursor, 30);
}

// Every field that Reset should clear is given a non-default value first, so one it missed would
// fail its own check. The load is begun on the controller's own pendingLoadId, which lets Reset
// find it, take it back and lower the shared count.
TEST_F(KinAnimControllerTest, ResetWithALoadInFlightLogsTheAbortOnceAndKeepsOnlyTheSelectedBit)
{
    static const u32 id = kEventAnim;
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    KinAnimLoads::Begin(kEventAnim, &c->pendingLoadId);
    ASSERT_EQ(KinAnimLoads::Count(), 1u);
    // Bit 0x1 is the selection and has to live through a reset; the other three stand for all the
    // flags that must not.
    c->flags = 0x1 | 0x2 | 0x800 | 0x10000;
    c->SetMainAnim(&id);
    c->events.mainCursor = 40;
    c->events.fxCursor = 9;
    c->facing = 1.0f;
    c->outfit = 3;
    c->gaitBoost = 0.5f;
    c->eventValues.push_back(7);
    c->saved.animateInProgress = 1;
    {
        heaptest::LogCapture log;
        c->Reset();
        c->Reset();             // nothing left in flight: no second line
        EXPECT_EQ(log.Text(), "Async load aborted due to reset: C00A15D1\n");
    }
    EXPECT_EQ(c->pendingLoadId, 0u);
    EXPECT_EQ(KinAnimLoads::Count(), 0u);
    EXPECT_EQ(c->flags, 0x1u);
    EXPECT_EQ(c->mainAnim, nullptr);
    EXPECT_EQ(c->events.mainCursor, 0);
    EXPECT_EQ(c->events.fxCursor, 0);
    EXPECT_EQ(c->facing, 0.0f);
    EXPECT_EQ(c->outfit, 0);
    EXPECT_EQ(c->gaitBoost, 0.0f);
    EXPECT_TRUE(c->eventValues.empty());
    EXPECT_EQ(c->saved.animateInProgress, 0u);
}

// A save made while an animation was running brings its id back as resumeAnimId along with the
// cursor 77 and the fraction 0.5. A save made at rest comes back with all of these at zero,
// although the saving controller held the same 77 and 0.5.
TEST_F(KinAnimControllerTest, ASaveMadeMidAnimateResumesTheSameAnimationAtTheSavedCursor)
{
    const struct {
        u32 midRun;
        u32 resumeId;
        s32 cursor;
    } cases[] = {{1, kEventAnim, 77}, {0, 0, 0}};
    for (const auto& k : cases) {
        KinAnimController from;
        from.saved.animateInProgress = k.midRun;
        from.saved.runningMainAnimId = kEventAnim;
        from.saved.eventsReturned = 2;
        from.events.mainCursor = 77;
        from.events.remainder = 0.5f;
        // Streaming runs twice: a measuring pass finds the size, then the real save writes into a
        // buffer of exactly that size. Both passes, and the load, must get the same second
        // argument, or the layouts might not match.
        Recon measure;
        measure.InitMeasure();
        from.Stream(measure, 97);
        std::vector<u8> bytes(measure.GetPosition());
        Recon save;
        save.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
        from.Stream(save, 97);
        EXPECT_EQ(bytes.size(), 20u) << "no models, no description";

        // Loaded into a fresh controller, so everything checked below came out of the bytes or was
        // set by the load itself.
        KinAnimController to;
        Recon load;
        load.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
        to.Stream(load, 97);
        EXPECT_EQ(load.GetError(), 0);
        EXPECT_EQ(to.saved.resumeAnimId, k.resumeId) << k.midRun;
        EXPECT_EQ(to.saved.resumePending, k.midRun);
        EXPECT_EQ(to.events.mainCursor, k.cursor);
        EXPECT_EQ(to.events.remainder, k.midRun ? 0.5f : 0.0f);
        EXPECT_EQ(to.saved.loadedFromSave, 1u);
    }
}

// The point the selection marker and the balloons are driven to: the head bone of the pose, not a fixed height
// over the person's place; the raised place only while the controller tracks no head bone of its skeleton.
TEST_F(KinAnimControllerTest, TheHeadPointIsTheTrackedHeadOfThePoseAndTheRaisedPlaceWithoutAHeadBone)
{
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    Person* person = persons[0];
    KinDoubleOf(person->GetKin())->ready = true;
    ASSERT_NE(Player(c)->StartTrack(KinAnimController::kTrackBase, kLoopAnim), nullptr);
    *person->GetPosition() = {40, 24};
    c->facing = 0.5f;
    // Update takes the place from the person only after SyncPosition has asked for it, so the
    // position and facing are set first.
    c->SyncPosition();
    c->Update();
    // Fine (40, 24): the body's place in the level's axes, x along the first coordinate, on the floor.
    const f32 stand[3] = {40.0f / 16.0f, 24.0f / 16.0f, 0.0f};

    // Filled with 9s, so a call that returned true without writing the point would fail the
    // comparisons.
    f32 head[3] = {9, 9, 9};
    ASSERT_TRUE(KinHeadPoint(person, head));
    EMatrix4 bone;
    Player(c)->GetBoneMatrix(16, bone);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(head[i], bone.m[12 + i], 1e-5f) << i;
    // Makes sure the posed head really differs from the fallback height. If the two were equal,
    // the checks above would pass whichever way the point was found.
    EXPECT_GT(std::fabs(head[2] - (stand[2] + kKinHeadHeight)), 1e-3f) << "not the raised place";

    // Valid bone indices end at the count minus one, so the count itself is the first index
    // outside the skeleton. The point must then fall back to the person's place raised by
    // kKinHeadHeight: 40 / 16 = 2.5 and 24 / 16 = 1.5.
    c->boneIndex[1] = s32(Player(c)->GetBoneCount());   // past the skeleton: no head bone to track
    ASSERT_TRUE(KinHeadPoint(person, head));
    EXPECT_FLOAT_EQ(head[0], stand[0]);
    EXPECT_FLOAT_EQ(head[1], stand[1]);
    EXPECT_FLOAT_EQ(head[2], stand[2] + kKinHeadHeight);
    EXPECT_FALSE(KinHeadPoint(nullptr, head));
    *person->GetPosition() = {4, 40};
    EXPECT_FALSE(KinHeadPoint(person, head)) << "off the lot";
}

// Walks one Update through its whole output: fine position, instance matrix, both bounding boxes
// and the tracked points. A second and third Update then check what the shadow status bit and a
// pending load hold back.
TEST_F(KinAnimControllerTest, TheInstanceStandsWhereThePersonStandsWithItsBoxesAndTrackedPointsFromThePose)
{
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    Person* person = persons[0];
    KinDoubleOf(person->GetKin())->ready = true;
    ASSERT_NE(Player(c)->StartTrack(KinAnimController::kTrackBase, kLoopAnim), nullptr);
    *person->GetPosition() = {40, 24};
    c->facing = 0.5f;
    c->SyncPosition();
    c->Update();
    EXPECT_EQ(c->positionX, 24.0f) << "the second of the fine pair";
    EXPECT_EQ(c->positionY, 40.0f);
    EXPECT_EQ(c->lastPositionX, 24.0f);
    // The request made by SyncPosition is used up by the Update that places the instance.
    EXPECT_EQ(c->resyncRequested, 0u);

    EMatrix4 placed;
    person->GetKin()->GetMatrix(placed);
    // The expected matrix is a turn about the vertical axis by the facing, with the place in
    // elements 12 and 13. positionY 40 gives 2.5 along x and positionX 24 gives 1.5 along y.
    EMatrix4 expected;
    EMatrix4::SetRotationZ(expected, 0.5f);
    expected.m[12] = 2.5f;
    expected.m[13] = 1.5f;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(placed.m[i], expected.m[i], kEps) << i;

    // The boxes are worked out from the player's own posed sphere, so the test follows the pose
    // and holds no fixed box numbers. The main box and the companion's shadow box come from the
    // same sphere by different rules.
    EBoundSphere sphere{};
    Player(c)->ComputeBoundingSphere(expected, sphere);
    ASSERT_GT(sphere.radius, 0.0f);
    EBoundBox box{}, shadowBox{};
    kinpose::InstanceBounds(sphere, &box);
    kinpose::ShadowBounds(sphere, &shadowBox);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(person->GetKin()->GetBounds()[i], box.v[i], kEps) << i;
        EXPECT_NEAR(person->GetKin()->GetCompanionInstance()->GetBounds()[i], shadowBox.v[i], kEps) << i;
    }

    EMatrix4 bone;
    Player(c)->GetBoneMatrix(53, bone);
    // Bone 53 is the first tracked bone of body kind 0; its translation feeds holdPosition.
    EXPECT_NEAR(c->holdPosition[2], bone.m[14], kEps);
    Player(c)->GetBoneMatrix(2, bone);
    f32 point[3] = {9, 9, 9};
    c->GetTrackedPoint(2, point);
    EXPECT_NEAR(point[0], bone.m[12], kEps);
    EXPECT_NEAR(point[1], bone.m[13], kEps);
    EXPECT_NEAR(point[2], bone.m[14], kEps);
    EXPECT_NEAR(point[0], 2.5f, kEps) << "the body centre stands over the person";
    Player(c)->GetBoneMatrix(16, bone);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(c->GetHeadMatrix().m[i], bone.m[i], kEps);
    // The body direction is flat and has unit length, except that it may be all zero. Callers must
    // therefore allow for a zero vector before dividing by its length.
    const f32 length = std::sqrt(c->bodyDirection[0] * c->bodyDirection[0] + c->bodyDirection[1] * c->bodyDirection[1]);
    EXPECT_EQ(c->bodyDirection[2], 0.0f);
    EXPECT_TRUE(length == 0.0f || std::fabs(length - 1.0f) < kEps);
    // Index 3 gives no point and the caller's array stays as it was. Callers have to fill in a
    // default beforehand.
    f32 untouched[3] = {7, 8, 9};
    c->GetTrackedPoint(3, untouched);
    EXPECT_EQ(untouched[0], 7.0f);
    EXPECT_EQ(untouched[2], 9.0f);

    // Status bit 0x1 leaves the shadow's box alone; a pending load leaves the place as it was.
    gStatus = KinAnimController::kStatusShadowKept;
    // Copied out by value, because GetBounds returns a pointer and the next Update could change
    // the numbers behind it.
    const std::vector<f32> shadowBefore(person->GetKin()->GetCompanionInstance()->GetBounds(),
                                        person->GetKin()->GetCompanionInstance()->GetBounds() + 6);
    *person->GetPosition() = {80, 80};
    c->SyncPosition();
    animtest::SetFrame(101);
    c->Update();
    EXPECT_EQ(c->lastPositionX, 80.0f);
    EXPECT_EQ(std::vector<f32>(person->GetKin()->GetCompanionInstance()->GetBounds(),
                               person->GetKin()->GetCompanionInstance()->GetBounds() + 6),
              shadowBefore);
    // Set by hand without KinAnimLoads::Begin, so the shared count does not rise. The controller's
    // own id alone has to hold the placement back: the last position stays at 80 though the person
    // is now at 16.
    c->pendingLoadId = kEventAnim;
    *person->GetPosition() = {16, 16};
    c->SyncPosition();
    c->Update();
    EXPECT_EQ(c->lastPositionX, 80.0f);
    EXPECT_EQ(c->resyncRequested, 1u) << "kept for the frame without a pending load";
    // Cleared by hand, since no load was ever begun for this id and the tear-down should not find
    // one pending.
    c->pendingLoadId = 0;
}

TEST_F(KinAnimControllerTest, TargetFacingSelectionAndTheSpeedFactor)
{
    // From a target of 0.3, a step to 0.75 (0.45 further) resets walkStartFacing to -10000, while
    // a step to 0.6 (0.3 further) keeps the stored 0.2. The limit lies somewhere between the two.
    const struct {
        f32 next;
        f32 walkStartFacing;
    } cases[] = {{0.75f, -10000.0f}, {0.6f, 0.2f}};
    for (const auto& k : cases) {
        KinAnimController c;
        c.SetTargetFacing(0.3f);
        // Written after the first SetTargetFacing, so only the second call can be what resets it.
        c.walkStartFacing = 0.2f;
        c.SetTargetFacing(k.next);
        EXPECT_EQ(c.walkStartFacing, k.walkStartFacing) << k.next;
        EXPECT_EQ(c.targetFacing, k.next);
    }
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    c->SetSelected(1);
    EXPECT_TRUE(c->IsSelected());
    EXPECT_EQ(Player(c)->GetFlags() & 0x1u, 0x1u);
    EXPECT_EQ(c->carry.selected, 1);
    // The two receivers read the value differently: the controller compares with 1 and the player
    // tests for non-zero. A 2 therefore clears the one bit and leaves the other set.
    c->SetSelected(2);
    EXPECT_FALSE(c->IsSelected()) << "only 1 sets the controller's bit";
    EXPECT_EQ(Player(c)->GetFlags() & 0x1u, 0x1u) << "any non-zero sets the player's";
    c->SetSelected(0);
    EXPECT_EQ(Player(c)->GetFlags() & 0x1u, 0u);
    KinAnimController::SetSelectedOf(persons[0], 1);   // the registry's selection change
    EXPECT_TRUE(c->IsSelected());
    KinAnimController::SetSelectedOf(nullptr, 1);
    KinAnimController::SetSelectedOf(persons[0], 0);
    EXPECT_FALSE(c->IsSelected());
    // Returns the factor that was in force before: first the 1 set by Attach, then the 2 set by
    // this call. The carry controller is given the new factor too.
    EXPECT_EQ(c->SetAnimSpeedFactor(2.0f), 1.0f);
    EXPECT_EQ(c->SetAnimSpeedFactor(0.5f), 2.0f);
    EXPECT_EQ(c->carry.animSpeedFactor, 0.5f);
}

// The destructor writes the saved description back only when the person wears an outfit. The
// source starts with isMale 0 and the saved copy has 1, so the value afterwards tells whether it
// was written back.
TEST_F(KinAnimControllerTest, DestroyingTheControllerOfAPersonInAnOutfitGivesTheEverydayDescriptionBack)
{
    FixedDescription source;
    source.description.isMale = 0;
    KinAnimController* own = Controlled();
    ASSERT_NE(own, nullptr);
    Person* person = persons[0];
    person->GetObjectType()->SetDescriptionSource(&source);
    // Outfit 0 has to run first: outfit 1 leaves the source at 1, and the 0 expected for outfit 0
    // could then no longer hold.
    for (s16 outfit : {0, 1}) {
        person->SetPersonData(8, outfit);
        auto* c = new KinAnimController();
        c->Attach(person);
        c->saved.savedDescription = std::make_unique<KinDescription>(source.description);
        c->saved.savedDescription->isMale = 1;
        delete c;
        EXPECT_EQ(source.description.isMale, u32(outfit)) << "outfit " << outfit;
    }
    person->SetPersonData(8, 0);
    // The source is a local of this test, so the object type must let go of it before the
    // fixture's tear-down runs.
    person->GetObjectType()->SetDescriptionSource(nullptr);
}

TEST_F(KinAnimControllerTest, TheStepsStillToComeRunInTheirOrder)
{
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    KinDoubleOf(persons[0]->GetKin())->ready = true;
    // Returns this controller's steps since the last clear and empties the trace, so each call
    // covers only what ran after the one before.
    auto steps = [&] {
        std::vector<Step> out;
        for (const Traced& t : gTrace)
            if (t.controller == c)
                out.push_back(t.step);
        gTrace.clear();
        return out;
    };
    const std::vector<Step> tail = {Step::CarryOverlay, Step::Posture, Step::MoodOverlay, Step::CarryStateEvent,
                                    Step::EffectVisibility, Step::OutfitCheck, Step::CensorCheck, Step::TrackExists};
    // The walking step is chosen by priority. Walk phase 6 gives the body turn even though
    // walkState is 1; otherwise walkState 1 follows the route; direct control comes only when
    // neither holds and the selected bit is set.
    const struct {
        const char* name;
        s32         walkPhase, walkState;
        u32         flags;
        Step        walking;
    } cases[] = {{"body turn", 6, 1, 1, Step::BodyTurn},
                 {"route", 0, 1, 1, Step::RouteFollow},
                 {"direct control", 0, 0, 1, Step::DirectControl}};
    for (const auto& k : cases) {
        c->walkPhase = k.walkPhase;
        c->walkState = k.walkState;
        c->flags = k.flags;
        gTrace.clear();
        c->Update();
        std::vector<Step> expected = {Step::CarryUpdate, k.walking};
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(steps(), expected) << k.name;
    }
    c->walkPhase = c->walkState = 0;
    c->flags = 0;
    // With the id pending, CarryStateEvent and EffectVisibility drop out, while the outfit, censor
    // and track checks still run. No walking step is expected either, as phase, state and flags
    // were all cleared just above.
    c->pendingLoadId = kEventAnim;
    c->Update();
    EXPECT_EQ(steps(), (std::vector<Step>{Step::CarryUpdate, Step::CarryOverlay, Step::Posture, Step::MoodOverlay,
                                          Step::OutfitCheck, Step::CensorCheck, Step::TrackExists}))
        << "a pending load stops the posture update after the mood overlay";
    c->pendingLoadId = 0;
    c->Reset();
    EXPECT_EQ(steps(), (std::vector<Step>{Step::ReleaseHolds, Step::CarryReset}));
}

TEST_F(KinAnimControllerTest, TheOperationsAPersonWithoutTheCompanionsAnswers)
{
    KinAnimController* c = Controlled();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->WaitForOutfit(), 1) << "no outfit change to wait for";
    EXPECT_FALSE(c->IsRouting());
    c->StartRoute(3.0f);
    EXPECT_TRUE(c->IsRouting());
    EXPECT_EQ(c->walkState, 1);
    EXPECT_EQ(c->StepRoute(), 0) << "a route is not walked yet";
    // The result is inverted from what one might expect: 0 means a route was being walked and has
    // been stopped, 1 means there was nothing to stop.
    EXPECT_EQ(c->StopRoute(), 0) << "it had been walking";
    EXPECT_FALSE(c->IsRouting());
    EXPECT_EQ(c->StopRoute(), 1);
    c->SetRouteByte(2);
    EXPECT_EQ(c->routeByte, 2);
    c->SetIdleStyleApplied(1);
    EXPECT_EQ(c->idleStyleApplied, 1u);
    EXPECT_EQ(c->StartParticleEffect(1, 2), 0) << "persons start no particle effect";
    EXPECT_EQ(c->FindModel(0x1234), -1);
    EXPECT_TRUE(c->CanRoute());
    // Values leave the queue in the order they were added. Once it is empty, PopEventValue returns
    // false and does not touch the output, so only its result tells a new value from an old one.
    c->eventValues = {5, 6};
    u32 value = 0;
    EXPECT_TRUE(c->PopEventValue(&value));
    EXPECT_EQ(value, 5u) << "the oldest first";
    EXPECT_TRUE(c->PopEventValue(&value));
    EXPECT_EQ(value, 6u);
    EXPECT_FALSE(c->PopEventValue(&value));
    EXPECT_EQ(value, 6u) << "nothing queued: the output is left alone";
}

} // namespace kinanimcontroller_test
