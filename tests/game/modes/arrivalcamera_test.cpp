// The arrival camera's sequence: free play, story intros by lot, the hold timer, the hand-over and the
// conditions that send the camera straight back to the player.
#include "modes_fixture.h"

#include <optional>

#include "simulator/world/neighborhood.h"
#include "camera/cameradirector.h"
#include "camera_animation_builders.h"
#include "kin/kin.h"
#include "math/e_matrix.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/cakprogress.h"

namespace arrivalcamera_test {

using modestest::ModesTest;

constexpr s32 kHouse = 5;
constexpr u32 kIntroAnimation = 0x12345678;
const u8 kRecord[8] = {0x12, 0x34, 0x56, 0x78};   // the animation id, big-endian

bool sReady = true;
bool sPlaced = true;
const char* sAskedFor = nullptr;

int sHeld = 0;   // the shots held and not yet given back

bool Ready() { return sReady; }
bool Placed() { return sPlaced; }
const u8 kUnknownRecord[4] = {0x00, 0x00, 0x00, 0x09};   // an animation nobody made
const u8* sAnswer = kRecord;
const u8* FindAny(const char* name)
{
    sAskedFor = name;
    return sAnswer;
}

class ArrivalCameraTest : public ModesTest {
protected:
    void SetUp() override
    {
        ModesTest::SetUp();
        // The sets are made after the modes' set-up, which gives the heaps they take their memory from.
        animations.emplace(false);
        cameraanimtest::CameraSkeleton(*animations);
        cameraanimtest::StillShot(*animations, kIntroAnimation, 30, EVector3{2.0f, 3.0f, 4.0f}, 0.0f);
        gTheGameRegistry.CreateCameraDirectors();
        LotCamera::sPlayerCameras[0] = &cameras[0];
        LotCamera::sPlayerCameras[1] = &cameras[1];
        StartLiveMode();
        globals.Resume();                                  // the simulation runs
        gNeighborhood = &neighborhood;
        household = neighborhood.CreateProgressFamily(1);
        ASSERT_NE(household, nullptr);
        household->GetTable()->SetNew(2, kHouse, 1);   // the intro is pending
        gGameFlowFlags.eventRequest[4] = kHouse;
        gTheGameRegistry.Live().introAllowed = 1;
        sReady = sPlaced = true;
        sAskedFor = nullptr;
        sAnswer = kRecord;
        savedReady = InGameMode::sReadyPersonTest;
        savedPlaced = InGameMode::sSelectionPlacedTest;
        savedFind = InGameMode::sFindAnimation;
        InGameMode::sReadyPersonTest = Ready;
        InGameMode::sSelectionPlacedTest = Placed;
        InGameMode::sFindAnimation = FindAny;
        savedHold = InGameMode::sHoldShot;
        savedRelease = InGameMode::sReleaseShot;
        InGameMode::sHoldShot = [](const u8*) { ++sHeld; };
        InGameMode::sReleaseShot = [] { sHeld = 0; };
        sHeld = 0;
    }
    void TearDown() override
    {
        // A sequence the case left part-way may have widened the players' zoom tuning, which the program keeps:
        // it goes back to the defaults, as the sequence's own end would have put it.
        for (LotCamera& camera : cameras)
            camera.ResetZoomTuning();
        InGameMode::sReadyPersonTest = savedReady;
        InGameMode::sSelectionPlacedTest = savedPlaced;
        InGameMode::sFindAnimation = savedFind;
        InGameMode::sHoldShot = savedHold;
        InGameMode::sReleaseShot = savedRelease;
        gNeighborhood = nullptr;
        gTheGameRegistry.Live() = GameRegistry::LiveWords();
        gTheGameRegistry.GetPlayWords().familyWord[0] = 0;
        gTheGameRegistry.DeleteCameraDirectors();
        gTheGameRegistry.DestroyLotLevel();
        animations.reset();
        ModesTest::TearDown();
    }

    CameraDirector* Director(s32 player) { return gTheGameRegistry.GetCameraDirector(player); }
    bool IntroPending() { return household->GetTable()->IsNew(2, kHouse) != 0; }

    std::optional<animtest::Resources> animations;
    LotCamera    cameras[2] = {LotCamera(0), LotCamera(1)};
    Neighborhood neighborhood;
    Family*      household = nullptr;
    bool (*savedReady)() = nullptr;
    bool (*savedPlaced)() = nullptr;
    const u8* (*savedFind)(const char*) = nullptr;
    void (*savedHold)(const u8*) = nullptr;
    void (*savedRelease)() = nullptr;
};

TEST_F(ArrivalCameraTest, StartingMarksTheDirectorBusyAndHidesTheLot)
{
    inGame->exited = 0;
    inGame->StartArrivalCamera(Director(0));
    EXPECT_EQ(inGame->sequenceStep, 1);
    EXPECT_EQ(Director(0)->state, 1);
    EXPECT_EQ(Director(0)->lock & CameraDirector::kLockBit, 1u);
    EXPECT_EQ(Director(0)->exclusive, 1u);
    EXPECT_EQ(inGame->exited, 1);

    inGame->exited = 0;
    inGame->StartArrivalCamera(nullptr);
    EXPECT_EQ(inGame->sequenceStep, 1);
    EXPECT_EQ(inGame->exited, 0) << "without a director only the step is set";
}

TEST_F(ArrivalCameraTest, FreePlayGoesFromStepOneStraightToSixAndClearsTheIntro)
{
    gGameFlow.freePlay = 1;
    inGame->StartArrivalCamera(Director(0));
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 6);
    EXPECT_FALSE(IntroPending()) << "the intro plays once";
    EXPECT_EQ(sAskedFor, nullptr) << "no animation in free play";
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 0);
    EXPECT_EQ(Director(0)->lock & CameraDirector::kLockBit, 0u);
}

TEST_F(ArrivalCameraTest, StepOneWaitsForAReadyPersonAndAPlacedSelection)
{
    inGame->StartArrivalCamera(Director(0));
    sReady = false;
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 1);
    sReady = true;
    sPlaced = false;
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 1);
    EXPECT_TRUE(IntroPending());
    sPlaced = true;
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 2);
}

// A lot's first arrival: the lot has not been drawn, so the registry has no active control or current camera
// yet (the draw makes them, and it waits for the sequence). Step 1 then asks about the view the draw will
// make current, player 1's, and waits only until that player's selected person's character stands placed.
TEST_F(ArrivalCameraTest, OnAFirstArrivalStepOneWaitsForPlayerOnesPersonToBePlaced)
{
    InGameMode::sSelectionPlacedTest = savedPlaced;      // the game's own test
    gTheGameRegistry.SetActivePlayerControl(nullptr);
    gTheGameRegistry.SetCurrentCamera(nullptr);
    gTheGameRegistry.Live().currentView = 0;
    WorldObjectImpl person(nullptr, nullptr);
    EKin kin;
    inGame->StartArrivalCamera(Director(0));

    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 1) << "nobody selected";
    gTheGameRegistry.SetPlayerSelection(0, &person);
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 1) << "a selected person without a character";
    person.SetCharacterInstance(&kin);
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 1) << "a character not placed yet (identity placement)";
    gTheGameRegistry.Live().currentView = 1;
    EMatrix4 placed;
    EMatrix4::SetIdentity(placed);
    EMatrix4::SetTranslation(placed, EVector3{11.5f, 10.5f, 0.0f});
    kin.SetMatrix(placed);
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 1) << "the second player's view is selected and has nobody";
    gTheGameRegistry.Live().currentView = 0;
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 2);
    EXPECT_EQ(gTheGameRegistry.GetActivePlayerControl(), nullptr) << "the test made nothing current";

    gTheGameRegistry.SetPlayerSelection(0, nullptr);
    person.SetCharacterInstance(nullptr);
}

TEST_F(ArrivalCameraTest, NoPendingIntroSendsEverythingBackToThePlayer)
{
    household->GetTable()->SetNew(2, kHouse, 0);
    inGame->StartArrivalCamera(Director(0));
    gTheGameRegistry.Live().skipArrival = 1;
    Director(0)->state = 6;
    Director(1)->state = 3;
    cameras[0].GetTuning()->maxZoom = cameras[1].GetTuning()->maxZoom = 30.0f;   // as a director may leave them
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 0);
    EXPECT_EQ(inGame->exited, 0);
    EXPECT_EQ(gTheGameRegistry.Live().skipArrival, 0u);
    EXPECT_EQ(Director(0)->state, 0) << "both directors reset";
    EXPECT_EQ(Director(1)->state, 0);
    EXPECT_EQ(Director(1)->letterbox, 0u) << "their letterbox words cleared";
    EXPECT_FLOAT_EQ(cameras[0].GetTuning()->maxZoom, 15.0f) << "both cameras' zoom tuning reset";
    EXPECT_FLOAT_EQ(cameras[1].GetTuning()->maxZoom, 15.0f);
}

// The household whose intro is pending is the one arriving: player 1's (the registry's first family word, as
// the developer's entry chooses the family living on its lot), household 1 while none is chosen. The intro
// plays for the arriving household and is marked seen in its table, not in another's.
TEST_F(ArrivalCameraTest, TheArrivingHouseholdsPendingIntroPlaysAndIsMarkedSeen)
{
    Family* arriving = neighborhood.CreateProgressFamily(2);
    ASSERT_NE(arriving, nullptr);
    household->GetTable()->SetNew(2, kHouse, 0);          // household 1 has seen it
    arriving->GetTable()->SetNew(2, kHouse, 1);
    gTheGameRegistry.GetPlayWords().familyWord[0] = 2;
    inGame->StartArrivalCamera(Director(0));
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 2) << "family 2's intro is pending";
    EXPECT_EQ(arriving->GetTable()->IsNew(2, kHouse), 0u) << "and now seen";

    // Seen, it does not play again on the next arrival.
    inGame->StartArrivalCamera(Director(0));
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 0);

    // Without a chosen family household 1 arrives: its pending intro plays.
    gTheGameRegistry.GetPlayWords().familyWord[0] = 0;
    household->GetTable()->SetNew(2, kHouse, 1);
    inGame->StartArrivalCamera(Director(0));
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 2);
    EXPECT_FALSE(IntroPending());
}

// A game starts with intros allowed, so that a first arrival can play its lot's intro; the return from
// create-a-character into live play is what clears the word.
TEST_F(ArrivalCameraTest, AFirstArrivalMayPlayItsIntro)
{
    gTheGameRegistry.Live() = GameRegistry::LiveWords();
    EXPECT_EQ(gTheGameRegistry.Live().introAllowed, 1u);
    inGame->StartArrivalCamera(Director(0));
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 2);
}

TEST_F(ArrivalCameraTest, TheSequenceNeedsIntrosAllowedOrAReturnFromCreateACharacter)
{
    struct Case {
        u32 twoPlayer, returning, allowed;
        bool runs;
    };
    const Case cases[] = {
        {0, 0, 1, true}, {0, 1, 0, true}, {0, 0, 0, false}, {1, 1, 1, false}, {1, 0, 1, true},
    };
    for (const Case& c : cases) {
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        gTheGameRegistry.Live().returningFromCak = c.returning;
        gTheGameRegistry.Live().introAllowed = c.allowed;
        sReady = false;                               // a running sequence waits at step 1
        inGame->StartArrivalCamera(Director(0));
        inGame->UpdateArrivalCamera();
        EXPECT_EQ(inGame->sequenceStep, c.runs ? 1 : 0)
            << "two players " << c.twoPlayer << " returning " << c.returning << " allowed " << c.allowed;
    }
}

TEST_F(ArrivalCameraTest, StoryLotsPlayTheirIntroAndLotsFromTwelveOnHaveNone)
{
    EXPECT_STREQ(InGameMode::IntroAnimationName(0), "cam_intro_lot01_story_part01");
    EXPECT_STREQ(InGameMode::IntroAnimationName(11), "cam_intro_lot12_story_part01");
    EXPECT_EQ(InGameMode::IntroAnimationName(12), nullptr);
    EXPECT_EQ(InGameMode::IntroAnimationName(-1), nullptr);

    gTheGameRegistry.CreateLotLevel(12);
    inGame->sequenceStep = 2;
    inGame->exited = 1;
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 0) << "lot 12 has no intro: the sequence ends at step 2";
    EXPECT_EQ(inGame->exited, 0);
    EXPECT_EQ(sAskedFor, nullptr);
}

TEST_F(ArrivalCameraTest, AStoryIntroRunsThroughEveryStepAndHandsTheCameraBack)
{
    gTheGameRegistry.CreateLotLevel(2);
    CameraDirector* director = Director(0);
    inGame->StartArrivalCamera(director);
    inGame->UpdateArrivalCamera();                            // 1 -> 2
    ASSERT_EQ(inGame->sequenceStep, 2);
    inGame->UpdateArrivalCamera();                            // the animation starts
    ASSERT_EQ(inGame->sequenceStep, 3);
    EXPECT_STREQ(sAskedFor, "cam_intro_lot03_story_part01");
    EXPECT_EQ(inGame->lastWord, 2);
    EXPECT_EQ(director->GetAnimPlayer()->GetTrackAnimId(CameraDirector::kAnimationTrack), kIntroAnimation);
    ASSERT_NE(director->eventSource, nullptr) << "the record's animation fires its events";
    EXPECT_EQ(director->state, 6);
    EXPECT_EQ(director->camera, &cameras[0]);
    EXPECT_EQ(director->lock & CameraDirector::kLockBit, 1u);
    EXPECT_FALSE(cameras[0].fullScreen) << "one player: no full-screen flag";
    EXPECT_EQ(sHeld, 1) << "what the shot plays from is held while it runs";

    inGame->UpdateArrivalCamera();                            // state 6: busy, so step 3 waits
    EXPECT_EQ(inGame->sequenceStep, 3);
    director->state = 1;
    inGame->UpdateArrivalCamera();
    ASSERT_EQ(inGame->sequenceStep, 4);
    EXPECT_EQ(director->state, 2);
    EXPECT_FLOAT_EQ(inGame->sequenceTimer, 10.0f);
    EXPECT_EQ(director->lock & CameraDirector::kLockBit, 0u);

    cameras[0].SetAnimState(2);
    ASSERT_EQ(cameras[0].GetAnimState(), 2);
    // Ten seconds at 1/16 s a frame (below the cap, and exact in binary).
    ESystem::sFrameTime = 0.0625f;
    int frames = 0;
    while (inGame->sequenceStep == 4 && frames < 1000) {
        inGame->UpdateArrivalCamera();
        ++frames;
    }
    EXPECT_EQ(frames, 161);                                   // 160 frames reach 0, the next goes below
    ASSERT_EQ(inGame->sequenceStep, 5);
    EXPECT_EQ(director->state, 0) << "stopped";
    EXPECT_EQ(director->camera, nullptr) << "the camera released";
    EXPECT_EQ(cameras[0].GetAnimState(), -1) << "the camera's animation state released";

    director->state = 2;
    inGame->UpdateArrivalCamera();                            // held again (state 2): waits
    EXPECT_EQ(inGame->sequenceStep, 5);
    director->state = 0;
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 6);
    EXPECT_EQ(sHeld, 1);
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 0);
    EXPECT_EQ(sHeld, 0) << "and given back as the sequence ends";
}

TEST_F(ArrivalCameraTest, TheHoldTimerCountsAtMostAFifteenthOfASecondAFrame)
{
    inGame->sequenceStep = 4;
    inGame->sequenceTimer = 1.0f;
    ESystem::sFrameTime = 0.5f;
    inGame->UpdateArrivalCamera();
    EXPECT_FLOAT_EQ(inGame->sequenceTimer, 1.0f - 1.0f / 15.0f);
    ESystem::sFrameTime = 0.01f;
    inGame->UpdateArrivalCamera();
    EXPECT_FLOAT_EQ(inGame->sequenceTimer, 1.0f - 1.0f / 15.0f - 0.01f);
}

TEST_F(ArrivalCameraTest, TheHoldTimerStopsWhileTheSimulationIsPaused)
{
    inGame->sequenceStep = 4;
    inGame->sequenceTimer = 1.0f;
    globals.Pause();
    inGame->UpdateArrivalCamera();
    EXPECT_FLOAT_EQ(inGame->sequenceTimer, 1.0f);
    globals.Resume();
    inGame->UpdateArrivalCamera();
    EXPECT_LT(inGame->sequenceTimer, 1.0f);
}

TEST_F(ArrivalCameraTest, TheHandOverWaitsForAReadyPerson)
{
    inGame->sequenceStep = 4;
    inGame->sequenceTimer = 0.0f;
    sReady = false;
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 4);
    sReady = true;
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 5);
}

TEST_F(ArrivalCameraTest, ADirectorTakenByAnotherShotEndsTheHoldAtOnce)
{
    gGameFlowFlags.twoPlayer = 1;
    inGame->sequenceStep = 4;
    Director(0)->state = 3;
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 6);
    EXPECT_EQ(Director(0)->exclusive, 1u);
    EXPECT_EQ(Director(1)->exclusive, 1u);
}

TEST_F(ArrivalCameraTest, TwoPlayersRunTheAnimationFullScreenUntilTheHandOver)
{
    gGameFlowFlags.twoPlayer = 1;
    gTheGameRegistry.CreateLotLevel(0);
    inGame->sequenceStep = 2;
    inGame->UpdateArrivalCamera();
    ASSERT_EQ(inGame->sequenceStep, 3);
    EXPECT_TRUE(cameras[0].fullScreen);
    EXPECT_EQ(Director(1)->camera, &cameras[1]) << "player 2's director follows its own camera";
    EXPECT_EQ(Director(1)->state, 0) << "without an animation";
    EXPECT_EQ(Director(1)->eventSource, nullptr);

    EXPECT_TRUE(inGame->FinishArrivalAnimation(Director(0), &cameras[0]));
    EXPECT_FALSE(cameras[0].fullScreen);
}

TEST_F(ArrivalCameraTest, SkippingTheArrivalOrAFailedStartEndsTheSequenceAtStepTwo)
{
    gTheGameRegistry.CreateLotLevel(0);
    gTheGameRegistry.Live().skipArrival = 1;
    gTheGameRegistry.Live().returningFromCak = 0;
    inGame->sequenceStep = 2;
    cameras[0].GetTuning()->maxZoom = 30.0f;
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 0);
    EXPECT_EQ(gTheGameRegistry.Live().skipArrival, 0u);
    EXPECT_FLOAT_EQ(cameras[0].GetTuning()->maxZoom, 15.0f) << "the zoom tuning reset";

    sAnswer = kUnknownRecord;                                 // no such camera animation to play
    Director(0)->state = 6;
    inGame->sequenceStep = 2;
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 0);
    EXPECT_EQ(Director(0)->state, 0) << "the director reset";
}

TEST_F(ArrivalCameraTest, TheReturnFromCreateACharacterPlaysTheTransition)
{
    gTheGameRegistry.Live().returningFromCak = 1;
    gTheGameRegistry.Live().introAllowed = 0;
    inGame->sequenceStep = 2;
    inGame->UpdateArrivalCamera();
    EXPECT_EQ(inGame->sequenceStep, 3);
    EXPECT_STREQ(sAskedFor, "cam_transition_cak_exit");
}

TEST_F(ArrivalCameraTest, TheModesUpdateAdvancesTheSequence)
{
    gGameFlow.freePlay = 1;
    inGame->StartArrivalCamera(Director(0));
    manager.Update(0.05f);
    EXPECT_EQ(inGame->sequenceStep, 6);
}

TEST_F(ArrivalCameraTest, WithoutTheObjectModuleNoPersonIsReady)
{
    InGameMode::sReadyPersonTest = savedReady;
    EXPECT_FALSE(InGameMode::sReadyPersonTest());
    EXPECT_FALSE(inGame->FinishArrivalAnimation(Director(0), &cameras[0]));
}

} // namespace arrivalcamera_test
