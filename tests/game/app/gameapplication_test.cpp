// The game application: heap consolidation, the controllers' action table, the frame (controller claims,
// the root-machine hold, the tiled screenshot, the debug exit) and the root machines it creates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../flow/flow_fixture.h"
#include "app/buttonsequence.h"
#include "app/gameapplication.h"
#include "flow/consolidateheaps.h"
#include "flow/maingamestatemachine.h"
#include "flow/mainmenuscene.h"
#include "memcard/memcardflow.h"
#include "memcard/memcardstatemachine.h"
#include "loading/loadingscreen.h"
#include "memory/e_heap.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/worldglobals.h"
#include "states/rootstatemachinelist.h"
#include "pda/pdastaterecord.h"

namespace gameapplication_test {

// The application with the System's shutdown and the renderer's screenshot writes recorded.
class RecordingApplication : public GameApplication {
public:
    std::vector<std::string> screenshots;
    u32 systemShutdowns = 0;

protected:
    // The base is not called, so the test program runs on after a debug exit and can count further
    // ones.
    void ShutdownSystem() override { ++systemShutdowns; }
    void WriteScreenshot(const char* fileName) override
    {
        screenshots.push_back(fileName);
        GameApplication::WriteScreenshot(fileName);   // the console renderer writes nothing
    }
};

// A state that counts its frames and draws.
class CountingState : public GameState {
public:
    // The id 0 is the one the fixture passes to ChangeState.
    CountingState() : GameState(0) {}
    void Update(f32) override { ++updates; }
    void Draw(ERenderDevice*) override { ++draws; }
    void DrawTopmost(ERenderDevice*) override { ++topmostDraws; }
    u32 updates = 0, draws = 0, topmostDraws = 0;
};

class AppTest : public flowtest::FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        ERenderer::sPlayList = [](ERenderList*) {};   // frames are recorded, not played
        gRenderer->SetEnvironmentEnabled(1);
        // The flag is static and outlives the application object, so it is cleared before and
        // after a test.
        GameApplication::sHoldRootMachines = false;
    }
    void TearDown() override
    {
        GameApplication::sHoldRootMachines = false;
        ERenderer::sPlayList = nullptr;
        // The list holds a pointer to the fixture's machine. It is destroyed here, while the
        // machine still exists, since the fixture's members go after TearDown.
        RootStateMachineList::Destroy();
        FlowTest::TearDown();
    }

    // A root machine whose current state counts.
    CountingState& RootMachineWithCountingState()
    {
        RootStateMachineList::Create();
        // The state must be added before ChangeState can find it by its id. The machine and the
        // state stay members of the fixture; the list just points to them.
        machine.AddState(&state);
        machine.ChangeState(0, 0.0f);
        RootStateMachineList::Add(&machine);
        return state;
    }

    // One frame in which controller 0 holds the debug-exit buttons (or not), without the pads.
    void DebugExitFrame(bool held, f32 seconds)
    {
        // Feeds the sample by hand in place of the pads. 0x900 is the mask the action table gives
        // to action 27, the buttons 0x100 and 0x800. The controller is updated before the
        // application, which then sees the new state in the same frame.
        EController* controller = EControllerManager::GetController(0);
        controller->BeginSample(true);
        controller->UpdateButtons(held ? 0x900u : 0u);
        controller->Update();
        app.Update(seconds);
    }

    RecordingApplication app;
    GameStateMachine     machine{0, GameStateMachine::MakeTag('T', 'E', 'S', 'T')};
    CountingState        state;
};

TEST_F(AppTest, ConsolidateAllHeapsVisitsTheThirteenHeapsInOrderThenAdvancesTheEpoch)
{
    const char* const names[] = {"RootHeap",    "MainHeap",    "ResourceHeap", "AudioHeap", "VMHeap",
                                 "ShaderHeap",  "TextureHeap", "AnimationHeap", "ModelHeap", "FlashesHeap",
                                 "JotHeap",     "DebugHeap",   "CUIHeap"};
    const HeapGetter* order = ConsolidationOrder();
    // The order is a table of getter functions, so the heaps are looked up at the time of the call
    // and can be checked by name.
    for (u32 i = 0; i < kConsolidatedHeapCount; ++i)
        EXPECT_STREQ(order[i]()->GetName(), names[i]) << "position " << i;
    const u32 epoch = EHeap::GetEpoch();
    ConsolidateAllHeaps();
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 1);
    app.ConsolidateHeaps();
    // The epoch went up by 1 for the direct call and by 2 for the application's, which makes 3.
    EXPECT_EQ(EHeap::GetEpoch(), epoch + 3) << "the application's consolidation runs twice";
}

TEST_F(AppTest, TheApplicationNamesItselfAndPlaysMoviesFromTheTextureHeap)
{
    EXPECT_STREQ(app.GetBuildText(), "The Kins 2 Console Build F.09.17.0");
    EXPECT_STREQ(app.GetTitle(), "The Kins 2 Console");
    EXPECT_EQ(app.GetMovieHeap(), EHeap::GetTextureHeap());
    EXPECT_EQ(gApplication, &app) << "the one application of the program";
}

TEST_F(AppTest, TheControllersReceiveTheFiftyNineEntryTableSortedByUnsignedIdTerminatorLast)
{
    // The source table is not in order of id: it starts at 39, has 27 in entry 15 and 14 in entry
    // 57. The last of the 59 entries is the terminator.
    const EControllerAction* table = GameApplication::kControllerActionTable;
    EXPECT_EQ(table[0].id, 39u);
    EXPECT_EQ(table[15].id, 27u);
    EXPECT_EQ(table[15].mask, 0x900u);
    EXPECT_EQ(table[57].id, 14u);
    EXPECT_EQ(table[58].id, GameApplication::kActionTerminator);

    app.InstallControllerActions();
    const EControllerAction* sorted = GameApplication::GetInstalledActionTable();
    // Neighbours may be equal, since an id can have more than one entry. The terminator must sort
    // last, so the comparison has to be unsigned.
    for (u32 i = 1; i < GameApplication::kActionTableEntries; ++i)
        EXPECT_LE(sorted[i - 1].id, sorted[i].id) << "entry " << i;
    EXPECT_EQ(sorted[GameApplication::kActionTableEntries - 1].id, GameApplication::kActionTerminator);
    // The same entries, reordered.
    auto key = [](const EControllerAction& a) { return (u64(a.id) << 32) | a.mask; };
    // The id goes into the upper 32 bits of the key and the mask into the lower 32. Sorting both
    // lists of keys compares the tables as sets with repeats, so an entry lost or doubled by the
    // sort would show.
    std::vector<u64> given, installed;
    for (u32 i = 0; i < GameApplication::kActionTableEntries; ++i) {
        given.push_back(key(table[i]));
        installed.push_back(key(sorted[i]));
    }
    std::sort(given.begin(), given.end());
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(installed, given);
    // Every controller looks ids up in it: an id's masks are all found.
    for (s32 port = 0; port < kControllerPorts; ++port) {
        const EController* controller = EControllerManager::GetController(port);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->ActionMask(27), 0x900u);
        EXPECT_EQ(controller->ActionMask(15), 0xF00000u);
        EXPECT_EQ(controller->ActionMask(17), 0x11u);
        EXPECT_EQ(controller->ActionMask(1), 0x11000u);
        EXPECT_EQ(controller->ActionMask(50), 0u);
    }
}

TEST_F(AppTest, ATwoByThreeScreenshotNamesSixTilesInRowOrderThenDrawsOneUntiledFrame)
{
    CountingState& counted = RootMachineWithCountingState();
    app.Update(0.02f);
    EXPECT_EQ(counted.draws, 1u);
    EXPECT_EQ(counted.topmostDraws, 1u);

    // Two columns by three rows, with x counting fastest and both numbers starting at 1. The
    // request's frame makes 1 + 6 + 1 = 8 draws, which with the frame before gives 9, but just one
    // topmost draw, so that count goes from 1 to 2.
    app.RequestScreenshot(2, 3);
    EXPECT_TRUE(app.IsScreenshotRequested());
    app.Update(0.02f);
    const std::vector<std::string> expected = {"screenshot-x1y1.raw", "screenshot-x2y1.raw", "screenshot-x1y2.raw",
                                               "screenshot-x2y2.raw", "screenshot-x1y3.raw", "screenshot-x2y3.raw"};
    EXPECT_EQ(app.screenshots, expected);
    EXPECT_EQ(counted.draws, 1u + 1u + 6u + 1u) << "the frame, six tiles, one untiled frame";
    EXPECT_EQ(counted.topmostDraws, 2u) << "tiles draw no topmost layer";
    EXPECT_FALSE(app.IsScreenshotRequested());

    app.Update(0.02f);
    EXPECT_EQ(app.screenshots.size(), 6u) << "the request is served once";
    EXPECT_EQ(counted.draws, 10u);
}

TEST_F(AppTest, HoldingTheDebugExitShutsTheSystemDownOncePerHoldAfterThreeSeconds)
{
    // The buttons are recognised through the action table, so it must be installed before a hold
    // can count.
    app.InstallControllerActions();
    // 2.9 s held, then released: nothing, and the hold starts again from 0.
    for (int i = 0; i < 29; ++i)
        DebugExitFrame(true, 0.1f);
    // The hold is a sum of frame times, hence the tolerance. The shutdowns below use 31 frames,
    // 3.1 s, so that rounding in the sum cannot decide whether the three seconds are reached.
    EXPECT_NEAR(app.GetDebugExitHold(), 2.9f, 1e-4f);
    DebugExitFrame(false, 0.1f);
    EXPECT_EQ(app.GetDebugExitHold(), 0.0f);
    EXPECT_EQ(app.systemShutdowns, 0u);

    // 3.1 s: one shutdown, and not one a frame while the buttons stay down.
    for (int i = 0; i < 31; ++i)
        DebugExitFrame(true, 0.1f);
    EXPECT_EQ(app.systemShutdowns, 1u);
    // 20 more frames bring the hold to about 5.1 s without a second shutdown; releasing the
    // buttons is what arms it again.
    for (int i = 0; i < 20; ++i)
        DebugExitFrame(true, 0.1f);
    EXPECT_EQ(app.systemShutdowns, 1u) << "latched while held";

    // Released and held again: armed again.
    DebugExitFrame(false, 0.1f);
    for (int i = 0; i < 31; ++i)
        DebugExitFrame(true, 0.1f);
    EXPECT_EQ(app.systemShutdowns, 2u);
}

TEST_F(AppTest, WhileTheHoldFlagIsSetNoMachineUpdatesButDrawingContinues)
{
    CountingState& counted = RootMachineWithCountingState();
    app.Update(0.02f);
    ASSERT_EQ(counted.updates, 1u);
    // The three held frames still draw and still advance the frame counter, so 1 + 3 = 4 for both.
    // The updates skipped are not made up later: the first frame after the hold adds one.
    GameApplication::sHoldRootMachines = true;
    for (int i = 0; i < 3; ++i)
        app.Update(0.02f);
    EXPECT_EQ(counted.updates, 1u);
    EXPECT_EQ(counted.draws, 4u);
    EXPECT_EQ(counted.topmostDraws, 4u);
    EXPECT_EQ(app.GetFrameCounter(), 4u);
    GameApplication::sHoldRootMachines = false;
    app.Update(0.02f);
    EXPECT_EQ(counted.updates, 2u);
}

TEST_F(AppTest, AFreeControllerIsClaimedForARequiredPlayerOnlyWhenOneIsConnectedAndPressed)
{
    app.InstallControllerActions();
    // Both players must be without a controller, or there would be nothing to claim. Being
    // required is what makes the application look for one.
    EPlayerPorts::Release(0);
    EPlayerPorts::Release(1);
    app.SetControllerRequired(0, true);
    app.SetControllerRequired(1, true);

    // Nothing connected: no claim, no sequence input, no debug exit.
    for (s32 port = 0; port < kControllerPorts; ++port)
        Disconnect(port);
    // The detector is shared by the whole program, so presses from earlier tests are removed
    // before its ring position is checked.
    ButtonSequenceDetector::Get().Clear();
    // 40 frames of 0.1 s make 4 s, longer than the three seconds of the debug exit, so a hold
    // counted without a controller would show as a shutdown.
    for (int i = 0; i < 40; ++i) {
        Sample();
        app.Update(0.1f);
    }
    EXPECT_EQ(EPlayerPorts::IsAssigned(0), 0u);
    EXPECT_EQ(EPlayerPorts::IsAssigned(1), 0u);
    EXPECT_EQ(ButtonSequenceDetector::Get().GetRingPosition(), 0);
    EXPECT_EQ(app.GetDebugExitHold(), 0.0f);
    EXPECT_EQ(app.systemShutdowns, 0u);

    // A controller on port 2 pressing the start action (A) goes to player 1, the next one to player 2.
    Connect(2, PAD_BUTTON_A);
    Sample();
    app.Update(0.02f);
    EXPECT_EQ(EPlayerPorts::IsAssigned(0), 1u);
    EXPECT_EQ(EPlayerPorts::GetPort(0), 2);
    // One press serves one player: port 2 now belongs to player 1, and player 2 stays without a
    // controller until a free one, port 3, is pressed. Players and ports both count from 0 here.
    EXPECT_EQ(EPlayerPorts::IsAssigned(1), 0u);
    Connect(3, PAD_BUTTON_A);
    Sample();
    app.Update(0.02f);
    EXPECT_EQ(EPlayerPorts::GetPort(1), 3);
}

TEST_F(AppTest, TheNeighbourhoodFileIsMadeOnceWithTheUserInterfaceRecordsRegisteredOnce)
{
    // The file object is reached through a global, and creation is skipped when that is already
    // set. The test needs it empty at the start to see the first creation.
    ASSERT_EQ(gNghResFile, nullptr);
    app.CreateNeighborhoodFile();
    ASSERT_NE(gNghResFile, nullptr);
    NghResFile* made = gNghResFile;
    const NghUserDataHandler* handler = made->FindUserDataHandler(PDAStateRecord::kRowTag);
    ASSERT_NE(handler, nullptr);
    EXPECT_NE(PDAStateRecord::ReadBuffer(3), nullptr) << "the records' buffers are made with the handler";
    app.CreateNeighborhoodFile();
    EXPECT_EQ(gNghResFile, made) << "an existing file object is kept";
    // A row takes one handler, so adding it again is refused with 0.
    EXPECT_EQ(made->AddUserDataHandler(PDAStateRecord::Handler()), 0) << "the row has its handler already";
    delete gNghResFile;   // clears the global
    EXPECT_EQ(gNghResFile, nullptr);
}

TEST_F(AppTest, CreateRootMachinesStartsTheMainMemoryCardAndLoadingMachinesInOrderEachOnce)
{
    // The lines are static because a lambda without captures can write to them, while locals would
    // have to be captured. The text for null keeps a missing line apart from an empty one.
    static std::u16string sLines[2];
    GameApplication::SetSaveCommentSetter([](const char16_t* a, const char16_t* b) {
        sLines[0] = a ? a : u"(null)";
        sLines[1] = b ? b : u"(null)";
    });
    app.CreateRootMachines();
    // The second call must find the machines in place: the count stays at 3 instead of going to 6.
    app.CreateRootMachines();
    GameApplication::SetSaveCommentSetter(nullptr);

    ASSERT_EQ(RootStateMachineList::Count(), 3u);
    // The casts compare the pointers as the base type the list holds. The position matters as well
    // as the presence, since the three are expected in the order main, memory card, loading.
    EXPECT_EQ(RootStateMachineList::At(0), static_cast<GameStateMachine*>(app.GetMainMachine()));
    EXPECT_EQ(RootStateMachineList::At(1), static_cast<GameStateMachine*>(app.GetMemCardMachine()));
    EXPECT_EQ(RootStateMachineList::At(2), static_cast<GameStateMachine*>(app.GetLoadingMachine()));
    EXPECT_EQ(RootStateMachineList::At(0)->tag, MainGameStateMachine::kTag);
    EXPECT_EQ(RootStateMachineList::At(1)->tag, GameStateMachine::MakeTag('M', 'U', 'S', 'T'));
    EXPECT_EQ(RootStateMachineList::At(2)->tag, LoadingScreenStateMachine::kTag);
    EXPECT_EQ(RootStateMachineList::FindByTag(MainGameStateMachine::kTag), RootStateMachineList::At(0));
    // Started: both machines have their states.
    EXPECT_EQ(app.GetMainMachine()->GetStateCount(), 20u);
    EXPECT_EQ(app.GetMemCardMachine()->GetStateCount(), 14u);
    EXPECT_EQ(LoadingScreenStateMachine::Get(), app.GetLoadingMachine());
    // The save header's comment lines come from the UI strings (empty without a string table).
    EXPECT_EQ(sLines[0], u"");
    EXPECT_EQ(sLines[1], u"");

    // One frame: the main machine enters the platform notice.
    app.Update(0.02f);
    EXPECT_EQ(app.GetMainMachine()->CurrentStateId(), MainGameStateMachine::kPlatformNotice);
    EXPECT_EQ(app.GetMemCardMachine()->CurrentStateId(), MemCardStateMachine::kDispatcher);

    // A card flow suspends this main machine while it runs (the settings reload ends in the next frame).
    ASSERT_EQ(MemCardFlow::Request(8), 8);
    app.Update(0.02f);
    EXPECT_TRUE(app.GetMainMachine()->suspended);
    app.Update(0.02f);
    app.Update(0.02f);
    EXPECT_EQ(MemCardFlow::GetResult(8), MemCardFlow::kResultSuccess);
    EXPECT_FALSE(app.GetMainMachine()->suspended);
    // The flow's state is shared and outlives this test's application, so it is reset by hand.
    MemCardFlow::Reset();
}

} // namespace gameapplication_test

namespace gameapplication_test {

TEST_F(AppTest, WithoutTheSimulationTheAnimatedShadersRunOnTheMenuScenesDayClock)
{
    ASSERT_EQ(gWorldGlobals, nullptr);
    ASSERT_EQ(gMainMenuScene, nullptr);
    const f32 frame = 1.0f / 60.0f;
    // With neither a world nor a menu scene there is no day clock to read, so the shader time
    // falls back to the frame time and the hour and minute are 0.
    GameApplication::EffectsClock clock = GameApplication::ChooseEffectsClock(frame);
    EXPECT_EQ(clock.step, frame);
    EXPECT_EQ(clock.shaderTime, frame) << "no scene: the frame time";
    EXPECT_EQ(clock.parameters[0], 0u);
    EXPECT_EQ(clock.parameters[1], 0u);

    gMainMenuScene = new MainMenuScene();
    // Half an hour of the menu's day passes in a second. The cases add up on one scene: 1.5 s
    // takes 6:00 to 6:45, 0.5 s more to 7:00, and 36 s is 18 hours, 25:00, which wraps to 1:00.
    // Changing the order or a length changes the times after it.
    struct Case {
        f32 advance;      // seconds the visible scene runs first (0: not at all)
        u32 hour, minute;
        f32 shaderTime;   // hours of the last advance
    } const cases[] = {
        {0.0f, 6, 0, 0.0f},        // the clock before it first runs: 6:00
        {1.5f, 6, 45, 0.75f},
        {0.5f, 7, 0, 0.25f},
        {36.0f, 1, 0, 18.0f},      // round past midnight
    };
    gMainMenuScene->visible = true;
    for (const Case& c : cases) {
        // An advance of 0 skips the update altogether, so the first case reads the clock as the
        // new scene set it.
        if (c.advance > 0.0f)
            gMainMenuScene->Update(c.advance);
        clock = GameApplication::ChooseEffectsClock(frame);
        EXPECT_EQ(clock.step, frame) << "the shader passes keep the frame time";
        // The shader time is the length of the last advance in hours, not the time of day: 0.5 s
        // gives 0.25 although the clock stands at 7:00.
        EXPECT_FLOAT_EQ(clock.shaderTime, c.shaderTime) << c.advance;
        EXPECT_EQ(clock.parameters[0], c.hour) << c.advance;
        EXPECT_EQ(clock.parameters[1], c.minute) << c.advance;
        EXPECT_EQ(clock.parameters[2], 0u) << "no lot lighting in the menu";
    }
    // Deleting the scene also clears the global, so later tests start without a menu scene.
    delete gMainMenuScene;
    EXPECT_EQ(gMainMenuScene, nullptr);
}

} // namespace gameapplication_test
