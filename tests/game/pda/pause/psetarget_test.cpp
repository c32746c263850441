// The pause screen with a save entry: the simulation and the music paused around its life, the players'
// layers, the save test, the language's logo and the choice written for the memory-card screens.
#include "pda/pause/psetarget.h"

#include <memory>
#include <string>
#include <vector>

#include "../pda_screen_fixture.h"
#include "audio/musicdirector.h"
#include "flow/gameflow.h"
#include "simulator/world/soundcontroller.h"
#include "camera/cameradirector.h"
#include "registry/gameregistry.h"
#include "simulator/world/worldglobals.h"
#include "ui/base/uidb.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace psetarget_test {

// Takes the place of the game's sound controller and only notes the calls, so a test can see
// whether a pause or resume got as far as the sound and in what order.
class PauseLog : public SoundController {
public:
    void PauseGame() override { log.push_back("pause"); }
    void ResumeGame() override { log.push_back("resume"); }
    std::vector<std::string> log;
};

// A plain function, since the start settings take its address as titleShader. Its id differs from
// the English logo's, so the test can tell which of the two was bound.
u32 SpanishLogo() { return 0xda2b0a7b; }

// SetUp installs the world globals and the sound log before any screen exists, because the screen
// pauses the simulation as soon as it is constructed.
class PauseSaveTest : public pdatest::PdaScreenTest {
protected:
    void SetUp() override
    {
        Start({}, "PSE");
        gWorldGlobals = &globals;
        gSoundController = &sound;
    }
    // Destroying the screen resumes what it paused, so it must go while the world globals and the
    // sound log are still installed. The start settings belong to the single GameFlow object and
    // would otherwise carry the Spanish logo into later tests.
    void TearDown() override
    {
        screen.reset();
        GameFlow::Get().SetStartSettings(FlowStartSettings());
        gSoundController = nullptr;
        gWorldGlobals = nullptr;
        Stop();
    }

    WorldGlobals               globals;
    PauseLog                   sound;
    std::unique_ptr<PSETarget> screen;
};

TEST_F(PauseSaveTest, TheSimulationIsResumedOnlyWhenTheScreenPausedIt)
{
    screen = std::make_unique<PSETarget>();
    EXPECT_TRUE(globals.IsPaused());
    EXPECT_TRUE(screen->IsPausingSimulation());
    screen.reset();
    EXPECT_FALSE(globals.IsPaused());

    // With the simulation paused beforehand, the screen must not count the pause as its own, or
    // closing it would resume a game that something else stopped.
    globals.Pause();
    screen = std::make_unique<PSETarget>();
    EXPECT_FALSE(screen->IsPausingSimulation());
    screen.reset();
    EXPECT_TRUE(globals.IsPaused()) << "paused before: stays paused";
    globals.Resume();
}

TEST_F(PauseSaveTest, TheDirectorsPauseCountGoesUpWhileTheScreenLives)
{
    screen = std::make_unique<PSETarget>();   // no director: nothing to pause
    EXPECT_TRUE(sound.log.empty());
    screen.reset();
    MusicDirector director;
    // The count goes from 1 to 2 and back to 1 around the screen. Only the step from 0 to 1 and
    // the step back to 0 reach the sound controller, as the last part shows with "pause" and
    // "resume".
    director.PushPause();   // another screen's pause
    sound.log.clear();
    screen = std::make_unique<PSETarget>();
    EXPECT_EQ(director.GetPauseCount(), 2u);
    EXPECT_TRUE(sound.log.empty()) << "the music was paused already";
    screen.reset();
    EXPECT_EQ(director.GetPauseCount(), 1u);
    director.PopPause();
    sound.log.clear();
    screen = std::make_unique<PSETarget>();
    screen.reset();
    EXPECT_EQ(sound.log, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(PauseSaveTest, TheChoiceSetsMemSourceOneOrSixAndOtherValuesNothing)
{
    screen = std::make_unique<PSETarget>();
    const struct {
        const char* value;
        s32         source;
    } cases[] = {{"1", 1}, {"2", 6}, {"0", 42}, {"3", 42}, {"-1", 42}};
    for (const auto& c : cases) {
        // 42 is neither of the two values the screen writes, so finding it afterwards means that
        // the choice was ignored. It is set anew for each case to wipe out the one before.
        UIDB::SetInt("MEM_source", 42);
        Write("option_selected_PSE", c.value);
        EXPECT_EQ(UIDB::GetInt("MEM_source"), c.source) << c.value;
    }
    EXPECT_EQ(Read("exists_PSE"), "loaded");
}

TEST_F(PauseSaveTest, SavingIsEnabledWhileNoPlayersControlWorksOnATarget)
{
    screen = std::make_unique<PSETarget>();
    EXPECT_EQ(Read("PSE_save_enabled"), "1") << "no control objects";
    // Player 0's control object is its camera director: holding a target (state 1) with its targets set.
    ASSERT_NE(gGameRegistry, nullptr);
    gGameRegistry->CreateCameraDirectors();   // as the registry's start makes them
    CameraDirector* director = gGameRegistry->GetCameraDirector(0);
    ASSERT_NE(director, nullptr);
    // The director keeps only the address of this local, so the anchor has to be cleared before
    // the test ends.
    const EMatrix4 target{};
    director->state = 1;
    director->anchors[0] = &target;
    EXPECT_EQ(Read("PSE_save_enabled"), "0") << "player 0 works on a target";
    director->anchors[0] = nullptr;
    // The answer is worked out at each read, so the open screen follows the change. The state is
    // still 1 here: without an anchor it does not block saving.
    EXPECT_EQ(Read("PSE_save_enabled"), "1");
    director->state = 0;
}

TEST_F(PauseSaveTest, TheLogoIsTheLanguagesAndTheSoundsAreRegistered)
{
    screen = std::make_unique<PSETarget>();
    EXPECT_EQ(UIShaderRegistry::Get()->GetShaderId("PSE_logo"), 0x41a71754u) << "without the application: English";
    // The logo is bound when a screen is constructed, so a new one has to be made for the changed
    // start settings to show.
    screen.reset();
    FlowStartSettings start;
    start.titleShader = &SpanishLogo;
    GameFlow::Get().SetStartSettings(start);
    screen = std::make_unique<PSETarget>();
    EXPECT_EQ(UIShaderRegistry::Get()->GetShaderId("PSE_logo"), 0xda2b0a7bu);
    EXPECT_EQ(UISoundRegistry::Get()->Find("PSE_UI_CANCEL_SAMPLE"), 0x2aaff358u);
    screen.reset();
    EXPECT_EQ(UIShaderRegistry::Get()->Contains("PSE_logo"), 0u);
    EXPECT_EQ(UISoundRegistry::Get()->Find("PSE_UI_CANCEL_SAMPLE"), 0u);
    EXPECT_EQ(Read("exists_PSE"), "<null>");
}

TEST_F(PauseSaveTest, EachPlayerOfTheGameGetsALayerThatGoesWithTheScreen)
{
    for (u8 twoPlayers : {0, 1}) {
        SCOPED_TRACE(twoPlayers ? "two players" : "one player");
        gGameFlowFlags.twoPlayer = twoPlayers;
        // Layers may already be on the stacks, so the depths are compared with those just before
        // the screen was made.
        const s32 depth[2] = {Depth(0), Depth(1)};
        screen = std::make_unique<PSETarget>();
        EXPECT_EQ(TopLayer(0), "PSETarget");
        // twoPlayers is 0 or 1 and so is itself the number of layers that player 1 gains.
        EXPECT_EQ(Depth(1), depth[1] + twoPlayers);
        EXPECT_EQ(screen->GetButtonFilter(1) == PSETarget::kNoLayer, !twoPlayers);
        screen.reset();
        EXPECT_EQ(Depth(0), depth[0]);
        EXPECT_EQ(Depth(1), depth[1]);
    }
}

} // namespace psetarget_test
