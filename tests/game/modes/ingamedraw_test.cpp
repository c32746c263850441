// The in-game mode's picture: one view or two halves with the divider, the full-screen arrival view, the
// single-view player and the intermission's dimming.
#include "marker/beacon.h"
#include "modes_fixture.h"

#include <string>
#include <vector>

#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "camera/cameradirector.h"
#include "simulator/people/personkin.h"

namespace ingamedraw_test {

using modestest::ModesTest;

// A device that keeps the strips and rectangles it is asked to draw.
class CapturingDevice : public ERenderDevice {
public:
    void DrawVertexStrip(const void* vertices, u32 count) override
    {
        const auto* v = static_cast<const ERenderVertex*>(vertices);
        strips.emplace_back(v, v + count);
    }
    void DrawRect(const f32* corner0, const f32* corner1, const f32*, const f32*, const f32* colour, f32) override
    {
        rects.push_back({corner0[0], corner0[1], corner1[0], corner1[1], colour[3]});
    }
    void SetProjectionMatrix(const EMatrix4* matrix) override { projections.push_back(*matrix); }
    void SetViewMatrix(const EMatrix4* matrix) override { views.push_back(*matrix); }
    struct Rect {
        f32 x0, y0, x1, y1, alpha;
    };
    std::vector<std::vector<ERenderVertex>> strips;
    std::vector<Rect> rects;
    std::vector<EMatrix4> projections, views;   // in the order they were handed over
};

class InGameDrawTest : public ModesTest {
protected:
    void SetUp() override
    {
        ModesTest::SetUp();
        gTheGameRegistry.CreateCameraDirectors();
        LotCamera::sPlayerCameras[0] = &cameras[0];
        LotCamera::sPlayerCameras[1] = &cameras[1];
        StartLiveMode();
        // Both players hold a live tool, so each view queues its player's cursor.
        interactor_tools::ResetTools();
        ASSERT_NE(interactor_tools::Activate<Interactor>(0, kInteractorDirect), nullptr);
        ASSERT_NE(interactor_tools::Activate<Interactor>(1, kInteractorDirect), nullptr);
        ToolCallLog::Clear();
    }
    // The players whose tools queued their cursor visuals, oldest first (of the calls the log keeps).
    static std::vector<s32> CursorDraws()
    {
        std::vector<s32> players;
        for (const InteractorCall& call : ToolCallLog::Calls())
            if (std::string(call.operation) == "QueueVisuals")
                players.push_back(s32(call.player));
        return players;
    }
    void TearDown() override
    {
        gTheGameRegistry.SetCurrentCamera(nullptr);
        gTheGameRegistry.SetActivePlayerControl(nullptr);
        gTheGameRegistry.DeleteCameraDirectors();
        gTheGameRegistry.DestroyLotLevel();
        Beacon::DestroyMarkers();
        ModesTest::TearDown();
    }

    static void ExpectRect(const f32* rect, f32 x0, f32 y0, f32 x1, f32 y1)
    {
        EXPECT_FLOAT_EQ(rect[0], x0);
        EXPECT_FLOAT_EQ(rect[1], y0);
        EXPECT_FLOAT_EQ(rect[2], x1);
        EXPECT_FLOAT_EQ(rect[3], y1);
    }

    LotCamera       cameras[2] = {LotCamera(0), LotCamera(1)};
    CapturingDevice device;
};

constexpr f32 kScreenAspect = 640.0f / 480.0f;

TEST_F(InGameDrawTest, TwoPlayersDrawTwoHalvesWithHalfTheAspectRatioAndTheDivider)
{
    gGameFlowFlags.twoPlayer = 1;
    Beacon::CreateMarkers();
    for (s32 player = 0; player < 2; ++player) {
        ASSERT_NE(Beacon::ForPlayer(player), nullptr);
        Beacon::ForPlayer(player)->SetEmittersHidden(0);
    }
    inGame->Draw(&device);

    ExpectRect(cameras[0].GetView()->GetViewport(), 0.0f, 0.0f, 0.5f, 1.0f);
    ExpectRect(cameras[1].GetView()->GetViewport(), 0.5f, 0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(cameras[0].GetView()->GetAspect(), kScreenAspect / 2.0f);
    EXPECT_FLOAT_EQ(cameras[1].GetView()->GetAspect(), kScreenAspect / 2.0f);
    EXPECT_EQ(LotDraws(), 2u);
    EXPECT_EQ(CursorDraws(), (std::vector<s32>{0, 1}));
    ASSERT_EQ(device.strips.size(), 1u) << "the divider";
    // Each half hides its player's marker emitters while it is drawn and shows them again after it.
    for (s32 player = 0; player < 2; ++player)
        EXPECT_NE(Beacon::ForPlayer(player)->GetFlags() & Beacon::kEmittersShown, 0u) << player;
    // Both lot cameras are placed again after the views: player 1's view no longer looks down on the divider
    // but from the camera's eye.
    for (LotCamera& camera : cameras) {
        const EMatrix4& placed = camera.GetView()->GetCameraMatrix();
        EXPECT_FLOAT_EQ(placed.m[12], camera.GetEye().x);
        EXPECT_FLOAT_EQ(placed.m[13], camera.GetEye().y);
        EXPECT_FLOAT_EQ(placed.m[14], camera.GetEye().z);
    }
    EXPECT_FLOAT_EQ(cameras[0].GetEye().z, 1.25f) << "a camera never reset orbits at no distance from its focus";
}

static bool SameMatrix(const EMatrix4& a, const EMatrix4& b)
{
    for (u32 i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i])
            return false;
    return true;
}

// Each player's view hands its own projection and view to the device before the lot draws through it (the
// level's draw reads only the current view, so without it the lot would draw with whatever the device held);
// the divider's orthographic view follows, and player 1's half is set up again after it.
TEST_F(InGameDrawTest, EachViewHandsItsProjectionAndViewToTheDevice)
{
    for (LotCamera& camera : cameras)
        camera.ResetView(LotCamera::kNoYaw);
    inGame->Draw(&device);
    ASSERT_EQ(device.projections.size(), 1u) << "one player: one view";
    EXPECT_TRUE(SameMatrix(device.projections[0], cameras[0].GetView()->GetProjectionMatrix()));
    ASSERT_EQ(device.views.size(), 1u);
    EXPECT_TRUE(SameMatrix(device.views[0], cameras[0].GetView()->GetViewMatrix()));
    EXPECT_NE(device.projections[0].m[0], 0.0f);

    device.projections.clear();
    gGameFlowFlags.twoPlayer = 1;
    inGame->Draw(&device);
    ASSERT_EQ(device.projections.size(), 4u) << "two halves, the divider, then player 1's half again";
    EXPECT_FLOAT_EQ(device.projections[0].m[5], device.projections[1].m[5]) << "one field of view";
    EXPECT_FLOAT_EQ(device.projections[0].m[0], device.projections[0].m[5] / (kScreenAspect / 2.0f))
        << "each half has half the aspect";
    EXPECT_EQ(device.projections[2].m[11], 0.0f) << "the divider's view is orthographic";
    EXPECT_EQ(device.projections[0].m[11], -1.0f) << "the halves are perspective";
    EXPECT_TRUE(SameMatrix(device.projections[3], device.projections[0]));
}

TEST_F(InGameDrawTest, TheDividerIsAGreyFourVertexStripAtDepthTen)
{
    gGameFlowFlags.twoPlayer = 1;
    inGame->Draw(&device);
    ASSERT_EQ(device.strips.size(), 1u);
    const std::vector<ERenderVertex>& strip = device.strips[0];
    ASSERT_EQ(strip.size(), 4u);
    f32 minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const ERenderVertex& v : strip) {
        minX = std::min(minX, v.position[0]);
        maxX = std::max(maxX, v.position[0]);
        minY = std::min(minY, v.position[1]);
        maxY = std::max(maxY, v.position[1]);
        EXPECT_FLOAT_EQ(v.position[2], 10.0f);
        for (u32 c : v.colour)
            EXPECT_EQ(c, 127u);
    }
    EXPECT_FLOAT_EQ(minX, 308.0f);
    EXPECT_FLOAT_EQ(maxX, 332.0f);
    EXPECT_FLOAT_EQ(minY, 0.0f);
    EXPECT_FLOAT_EQ(maxY, 480.0f);
    // Player 1's half is set up again after the divider's full-screen orthographic view.
    ExpectRect(cameras[0].GetView()->GetViewport(), 0.0f, 0.0f, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(cameras[0].GetView()->GetAspect(), kScreenAspect / 2.0f);
}

TEST_F(InGameDrawTest, AFullScreenArrivalCameraDrawsOneViewWithBothPlayersCursors)
{
    gGameFlowFlags.twoPlayer = 1;
    cameras[0].fullScreen = true;
    Beacon::CreateMarkers();
    ASSERT_NE(Beacon::ForPlayer(1), nullptr);
    Beacon::ForPlayer(1)->SetEmittersHidden(0);
    inGame->Draw(&device);
    EXPECT_EQ(LotDraws(), 1u);
    EXPECT_EQ(CursorDraws(), (std::vector<s32>{0, 1}));
    ExpectRect(cameras[0].GetView()->GetViewport(), 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(cameras[0].GetView()->GetAspect(), kScreenAspect);
    EXPECT_TRUE(device.strips.empty()) << "no divider over one view";
    EXPECT_EQ(Beacon::ForPlayer(1)->GetFlags() & Beacon::kEmittersShown, 0u) << "one view: the emitters are left alone";
}

TEST_F(InGameDrawTest, OnePlayerDrawsTheWholeScreenWithOnlyItsOwnCursor)
{
    // Both directors busy: only the drawn view's director draws its letterbox.
    gTheGameRegistry.GetCameraDirector(0)->state = 3;
    gTheGameRegistry.GetCameraDirector(1)->state = 3;
    const size_t rectsBefore = device.rects.size();
    inGame->Draw(&device);
    EXPECT_EQ(LotDraws(), 1u);
    EXPECT_EQ(CursorDraws(), (std::vector<s32>{0}));
    ExpectRect(cameras[0].GetView()->GetViewport(), 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(cameras[0].GetView()->GetAspect(), kScreenAspect);
    ASSERT_EQ(device.rects.size() - rectsBefore, 2u) << "one letterbox: two bars";
    EXPECT_FLOAT_EQ(device.rects[rectsBefore].y1, 0.2f);
    EXPECT_FLOAT_EQ(device.rects[rectsBefore + 1].y0, 0.8f);
    EXPECT_TRUE(device.strips.empty());
}

TEST_F(InGameDrawTest, ASingleViewPlayerInASplitGameDrawsOnlyThatPlayersViewWithoutTheDivider)
{
    gGameFlowFlags.twoPlayer = 1;
    gGameFlow.singleViewPlayer = 1;
    inGame->Draw(&device);
    EXPECT_EQ(LotDraws(), 1u);
    EXPECT_EQ(CursorDraws(), (std::vector<s32>{1}));
    ExpectRect(cameras[1].GetView()->GetViewport(), 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(device.strips.empty());
    EXPECT_EQ(gTheGameRegistry.Live().currentView, 1);
}

// Frame after frame of a split game, the cursor record keeps only the last calls: what a run of hours draws
// does not pile up.
TEST_F(InGameDrawTest, TheCursorRecordStaysBoundedOverManyFrames)
{
    gGameFlowFlags.twoPlayer = 1;
    for (int frame = 0; frame < 200; ++frame)
        inGame->Draw(&device);
    const std::vector<s32> draws = CursorDraws();
    ASSERT_EQ(draws.size(), ToolCallLog::kCallsKept);
    for (size_t i = 0; i < draws.size(); ++i)
        EXPECT_EQ(draws[i], s32(i % 2)) << "player 0's view, then player 1's, each frame";
}

TEST_F(InGameDrawTest, NothingIsDrawnWhileExitedOrNotInitialised)
{
    inGame->exited = 1;
    inGame->Draw(&device);
    inGame->exited = 0;
    inGame->initialised = 0;
    inGame->Draw(&device);
    EXPECT_EQ(LotDraws(), 0u);
    EXPECT_TRUE(CursorDraws().empty());
}

TEST_F(InGameDrawTest, EachDrawnViewAdvancesItsDirectorsEffectsAndHoldDrawsNothing)
{
    // An effect's timer starts at -1 and each update adds the frame time.
    CameraDirector* director = gTheGameRegistry.GetCameraDirector(0);
    ESystem::sFrameTime = 0.5f;
    inGame->Draw(&device);
    EXPECT_EQ(director->GetEffects()->GetFirst()->timer, -0.5f);
    EXPECT_EQ(director->GetEffects()->GetSecond()->timer, -0.5f);
    EXPECT_EQ(director->GetEffects()->GetThird()->timer, -1.0f) << "the level steps the depth of field";
    EXPECT_EQ(gTheGameRegistry.GetCameraDirector(1)->GetEffects()->GetFirst()->timer, -1.0f);

    inGame->hold = 1;
    inGame->Draw(&device);
    EXPECT_EQ(LotDraws(), 1u) << "no view while the live-mode start holds";
    EXPECT_EQ(director->GetEffects()->GetFirst()->timer, -0.5f);
}

TEST_F(InGameDrawTest, TheIntermissionDimsTheScreenUnlessTheFadeIsOff)
{
    inGame->intermission = 1;
    inGame->intermissionFade = 1;
    inGame->Draw(&device);
    ASSERT_EQ(device.rects.size(), 1u);
    EXPECT_FLOAT_EQ(device.rects[0].x1, 640.0f);
    EXPECT_FLOAT_EQ(device.rects[0].y1, 480.0f);
    EXPECT_FLOAT_EQ(device.rects[0].alpha, 0.5f);

    gTheGameRegistry.Live().fadeOff = 1;
    inGame->Draw(&device);
    EXPECT_EQ(device.rects.size(), 1u) << "with the fade off the prompt blinks instead";
    gTheGameRegistry.Live() = GameRegistry::LiveWords();
}

TEST_F(InGameDrawTest, TheIntermissionPromptBlinksEachSecond)
{
    inGame->intermission = 1;
    ESystem::sFrameTime = 0.25f;   // the timer passes 1 s at the fifth frame
    for (int frame = 0; frame < 4; ++frame)
        inGame->Draw(&device);
    EXPECT_FALSE(inGame->promptVisible);
    inGame->Draw(&device);
    EXPECT_TRUE(inGame->promptVisible);
    EXPECT_FLOAT_EQ(inGame->promptTimer, 0.0f);
}

} // namespace ingamedraw_test
