// The developer's entry into live play: its steps one a frame with their idle frames, what it sets up on the
// way (loading screen, one-player game, the settings' defaults, player 1's household and lot), its waits for
// the data set, the house load job and the 3-D overlay, and the change to live play at the end.
#include "pregame_fixture.h"

#include <vector>

#include "audio/e_audiodevice.h"
#include "flow/createcharacterdevstate.h"
#include "flow/maingamestatemachine.h"
#include "registry/settingsblock.h"
#include "resource/e_resourcesets.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "ui/base/uidb.h"

namespace createcharacterdevstate_test {

using flowtest::PregameTest;

constexpr s32 kDevLot = 5;
constexpr s32 kCountdown = CreateCharacterDevState::kCountdownFrames;

// Counts the stops of the audio stream.
class CountingAudio : public EAudioDevice {
public:
    int  Init() override { return 1; }
    void Shutdown() override {}
    void Update() override {}
    void StopStream() override { ++streamStops; }
    u32  streamStops = 0;
};

// An overlay whose preparation finishes when the test says so.
class TestOverlay : public FlowOverlay {
public:
    explicit TestOverlay(bool* deletedFlag) : deleted(deletedFlag) {}
    ~TestOverlay() override { *deleted = true; }
    void Draw(ERenderDevice*) override {}
    void StartPreparation() override { ++preparations; }
    bool IsPrepared() const override { return prepared; }
    bool* deleted;
    u32   preparations = 0;
    bool  prepared = false;
};

class DevStateTest : public PregameTest {
protected:
    void SetUp() override
    {
        PregameTest::SetUp();
        gNeighborhood = &neighborhood;
        previousAudio = gAudioDevice;
        gAudioDevice = &audio;
        FlowStartSettings start;
        start.lotNumber = [] { return kDevLot; };
        GameFlow::Get().SetStartSettings(start);
        machine.AddState(&dev);
        machine.AddState(&inGame);
        Register(below);
    }
    void TearDown() override
    {
        machine.Shutdown();
        GameFlow::Get().SetStartSettings(FlowStartSettings{});
        gAudioDevice = previousAudio;
        gNeighborhood = nullptr;
        PregameTest::TearDown();
    }
    Family* Household(std::initializer_list<u32> persons)
    {
        Family* family = neighborhood.CreateFamily();
        for (u32 person : persons) {
            Neighbor* neighbor = new Neighbor();
            const s32 id = neighborhood.GetNeighborSlotCount() + 1;
            neighbor->SetId(s16(id));
            neighbor->SetPersonId(person);
            neighborhood.SetNeighborSlot(id, neighbor);
            EXPECT_EQ(neighborhood.AddFamilyMember(neighbor, family), 0);
        }
        return family;
    }
    // Pushes the state and runs the frame in which it becomes current (its Reset, then its step 0).
    bool Enter()
    {
        machine.PushState(CreateCharacterDevState::kId);
        Frame();
        return machine.CurrentStateId() == CreateCharacterDevState::kId;
    }
    // Frames until the step is `target` (at most 40); false when it is not reached.
    bool RunToStep(s32 target)
    {
        for (int i = 0; i < 40 && dev.step != target; ++i)
            Frame();
        return dev.step == target;
    }

    Neighborhood            neighborhood;
    CreateCharacterDevState dev;
    GameState               inGame{MainGameStateMachine::kInGame};
    CountingAudio           audio;
    EAudioDevice*           previousAudio = nullptr;
};

TEST_F(DevStateTest, TheStepsRunOneAFrameWithTheirIdleFramesAndEndInLivePlay)
{
    std::vector<s32> expected{1};
    expected.insert(expected.end(), kCountdown + 1, 2);
    for (s32 step : {3, 4, 5, 6})
        expected.push_back(step);
    expected.insert(expected.end(), kCountdown + 1, 7);
    expected.insert(expected.end(), kCountdown + 1, 8);
    for (s32 step : {9, 10, 11})
        expected.push_back(step);

    machine.PushState(CreateCharacterDevState::kId);
    std::vector<s32> seen;   // the step after each frame the state was current in
    for (int i = 0; i < 40; ++i) {
        Frame();
        if (machine.CurrentStateId() != CreateCharacterDevState::kId)
            break;
        seen.push_back(dev.step);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(machine.CurrentStateId(), MainGameStateMachine::kInGame);
    EXPECT_EQ(machine.GetSavedCount(), 1u) << "a change, not a push: the main menu stays below";
}

TEST_F(DevStateTest, StepZeroPutsUpTheLoadingScreenAndMakesAOnePlayerGameWithDefaultSettings)
{
    SettingsBlock settings;
    SettingsBlock::SetCurrent(&settings);
    settings.SetFreeWill(0);
    settings.SetFlag3(1);
    GameFlow::Get().SetTwoPlayerGame(true);
    UIDB::SetInt("PlayerNumber", 1);
    gGameFlow.secondPlayer = 1;
    gGameFlowFlags.playerRef[1].index = 3;
    gGameFlowFlags.playerRefSet[1] = 1;
    LoadingScreen::Cancel();

    ASSERT_TRUE(Enter());
    EXPECT_EQ(settings.GetFreeWill(), 1u) << "Reset restores the settings' defaults";
    EXPECT_EQ(settings.GetFlag3(), 0u);
    EXPECT_EQ(dev.step, 1);
    EXPECT_TRUE(LoadingScreen::IsActive());
    EXPECT_EQ(LoadingKind(), CreateCharacterDevState::kLoadingScreenKind);
    EXPECT_EQ(audio.streamStops, 1u);
    EXPECT_EQ(UIDB::GetInt("PlayerNumber"), 0);
    EXPECT_EQ(gGameFlowFlags.twoPlayer, 0u);
    EXPECT_EQ(UIDB::GetInt("TwoPlayerGame"), 0);
    EXPECT_EQ(gGameFlowFlags.playerRef[1].index, 0u) << "the second player's reference is reset";
    EXPECT_EQ(gGameFlowFlags.playerRefSet[1], 0u);
    SettingsBlock::SetCurrent(nullptr);
}

TEST_F(DevStateTest, PlayerOnePlaysTheHouseholdOnTheStartLotAndTheNeighbourhoodsFirstPersonIsNamed)
{
    Household({0x1111, 0x2222});
    Family* resident = Household({0x3333});
    resident->SetLot(kDevLot);
    UIDB::SetInt("CAK_neighborID", 0);

    ASSERT_TRUE(Enter());
    ASSERT_TRUE(RunToStep(5));
    EXPECT_EQ(UIDB::GetInt("CAK_neighborID"), 0x1111);
    EXPECT_EQ(gTheGameRegistry.GetPlayWords().familyWord[0], resident->GetNumber());
    EXPECT_EQ(gGameFlowFlags.currentFamily, resident->GetNumber())
        << "the household on the start lot is the game's current family, whose people the house load makes";
    EXPECT_EQ(gTheGameRegistry.GetCurrentLot(), kDevLot) << "the lot the house load job loads";
    EXPECT_EQ(gGameFlowFlags.eventRequest[4], u32(kDevLot)) << "the house the live-mode start preloads";

    gTheGameRegistry.SetCurrentLot(-1);
    ASSERT_TRUE(RunToStep(10));
    EXPECT_EQ(gTheGameRegistry.GetCurrentLot(), kDevLot) << "the players were set up on the household's lot";
    EXPECT_EQ(gTheGameRegistry.GetPlayWords().playersReady, 1u);
    EXPECT_EQ(neighborhood.GetValue(kValueLastLot), kDevLot);
}

TEST_F(DevStateTest, TheDataSetTheJobAndTheOverlayAreEachWaitedFor)
{
    // The data set: absent until the test enters it.
    EDatasetSet::SetDisabled(false);
    gDatasetSet.GetTable().Reserve(8);
    ASSERT_TRUE(Enter());
    ASSERT_TRUE(RunToStep(3));
    Frames(5);
    EXPECT_EQ(dev.step, 3) << "no data set yet";
    auto* dataSet = new EResource();
    gDatasetSet.AddResource(dataSet, EResourceNameToId(CreateCharacterDevState::kDataSet));
    Frame();
    EXPECT_EQ(dev.step, 4);
    flowtest::Evict(gDatasetSet, dataSet);
    flowtest::ForgetTable(gDatasetSet);
    EDatasetSet::SetDisabled(true);

    // The job: its post is refused (no worker); the test holds the done flag clear as a running job would.
    bool overlayDeleted = false;
    auto* overlay = new TestOverlay(&overlayDeleted);
    GameFlow::Get().overlay.reset(overlay);
    Frame();
    ASSERT_EQ(dev.step, 5);
    LoadJobDone.store(false);
    Frames(3);
    EXPECT_EQ(dev.step, 5) << "the house load job runs";
    EXPECT_EQ(overlay->preparations, 0u);
    LoadJobDone.store(true);
    Frame();
    EXPECT_EQ(dev.step, 6);
    EXPECT_EQ(overlay->preparations, 1u);

    // The overlay: kept until its preparation is done, then deleted.
    Frames(3);
    EXPECT_EQ(dev.step, 6);
    EXPECT_FALSE(overlayDeleted);
    overlay->prepared = true;
    Frame();
    EXPECT_EQ(dev.step, 7);
    EXPECT_TRUE(overlayDeleted);
    EXPECT_EQ(GameFlow::Get().overlay, nullptr);
}

} // namespace createcharacterdevstate_test
