// The game flow object: controller-loss tracking and the disc gate, the active player, the copyright fade
// and the text-boundary overlay.
#include <gtest/gtest.h>

#include "cooking/ingtarget.h"
#include "flow/gameflow.h"
#include "flow_fixture.h"
#include "modes/gameflowshared.h"
#include "ui/base/uidb.h"
#include "ui_flow_requests.h"

namespace gameflow_test {

using flowtest::DrawnRect;
using flowtest::FlowTest;

TEST_F(FlowTest, APlayerWhoseControllerIsUnpluggedTakesTheFirstOtherPortWithInput)
{
    GameFlow& flow = GameFlow::Get();
    ASSERT_TRUE(flow.ControllerAndDiscGate());
    EXPECT_TRUE(flow.ControllerPresent(0));

    Disconnect(0);
    Sample();
    EXPECT_TRUE(flow.ControllerAndDiscGate()) << "a lost controller does not stop the flow";
    EXPECT_TRUE(flow.IsControllerLost(0));
    EXPECT_FALSE(flow.ControllerPresent(0));
    EXPECT_FALSE(flow.IsControllerLost(1));

    flow.ControllerAndDiscGate();   // nothing pressed anywhere: still lost, still on its port
    EXPECT_TRUE(flow.IsControllerLost(0));
    EXPECT_EQ(EPlayerPorts::GetPort(0), 0);

    // Player 2's port is skipped even with a button down; the first other port with input is taken.
    Connect(1, PAD_BUTTON_A);
    Connect(3, PAD_BUTTON_A);
    Sample();
    flow.ControllerAndDiscGate();
    // Port 1 belongs to player 2 and port 2 has no button down, so the search ends at port 3.
    EXPECT_EQ(EPlayerPorts::GetPort(0), 3);
    EXPECT_EQ(EPlayerPorts::GetPort(1), 1) << "player 2 keeps its port";
    EXPECT_FALSE(flow.IsControllerLost(0));
    EXPECT_TRUE(flow.ControllerPresent(0));
}

TEST_F(FlowTest, TheGateIsClosedWhileTheDriveReportsNoDiscAnOpenCoverAWrongDiscOrAFatalError)
{
    struct Case {
        s32  status;
        bool open;
    };
    const Case cases[] = {{DVD_STATE_END, true},         {DVD_STATE_BUSY, true},          {DVD_STATE_COVER_CLOSED, true},
                          {DVD_STATE_NO_DISK, false},    {DVD_STATE_COVER_OPEN, false},   {DVD_STATE_WRONG_DISK, false},
                          {DVD_STATE_MOTOR_STOPPED, true}, {DVD_STATE_PAUSING, true},      {DVD_STATE_CANCELED, true},
                          {DVD_STATE_RETRY, false},      {DVD_STATE_FATAL_ERROR, true}};
    // The console System turns the drive's own fatal-error message on, and that message ends the program
    // before anyone sees the status: the gate's answer for it is read with the message off.
    DVDSetAutoFatalMessaging(FALSE);
    for (const Case& c : cases) {
        // The status is asked for anew at each call, so a closed gate does not latch: motor
        // stopped opens it again right after wrong disc.
        SubDvdSetDriveStatus(c.status);
        EXPECT_EQ(GameFlow::Get().ControllerAndDiscGate(), c.open) << "drive status " << c.status;
    }
}

TEST_F(FlowTest, TheActivePlayerSetterKeepsMinusOneZeroOrOneAndAnswersThePreviousValue)
{
    GameFlow& flow = GameFlow::Get();
    struct Case {
        s32 given, stored;
    };
    // Values outside 0 and 1 become -1 and are not clamped to the nearest player: 5 is stored as
    // -1, not 1.
    const Case cases[] = {{0, 0}, {1, 1}, {5, -1}, {1, 1}, {2, -1}, {-1, -1}, {0, 0}, {-7, -1}};
    s32 previous = flow.GetActivePlayer();
    EXPECT_EQ(previous, -1) << "none at start";
    for (const Case& c : cases) {
        EXPECT_EQ(flow.SetActivePlayer(c.given), previous) << "set " << c.given;
        EXPECT_EQ(flow.GetActivePlayer(), c.stored) << "set " << c.given;
        // The next call must answer the value stored, not the one given: after setting 5 it
        // answers -1.
        previous = c.stored;
    }
}

// The active player is the catalogue player the HUD's context menus read from the flow's lower record.
TEST_F(FlowTest, TheCatalogPlayerIsTheActivePlayerKeptInTheLowerRecord)
{
    GameFlow& flow = GameFlow::Get();
    EXPECT_EQ(GameFlow::SetCatalogPlayer(0), -1);
    EXPECT_EQ(gGameFlow.catalogPlayer, 0);
    EXPECT_EQ(flow.GetActivePlayer(), 0);
    // The lower record follows the same rule: 3 is stored as -1, while the call answers the 0 held
    // before.
    EXPECT_EQ(GameFlow::SetCatalogPlayer(3), 0);
    EXPECT_EQ(GameFlow::GetCatalogPlayer(), -1);
    flow.SetActivePlayer(1);
    EXPECT_EQ(GameFlow::GetCatalogPlayer(), 1);
    flow.Reset();
    EXPECT_EQ(gGameFlow.catalogPlayer, -1);
}

TEST_F(FlowTest, TheCopyrightFadeRisesByTwiceTheFrameTimeCappedAtAThirtiethAndFallsByIt)
{
    GameFlow& flow = GameFlow::Get();
    flow.Update(0.02f);
    EXPECT_EQ(flow.GetCopyrightAlpha(), 0.0f) << "no fade before one is started";

    flow.StartCopyrightFadeIn();
    // The frame time of 0.1 is first capped to 1/30 and then doubled, giving 0.0667; the uncapped
    // 0.01 that follows adds 0.02, for 0.0867.
    flow.Update(0.1f);
    EXPECT_NEAR(flow.GetCopyrightAlpha(), 2.0f / 30.0f, 1e-6f) << "a long frame counts as 1/30 s";
    flow.Update(0.01f);
    EXPECT_NEAR(flow.GetCopyrightAlpha(), 2.0f / 30.0f + 0.02f, 1e-6f);
    EXPECT_EQ(flow.GetCopyrightFlags(), GameFlow::kFadingIn);

    u32 frames = 0;
    // The limit of 100 turns a fade that never finishes into a failed count instead of an endless
    // loop.
    while ((flow.GetCopyrightFlags() & GameFlow::kShown) == 0 && frames < 100) {
        flow.Update(0.05f);
        ++frames;
    }
    EXPECT_EQ(frames, 14u) << "(1 - 0.0867) / (2/30) frames of capped time";
    // Fourteen steps of 0.0667 on top of 0.0867 would reach 1.02, so the alpha must be held at 1.
    EXPECT_EQ(flow.GetCopyrightAlpha(), 1.0f);
    EXPECT_EQ(flow.GetCopyrightFlags(), GameFlow::kShown);
    EXPECT_FLOAT_EQ(flow.GetCopyrightShownAt(), flow.GetClock()) << "the end of the fade in is stamped";

    flow.StartCopyrightFadeOut();
    flow.Update(0.5f);
    EXPECT_NEAR(flow.GetCopyrightAlpha(), 1.0f - 1.0f / 30.0f, 1e-6f) << "falls by the capped frame time";
    // About 29 capped frames take the remaining 0.967 to zero; the extra ones show that the alpha
    // stays there and does not go negative.
    for (int i = 0; i < 40; ++i)
        flow.Update(0.05f);
    EXPECT_EQ(flow.GetCopyrightAlpha(), 0.0f);
    EXPECT_EQ(flow.GetCopyrightFlags(), GameFlow::kHidden);
}

// Whether any rectangle covers the point.
bool Covered(const std::vector<DrawnRect>& rects, f32 x, f32 y)
{
    // Edges count as covered, so the corner points (0, 0) and (1, 1) can match a rectangle that
    // ends exactly there.
    for (const DrawnRect& r : rects)
        if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1)
            return true;
    return false;
}

TEST_F(FlowTest, TheTextBoundaryOverlayCoversTheBordersOutsideTheSafeAreaInTranslucentRed)
{
    auto draw = [](ERenderDevice* device) { GameFlow::DrawTextBoundaries(device); };
    EXPECT_TRUE(flowtest::RectsDrawnBy(draw).empty()) << "nothing while the option is off";

    gTheGameRegistry.GetOptions().display_text_boundaries = 1;
    const std::vector<DrawnRect> rects = flowtest::RectsDrawnBy(draw);
    // One rectangle for each border. Each must lie wholly beyond one edge of the safe area, for
    // example with its right side at or left of 0.035.
    ASSERT_EQ(rects.size(), 4u);
    for (const DrawnRect& r : rects) {
        EXPECT_EQ(r.colour[0], 1.0f);
        EXPECT_EQ(r.colour[1], 0.0f);
        EXPECT_EQ(r.colour[2], 0.0f);
        EXPECT_FLOAT_EQ(r.colour[3], 0.33f);
        // None reaches into the safe area.
        const bool outside = r.x1 <= 0.035f || r.x0 >= 0.965f || r.y1 <= 0.04f || r.y0 >= 0.95f;
        EXPECT_TRUE(outside) << r.x0 << "," << r.y0 << " .. " << r.x1 << "," << r.y1;
    }
    // Every border point is covered, the safe area's are not.
    const f32 border[][2] = {{0.01f, 0.5f}, {0.99f, 0.5f}, {0.5f, 0.02f}, {0.5f, 0.97f},
                             {0.0f, 0.0f},  {1.0f, 1.0f},  {0.03f, 0.99f}, {0.98f, 0.03f}};
    for (const auto& p : border)
        EXPECT_TRUE(Covered(rects, p[0], p[1])) << p[0] << "," << p[1];
    // The last two points lie just inside the limits, 0.04 against 0.035 and 0.94 against 0.95, so
    // a border drawn slightly too wide is caught.
    const f32 inside[][2] = {{0.5f, 0.5f}, {0.04f, 0.045f}, {0.96f, 0.94f}};
    for (const auto& p : inside)
        EXPECT_FALSE(Covered(rects, p[0], p[1])) << p[0] << "," << p[1];
}

TEST_F(FlowTest, InventoryVariablesAreSetForModesZeroToThirteenOfEitherPlayer)
{
    UIDB::Destroy();
    UIDB::Create();
    CallTraceLog().clear();
    uiflowtest::TraceFlowRequests();
    // Picks the flow requests out of the call trace and cuts off the 20-character prefix, leaving
    // the flow's name. The log is not cleared between calls, so the list covers the whole test so
    // far.
    auto Flows = [] {
        std::vector<std::string> flows;
        for (const std::string& entry : CallTraceLog())
            if (entry.rfind("UIRequestFlowChange ", 0) == 0)
                flows.push_back(entry.substr(20));
        return flows;
    };
    // The arguments are player, mode, lot and level limit. Player 2's variables end in P2; player
    // 1's inventory mode has no suffix, but the ingredient mode ends in P1.
    EXPECT_TRUE(GameFlow::SetInventoryVariables(1, 13, 7, 5));
    EXPECT_EQ(UIDB::GetInt("INV_ModeP2"), 0);
    EXPECT_EQ(UIDB::GetInt("INV_LotNumber"), 7);
    EXPECT_EQ(UIDB::GetInt("ING_ModeP2"), 2);
    EXPECT_EQ(UIDB::GetInt("PlayerNumber"), 1);
    EXPECT_EQ(INGTarget::GetLevelLimit(), 5) << "the ingredient screen's level limit";
    EXPECT_EQ(Flows(), std::vector<std::string>{"MixIngredients"});
    EXPECT_TRUE(GameFlow::SetInventoryVariables(0, 11, 3, 9));
    EXPECT_EQ(UIDB::GetInt("INV_Mode"), 1) << "the lot variant opens the shop";
    EXPECT_EQ(UIDB::GetInt("ING_ModeP1"), 0);
    // The call passed 9, but mode 11 is not an ingredient screen, so the 5 from the first call
    // remains.
    EXPECT_EQ(INGTarget::GetLevelLimit(), 5) << "only the ingredient screens take the limit";
    EXPECT_TRUE(GameFlow::SetInventoryVariables(0, 4, 3, 0));
    EXPECT_EQ(UIDB::GetInt("INV_Mode"), 0);
    EXPECT_EQ(Flows().size(), 1u) << "only the ingredient screens ask for a flow";
    // 77 and 78 are values that no call here would write, so finding them again shows that a
    // refused mode or player changes nothing.
    UIDB::SetInt("INV_Mode", 77);
    UIDB::SetInt("INV_LotNumber", 78);
    EXPECT_FALSE(GameFlow::SetInventoryVariables(0, 14, 3, 0));
    EXPECT_FALSE(GameFlow::SetInventoryVariables(2, 4, 3, 0));
    EXPECT_FALSE(GameFlow::SetInventoryVariables(0, -1, 3, 0));
    EXPECT_EQ(UIDB::GetInt("INV_Mode"), 77) << "left as it was";
    EXPECT_EQ(UIDB::GetInt("INV_LotNumber"), 78);
    // The limit is static and would otherwise carry over into later tests.
    INGTarget::SetLevelLimit(0);
    uiflowtest::StopTracingFlowRequests();
    UIDB::Destroy();
}

} // namespace gameflow_test
