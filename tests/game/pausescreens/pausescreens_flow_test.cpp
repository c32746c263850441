// The pause sub-screens with the sample disc's movies (tools/sample_disc/movies/q7x_csp.txt, q7x_prg.txt,
// q7x_r2l.txt and q7x_wxf.txt, each loaded by the root movie on "_level6" when its screen opens), driven by
// recorded pad presses: each movie asks for its screen's "_exists" and its texts, the career panel's
// directions change its tab round the three, and cancel on the pad goes back to the pause menu.
#include "pause_fixture.h"

#include <functional>

#include "pausescreens/csptarget.h"
#include "pausescreens/prgtarget.h"
#include "pausescreens/r2ltarget.h"
#include "pausescreens/wxftarget.h"
#include "sdk_pad.h"

namespace pausescreens_flow_test {

using namespace pausetest;

std::vector<Element> Texts()
{
    return {Strings("PDAStrings", {{"header_career", u"Career"},
                                   {"header_skills", u"Skills"},
                                   {"header_personality", u"Personality"},
                                   {"career_unemployed", u"Unemployed"}}),
            Strings("NewUIStrings", {{"ok", u"OK"}})};
}

class PauseMoviesTest : public PauseScreenTest {
protected:
    void SetUp() override
    {
        PauseScreenTest::SetUp();
        Start(Texts(), "");
        flow.UseDouble("");
        std::string problem;
        for (const char* movie : {"q7x_csp", "q7x_prg", "q7x_r2l", "q7x_wxf"}) {
            const std::string screen = std::string(movie + 4, 3);
            std::string name;
            for (char c : screen)
                name += char(std::toupper(u8(c)));
            ASSERT_TRUE(flow.AddMovie(movie, &problem, name.c_str())) << problem;
        }
        uiflow::AllowDirections();
    }
    void DropScreen() override { screen.reset(); }
    // Opens the screen and runs frames until its movie has asked for "<PFX>_exists" (at most 30).
    template <class Screen, class... Arguments>
    Screen& Open(std::function<bool(Screen&)> loaded, Arguments... arguments)
    {
        auto made = std::make_unique<Screen>(arguments...);
        Screen& shown = *made;
        screen = std::move(made);
        for (int i = 0; i < 30 && !loaded(shown); ++i)
            flow.Frames(1);
        EXPECT_TRUE(loaded(shown)) << "the movie asks for its screen's \"_exists\"";
        flow.TakeFlowRequests();
        return shown;
    }
    void Press(u16 button)
    {
        flow.Run({{flow.Frame() + 1, 0, button}, {flow.Frame() + 2, 0, 0}}, 3);
    }

    std::unique_ptr<UITarget> screen;
};

TEST_F(PauseMoviesTest, TheCareerPanelsDirectionsTurnItsTabsRoundAndCancelGoesBackToThePauseMenu)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    Select(0, MakePerson(0x500));
    CSPTarget& panel = Open<CSPTarget>([](CSPTarget& p) { return p.IsLoaded(); }, 0, 0);
    EXPECT_EQ(panel.GetTab(), 0);
    Press(PAD_BUTTON_RIGHT);
    EXPECT_EQ(panel.GetTab(), 1);
    EXPECT_EQ(Shader("CSP_TabIcon1"), 0xA6572A1Eu);
    Press(PAD_BUTTON_LEFT);
    Press(PAD_BUTTON_LEFT);
    EXPECT_EQ(panel.GetTab(), 2) << "round from the first tab to the last";
    EXPECT_TRUE(flow.TakeFlowRequests().empty());
    Press(PAD_BUTTON_B);
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kPause});
}

TEST_F(PauseMoviesTest, TheOtherThreeScreensLoadTheirMoviesAndCancelOnThePadGoesBackToThePauseMenu)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    const std::vector<std::function<void()>> opens = {
        [this] { Open<PRGTarget>([](PRGTarget& s) { return s.IsLoaded(); }, 0); },
        [this] { Open<R2LTarget>([](R2LTarget& s) { return s.IsLoaded(); }, 0); },
        [this] { Open<WXFTarget>([](WXFTarget& s) { return s.IsLoaded(); }, 0); },
    };
    for (size_t i = 0; i < opens.size(); ++i) {
        SCOPED_TRACE(i);
        opens[i]();
        Press(PAD_BUTTON_B);
        EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kPause});
        screen.reset();
        flow.Frames(2);
        // Another flow between the screens, so that the next "Pause" is a new request.
        Write("flowGoto", "ingame");
        flow.Frames(1);
        flow.TakeFlowRequests();
    }
}

} // namespace pausescreens_flow_test
