// The live-mode start: the steps that run in one frame, the free-play arrival, a start without a lot
// level, the card flow's retries, the quit and the finish. No Background worker runs here, so every job
// post is refused and the job flag stays set: each job wait is met.
#include "modes_fixture.h"

#include "camera_world_double.h"

#include <cstring>

#include "jobs/loadjobs.h"
#include "kin/kin.h"
#include "kin/kinanimpose.h"
#include "modes/livemodeinit.h"
#include "modes/uiswitches.h"
#include "states/gamestatemachine.h"
#include "camera/cameradirector.h"
#include "memcard/memcardflow.h"
#include "simulator/world/lotflowstate.h"
#include "../support/rating_stats.h"
#include "../support/recording_sound_controller.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/soundcontroller.h"
#include "eyecapture_slots.h"

namespace livemodeinit_test {

using modestest::ModesTest;

class LiveModeInitTest : public ModesTest {
protected:
    void SetUp() override
    {
        ModesTest::SetUp();
        LoadJobs::Reset();
        MemCardFlow::Reset();
        gTheGameRegistry.CreateCameraDirectors();
        LotCamera::sPlayerCameras[0] = &cameras[0];
        LotCamera::sPlayerCameras[1] = &cameras[1];
        gSoundController = &sound;
        gLotFlowState.rating = &rating;
        ratingtest::RatingStats::Install();
        manager.SetMode(InGameMode::kId);
        machine.AddState(&below);
        machine.AddState(&start);
        machine.ChangeState(below.id, 0.0f);
        machine.Update(0.0f);
        machine.PushState(LiveModeInitState::kId);
        machine.Update(0.0f);                      // pushed: Reset ran, then the first step
        ASSERT_EQ(machine.CurrentStateId(), LiveModeInitState::kId);
    }
    void TearDown() override
    {
        gSoundController = nullptr;
        gLotFlowState.rating = nullptr;
        ratingtest::RatingStats::Remove();
        gTheGameRegistry.Live() = GameRegistry::LiveWords();
        gTheGameRegistry.DeleteCameraDirectors();
        gTheGameRegistry.DestroyLotLevel();
        gUIUpdateSwitch = gUIRenderSwitch = true;
        MemCardFlow::Reset();
        ModesTest::TearDown();
    }
    // One frame from the given step; the step it ends at.
    s32 FrameFrom(s32 step)
    {
        start.step = step;
        start.Update(0.05f);
        return start.step;
    }

    GameStateMachine  machine{0, GameStateMachine::MakeTag('K', 'I', 'N', 'S')};
    GameState         below{13};
    LiveModeInitState start;
    LotCamera         cameras[2] = {LotCamera(0), LotCamera(1)};
    RecordingSoundController   sound;
    HouseRating       rating;
};

TEST_F(LiveModeInitTest, TheHousePreloadNamesAreTwoDigitsAndASuffixForHousesOneToSixteen)
{
    struct Case {
        s32 house;
        const char* suffix;
        const char* name;   // null: refused
    };
    const Case cases[] = {{3, "", "housepre03"}, {3, "b", "housepre03b"}, {16, "c", "housepre16c"},
                          {1, "", "housepre01"}, {0, "", nullptr},         {17, "b", nullptr},
                          {-5, "", nullptr},     {12, "toolongsuffix", nullptr}};
    for (const Case& c : cases) {
        char name[LiveModeInitState::kNameCapacity];
        const bool made = LiveModeInitState::HousePreloadName(c.house, c.suffix, name);
        EXPECT_EQ(made, c.name != nullptr) << c.house << c.suffix;
        EXPECT_STREQ(name, c.name ? c.name : "") << c.house << c.suffix;
    }
}

TEST_F(LiveModeInitTest, PushingItSetsUpTheLoadAndStartsHoldingTheInGameMode)
{
    EXPECT_EQ(start.step, 0) << "waits for the loading screen";
    EXPECT_EQ(inGame->hold, 1);
    EXPECT_EQ(gTheGameRegistry.Live().liveModeLoading, 1u);
    EXPECT_EQ(MusicModeQueue::sPending[0], 32);
    EXPECT_EQ(MusicModeQueue::sPending[1], 32);
    ASSERT_GE(sound.musicModes.size(), 2u);
    EXPECT_EQ(sound.musicModes[0], 3);

    LoadingScreen::Request(0);
    gTheGameRegistry.GetCameraDirector(1)->state = 6;
    machine.Update(0.05f);
    EXPECT_EQ(start.step, 1);
    EXPECT_FALSE(gUIUpdateSwitch);
    EXPECT_EQ(gTheGameRegistry.GetCameraDirector(1)->state, 0) << "both directors reset";
}

TEST_F(LiveModeInitTest, PairsOfStepsRunInOneFrameWhenTheirWaitsAreMet)
{
    gTheGameRegistry.CreateLotLevel(3);
    struct Case {
        s32 from, to;
    };
    // 3 and 4, 11 and 12, 14 and 15, 16 and 18, 27 and 28; 17 is never used.
    for (const Case& c : {Case{3, 5}, Case{11, 13}, Case{14, 16}, Case{16, 19}, Case{27, 29}, Case{5, 6},
                          Case{12, 13}, Case{20, 21}})
        EXPECT_EQ(FrameFrom(c.from), c.to) << "from step " << c.from;
}

// A game loaded from a card asks that its first house keep its own clock: the flag holds through the house's
// load job and is dropped once it is done, so that the lots played after it keep the running clock.
TEST_F(LiveModeInitTest, TheHouseLoadOfALoadedGameKeepsItsOwnClockAndOnlyThatOne)
{
    gGameFlowFlags.houseOwnClock = 1;
    ASSERT_EQ(FrameFrom(9), 10) << "the house's load posted";
    EXPECT_EQ(gGameFlowFlags.houseOwnClock, 1u) << "the flag is the load job's to read";
    EXPECT_EQ(FrameFrom(10), 11);
    EXPECT_EQ(gGameFlowFlags.houseOwnClock, 0u);
}

TEST_F(LiveModeInitTest, StepEighteenSetsUpBothCamerasAndReleasesTheInGameMode)
{
    FrameFrom(18);
    // A full view reset: both cameras look at the orbit base end from the min zoom.
    for (LotCamera& camera : cameras) {
        EXPECT_FLOAT_EQ(camera.GetSmoothed().focus.x, 10.0f);
        EXPECT_NEAR(camera.GetEye().x, 7.187f, 0.001f);
    }
    EXPECT_EQ(inGame->hold, 0);
    EXPECT_TRUE(gUIUpdateSwitch);
    // Player 2's person stands on tile (20, 9): a snap out of play puts the focus on it.
    ScopedCameraWorld world;
    world.interactor = true;
    world.havePerson = true;
    world.inPlay = false;
    world.person.tileX = 20.0f;
    world.person.tileY = 9.0f;
    FrameFrom(20);
    EXPECT_FLOAT_EQ(cameras[1].GetTarget().focus.x, 10.0f) << "snapped only in a two-player game";
    gGameFlowFlags.twoPlayer = 1;
    FrameFrom(20);
    EXPECT_FLOAT_EQ(cameras[1].GetTarget().focus.x, 20.0f);
    EXPECT_FLOAT_EQ(cameras[0].GetTarget().focus.x, 10.0f) << "player 1's camera stays";
}

TEST_F(LiveModeInitTest, TheCardFlowIsAskedAgainUntilItSucceeds)
{
    MemCardFlow::Mailbox& mailbox = MemCardFlow::GetMailbox();
    FrameFrom(6);
    EXPECT_EQ(mailbox.request, 2);
    // The memory-card machine takes the request and runs the flow.
    auto take = [&mailbox] {
        mailbox.request = 0;
        mailbox.lastKind = 2;
        mailbox.result = 0;
    };
    take();
    EXPECT_EQ(FrameFrom(7), 7) << "still running";
    for (s32 failure : {2, 3}) {
        mailbox.result = failure;
        EXPECT_EQ(FrameFrom(7), 7);
        EXPECT_EQ(mailbox.request, 2) << "asked again after result " << failure;
        take();
    }
    mailbox.result = 1;
    EXPECT_EQ(FrameFrom(7), 8);
}

TEST_F(LiveModeInitTest, InFreePlayTheLotIsShownAtStepTwentySeven)
{
    gTheGameRegistry.CreateLotLevel(3);
    gGameFlow.freePlay = 1;
    cameras[0].GetTuning()->maxZoom = 30.0f;        // as a director may leave them
    cameras[0].GetTuning()->nearPlaneMin = 0.5f;
    gGameFlow.secondPlayer = 1;
    inGame->exited = 1;
    gUIRenderSwitch = gUIUpdateSwitch = false;
    LoadingScreen::Request(0);
    ASSERT_TRUE(ShowLoadingScreen());
    FrameFrom(27);
    EXPECT_EQ(inGame->exited, 0);
    EXPECT_TRUE(gUIRenderSwitch);
    EXPECT_TRUE(gUIUpdateSwitch);
    loading->Update(0.05f);
    EXPECT_FALSE(LoadingScreen::IsShown()) << "the loading screen goes";
    EXPECT_EQ(inGame->sequenceStep, 0) << "no arrival camera";
    EXPECT_FLOAT_EQ(cameras[0].GetTuning()->maxZoom, 15.0f) << "the zoom tuning was reset";
    EXPECT_FLOAT_EQ(cameras[0].GetTuning()->nearPlaneMin, 2.0f);
    EXPECT_EQ(gTheGameRegistry.GetCameraDirector(0)->letterbox, 0u) << "with the second-player flag: no bars";
}

TEST_F(LiveModeInitTest, OutsideFreePlayTheArrivalCameraShowsTheLot)
{
    gTheGameRegistry.CreateLotLevel(3);
    gGameFlowFlags.twoPlayer = 1;
    inGame->exited = 0;
    LoadingScreen::Request(0);
    ASSERT_TRUE(ShowLoadingScreen());
    FrameFrom(27);
    EXPECT_EQ(inGame->sequenceStep, 1);
    EXPECT_EQ(inGame->exited, 1) << "hidden until the camera is ready";
    EXPECT_EQ(gTheGameRegistry.GetCameraDirector(0)->exclusive, 1u);
    EXPECT_EQ(gTheGameRegistry.GetCameraDirector(1)->exclusive, 1u);
    EXPECT_TRUE(LoadingScreen::IsShown());
}

TEST_F(LiveModeInitTest, AStoryHouseIntroStartsTheIntermission)
{
    gTheGameRegistry.Live().storyHouseIntro = 1;
    globals.Resume();
    FrameFrom(27);
    EXPECT_EQ(gTheGameRegistry.Live().storyHouseIntro, 0u);
    EXPECT_EQ(inGame->intermission, 1);
    EXPECT_EQ(inGame->intermissionFade, 0);
    EXPECT_NE(globals.IsPaused(), 0u);
}

TEST_F(LiveModeInitTest, WithoutALotLevelTheLotUpdatesTheStepTwentyEightWaitAndTheRatingAreSkipped)
{
    EXPECT_EQ(FrameFrom(25), 26);
    EXPECT_EQ(FrameFrom(28), 29);
    EXPECT_TRUE(sound.loadEvents.empty()) << "no sound events without a lot level";
    FrameFrom(29);
    EXPECT_EQ(ratingtest::RatingStats::calls, 0u);
}

TEST_F(LiveModeInitTest, WithALotLevelStepTwentyEightResumesTheSoundsAndTheFinishRatesTheLot)
{
    CreateLotLevel();
    ratingtest::RatingStats::Install();   // in place of the object manager's statistics, which the lot installs
    FrameFrom(25);
    FrameFrom(26);
    EXPECT_EQ(LotUpdates(), 2u);
    FrameFrom(28);
    EXPECT_EQ(sound.loadEvents, (std::vector<s32>{341}));
    EXPECT_EQ(sound.musicModes.back(), 1);
    FrameFrom(29);
    EXPECT_EQ(ratingtest::RatingStats::calls, 1u);
}

TEST_F(LiveModeInitTest, TheFinishLeavesTheInGameModeInitialisedAndPopsWithZero)
{
    gTheGameRegistry.Live().liveModeLoading = 1;
    kinpose::gBoneMasks = kinpose::BoneMasks{};
    start.step = 29;
    machine.Update(0.05f);
    EXPECT_EQ(inGame->initialised, 1);
    EXPECT_EQ(kinpose::gBoneMasks.effect[57], 1.0f) << "the bone masks are filled as live mode starts";
    EXPECT_EQ(kinpose::gBoneMasks.carry[47], 1.0f);
    EXPECT_NE(gGameFlow.hud, nullptr);
    EXPECT_EQ(gGameFlow.arrivalDone, 1u);
    EXPECT_EQ(gTheGameRegistry.Live().liveModeLoading, 0u);
    machine.Update(0.05f);
    EXPECT_EQ(machine.CurrentStateId(), below.id);
    EXPECT_EQ(below.GetPoppedValue(), 0);
}

TEST_F(LiveModeInitTest, AQuitDropsTheHeldDataSetAndPopsWithZeroWithoutAnotherStep)
{
    start.step = 9;
    start.housePreloadId = 0x1234;
    gGameFlow.quitRequest = 1;
    below.ClearPoppedValue();
    machine.SetPoppedValue(5);
    machine.Update(0.05f);
    EXPECT_EQ(start.housePreloadId, 0u);
    EXPECT_EQ(start.step, 9);
    EXPECT_EQ(MemCardFlow::GetMailbox().request, 0);
    machine.Update(0.05f);
    EXPECT_EQ(machine.CurrentStateId(), below.id);
    EXPECT_EQ(below.GetPoppedValue(), 0);
}

TEST_F(LiveModeInitTest, AHeldDataSetThatHasNotArrivedHoldsItsStep)
{
    gGameFlowFlags.eventRequest[4] = 3;               // house 3
    EXPECT_EQ(FrameFrom(10), 11);
    EXPECT_NE(start.housePreloadId, 0u);
    EXPECT_FALSE(start.HeldPreloadArrived());
    EXPECT_EQ(FrameFrom(11), 11) << "housepre03c is not on this disc";
}

// Player 1's person as live play starts: its character instance is asked for a rebuild of its appearance and
// makes the camera-capture pictures once: the portrait maker hands one to each slot that asks.
TEST_F(LiveModeInitTest, ThePlayersCharacterIsAskedToRebuildAndMakesItsCapturePictures)
{
    WorldObjectImpl person(nullptr, nullptr);
    EKin kin;   // the class registry's: no person and no job, so never busy
    ASSERT_EQ(kin.GetRebuildState(), EKin::kRebuildIdle);
    eyetest::ClearSlotModes();
    EyeCapture::SetSlotMode(1, EyeCapture::kSlotCamera);
    LiveModeInitState::RefreshPlayerCharacter(&person);
    EXPECT_EQ(EyeCapture::GetSlotMode(0), 0) << "no character: nothing asked";
    person.SetCharacterInstance(&kin);
    LiveModeInitState::RefreshPlayerCharacter(&person);
    EXPECT_EQ(kin.GetRebuildState(), EKin::kRebuildRequested);
    EXPECT_TRUE(kin.IsRebuildPending());
    for (s32 slot = 0; slot < EyeCapture::kSlotCount; ++slot) {
        const bool asks = slot != 1;
        EXPECT_EQ(EyeCapture::GetSlotMode(slot), asks ? EyeCapture::kSlotPortrait : EyeCapture::kSlotCamera) << slot;
    }
    person.SetCharacterInstance(nullptr);
    eyetest::ClearSlotModes();
}

} // namespace livemodeinit_test
