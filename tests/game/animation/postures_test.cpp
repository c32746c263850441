// The postures and direct control: the posture of a held or free person, the gesture fade, the single step
// after a run, the walk instead of a run, the turn towards a pushed heading, direct walking speeds, the wall
// trace of a step and the rest animation.
#include "motion_fixture.h"

#include <cmath>

#include "simulator/world/soundcontroller.h"

namespace postures_test {

using namespace motiontest;
using namespace postures;

constexpr f32 kEps = 1e-4f;

TEST(PostureRulesTest, EveryPostureButTheIdlesAndTheHeldLoopFadesAGesture)
{
    // The exempt values are 0, 7, 8 and 9; the other fourteen of the eighteen fade.
    for (s32 p = 0; p <= 17; ++p)
        EXPECT_EQ(FadesGesture(p), p != 0 && p != 7 && p != 8 && p != 9) << p;
}

// What the idle code's handlers and the sound controller were asked.
struct Calls {
    s32 idles = 0, heldLoops = 0, fades = 0, desperate = 0, fidgets = 0;
};
// Global because the handlers are lambdas without captures and cannot reach the fixture; SetUp
// zeroes it for each case.
Calls gCalls;

// Records the owner ids it is asked to silence, so a case can check both who was stopped and how
// often.
class Sounds : public SoundController {
public:
    void StopSoundsOf(s32 owner) override { stopped.push_back(owner); }
    std::vector<s32> stopped;
};

// Adds the rest, step and tired animations to the route fixture and replaces the idle code with
// handlers that only count. The cases can therefore call the posture functions one at a time.
class PostureTest : public RouteWalkTest {
protected:
    static constexpr u32 kRestAnim = 0xB065, kStepEarly = 0xB049, kStepMid = 0xB050, kSkill = 0xB0F0,
                  kTired = 0xB018;
    void SetUp() override
    {
        // The base assigns the whole entry table, so the entries below must be added after it or
        // they would be lost.
        RouteWalkTest::SetUp();
        for (const auto& [entry, id] : std::map<s32, u32>{{kEntryRest, kRestAnim}, {kEntryStepEarly, kStepEarly},
                                                         {kEntryStepMid, kStepMid}, {kEntryTiredWalk, kTired}}) {
            gEntries[entry] = id;
            MakeAnim(id);
        }
        // Has no entry number; the cases start it directly by its id.
        MakeAnim(kSkill);
        gCalls = {};
        SetIdleHandlers({.updateIdle = [](KinAnimController&) { ++gCalls.idles; },
                         .updateHeldLoop = [](KinAnimController&) { ++gCalls.heldLoops; },
                         .fadeGesture = [](KinAnimController&) { ++gCalls.fades; },
                         .releaseDesperateIdle = [](KinAnimController&) { ++gCalls.desperate; },
                         .releaseFidget = [](KinAnimController&) { ++gCalls.fidgets; }});
        gSoundController = &sounds;
    }
    void TearDown() override
    {
        // The sound controller is a member of this fixture, so the global lets go of it before the
        // fixture is destroyed.
        gSoundController = nullptr;
        SetIdleHandlers({});
        RouteWalkTest::TearDown();
    }
    void Select()
    {
        // Both parts are needed for a person to count as standing free: without the selection it
        // is held by its action, and with object data 2 at 1 it gets kFreeIdle.
        c->SetSelected(1);
        person->SetObjectData(2, 0);
    }
    EAnimTrack* Current() { return Player()->GetTrack(KinAnimController::kTrackCurrent); }

    Sounds sounds;
};

TEST_F(PostureTest, APersonHeldByAnActionTakesItsPostureFromTheCurrentTrack)
{
    // Bit 0x10 alone gives the fixed posture, adding 0x20 makes it the held loop, and 0x11 counts
    // as idle. A busy field turns the loop and the empty case into kHeldBusy but leaves the fixed
    // posture as it is.
    const struct {
        const char* name;
        u32         bits;      // low flag bits of the skill track; 0: no track plays
        s16         busy;      // person field 40
        s32         posture;
    } cases[] = {
        {"no animation track", 0, 0, kHeldIdle},   {"not interruptible", 0x10, 0, kHeldFixed},
        {"interruptible", 0x30, 0, kHeldLoop},     {"a loop", 0x11, 0, kHeldIdle},
        {"interruptible, busy", 0x30, 1, kHeldBusy}, {"no track, busy", 0, 1, kHeldBusy},
        {"not interruptible, busy", 0x10, 1, kHeldFixed},
    };
    for (const auto& k : cases) {
        // Clears the last case's track, so that a case with bits 0 really has none.
        Player()->StopAllTracks();
        if (k.bits != 0) {
            EAnimTrack* track = Player()->StartTrack(0x10, kSkill);
            ASSERT_NE(track, nullptr);
            track->mask |= k.bits;
        }
        person->SetPersonData(40, k.busy);
        EXPECT_TRUE(IsHeldByAction(*c)) << "not selected";
        EXPECT_EQ(ChoosePosture(*c), k.posture) << k.name;
    }
}

TEST_F(PostureTest, AFreePersonIsOnTheSurfaceOrUnderDirectControl)
{
    Player()->StopAllTracks();
    Select();
    EXPECT_FALSE(IsHeldByAction(*c));
    EXPECT_EQ(ChoosePosture(*c), kStand);
    c->posture = kDirectRun;
    EXPECT_EQ(ChoosePosture(*c), kDirectRun) << "direct control keeps its posture";
    // Object data 2 outranks the kept posture: the person goes from kDirectRun to kFreeIdle.
    person->SetObjectData(2, 1);
    EXPECT_EQ(ChoosePosture(*c), kFreeIdle);
    person->SetObjectData(2, 0);
    // The person is still selected here, so the busy field alone is enough to make it held.
    person->SetPersonData(40, 1);
    EXPECT_TRUE(IsHeldByAction(*c));
}

TEST_F(PostureTest, TheIdleHandlersRunInTheIdlePosturesAndTheGestureFadesElsewhere)
{
    Player()->StopAllTracks();
    c->Update();
    EXPECT_EQ(c->posture, kHeldIdle);
    EXPECT_EQ(gCalls.idles, 1);
    EXPECT_EQ(gCalls.fades, 0);
    EAnimTrack* track = Player()->StartTrack(0x10, kSkill);
    track->mask |= 0x30;
    c->Update();
    EXPECT_EQ(c->posture, kHeldLoop);
    EXPECT_EQ(gCalls.heldLoops, 1);
    EXPECT_EQ(gCalls.fades, 0);
    // Takes the mask from 0x30 back to 0x10, which turns the held loop into the fixed posture and
    // brings the first fade.
    track->mask &= ~0x20u;
    c->Update();
    EXPECT_EQ(c->posture, kHeldFixed);
    EXPECT_EQ(gCalls.fades, 1);
}

TEST_F(PostureTest, ReleasingTheStickFromARunPlaysOneSingleStepThenStands)
{
    // Where the run stands in its cycle picks the step: 0.3 and 0.74 take the middle step, while
    // 0.1 and 0.8 take the early one.
    const struct {
        f32 fraction;
        u32 step;
    } cases[] = {{0.3f, kStepMid}, {0.8f, kStepEarly}, {0.1f, kStepEarly}, {0.74f, kStepMid}};
    for (const auto& k : cases) {
        Player()->StopAllTracks();
        Select();
        EAnimTrack* run = Player()->StartTrack(kTrackWalk, kRunAnim);
        ASSERT_NE(run, nullptr);
        Player()->SetTrackFraction(run, true, k.fraction);
        c->posture = kDirectRun;
        c->requestedPosture = kStand;
        // Left set as if by an earlier step. Entering the single step has to clear it, or the new
        // step would look already started.
        c->flags |= kFlagStepStarted;
        DirectControl(*c);
        EXPECT_EQ(c->posture, kSingleStep);
        EXPECT_EQ(c->flags & kFlagStepStarted, 0u);
        SingleStep(*c);
        EXPECT_EQ(Player()->GetTrackAnimId(KinAnimController::kTrackCurrent), k.step) << k.fraction;
        EXPECT_EQ(c->mainRecord, k.step);
        EXPECT_NE(c->flags & kFlagStepStarted, 0u);
        DirectControl(*c);
        EXPECT_EQ(c->posture, kSingleStep) << "until the step ends";
        // The step must finish first; until then DirectControl keeps the posture, although
        // standing has been requested.
        RunToTheEnd();
        DirectControl(*c);
        EXPECT_EQ(c->posture, kStand);
    }
}

TEST_F(PostureTest, ARunRequestWithADesperateEnergyMotiveWalks)
{
    Select();
    c->posture = kStand;
    c->requestedPosture = kDirectRun;
    person->SetMotive(kMotiveEnergy, -80.0f);
    DirectControl(*c);
    EXPECT_EQ(c->posture, kDirectWalk);
    EXPECT_NE(c->flags & kFlagHoldA, 0u);
    EXPECT_EQ(c->motiveWalk, kMotiveEnergy);
    // The request is still for a run, so lifting the motive is enough for the next control call to
    // change from the walk to the run.
    person->SetMotive(kMotiveEnergy, 0.0f);
    DirectControl(*c);
    EXPECT_EQ(c->posture, kDirectRun);
}

TEST_F(PostureTest, APushedHeadingTurnsInPlaceFirstStoppingTheQueuedSounds)
{
    Select();
    c->posture = kStand;
    c->facing = 0.0f;
    c->requestedPosture = kDirectWalk;
    c->SetTargetFacing(1.0f);
    DirectControl(*c);
    EXPECT_EQ(c->posture, kTurning);
    // The turn is 3π radians a second at 60 frames a second, about 0.1571 a frame.
    EXPECT_NEAR(c->facing, 3.0f * kPi / 60.0f, kEps);
    EXPECT_NEAR(c->facing, 0.1571f, kEps);
    ASSERT_EQ(sounds.stopped.size(), 1u);
    EXPECT_EQ(sounds.stopped[0], person->GetObjectId());
    EXPECT_FLOAT_EQ(c->walkStartFacing, 0.0f);
    // A turn of 1 radian takes seven steps of 0.1571. Seven full steps would reach 1.0996, so the
    // last is cut short to land on 1 exactly. The limit of ten only guards against an endless
    // loop.
    for (int i = 0; i < 10 && c->posture == kTurning; ++i)
        DirectControl(*c);
    EXPECT_EQ(c->posture, kDirectWalk);
    EXPECT_FLOAT_EQ(c->facing, 1.0f);
    EXPECT_FLOAT_EQ(c->targetFacing, kinpose::kNoFacing);
    EXPECT_EQ(person->GetObjectData(1), DirectionOfFacing(1.0f));
    // The later turning calls stop no more sounds.
    EXPECT_EQ(sounds.stopped.size(), 1u) << "only from standing";
}

TEST_F(PostureTest, DirectWalkingSpeedsAndTheirTrackSpeeds)
{
    const struct {
        s32 posture;
        f32 boost;
        f32 perSecond;
        f32 trackSpeed;
    } cases[] = {{kDirectWalk, 0.4f, 28.8f, 1.4516f}, {kDirectRun, 0.2f, 79.376f, 1.2219f}};
    for (const auto& k : cases) {
        Player()->StopAllTracks();
        person->PlaceAt(FinePoint{40, 40}, 1, nullptr, WorldObjectImpl::kNoSlot);
        // The controller keeps a position of its own, so it is set to match where the person was
        // placed.
        c->positionY = c->positionX = 40.0f;
        c->facing = 0.0f;
        c->posture = k.posture;
        c->gaitBoost = k.boost;
        c->previousGait = k.posture == kDirectWalk ? kGaitSlow : kGaitFast;
        DirectWalk(*c);
        // One call moves a sixtieth of the speed per second: 28.8 gives 0.48 and 79.376 gives
        // about 1.323. Facing 0 moves along positionX and leaves positionY alone.
        EXPECT_NEAR(c->positionX - 40.0f, k.perSecond / 60.0f, 1e-3f) << k.posture;
        EXPECT_NEAR(c->positionY, 40.0f, 1e-4f);
        EXPECT_NEAR(Current()->speed, k.trackSpeed, 1e-4f) << k.posture;
    }
}

TEST_F(PostureTest, AStepTowardsAWallStopsClearOfIt)
{
    // A wall on the far edge (4) of tile (5, 5): world y = 6, reached by the second fine coordinate.
    rooms.SetTileWalls(TileLocation(5, 5, 1), roomtest::Walls(0, 0, 1, 0));
    // Fine coordinates run 16 to a tile, so the step starts at 5.5 tiles and the wall stands at
    // 96. The target of 100 lies beyond it, and the step ends kWallClearance tiles short of 96.
    const Vec2 from{88.0f, 88.0f}, to{88.0f, 100.0f};
    const Vec2 end = TraceStep(from, to, false);
    EXPECT_NEAR(end.y, (6.0f - kWallClearance) * 16.0f, 0.1f);
    EXPECT_NEAR(end.x, 88.0f, 0.05f);
    const Vec2 free = TraceStep(from, Vec2{88.0f, 92.0f}, false);
    EXPECT_FLOAT_EQ(free.y, 92.0f) << "clear of the wall: the whole step";
}

TEST_F(PostureTest, TheRestPlaysOnceFromTheStartThenStandsReleasingItsHolds)
{
    Select();
    person->SetMotive(kMotiveEnergy, -80.0f);
    // Starting the walk with energy at -80 takes hold A, so there is a hold for the end of the
    // rest to release.
    c->posture = kTurning;
    ChangePosture(*c, kDirectWalk);
    ASSERT_NE(c->flags & kFlagHoldA, 0u);
    c->posture = kRest;
    c->requestedPosture = kRest;
    Rest(*c);
    EXPECT_EQ(Player()->GetTrackAnimId(KinAnimController::kTrackCurrent), kRestAnim);
    EXPECT_NE(Current()->playback.endMode, 0) << "plays once";
    EXPECT_FLOAT_EQ(Current()->time, 0.0f);
    EXPECT_NE(c->flags & kFlagRestStarted, 0u);
    DirectControl(*c);
    EXPECT_EQ(c->posture, kRest) << "while it plays";
    // Only the end of the animation lets the posture go on to standing. The idle and fidget
    // releases are counted once each over the whole rest.
    RunToTheEnd();
    DirectControl(*c);
    EXPECT_EQ(c->posture, kStand);
    EXPECT_EQ(c->requestedPosture, kStand);
    EXPECT_EQ(c->flags & (kFlagRestStarted | kFlagHoldA), 0u);
    EXPECT_EQ(gCalls.desperate, 1);
    EXPECT_EQ(gCalls.fidgets, 1);
}

TEST_F(PostureTest, ARestNotYetLoadedIsAskedForAndStartedLater)
{
    // The entry names an id for which no animation was made, so Rest can only ask for it and
    // remember the id.
    gEntries[kEntryRest] = 0xB0FF;   // not resident
    c->posture = kRest;
    Rest(*c);
    EXPECT_NE(c->flags & kFlagRestLoading, 0u);
    EXPECT_EQ(c->restAnim, 0xB0FFu);
    EXPECT_EQ(c->flags & kFlagRestStarted, 0u);
    c->Reset();
    EXPECT_EQ(c->restAnim, 0u) << "the request goes with a reset";
}

} // namespace postures_test
