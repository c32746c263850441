// The create-a-character states: the load steps behind the loading screen, the menu results, the exit
// checks of the four entries, the quit, and what every entry's shutdown gives back.
#include "pregame_fixture.h"

#include "flow/casstates.h"
#include "resource/e_resource.h"
#include "graphics/e_camera.h"
#include "ui/cak/caktarget.h"
#include "ui/base/uidb.h"

namespace casstates_test {

using flowtest::PregameTest;

class CasTest : public PregameTest {
protected:
    void TearDown() override
    {
        // The last test hands the game flow a CakData on its own stack, already gone when this
        // runs. The pointer is cleared before the base teardown so that nothing there can reach
        // through it.
        GameFlow::Get().SetCakData(nullptr);
        PregameTest::TearDown();
    }
    // Pushes the state and runs its load to the end (the loading screen hidden).
    void PushLoaded(CreateAKinBaseState& state)
    {
        Register(state);
        machine.PushState(state.id);
        // The first test finishes the load in seven updates when nothing holds it up: one for the
        // push, two for the paired steps, three idle and one to end. Twelve frames leave some
        // slack.
        Frames(12);
        // ASSERT macros need a function that returns void, and a failure here leaves this helper,
        // not the test that called it.
        ASSERT_EQ(machine.CurrentStateId(), state.id);
        ASSERT_EQ(state.loading, 0);
    }
    void Post(s32 code) { machine.target.PostCode(code); }

    // Members, so that they outlive the machine's shutdown in TearDown.
    PreGameCreateCharacterState    ten;
    PreGameCreateCharacterPadState eleven;
    PlayerNameCreateCharacterState twelve;
    InGameCreateCharacterState     fourteen;
};

TEST_F(CasTest, TheLoadSwitchesTextureSetsAndRunsPairsOfStepsInOneFrame)
{
    InGameCreateCharacterState& state = fourteen;
    Register(state);
    LoadingScreen::Request(1);
    machine.PushState(state.id);
    machine.Update(kFrame);                         // pushed: Reset, then load step 0
    EXPECT_EQ(state.loading, 1);
    EXPECT_EQ(state.step, 1);
    EXPECT_EQ(ERShader::GetSwitchSelector(), 1) << "second texture set while create-a-character runs";
    LoadJobs::CreateCakScreen(0);
    Frame();
    EXPECT_EQ(state.step, 3) << "the data set is there: steps 1 and 2 in one frame";
    Frame();
    EXPECT_EQ(state.step, 5) << "the job is done: steps 3 and 4 in one frame";
    EXPECT_EQ(LoadJobs::GetCakScreen()->currentScreen, 3) << "the mode's first screen (genetics)";
    // Checking after three frames and again after the fourth pins the idle count exactly: a
    // countdown one frame shorter or longer fails one of the two checks.
    Frames(3);
    EXPECT_EQ(state.loading, 1) << "three idle frames";
    Frame();
    EXPECT_EQ(state.loading, 0);
    EXPECT_TRUE(gUIUpdateSwitch && gUIRenderSwitch);
}

TEST_F(CasTest, TheStateDrawsTheScreensPreviewOnceItsJobIsDone)
{
    InGameCreateCharacterState& state = fourteen;
    Register(state);
    machine.PushState(state.id);
    machine.Update(kFrame);
    CAKTarget* screen = LoadJobs::CreateCakScreen(0);
    // The camera's field of view shows whether Draw set the camera up. It is still 0 after this
    // early call and above 0 after the same call once the load has ended.
    state.Draw(nullptr);
    EXPECT_EQ(screen->lightRig->GetViewCamera()->GetFieldOfView(), 0.0f) << "still waiting for the construction job";
    Frames(8);
    ASSERT_EQ(state.loading, 0);
    state.Draw(nullptr);
    EXPECT_GT(screen->lightRig->GetViewCamera()->GetFieldOfView(), 0.0f) << "the stage's camera set up to draw";
    EXPECT_EQ(screen->dispatcher.GetPreview(), &screen->previews[0]) << "the mode-0 character's preview";
}

TEST_F(CasTest, OnlyAPoppedTwoSetsExitTwo)
{
    struct Case {
        s32 popped;
        s32 exit2;
    };
    for (const Case c : {Case{2, 1}, Case{1, 0}, Case{3, 0}, Case{-1, 0}}) {
        PlayerNameCreateCharacterState& state = twelve;
        PushLoaded(state);
        // This stands for a state above having returned a value. Update is called directly, not
        // through a frame, so the flags are read before the machine can act on them.
        machine.SetPoppedValue(c.popped);
        state.Update(kFrame);
        EXPECT_EQ(state.exit2, c.exit2) << c.popped;
        EXPECT_EQ(state.exit1, 0) << c.popped;
        EXPECT_EQ(machine.GetPoppedValue(), 0) << "cleared: " << c.popped;
        // The same state object serves all four cases, so the machine is put back to below before
        // the next push. The case with 2 runs first, so the later cases also show that exit2 does
        // not carry over from one push to the next.
        machine.Shutdown();
        machine.SetCurrentState(&below);
    }
}

TEST_F(CasTest, ResultThreeWithAScreenIsOnlyAcknowledged)
{
    PreGameCreateCharacterState& state = ten;
    PushLoaded(state);
    // A screen made directly has currentScreen 0, while a started one stands at 3. The value tells
    // below whether the state started the screen.
    CAKTarget* screen = LoadJobs::CreateCakScreen(0);
    Post(CreateAKinBaseState::kResultOpenScreen);
    Frame();
    EXPECT_FALSE(machine.HasMenuResult());
    EXPECT_EQ(LoadJobs::GetCakScreen(), screen);
    EXPECT_EQ(screen->currentScreen, 0) << "not started again";

    LoadJobs::DeleteCakScreen();
    Post(7);                                        // another code between, so 3 counts again
    Frame();
    Post(CreateAKinBaseState::kResultOpenScreen);
    Frame();
    ASSERT_NE(LoadJobs::GetCakScreen(), nullptr) << "without a screen one is made";
    EXPECT_EQ(LoadJobs::GetCakScreen()->currentScreen, 3) << "and started";
}

TEST_F(CasTest, ResultTwentyThreeOpensOneSelectDialog)
{
    // The unary plus turns the lambda into a plain function pointer. The maker outlives the test
    // body, so it is taken out again at the end.
    SetCardSelectorMaker(+[] { return std::make_unique<CardSelectorScreen>(); });
    PreGameCreateCharacterState& state = ten;
    PushLoaded(state);
    Post(CreateAKinBaseState::kResultSlotSelect);
    Frame();
    CardSelectorScreen* dialog = gGameFlow.screens.memCardSelect.get();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(UIDB::GetInt("MEM_source"), 2);
    // Opening the dialog wrote 2 here. With the value set back to 0, a second opening would show
    // as another 2 even if the dialog pointer happened to match.
    UIDB::SetInt("MEM_source", 0);
    Post(7);
    Frame();
    Post(CreateAKinBaseState::kResultSlotSelect);
    Frame();
    EXPECT_FALSE(machine.HasMenuResult());
    EXPECT_EQ(gGameFlow.screens.memCardSelect.get(), dialog) << "no second dialog";
    EXPECT_EQ(UIDB::GetInt("MEM_source"), 0);
    SetCardSelectorMaker(nullptr);
}

TEST_F(CasTest, TheMemoryCardOutcomeSavesOnlyOnceTheScreenHasClosed)
{
    PreGameCreateCharacterState& state = ten;
    PushLoaded(state);
    CAKTarget* screen = LoadJobs::CreateCakScreen(0);
    gGameFlow.screens.memCardSelect = std::make_unique<CardSelectorScreen>();
    UIDB::SetInt("MEM_result", 5);
    Post(CreateAKinBaseState::kResultMemCard);
    // Single updates replace whole frames so that each poll can be checked separately. The code is
    // posted once and stays pending through the unknown outcome 5, so the later change of
    // MEM_result to 1 is picked up without another post.
    state.Update(kFrame);
    EXPECT_TRUE(machine.HasMenuResult()) << "an unknown outcome stays pending";
    EXPECT_EQ(screen->shutdownBegun, 0u);

    UIDB::SetInt("MEM_result", 1);
    state.Update(kFrame);
    EXPECT_EQ(state.exit2, 0) << "the screen's first shutdown poll tears it down; it has not closed yet";
    EXPECT_EQ(screen->shutdownBegun, 1u);
    state.Update(kFrame);
    EXPECT_EQ(state.exit2, 1);
    EXPECT_FALSE(machine.HasMenuResult());
    EXPECT_EQ(LoadJobs::GetCakScreen(), nullptr);
    EXPECT_EQ(gGameFlow.screens.memCardSelect, nullptr);
    Frame();
    EXPECT_EQ(machine.CurrentStateId(), below.id);
    EXPECT_EQ(below.lastPopped, 2);
}

TEST_F(CasTest, BackingOutEndsWithExitOneAndTheBackOutMusic)
{
    PreGameCreateCharacterState& state = ten;
    PushLoaded(state);
    LoadJobs::CreateCakScreen(0);
    Post(CreateAKinBaseState::kResultBackOutP2);
    Frame();
    ASSERT_NE(LoadJobs::GetCakScreen(), nullptr) << "torn down, not yet closed";
    Frame();
    EXPECT_EQ(LoadJobs::GetCakScreen(), nullptr);
    // Calling back() on an empty vector is undefined, so this check must be fatal.
    ASSERT_FALSE(sound.musicModes.empty());
    EXPECT_EQ(sound.musicModes.back(), 2);
    EXPECT_EQ(MusicModeQueue::sPending[0], 32);
    Frame();
    EXPECT_EQ(below.lastPopped, 1);
}

TEST_F(CasTest, TenAndElevenPopAtOnceTwelveAndFourteenFadeALoadingScreenInFirst)
{
    struct Case {
        CreateAKinBaseState* state;
        s32 kind;   // -1: no loading screen
    };
    for (const Case c : {Case{&ten, -1}, Case{&eleven, -1}, Case{&twelve, 2}, Case{&fourteen, 4}}) {
        PushLoaded(*c.state);
        // The previous case left 1 here, which would satisfy the final check even if this state
        // never popped.
        below.lastPopped = 0;
        Post(CreateAKinBaseState::kResultFreeplay);  // no screen: closed at once, exit 1
        Frame();
        ASSERT_EQ(c.state->exit1, 1) << c.state->id;
        if (c.kind < 0) {
            Frame();
            EXPECT_FALSE(LoadingScreen::IsActive()) << c.state->id;
        } else {
            EXPECT_TRUE(LoadingScreen::IsActive()) << c.state->id;
            EXPECT_EQ(LoadingKind(), c.kind) << c.state->id;
            EXPECT_EQ(machine.CurrentStateId(), c.state->id) << "waits for the screen";
            // The limit of 40 frames turns a pop that never comes into a failed check below
            // instead of an endless loop.
            for (int i = 0; i < 40 && machine.CurrentStateId() == c.state->id; ++i)
                Frame();
            EXPECT_TRUE(LoadingScreen::IsShown()) << c.state->id;
        }
        EXPECT_EQ(machine.CurrentStateId(), below.id) << c.state->id;
        EXPECT_EQ(below.lastPopped, 1) << c.state->id;
        LoadingScreen::Cancel();
        // Each case posts the same code, and a repeated code does not count as new. A fresh
        // mailbox lets the next post be seen, as the Post(7) does in other tests.
        machine.target = flowtest::Mailbox();
    }
    // This reads the switch as the last case left it, so fourteen must stay at the end of the
    // table.
    EXPECT_FALSE(gUIUpdateSwitch) << "fourteen leaves for live play with the UI off";
}

TEST_F(CasTest, AQuitPopsOnlyAfterALoadingScreenIsShownAndMarksTheReturnToTheMenu)
{
    PreGameCreateCharacterState& state = ten;
    PushLoaded(state);
    gGameFlow.quitRequest = 1;
    // A nonzero value makes the clearing at the end of the quit visible.
    gGameFlow.memCardDialogResult = 4;
    // With exit1 set, this entry would normally pop in the next frame; three frames without a pop
    // show that leaving holds it back until a loading screen is shown.
    Frames(3);
    EXPECT_EQ(state.leaving, 1);
    EXPECT_EQ(state.exit1, 1);
    EXPECT_EQ(machine.CurrentStateId(), state.id) << "no pop while leaving";
    LoadingScreen::Request(0);
    for (int i = 0; i < 40 && machine.CurrentStateId() == state.id; ++i)
        Frame();
    EXPECT_EQ(below.lastPopped, 1);
    EXPECT_EQ(gGameFlow.quitRequest, 0u);
    EXPECT_EQ(gGameFlow.returnedToMenu, 1u);
    EXPECT_EQ(gGameFlow.memCardDialogResult, 0);
}

TEST_F(CasTest, EveryEntrysShutdownRestoresTheTextureSetAndReleasesTheRecords)
{
    CakData data;
    GameFlow::Get().SetCakData(&data);
    for (CreateAKinBaseState* state : {static_cast<CreateAKinBaseState*>(&ten),
                                       static_cast<CreateAKinBaseState*>(&eleven),
                                       static_cast<CreateAKinBaseState*>(&twelve),
                                       static_cast<CreateAKinBaseState*>(&fourteen)}) {
        EResource resource;
        resource.AddRef();
        // The second reference keeps the count above zero when Shutdown releases one, so this
        // stack object is not left without references while the test still reads it.
        resource.AddRef();
        const u32 held = resource.GetRefCount();
        data.resources[2] = &resource;
        // The previous entry's shutdown left 0, so the selector is set to 1 again for each entry;
        // otherwise the check would pass without any restoring.
        ERShader::SetSwitchSelector(1);
        state->Shutdown();
        EXPECT_EQ(ERShader::GetSwitchSelector(), 0) << state->id;
        EXPECT_EQ(data.resources[2], nullptr) << state->id;
        EXPECT_EQ(resource.GetRefCount(), held - 1) << "one reference given back: " << state->id;
    }
}

} // namespace casstates_test
