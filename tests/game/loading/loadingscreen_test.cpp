// The loading-screen machine: its fade record, the fades of a request and a hide as the topmost pass draws
// them frame by frame, the durations by kind, the reversal of a fade out, the kind kept from the first
// request, the pending hide, IsActive and IsShown, the renderer's scene effects, and Cancel.
#include "loading_fixture.h"

using namespace loadingtest;

namespace loadingscreen_test {

using Machine = LoadingScreenStateMachine;
using Fade = LoadingScreenFade;

// ---- The fade record ----------------------------------------------------------------------------------------

TEST(LoadingScreenFadeTest, StartingSetsTheRunningAndDirectionBitsAndTheTimes)
{
    // The end bits are set beforehand, as if an earlier fade had finished, so that comparing the
    // whole word shows Start replacing the flags and not adding to them. 17 and 18 share the bit
    // 16 and differ in 1 for a fade in and 2 for a fade out. The inverse is 1 / 0.5 = 2.
    Fade fade;
    fade.flags = Fade::kShown | Fade::kHidden;
    fade.Start(0.5f, true);
    EXPECT_EQ(fade.flags, 17u);
    EXPECT_EQ(fade.total, 0.5f);
    EXPECT_EQ(fade.remaining, 0.5f);
    EXPECT_EQ(fade.inverse, 2.0f);
    EXPECT_EQ(fade.Alpha(), 0.0f);
    fade.Start(0.25f, false);
    EXPECT_EQ(fade.flags, 18u);
    EXPECT_EQ(fade.Alpha(), 1.0f);
}

// With a total of 1.0 the first step leaves 0.75, which is alpha 0.25 fading in and 0.75 fading
// out. The second leaves 0.25, and the third of 0.5 would go below zero. The running bit stays set
// after the end, so the shown or hidden bit is what tells that a fade is over.
TEST(LoadingScreenFadeTest, AdvancingEndsAFadeInShownAndAFadeOutHidden)
{
    struct Case {
        bool fadeIn;
        f32  steps[3];
        f32  alphaAfterFirst;
        u32  endFlags;
    };
    const Case cases[] = {
        {true, {0.25f, 0.5f, 0.5f}, 0.25f, Fade::kRunning | Fade::kShown},
        {false, {0.25f, 0.5f, 0.5f}, 0.75f, Fade::kRunning | Fade::kHidden},
    };
    for (const Case& c : cases) {
        Fade fade;
        fade.Start(1.0f, c.fadeIn);
        fade.Advance(c.steps[0]);
        EXPECT_FLOAT_EQ(fade.Alpha(), c.alphaAfterFirst) << "fade in " << c.fadeIn;
        fade.Advance(c.steps[1]);
        fade.Advance(c.steps[2]);   // past the end: clamped at 0
        EXPECT_EQ(fade.remaining, 0.0f);
        EXPECT_EQ(fade.flags, c.endFlags);
        EXPECT_EQ(fade.Alpha(), c.fadeIn ? 1.0f : 0.0f);
        fade.Advance(1.0f);         // nothing left: nothing changes
        EXPECT_EQ(fade.flags, c.endFlags);
    }
    // A fresh record has no running bit; the time is put in by hand to show that the flag, and not
    // the time left, decides whether Advance does anything.
    Fade idle;
    idle.remaining = 1.0f;
    idle.Advance(0.5f);
    EXPECT_EQ(idle.remaining, 1.0f) << "a fade that does not run does not advance";
}

// ---- Requests and hides -------------------------------------------------------------------------------------

TEST_F(LoadingTest, ARequestAndAnImmediateHideFadeInOneFrameThenFadeOutFromFullOverTheWholeDuration)
{
    // Hide has to come after Request, because a request clears a pending hide. The first frame
    // only starts the fade in, and the machine is still idle after it; the state changes on the
    // frame after.
    MakeResourcesResident();
    LoadingScreen::Request(1);
    LoadingScreen::Hide();
    FrameDraw idle = Frame();
    EXPECT_EQ(machine->CurrentStateId(), Machine::kIdle);
    EXPECT_TRUE(idle.rectAlphas.empty()) << "the idle state draws nothing";

    FrameDraw fadeIn = Frame();
    EXPECT_EQ(machine->CurrentStateId(), Machine::kFadeIn);
    ASSERT_EQ(fadeIn.rectAlphas.size(), 1u);
    EXPECT_NEAR(fadeIn.rectAlphas[0], 0.02f / 0.75f, 1e-5f) << "one frame of the fade in";

    // The pending hide cuts the fade in short after its single frame. This frame draws in the
    // update state and starts the fade out, whose first step comes a frame later, so the rectangle
    // is still at 1.0.
    FrameDraw shown = Frame();
    EXPECT_EQ(machine->CurrentStateId(), Machine::kUpdate);
    ASSERT_EQ(shown.rectAlphas.size(), 1u);
    EXPECT_EQ(shown.rectAlphas[0], 1.0f) << "the fade out starts from full brightness";
    EXPECT_EQ(machine->fade.flags, 18u);

    std::vector<f32> alphas;
    u32 frames = 0;
    // Each pass looks at the state after the frame, so the frame that returns to idle is not
    // counted. 0.75 s at 0.02 s is 37.5, hence about 38 frames, and the tolerance below is one
    // frame. The reversed iterators make is_sorted check for a falling order.
    for (FrameDraw draw = Frame(); machine->CurrentStateId() == Machine::kFadeOut && frames < 100; draw = Frame()) {
        ++frames;
        if (!draw.rectAlphas.empty())
            alphas.push_back(draw.rectAlphas[0]);
    }
    EXPECT_EQ(machine->CurrentStateId(), Machine::kIdle);
    EXPECT_NEAR(f32(frames) * 0.02f, 0.75f, 0.02f) << "the whole duration of the fade out";
    ASSERT_GE(alphas.size(), 2u);
    EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend())) << "falling";
    EXPECT_EQ(machine->GetView(), nullptr) << "the view goes when the fade out ends";
    EXPECT_FALSE(LoadingScreen::IsActive());
}

// The frame that starts a fade does not advance it, so total can be read before any time has run.
// At 0.02 s a frame, 0.25 s takes about 13 frames and 0.75 s about 38. FramesIn returns after the
// first frame outside the state, so the machine is already in the next one. Every case ends idle,
// as the next one needs.
TEST_F(LoadingTest, KindZeroFadesAQuarterSecondEachWayAndEveryOtherKindThreeQuarters)
{
    struct Case {
        s32 kind;
        f32 duration;
    };
    const Case cases[] = {{0, 0.25f}, {1, 0.75f}, {3, 0.75f}, {5, 0.75f}, {7, 0.75f}};
    for (const Case& c : cases) {
        LoadingScreen::Request(c.kind);
        Frame();                                   // idle: the fade in starts
        EXPECT_EQ(machine->fade.total, c.duration) << "kind " << c.kind;
        const u32 in = FramesIn(Machine::kFadeIn);
        EXPECT_NEAR(f32(in) * 0.02f, c.duration, 0.02f) << "fade in of kind " << c.kind;
        EXPECT_TRUE(LoadingScreen::IsShown());
        Frame();
        EXPECT_EQ(machine->CurrentStateId(), Machine::kUpdate) << "shown until hidden";
        LoadingScreen::Hide();
        Frame();                                   // the fade out starts
        EXPECT_FALSE(LoadingScreen::IsShown());
        EXPECT_EQ(machine->fade.total, c.duration);
        const u32 out = FramesIn(Machine::kFadeOut);
        EXPECT_NEAR(f32(out) * 0.02f, c.duration, 0.02f) << "fade out of kind " << c.kind;
        EXPECT_EQ(machine->CurrentStateId(), Machine::kIdle);
    }
}

// 0.75 - 0.05 leaves 0.70; without the cap the 0.2 s frame would leave 0.55. The first frame only
// starts the fade and takes nothing from it.
TEST_F(LoadingTest, TheFadeAdvancesByTheFrameTimeCappedAtFiftyMilliseconds)
{
    LoadingScreen::Request(1);
    Frame();
    Frame(0.2f);   // a long frame moves the fade by 0.05 s only
    EXPECT_EQ(machine->CurrentStateId(), Machine::kFadeIn);
    EXPECT_NEAR(machine->fade.remaining, 0.70f, 1e-5f);
}

// The time the fade out has run becomes the time left of a fade in of 0.75 s. For kind 0, five
// frames are 0.1 s: the screen stood at 0.15 / 0.25 = 0.6 and jumps to 1 - 0.1 / 0.75 = 0.87. For
// kind 1, ten frames are 0.2 s, and 0.55 / 0.75 is the same brightness before and after.
TEST_F(LoadingTest, ARequestDuringAFadeOutReversesIntoAFadeInFromTheTimeTheFadeOutRan)
{
    struct Case {
        s32 kind;
        u32 framesOut;           // frames of 0.02 s of the fade out before the request
        f32 expectedAlpha;       // (0.75 - elapsed) / 0.75
    };
    const Case cases[] = {
        {0, 5, (0.75f - 0.1f) / 0.75f},    // a quick fade at 0.6 brightness comes back at about 0.87
        {1, 10, (0.75f - 0.2f) / 0.75f},   // a normal fade continues where it stood
    };
    for (const Case& c : cases) {
        LoadingScreen::Request(c.kind);
        Frame();
        FramesIn(Machine::kFadeIn);
        LoadingScreen::Hide();
        Frame();   // the fade out starts
        for (u32 i = 0; i < c.framesOut; ++i)
            Frame();
        ASSERT_EQ(machine->CurrentStateId(), Machine::kFadeOut);

        // The request rewrites the running fade at once, so its values are checked before another
        // frame. The state itself follows only with the next Frame.
        LoadingScreen::Request(c.kind);
        EXPECT_EQ(machine->fade.flags, 17u) << "kind " << c.kind;
        EXPECT_EQ(machine->fade.total, 0.75f) << "the reversed fade in is always the normal one";
        EXPECT_NEAR(machine->fade.Alpha(), c.expectedAlpha, 1e-4f) << "kind " << c.kind;
        EXPECT_EQ(machine->hide, 0) << "the request clears the hide";
        Frame();
        EXPECT_EQ(machine->CurrentStateId(), Machine::kFadeIn);

        // Back up and down again, for the next case.
        FramesIn(Machine::kFadeIn);
        LoadingScreen::Hide();
        FramesIn(Machine::kUpdate);
        FramesIn(Machine::kFadeOut);
        ASSERT_EQ(machine->CurrentStateId(), Machine::kIdle);
    }
}

// No time of the fade out has run, so the plain reversal would leave a fade in of 0 s.
// kLeastReversal is the smallest time left that a reversal gives.
TEST_F(LoadingTest, ARequestAtTheVeryStartOfAFadeOutComesBackFromAlmostFull)
{
    LoadingScreen::Request(1);
    Frame();
    FramesIn(Machine::kFadeIn);
    LoadingScreen::Hide();
    Frame();   // the fade out started, nothing of it ran yet
    ASSERT_EQ(machine->fade.flags, 18u);
    LoadingScreen::Request(1);
    EXPECT_NEAR(machine->fade.remaining, Machine::kLeastReversal, 1e-7f);
}

// Both requests come before any frame. The first one already makes the view, and the second finds
// it there: the machine's own kind becomes 6, but the duration and the text come from the view,
// which stays at 0. The list of asked keys holds a single entry, so the text was looked up once.
TEST_F(LoadingTest, ASecondRequestOfAnotherKindKeepsTheFirstKindsViewDurationsAndText)
{
    MakeResourcesResident();
    LoadingScreen::Request(0);
    LoadingScreen::Request(6);   // no text for kind 6, and a slow fade: neither applies
    EXPECT_EQ(machine->kind, 6);
    ASSERT_NE(machine->GetView(), nullptr);
    EXPECT_EQ(machine->GetView()->GetKind(), 0);
    EXPECT_TRUE(machine->GetView()->ShowsText());
    Frame();
    EXPECT_EQ(machine->fade.total, 0.25f);
    Frame();
    EXPECT_EQ(Services::Keys(), (std::vector<std::string>{"loading_please_wait"}));
}

// The hide flag outlives any number of idle frames, so a request has to clear it or the new screen
// would go down right after its first frame. The five extra frames give a leftover hide time to
// show itself.
TEST_F(LoadingTest, AHideWhileIdleWaitsForTheNextRequestWhichClearsIt)
{
    LoadingScreen::Hide();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(machine->CurrentStateId(), Machine::kIdle);
    EXPECT_FALSE(LoadingScreen::IsActive());
    EXPECT_EQ(machine->hide, 1) << "pending";

    LoadingScreen::Request(2);
    EXPECT_EQ(machine->hide, 0);
    Frame();
    FramesIn(Machine::kFadeIn);
    EXPECT_TRUE(LoadingScreen::IsShown()) << "the fade in ran to its end: the old hide is gone";
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(machine->CurrentStateId(), Machine::kUpdate) << "shown until a new hide";
}

// Activity has two sources: the request flag covers the time before the idle state reacts, and a
// state other than idle covers the rest. The flag is already false once the screen is up, so from
// there the state alone carries it. The limit of 100 frames keeps a stuck machine from hanging the
// test.
TEST_F(LoadingTest, IsActiveFromTheRequestUntilTheMachineIsIdleAgain)
{
    EXPECT_FALSE(LoadingScreen::IsActive());
    LoadingScreen::Request(3);
    EXPECT_EQ(machine->CurrentStateId(), Machine::kIdle);
    EXPECT_TRUE(LoadingScreen::IsActive()) << "before the idle state reacts";
    Frame();
    FramesIn(Machine::kFadeIn);
    EXPECT_FALSE(machine->IsRequested()) << "the fade in's end clears the request";
    EXPECT_TRUE(LoadingScreen::IsActive()) << "shown";
    LoadingScreen::Hide();
    u32 frames = 0;
    while (machine->CurrentStateId() != Machine::kIdle && frames < 100) {
        EXPECT_TRUE(LoadingScreen::IsActive()) << "frame " << frames << " of the hide";
        Frame();
        ++frames;
    }
    EXPECT_GT(frames, 30u) << "through the whole fade out";
    EXPECT_EQ(machine->CurrentStateId(), Machine::kIdle);
    EXPECT_FALSE(LoadingScreen::IsActive());
}

// In the update state a request is used up on the spot, so no flag stays behind for the idle state
// to act on later.
TEST_F(LoadingTest, ARequestWhileShownLeavesTheScreenUpWithoutANewFade)
{
    LoadingScreen::Request(1);
    Frame();
    FramesIn(Machine::kFadeIn);
    Frame();
    ASSERT_EQ(machine->CurrentStateId(), Machine::kUpdate);
    LoadingScreen::Request(1);
    EXPECT_FALSE(machine->IsRequested());
    Frame();
    EXPECT_EQ(machine->CurrentStateId(), Machine::kUpdate);
    EXPECT_TRUE(LoadingScreen::IsShown());
}

// The switch is the renderer's environment setting, and the request turns it off before any frame
// runs. Of the two frames after the hide, the first starts the fade out and the second runs in it,
// so the check falls in the middle of the fade.
TEST_F(LoadingTest, SceneEffectsAreOffFromTheRequestUntilTheFadeOutEnds)
{
    EXPECT_TRUE(SceneEffectsOn());
    LoadingScreen::Request(0);
    EXPECT_FALSE(SceneEffectsOn());
    Frame();
    FramesIn(Machine::kFadeIn);
    LoadingScreen::Hide();
    Frame();
    Frame();
    EXPECT_FALSE(SceneEffectsOn());
    FramesIn(Machine::kFadeOut);
    EXPECT_TRUE(SceneEffectsOn());
}

// Cancel acts in two steps: the view and the scene effects change inside the call, while the state
// becomes idle with the next frame. The flags end at 0, without even the hidden bit that a
// finished fade out leaves.
TEST_F(LoadingTest, CancelDropsTheViewAndGoesIdleWithoutAFade)
{
    LoadingScreen::Request(1);
    Frame();
    Frame();
    ASSERT_EQ(machine->CurrentStateId(), Machine::kFadeIn);
    LoadingScreen::Cancel();
    EXPECT_EQ(machine->GetView(), nullptr);
    EXPECT_TRUE(SceneEffectsOn());
    Frame();
    EXPECT_EQ(machine->CurrentStateId(), Machine::kIdle);
    EXPECT_FALSE(LoadingScreen::IsActive());
    EXPECT_EQ(machine->fade.flags, 0u);
}

TEST_F(LoadingTest, EachDrawingSubStateWritesItsDebugLineWithTheAlpha)
{
    heaptest::LogCapture log;
    LoadingScreen::Request(1);
    Frame();
    EXPECT_EQ(log.Text(), "") << "the idle state writes nothing";
    Frame(0.05f);
    Frame(0.05f);
    EXPECT_EQ(log.Text(), "  LoadingScreenFadeInState() alpha=0.1\n  LoadingScreenFadeInState() alpha=0.1\n");
    FramesIn(Machine::kFadeIn);
    LoadingScreen::Hide();
    Frame();
    EXPECT_TRUE(log.Contains("  LoadingScreenUpdateState() alpha=1.0\n"));
    Frame();
    EXPECT_TRUE(log.Contains("  LoadingScreenFadeOutState() alpha=1.0\n"));
}

// The list is destroyed before the machine is deleted, in the same order as TearDown, so it never
// holds a dead pointer. The member is set to null because TearDown deletes it again. The scene
// effects are checked last: a request without a machine must not turn them off, as no fade out
// would bring them back.
TEST_F(LoadingTest, TheMachineIsARootMachineTaggedLdScAndTheServiceDoesNothingWithoutIt)
{
    EXPECT_EQ(RootStateMachineList::FindByTag(GameStateMachine::MakeTag('L', 'd', 'S', 'c')), machine);
    EXPECT_EQ(machine->GetStateCount(), 4u);
    RootStateMachineList::Destroy();
    delete machine;
    machine = nullptr;
    EXPECT_EQ(LoadingScreenStateMachine::Get(), nullptr);
    LoadingScreen::Request(1);
    LoadingScreen::Hide();
    LoadingScreen::Cancel();
    EXPECT_FALSE(LoadingScreen::IsActive());
    EXPECT_FALSE(LoadingScreen::IsShown());
    EXPECT_TRUE(SceneEffectsOn());
}

} // namespace loadingscreen_test
