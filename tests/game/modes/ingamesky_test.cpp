// The sky behind the lot as the in-game draw hands it to the renderer: the clear colour is the lot level's
// sky at the hour, 0.9 x its background + 0.1 x its second colour, from a real lot level over a real level;
// while the lot is being left or the intermission dims it, the draw leaves the clear colour alone.
#include "modes_fixture.h"

#include <vector>

#include "graphics/e_renderer.h"
#include "lot/lotsky.h"

namespace ingamesky_test {

using modestest::ModesTest;

// Night at 0:00, a pale blue with a white second colour at 12:00.
const std::vector<LotSkyKey> kSky = {LotSkyKey{0.0f, {{0.0f, 0.1f, 0.3f}, {0.5f, 0.0f, 0.0f}}},
                                     LotSkyKey{12.0f, {{0.5f, 0.7f, 0.9f}, {1.0f, 1.0f, 1.0f}}}};

class InGameSkyTest : public ModesTest {
protected:
    void SetUp() override
    {
        ModesTest::SetUp();
        ASSERT_NE(gRenderer, nullptr);
        gRenderer->GetClearColor(saved, &savedAlpha);
        savedFlag = gRenderer->GetClearFlag();
        LotLevel::SetSkySource([](std::vector<LotSkyKey>* keys) {
            *keys = kSky;
            return true;
        });
        StartLiveMode();
        ASSERT_NE(gTheGameRegistry.GetLotLevel(), nullptr);
        ASSERT_NE(gTheGameRegistry.GetLotLevel()->GetLevel(), nullptr);
    }
    void TearDown() override
    {
        LotLevel::SetSkySource(nullptr);
        ModesTest::TearDown();
        gRenderer->SetClearColor(saved, savedAlpha, savedFlag);
    }

    // The lot at the hour, updated as live play updates it each frame, then drawn.
    void DrawAt(s32 hour)
    {
        globals.SetGlobal(0, s16(hour));
        globals.SetGlobal(5, 0);
        globals.SetGlobal(6, 0);
        gTheGameRegistry.GetLotLevel()->Update();
        inGame->Draw(nullptr);
    }
    static void ClearColour(f32* rgb, u32* alpha) { gRenderer->GetClearColor(rgb, alpha); }

    f32 saved[3] = {};
    u32 savedAlpha = 0;
    u32 savedFlag = 0;
};

TEST_F(InGameSkyTest, TheRendererClearsWithTheLotsSkyNineTenthsBackgroundOneTenthSecond)
{
    const f32 grey[3] = {0.5f, 0.5f, 0.5f};
    gRenderer->SetClearColor(grey, 200, 1);
    struct Case {
        s32 hour;
        f32 clear[3];
    } const cases[] = {
        {12, {0.9f * 0.5f + 0.1f, 0.9f * 0.7f + 0.1f, 0.9f * 0.9f + 0.1f}},
        {0, {0.05f, 0.09f, 0.27f}},
        // 6:00 lies halfway from midnight to noon: background (0.25, 0.4, 0.6), second (0.75, 0.5, 0.5).
        {6, {0.9f * 0.25f + 0.075f, 0.9f * 0.4f + 0.05f, 0.9f * 0.6f + 0.05f}},
    };
    for (const Case& c : cases) {
        DrawAt(c.hour);
        f32 rgb[3] = {};
        u32 alpha = 0;
        ClearColour(rgb, &alpha);
        for (u32 i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], c.clear[i], 1e-5f) << c.hour << " h, channel " << i;
        EXPECT_EQ(alpha, 200u) << "the sky changes the colour, not the alpha";
        EXPECT_EQ(gRenderer->GetClearFlag(), 1u);
    }
}

TEST_F(InGameSkyTest, WhileLeavingOrInTheIntermissionTheClearColourIsLeftAlone)
{
    const f32 grey[3] = {0.5f, 0.5f, 0.5f};
    for (const bool leaving : {true, false}) {
        gRenderer->SetClearColor(grey, 255, 1);
        inGame->leaving = leaving ? 1 : 0;
        inGame->intermission = leaving ? 0 : 1;
        DrawAt(12);
        f32 rgb[3] = {};
        u32 alpha = 0;
        ClearColour(rgb, &alpha);
        EXPECT_EQ(rgb[0], 0.5f) << (leaving ? "leaving" : "the intermission");
        EXPECT_EQ(rgb[2], 0.5f) << (leaving ? "leaving" : "the intermission");
    }
}

} // namespace ingamesky_test
