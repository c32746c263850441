// The pause screen with a save entry and its movie: the sample disc's least movie of the screen
// (tools/sample_disc/movies/q7x_pse.txt), which no flow opens, run by the flow-test harness as the root movie
// with the real UI host and player; the screen made as its creator makes it; the recorded A presses reach the
// movie through the screen's own controller layer, and the movie's choice reaches "MEM_source" only while
// saving is possible.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../pda_screen_fixture.h"
#include "pda/pause/psetarget.h"
#include "sdk_pad.h"
#include "simulator/world/worldglobals.h"
#include "camera/cameradirector.h"
#include "registry/gameregistry.h"
#include "ui/base/uidb.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace psemovie_test {

class PauseSaveMovie : public pdatest::PdaScreenTest {
protected:
    void SetUp() override
    {
        Start({}, "PSE", "q7x_pse");
        gWorldGlobals = &globals;
        UIDB::SetInt("MEM_source", 42);
    }
    void TearDown() override
    {
        screen.reset();
        if (CameraDirector* director = gGameRegistry ? gGameRegistry->GetCameraDirector(0) : nullptr) {
            director->anchors[0] = nullptr;
            director->state = 0;
        }
        gWorldGlobals = nullptr;
        Stop();
    }
    // One press of A at the next frame, released the frame after, then a few frames more.
    void PressA()
    {
        const u32 at = flow.Frame() + 1;
        flow.Run({{at, 0, PAD_BUTTON_A}, {at + 1, 0, 0}}, 6);
    }

    WorldGlobals               globals;
    std::unique_ptr<PSETarget> screen;
};

TEST_F(PauseSaveMovie, TheMoviesSaveChoiceReachesTheMemoryCardScreensOnlyWhileSavingIsPossible)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    screen = std::make_unique<PSETarget>();
    flow.Frames(2);
    EXPECT_EQ(TopLayer(0), "PSETarget") << "the screen's layer takes player 0's buttons";
    EXPECT_EQ(UIShaderRegistry::Get()->GetShaderId("PSE_logo"), 0x41a71754u) << "the movie's logo shape is bound";

    // Player 0 works on a target: saving is not possible and the press chooses nothing.
    const EMatrix4 target{};
    ASSERT_NE(gGameRegistry, nullptr);
    gGameRegistry->CreateCameraDirectors();   // as the registry's start makes them
    CameraDirector* director = gGameRegistry->GetCameraDirector(0);
    ASSERT_NE(director, nullptr);
    director->state = 1;
    director->anchors[0] = &target;
    PressA();
    EXPECT_EQ(UIDB::GetInt("MEM_source"), 42);
    EXPECT_EQ(uiflow::RootVariable("pseSave"), "0") << "the movie asked the screen at the press";

    // The work done: the same press is the save choice.
    director->anchors[0] = nullptr;
    PressA();
    EXPECT_EQ(uiflow::RootVariable("pseSave"), "1");
    EXPECT_EQ(UIDB::GetInt("MEM_source"), 1);
    screen.reset();
    EXPECT_FALSE(globals.IsPaused()) << "the screen resumed what it paused";
}

} // namespace psemovie_test
