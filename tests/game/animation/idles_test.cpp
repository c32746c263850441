// A person's idles and overlays through its animation controller: the desperate motive, the idle loops and
// their fidget, the gestures, the mood pose, idle style 3, the carry overlay with the held object's model and
// hold pose, and the release of what the controller prepared.
#include "animation_fixture.h"

#include <map>

#include "animation/idles.h"
#include "animation/postures.h"
#include "description/kindescription.h"
#include "foundation/random.h"
#include "heap_test_support.h"
#include "kin/kin.h"
#include "kin/kinanimpose.h"
#include "simulator/objectdata/objecttype.h"
#include "balloons/slotobjects.h"
#include "../support/shown_presentation.h"

namespace idles_test {

using namespace animationtest;

// The person's animation table of the cases: entry n names animation 0xE000 + n.
constexpr u32 EntryAnim(s32 entry) { return 0xE000u + u32(entry); }
// Entries outside 1 to 99 give 0, which the idle code takes as no animation. Entry 61 gives
// 0xE03D.
u32 Lookup(const Person*, s32 entry) { return entry > 0 && entry < 100 ? EntryAnim(entry) : 0u; }

// A seed after which the game's generator's first draw satisfies the test.
template <class Test> u32 SeedWhere(Test test)
{
    // Seeds are tried from 1 upwards, so one test condition yields the same seed on each run.
    for (u32 seed = 1; seed < 100000; ++seed) {
        Random::SetSeed(seed);
        if (test(Random::Next())) {
            // The check used up the first draw, so the seed is set again and the next caller of
            // the generator gets that same draw. Code that draws between this call and the one
            // being tested would take it instead.
            Random::SetSeed(seed);
            return seed;
        }
    }
    // ADD_FAILURE does not leave the function: the test goes on with the generator at the last
    // seed tried, one draw in.
    ADD_FAILURE() << "no seed draws as asked";
    return 0;
}

// Stands in for the description of the person's type. It owns the description it hands out, so the
// pointer is good only as long as this object lives.
class MaleSource : public DescriptionSource {
public:
    KinDescription* GetDescription() override { return &description; }
    KinDescription  description{};
};

// Drives the idle code for the first person of the fixture. A case sets motives, hands and
// resident animations, then either calls an idles function directly or lets Frame run the whole
// controller. RunOut ends the playing tracks without letting the controller react, so the two are
// mostly used as a pair.
class IdlesTest : public PersonAnimationTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since persons is read just below; TearDown undoes the steps
        // before handing back to the base.
        PersonAnimationTest::SetUp();
        idles::SetEntryLookup(&Lookup);
        person = persons[0];
        gWorldGlobals = &running;
    }
    void TearDown() override
    {
        // The global points at a member of this fixture, so it is set back before the fixture is
        // destroyed.
        gWorldGlobals = globals;
        // The source a case sets is a local of its body, so the type's pointer to it is cleared
        // after every case, whether or not one was set.
        if (ObjectType* type = person->GetObjectType())
            type->SetDescriptionSource(nullptr);
        idles::SetEntryLookup(nullptr);
        PersonAnimationTest::TearDown();
    }

    // Writes through the motive pointer, so the value arrives unclamped by this helper. The cases
    // use motives 0 to 15.
    void SetMotive(u32 motive, f32 value) { *person->GetMotivePtr(motive) = value; }
    // Takes entry numbers, not animation ids. An entry left out here is still named by Lookup but
    // has no animation loaded, which is how the cases reach the loading paths.
    void Resident(std::initializer_list<s32> entries)
    {
        for (s32 entry : entries)
            MakeAnim(EntryAnim(entry));
    }
    // The base track plays the plain idle, the player's current track.
    void PlayBaseIdle()
    {
        // The ASSERT below returns from this helper only; a calling test carries on after a
        // failure.
        Resident({idles::kEntryIdle});
        ASSERT_NE(Player()->StartTrack(idles::kTrackBase, EntryAnim(idles::kEntryIdle)), nullptr);
    }
    // An object of the type category held in the person's carry slot.
    WorldObjectImpl* Hold(s16 id, s16 category)
    {
        // Each category gets a type id of its own, so category 36 becomes type 0x724. The object
        // id must be new on each call, because earlier objects stay on the lot after LetGo.
        objmtest::TypeSpec spec{.typeId = u32(0x700 + category)};
        std::vector<u8> record = spec.Record();
        // The word is stored high byte first: category 20 is written as 0x00, 0x14.
        record[10] = u8(u16(category) >> 8);                // definition word 5: the type category
        record[11] = u8(category);
        // The bytes sit in a separately allocated vector, so the address given to AddType stays
        // the same while records grows.
        records.push_back(std::make_unique<std::vector<u8>>(record));
        database.AddType(records.back()->data(), "type", "file", nullptr, 1, nullptr);
        RecordingObject* object = PlaceGeneric(id, spec.typeId);
        EXPECT_NE(object, nullptr);
        // Only the slot is written. The controller learns of the object at its next update, not
        // here.
        person->GetContainerSlot(0)->occupant = id;
        return object;
    }
    // Empties the hand and nothing more: the model, the flags and the carry track change only when
    // the carry code runs next.
    void LetGo() { person->GetContainerSlot(0)->occupant = 0; }
    void Frame()
    {
        // The frame count moves on before the update, so each call is a new frame to the
        // controller.
        animtest::SetFrame(EFrameClock::sFrameCount + 1);
        c->Update();
    }
    EAnimTrack* Track(u32 mask) { return Player()->GetTrack(mask); }
    // One frame of 5 s: every track runs past its end.
    void RunOut()
    {
        // Only the player is advanced, not the controller. The tracks are left finished and no
        // next idle is chosen until Frame is called. The position and rotation the player writes
        // are thrown away.
        animtest::SetFrame(EFrameClock::sFrameCount + 1, 5.0f);
        EVector3 position{}, rotation{};
        Player()->Update(&position, &rotation, EVector3{1.0f, 1.0f, 1.0f});
        // Sets the same frame again without the 5 s, so that the long step does not carry over
        // into the next update.
        animtest::SetFrame(EFrameClock::sFrameCount);
    }

    Person*        person = nullptr;
    RunningGlobals running;
};

// ---- The desperate motive ----------------------------------------------------------------------------------

TEST_F(IdlesTest, TheLowestMotiveBelowMinusSeventyFiveIsDesperateUnlessTheHandsHoldASpecialObject)
{
    // The limit is strict: -75 is not desperate, -75.01 is. The lowest value wins, so 7 at -95
    // beats 5 and 9 at -90, and on the tie at -80 motive 5 is taken before 9. Category 36 in the
    // hand suppresses the result, category 20 does not.
    const struct {
        std::map<u32, f32> motives;
        s16 held;              // category of the held object, 0 none
        u8  desperate;
        s32 entry;
    } cases[] = {
        {{{15, -76.0f}}, 0, 15, 61},
        {{{15, -75.0f}}, 0, 0, 0},
        {{{15, -75.01f}}, 0, 15, 61},
        {{{5, -80.0f}, {9, -80.0f}}, 0, 5, 60},
        {{{5, -90.0f}, {9, -90.0f}, {7, -95.0f}}, 0, 7, 62},
        {{{8, -99.0f}}, 0, 8, 63},
        {{{9, -99.0f}}, 0, 9, 58},
        {{{14, -99.0f}}, 0, 14, 64},
        {{{3, -99.0f}, {11, -99.0f}}, 0, 0, 0},   // the mood and the sleep state are not compared
        {{{15, -90.0f}}, 36, 0, 0},
        {{{15, -90.0f}}, 20, 15, 61},
    };
    // Counts up across the cases, since each held object is placed on the lot under its own id.
    s16 id = 10;
    for (const auto& k : cases) {
        // Motives outlast a case. Without this, motive 8 at -99 would still be there to tie with
        // motive 9 in the case after it.
        for (u32 m = 0; m < 16; ++m)
            SetMotive(m, 0.0f);
        for (const auto& [motive, value] : k.motives)
            SetMotive(motive, value);
        LetGo();
        if (k.held != 0)
            Hold(id++, k.held);
        EXPECT_EQ(idles::DesperateMotive(*c), k.desperate) << int(k.desperate) << " held " << k.held;
        // With no desperate motive there is no entry to look up, and the 0 in the table is only a
        // filler.
        if (k.desperate != 0) {
            EXPECT_EQ(idles::DesperateEntry(k.desperate), k.entry);
        }
    }
    // Motive 3 has no desperate idle of its own and falls back to the general entry.
    EXPECT_EQ(idles::DesperateEntry(3), idles::kEntryDesperate);
    SetMotive(15, -90.0f);
    LetGo();
    // Motive 15 at -90 with empty hands would be reported; the ready flag alone turns the answer
    // to 0.
    c->flags |= idles::kFlagDesperateReady;
    EXPECT_EQ(idles::DesperateMotive(*c), 0) << "a prepared desperate idle is ready";
}

TEST_F(IdlesTest, ADesperatePersonsIdleLoopPlaysItsDesperateIdle)
{
    SetMotive(5, -90.0f);
    // Entry 60 is loaded beforehand, so the choice can return it at once instead of asking for it
    // and playing the plain idle.
    Resident({60});
    PlayBaseIdle();
    EXPECT_EQ(idles::ChooseIdleEntry(*c), 60);
    EXPECT_EQ(c->desperateMotive, 5);
    // The base loop has to end first, because the controller picks the next idle only when the
    // current one is finished.
    RunOut();
    Frame();
    EXPECT_EQ(Player()->GetTrackAnimId(idles::kTrackBase), EntryAnim(60));
    EXPECT_NE(c->flags & idles::kFlagDesperateReady, 0u);
}

// ---- Idle loops and the fidget -----------------------------------------------------------------------------

TEST_F(IdlesTest, FourIdleLoopsAreCountedThenTheFidgetIsDrawnAndPlayedOnceLoaded)
{
    // r is the remainder by three of the draw's low byte. With empty hands the fidget is 67 + r,
    // so r = 2 gives 69; with an object held, r = 0 gives 68 instead of 67. The person is male in
    // all four cases, and only the hands differ.
    const struct {
        u32  r;
        bool carryingMale;
        s32  fidget;
    } cases[] = {{0, true, 68}, {2, false, 69}, {0, false, 67}, {1, false, 68}};
    MaleSource male;
    male.description.isMale = 1;
    person->GetObjectType()->SetDescriptionSource(&male);
    PlayBaseIdle();
    s16 id = 20;
    for (const auto& k : cases) {
        // Each case ends with the count at 1, yet the next expects its first call to give 1 again,
        // so this relies on the release clearing the count along with the key.
        idles::ReleaseFidget(*c);
        LetGo();
        if (k.carryingMale)
            Hold(id++, 20);
        // The first four choices only count. The draw belongs to the fifth, which is why the seed
        // is set after this loop.
        for (s32 loop = 1; loop <= 4; ++loop) {
            EXPECT_EQ(idles::ChooseIdleEntry(*c), idles::kEntryIdle);
            EXPECT_EQ(c->idleLoops, loop);
            EXPECT_EQ(c->fidgetKey, 0);
        }
        SeedWhere([&](u32 draw) { return (draw & 0xFF) % 3 == k.r; });
        // The fifth choice draws the fidget and records its key, but still answers with the plain
        // idle.
        EXPECT_EQ(idles::ChooseIdleEntry(*c), idles::kEntryIdle) << "r " << k.r;
        EXPECT_EQ(c->fidgetKey, k.fidget) << "r " << k.r;
        EXPECT_EQ(c->idleLoops, 5);
        // Not resident yet: asked for, and the plain idle goes on (the last case's is resident already).
        const bool resident = &k == &cases[3];
        // The last case asks for 68, which the first case already made resident, so no loading
        // flag is raised.
        EXPECT_EQ(c->flags & idles::kFlagFidgetLoading, resident ? 0u : idles::kFlagFidgetLoading);
        if (!resident) {
            // While the fidget is loading, the choices keep counting: 5 becomes 6.
            EXPECT_EQ(idles::ChooseIdleEntry(*c), idles::kEntryIdle);
            EXPECT_EQ(c->idleLoops, 6);
            Resident({k.fidget});
        }
        // The fidget is handed out once. Its key and the count are cleared with it, and the
        // loading flag gives way to the ready flag.
        EXPECT_EQ(idles::ChooseIdleEntry(*c), k.fidget);
        EXPECT_EQ(c->idleLoops, 0);
        EXPECT_EQ(c->fidgetKey, 0);
        EXPECT_EQ(c->flags & idles::kFlagFidgetLoading, 0u);
        EXPECT_NE(c->flags & idles::kFlagFidgetReady, 0u);
        EXPECT_EQ(idles::ChooseIdleEntry(*c), idles::kEntryIdle) << "the count restarts";
        EXPECT_EQ(c->idleLoops, 1);
    }
}

TEST_F(IdlesTest, AnActionsAnimationIsNoIdleLoopAndLetsThePreparedFidgetGo)
{
    PlayBaseIdle();
    // Stands for four loops already counted, so the next choice makes the draw; a remainder of 1
    // gives entry 68.
    c->idleLoops = 4;
    SeedWhere([](u32 draw) { return (draw & 0xFF) % 3 == 1; });
    idles::ChooseIdleEntry(*c);
    ASSERT_EQ(c->fidgetKey, 68);
    // The wave is now the current track in place of the base idle, so the next choice no longer
    // counts as an idle loop.
    ASSERT_NE(Player()->StartTrack(animate::kTrackMain, kWave), nullptr);
    EXPECT_EQ(idles::ChooseIdleEntry(*c), idles::kEntryIdle);
    EXPECT_EQ(c->fidgetKey, 0);
    EXPECT_EQ(c->idleLoops, 0);
    EXPECT_EQ(c->flags & idles::kFlagFidgetLoading, 0u);
}

TEST_F(IdlesTest, EachFinishedIdleLoopOfTheBaseTrackStartsTheNextIdleAndResetReleasesTheFidget)
{
    PlayBaseIdle();
    // The loop has not ended, so this frame settles the posture but leaves the count at 0.
    Frame();
    EXPECT_EQ(c->posture, 0);
    EXPECT_EQ(c->idleLoops, 0) << "a loop still playing chooses nothing";
    for (s32 loop = 1; loop <= 4; ++loop) {
        // RunOut finishes the loop and Frame lets the controller see it. Each pair therefore
        // counts exactly one loop.
        RunOut();
        Frame();
        EXPECT_EQ(c->idleLoops, loop);
        EXPECT_EQ(Player()->GetTrackAnimId(idles::kTrackBase), EntryAnim(idles::kEntryIdle));
        EXPECT_FALSE(Player()->IsTrackFinished(idles::kTrackBase)) << "the new loop starts afresh";
    }
    // The seed must be in place before the fifth frame, which makes the draw: a remainder of 2
    // gives entry 69.
    SeedWhere([](u32 draw) { return (draw & 0xFF) % 3 == 2; });
    RunOut();
    Frame();
    EXPECT_EQ(c->fidgetKey, 69);
    c->Reset();
    EXPECT_EQ(c->fidgetKey, 0);
    EXPECT_EQ(c->flags & (idles::kFlagFidgetLoading | idles::kFlagDesperateLoading), 0u);
}

TEST_F(IdlesTest, AMissingEntryStartsNoIdle)
{
    // From here no entry has an animation. PlayBaseIdle still works, as it takes its id from
    // EntryAnim and not from the lookup.
    idles::SetEntryLookup([](const Person*, s32) { return 0u; });
    PlayBaseIdle();
    RunOut();
    Frame();
    // The finished idle stays on the base track, since there is nothing to replace it with.
    EXPECT_EQ(Player()->GetTrackAnimId(idles::kTrackBase), EntryAnim(idles::kEntryIdle));
    EXPECT_EQ(c->StartIdle(), 0);
}

// ---- Idle style 3 ------------------------------------------------------------------------------------------

TEST_F(IdlesTest, IdleStyleThreePlaysNormalIdlesForThreeSecondsThenEntrySixtySixOnce)
{
    // Person data 0 is where the controller gets its idle style from, as the idleStyle check at
    // the end shows.
    person->SetPersonData(0, 3);
    Resident({idles::kEntryStyle3Late});
    PlayBaseIdle();
    s32 lateStarts = 0;
    EAnimTrack* late = nullptr;
    // The run has to be long enough to carry idleTimer past kStyle3Seconds; the last check makes
    // sure that it did.
    for (s32 frame = 0; frame < 240; ++frame) {
        Frame();
        const bool before = c->idleTimer <= idles::kStyle3Seconds;
        const u32 playing = Player()->GetTrackAnimId(idles::kTrackBase);
        // Up to and including the limit, only the plain idle may play. After it, a start is
        // counted when entry 66 plays on a track object other than the one last seen.
        if (before) {
            EXPECT_EQ(playing, EntryAnim(idles::kEntryIdle)) << "frame " << frame;
        } else if (playing == EntryAnim(idles::kEntryStyle3Late) && Track(idles::kTrackBase) != late) {
            late = Track(idles::kTrackBase);
            ++lateStarts;
        }
    }
    EXPECT_EQ(c->idleStyle, 3);
    EXPECT_EQ(lateStarts, 1);
    EXPECT_GT(c->idleTimer, idles::kStyle3Seconds);
}

// ---- Gestures ----------------------------------------------------------------------------------------------

TEST_F(IdlesTest, AGestureDrawPicksItsEntryByTheThresholds)
{
    // Empty hands split 0 to 99 into five bands, starting at 0, 21, 41, 61 and 81. When carrying,
    // entry 24 drops out and the later entries move down a band, so 45 gives 25 with empty hands
    // but 71 when carrying.
    const struct {
        u32  r;
        bool carrying;
        s32  entry;
    } cases[] = {
        {45, false, 25}, {45, true, 71}, {0, false, 19}, {20, false, 19}, {21, false, 24}, {40, false, 24},
        {41, false, 25}, {60, false, 25}, {61, false, 71}, {80, false, 71}, {81, false, 72}, {99, false, 72},
        {20, true, 19}, {21, true, 25}, {40, true, 25}, {41, true, 71}, {61, true, 72}, {79, true, 72},
    };
    for (const auto& k : cases)
        EXPECT_EQ(idles::GestureEntry(k.r, k.carrying), k.entry) << k.r << " " << k.carrying;
    // The range fits the bands: when carrying, a draw is at most 79, the last value in the table
    // that gives 72.
    EXPECT_EQ(idles::GestureRange(false), 100u);
    EXPECT_EQ(idles::GestureRange(true), 80u);
}

TEST_F(IdlesTest, AGestureBlendsInOnTheUpperBodyAndFadesOut)
{
    // The seed only settles that a gesture starts. Which one follows is left open, so each
    // possible entry has to be resident.
    Resident({19, 24, 25, 71, 72});
    SeedWhere([](u32 draw) { return draw % 100 < 50; });
    idles::MaybeStartGesture(*c);
    ASSERT_NE(c->flags & idles::kFlagGesture, 0u);
    EAnimTrack* gesture = Track(idles::kTrackGesture);
    ASSERT_NE(gesture, nullptr);
    ASSERT_TRUE(gesture->IsActive());
    EXPECT_FLOAT_EQ(gesture->weight, idles::kGestureStartWeight);
    EXPECT_FLOAT_EQ(gesture->targetWeight, 1.0f);
    EXPECT_FLOAT_EQ(gesture->blendDuration, idles::kGestureBlendIn);
    EXPECT_EQ(gesture->boneWeights, kinpose::gBoneMasks.upperBody);
    const u32 playing = gesture->animId;
    EXPECT_TRUE(playing >= EntryAnim(19) && playing <= EntryAnim(72));
    idles::MaybeStartGesture(*c);
    EXPECT_EQ(Track(idles::kTrackGesture)->animId, playing) << "one gesture at a time";
    // The flag goes at once, but the track lives on to blend down, so its pointer is still read
    // below.
    idles::FadeGesture(*c);
    EXPECT_EQ(c->flags & idles::kFlagGesture, 0u);
    EXPECT_FLOAT_EQ(gesture->targetWeight, 0.0f);
    EXPECT_FLOAT_EQ(gesture->blendDuration, idles::kGestureBlendOut);
}

TEST_F(IdlesTest, NoGestureWhileSuppressedDesperateOrOnALosingDraw)
{
    Resident({19, 24, 25, 71, 72});
    // The winning seed is kept and used for both of the first two checks, so that only the flag or
    // the motive can be what stops the gesture.
    const u32 winning = SeedWhere([](u32 draw) { return draw % 100 < 50; });
    c->flags |= idles::kFlagGesturesOff;
    idles::MaybeStartGesture(*c);
    EXPECT_EQ(c->flags & idles::kFlagGesture, 0u);
    c->flags &= ~idles::kFlagGesturesOff;
    SetMotive(15, -80.0f);
    Random::SetSeed(winning);
    idles::MaybeStartGesture(*c);
    EXPECT_EQ(c->flags & idles::kFlagGesture, 0u);
    // The motive is put back first; otherwise it would stop the gesture by itself and the losing
    // draw would prove nothing.
    SetMotive(15, 0.0f);
    SeedWhere([](u32 draw) { return draw % 100 >= 50; });
    idles::MaybeStartGesture(*c);
    EXPECT_EQ(c->flags & idles::kFlagGesture, 0u);
    EXPECT_FALSE(Player()->IsTrackActive(idles::kTrackGesture));
}

// ---- The mood pose -----------------------------------------------------------------------------------------

TEST_F(IdlesTest, TheMoodPoseAndItsWeightFollowTheMood)
{
    // The weight is the size of the mood over 100, held to at most 1: -60 gives 0.6 and 150 gives
    // 1. The sign picks the pose, and zero counts as good.
    const struct {
        f32 mood;
        u32 pose;
        f32 weight;
    } cases[] = {
        {20.0f, idles::kGoodMoodPose, 0.2f}, {-60.0f, idles::kBadMoodPose, 0.6f},
        {50.0f, idles::kGoodMoodPose, 0.5f}, {-100.0f, idles::kBadMoodPose, 1.0f},
        {0.0f, idles::kGoodMoodPose, 0.0f},  {150.0f, idles::kGoodMoodPose, 1.0f},
    };
    for (const auto& k : cases) {
        u32 pose = 0;
        // No mood gives a weight of -1, so an output that was never written fails the check.
        f32 weight = -1.0f;
        idles::MoodPose(k.mood, &pose, &weight);
        EXPECT_EQ(pose, k.pose) << k.mood;
        EXPECT_NEAR(weight, k.weight, 1e-6f) << k.mood;
    }
}

TEST_F(IdlesTest, TheMoodTrackHoldsTheFrozenPoseWeightedAndSwitchesOnceAcrossZero)
{
    // These are animation ids, not entries, so they are made directly. Both exist before the first
    // frame so that the later switch need not wait for loading.
    MakeAnim(idles::kGoodMoodPose);
    MakeAnim(idles::kBadMoodPose);
    SetMotive(3, 20.0f);
    Frame();
    EAnimTrack* mood = Track(idles::kTrackMood);
    ASSERT_NE(mood, nullptr);
    EXPECT_EQ(mood->animId, idles::kGoodMoodPose);
    EXPECT_NEAR(mood->weight, 0.2f, 1e-6f);
    // Time and speed both stay 0: the track holds a single pose, and only its weight follows the
    // mood.
    EXPECT_FLOAT_EQ(mood->time, 0.0f);
    EXPECT_FLOAT_EQ(mood->speed, 0.0f);
    EXPECT_EQ(mood->boneWeights, kinpose::gBoneMasks.mood);
    SetMotive(3, 10.0f);
    Frame();
    EXPECT_NEAR(Track(idles::kTrackMood)->weight, 0.1f, 1e-6f);

    // Capture begins after the first pose has started, so the count below sees only the change
    // from good to bad.
    heaptest::LogCapture log;
    SetMotive(3, -60.0f);
    // Three frames at the same mood: restarting the track on each of them would log three switches
    // instead of one.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(c->moodAnimId, idles::kBadMoodPose);
    EXPECT_EQ(Track(idles::kTrackMood)->animId, idles::kBadMoodPose);
    EXPECT_NEAR(Track(idles::kTrackMood)->weight, 0.6f, 1e-6f);
    size_t switches = 0;
    for (size_t at = log.Text().find("Setting animation: mood track"); at != std::string::npos;
         at = log.Text().find("Setting animation: mood track", at + 1))
        ++switches;
    EXPECT_EQ(switches, 1u);
}

// ---- The carry overlay -------------------------------------------------------------------------------------

TEST_F(IdlesTest, HoldingAnObjectPlaysTheCarryPoseAndHidesItsModelUntilItIsLetGo)
{
    Resident({idles::kEntryCarry});
    WorldObjectImpl* cup = Hold(30, 20);
    // The model and its presentation are locals, while the cup belongs to the lot.
    IKinInstance model(cup);
    ShownPresentation shown(&model);
    cup->SetPresentation(&shown);
    Frame();
    EAnimTrack* carry = Track(idles::kTrackCarry);
    ASSERT_NE(carry, nullptr);
    EXPECT_EQ(carry->animId, EntryAnim(idles::kEntryCarry));
    EXPECT_FLOAT_EQ(carry->weight, 1.0f);
    EXPECT_FLOAT_EQ(carry->targetWeight, 1.0f);
    EXPECT_EQ(carry->boneWeights, kinpose::gBoneMasks.carry);
    EXPECT_NE(c->flags & idles::kFlagCarryOverlay, 0u);
    EXPECT_EQ(c->heldObjectId, 30);
    EXPECT_NE(model.flags & EKin::kHiddenFlag, 0u);
    // A second frame with the cup still held, to show that the hidden flag is kept and not
    // toggled.
    Frame();
    EXPECT_NE(model.flags & EKin::kHiddenFlag, 0u) << "hidden while held";

    LetGo();
    // This frame notices the empty hand: it shows the model again and starts the carry track
    // blending out, leaving the track itself in place.
    Frame();
    EXPECT_EQ(model.flags & EKin::kHiddenFlag, 0u);
    EXPECT_EQ(c->heldObjectId, 0);
    EXPECT_EQ(c->flags & idles::kFlagCarryOverlay, 0u);
    EXPECT_FLOAT_EQ(carry->targetWeight, 0.0f);
    EXPECT_FLOAT_EQ(carry->blendDuration, idles::kCarryBlendOut);
    // The presentation ends with this body, so the cup must let go of its pointer before that.
    cup->SetPresentation(nullptr);
}

TEST_F(IdlesTest, ASelectedPersonHoldingASpecialObjectTakesItsHoldPose)
{
    const struct {
        s16 category;
        u32 pose;
    } cases[] = {{35, idles::kHoldPose35}, {36, idles::kHoldPose36}, {37, idles::kHoldPose37}};
    Resident({idles::kEntryCarry});
    for (const auto& k : cases)
        MakeAnim(k.pose);
    // The hold poses are for the selected person, so selection comes before the first update.
    c->SetSelected(1);
    s16 id = 40;
    for (const auto& k : cases) {
        Hold(id++, k.category);
        // The pose arrives in two steps: the first update starts the ordinary carry entry, and the
        // next replaces it with the category's hold pose.
        idles::UpdateCarry(*c);
        EXPECT_EQ(Track(idles::kTrackCarry)->animId, EntryAnim(idles::kEntryCarry));
        idles::UpdateCarry(*c);
        EXPECT_EQ(Track(idles::kTrackCarry)->animId, k.pose) << k.category;
        EXPECT_NE(c->flags & idles::kFlagHoldPose, 0u);
        LetGo();
        idles::UpdateCarry(*c);
        // The flag and the fading track are cleared by hand, so that the next category starts
        // again from the ordinary carry entry.
        c->flags &= ~idles::kFlagHoldPose;
        Player()->StopTrackByMask(idles::kTrackCarry);
    }
    EXPECT_EQ(idles::HoldPose(34), 0u);
}

TEST_F(IdlesTest, ACrossFadedCarryTrackAtTheFadedWeightTakesTheHoldMarkAndStopsAtOnceWhenLetGo)
{
    Resident({idles::kEntryCarry});
    Hold(50, 20);
    idles::UpdateCarry(*c);
    EAnimTrack* carry = Track(idles::kTrackCarry);
    ASSERT_NE(carry, nullptr);
    // Set by hand to put the running carry track into its cross-fade state, which the two weights
    // below then probe.
    c->flags |= idles::kFlagCarryCrossFade;
    // Just above the limit: 0.0002 leaves the track unmuted, while 0.0001 counts as faded and
    // mutes it.
    Player()->SetTrackWeight(carry, true, 0.0002f);
    idles::UpdateCarry(*c);
    EXPECT_EQ(carry->mask & EAnimTrack::kMuted, 0u);
    Player()->SetTrackWeight(carry, true, 0.0001f);
    idles::UpdateCarry(*c);
    EXPECT_NE(carry->mask & EAnimTrack::kMuted, 0u);
    LetGo();
    // In the cross-fade state the weight drops to 0 in this one update, instead of blending out as
    // an ordinary carry track does.
    idles::UpdateCarry(*c);
    EXPECT_EQ(carry->mask & EAnimTrack::kMuted, 0u);
    EXPECT_FLOAT_EQ(carry->weight, 0.0f);
    EXPECT_EQ(c->flags & (idles::kFlagCarryCrossFade | idles::kFlagCarryOverlay), 0u);
}

TEST_F(IdlesTest, ACarryPoseTheAnimatePrimitiveStoppedStaysOffUntilTheHandsAreEmpty)
{
    Resident({idles::kEntryCarry});
    Hold(60, 20);
    // With this flag the carry pose is not started, though an object is held and its entry is
    // resident.
    c->flags |= idles::kFlagCarryStopped;
    idles::UpdateCarry(*c);
    EXPECT_FALSE(Player()->IsTrackActive(idles::kTrackCarry));
    LetGo();
    // The update has to see the empty hand, because that is what clears the flag; only then can
    // the next object start the pose.
    idles::UpdateCarry(*c);
    EXPECT_EQ(c->flags & idles::kFlagCarryStopped, 0u);
    Hold(61, 20);
    idles::UpdateCarry(*c);
    EXPECT_TRUE(Player()->IsTrackActive(idles::kTrackCarry));
}

// ---- StartIdle and the postures -----------------------------------------------------------------------------

TEST_F(IdlesTest, StartIdleBlendsTheChosenIdleInOverHalfASecondOnTheBaseTrack)
{
    Resident({idles::kEntryIdle});
    // Gives the idle a playing action track to replace.
    ASSERT_NE(Player()->StartTrack(animate::kTrackMain, kWave), nullptr);
    EXPECT_EQ(c->StartIdle(), 1);
    EXPECT_EQ(Player()->GetTrackAnimId(KinAnimController::kTrackCurrent), EntryAnim(idles::kEntryIdle));
    EXPECT_EQ(Track(KinAnimController::kTrackCurrent)->playback.endMode, 0);
    // mainAnim must point at the controller's own record, which holds the id of the idle just
    // started.
    EXPECT_EQ(c->mainAnim, &c->mainRecord);
    EXPECT_EQ(c->mainRecord, EntryAnim(idles::kEntryIdle));
    EXPECT_NE(c->flags & idles::kFlagNewMain, 0u);
}

TEST_F(IdlesTest, StartIdleOfADesperatePersonWaitsForItsDesperateIdle)
{
    SetMotive(9, -95.0f);
    // The 0 means nothing was started, but the call has recorded the motive and raised the loading
    // flag.
    EXPECT_EQ(c->StartIdle(), 0) << "not resident: asked for";
    EXPECT_EQ(c->desperateMotive, 9);
    EXPECT_NE(c->flags & idles::kFlagDesperateLoading, 0u);
    Resident({58});
    // Only a base track is provided here. The frame that follows starts entry 58 without the plain
    // idle having run out.
    PlayBaseIdle();
    Frame();
    EXPECT_EQ(Player()->GetTrackAnimId(idles::kTrackBase), EntryAnim(58)) << "started once it is there";
    EXPECT_EQ(c->flags & idles::kFlagDesperateLoading, 0u);
    EXPECT_NE(c->flags & idles::kFlagDesperateReady, 0u);
    idles::ReleaseDesperateIdle(*c);
    EXPECT_EQ(c->desperateMotive, 0);
    EXPECT_EQ(c->flags & idles::kFlagDesperateReady, 0u);
}

TEST_F(IdlesTest, TheIdleTrackModeOfTheAnimatePrimitivePlaysTheIdleTheControllerChooses)
{
    Resident({idles::kEntryIdle, 60});
    ASSERT_NE(Player()->StartTrack(animate::kTrackMain, kWave), nullptr);
    // The action's animation is finished before the primitive is called, so the idle is free to
    // take over the current track.
    RunOut();
    Node idle;
    idle.index = 1;
    idle.flags = animate::kFlagModeOne;
    EXPECT_EQ(Animate(idle, nullptr), animate::kTrue);
    EXPECT_EQ(Player()->GetTrackAnimId(KinAnimController::kTrackCurrent), EntryAnim(idles::kEntryIdle));
    EXPECT_EQ(Track(KinAnimController::kTrackCurrent)->playback.endMode, 0) << "it loops";
    EXPECT_EQ(c->idleLoops, 0) << "an action's track before it: the count starts afresh";
    // A desperate person's idle track plays its desperate idle.
    SetMotive(5, -90.0f);
    // The plain idle is run out too, so the next call makes a new choice and finds motive 5 at
    // -90.
    RunOut();
    EXPECT_EQ(Animate(idle, nullptr), animate::kTrue);
    EXPECT_EQ(Player()->GetTrackAnimId(KinAnimController::kTrackCurrent), EntryAnim(60));
}

TEST_F(IdlesTest, TheIdleAnimatePrimitiveLetsGesturesPlayOnlyWhenItsNodeAsks)
{
    Resident({19, 24, 25, 71, 72});
    Node loop;
    loop.index = 1;
    loop.flags = animate::kIdleFlagGestures;
    // Makes the gesture draw a winning one, so that only the node's flag decides whether a gesture
    // plays.
    SeedWhere([](u32 draw) { return draw % 100 < 50; });
    EXPECT_EQ(IdleAnimate(loop, nullptr), animate::kTrue);
    EXPECT_EQ(c->flags & idles::kFlagGesturesOff, 0u);
    EXPECT_NE(c->flags & idles::kFlagGesture, 0u);
    EXPECT_TRUE(Player()->IsTrackActive(idles::kTrackGesture));
    // The same node but for its index and flags. Without the gesture flag the call turns gestures
    // off and fades the one playing.
    Node still = loop;
    still.index = 2;
    still.flags = 0;
    EXPECT_EQ(IdleAnimate(still, nullptr), animate::kTrue);
    EXPECT_NE(c->flags & idles::kFlagGesturesOff, 0u);
    EXPECT_EQ(c->flags & idles::kFlagGesture, 0u);
    EXPECT_FLOAT_EQ(Track(idles::kTrackGesture)->targetWeight, 0.0f) << "faded out";
}

TEST_F(IdlesTest, TheHeldLoopStartsALoadedDesperateIdleOnTheMainTrack)
{
    ASSERT_NE(Player()->StartTrack(animate::kTrackMainIdle, kWalk), nullptr);
    Frame();
    EXPECT_EQ(c->posture, 7);
    SetMotive(14, -85.0f);
    // The motive is recorded by hand because the prepare step is called directly, without a choice
    // before it. It returns the id of entry 64, 0xE040, while that is still loading.
    c->desperateMotive = 14;
    EXPECT_EQ(idles::PrepareDesperateIdle(*c), EntryAnim(64));
    ASSERT_NE(c->flags & idles::kFlagDesperateLoading, 0u);
    // While this flag is set the loaded idle is held back. The walk goes on even after entry 64 is
    // resident, and the first frame after the flag is cleared starts it.
    c->flags |= idles::kFlagIdleInterruptible;
    Frame();
    Resident({64});
    Frame();
    EXPECT_EQ(Player()->GetTrackAnimId(KinAnimController::kTrackCurrent), kWalk)
        << "the last idle-animate call only marked its loop";
    c->flags &= ~idles::kFlagIdleInterruptible;
    Frame();
    EXPECT_EQ(Player()->GetTrackAnimId(animate::kTrackMainIdle), EntryAnim(64));
    EXPECT_EQ(c->flags & idles::kFlagDesperateLoading, 0u);
    EXPECT_NE(c->flags & idles::kFlagDesperateReady, 0u);
    EXPECT_EQ(c->mainRecord, EntryAnim(64));
}

TEST_F(IdlesTest, TheHeldPostureFollowsTheCurrentTrack)
{
    EXPECT_EQ(postures::ChoosePosture(*c), 0) << "no current track";
    PlayBaseIdle();
    EXPECT_EQ(postures::ChoosePosture(*c), 0);
    ASSERT_NE(Player()->StartTrack(animate::kTrackMain, kWave), nullptr);
    EXPECT_EQ(postures::ChoosePosture(*c), 5);
    ASSERT_NE(Player()->StartTrack(animate::kTrackMainIdle, kWalk), nullptr);
    EXPECT_EQ(postures::ChoosePosture(*c), 7);
    // Person field 40 turns the held loop, 7, into 6 with the track unchanged.
    person->SetPersonData(40, 1);
    EXPECT_EQ(postures::ChoosePosture(*c), 6);
    Frame();
    EXPECT_EQ(c->posture, 6);
}

} // namespace idles_test
