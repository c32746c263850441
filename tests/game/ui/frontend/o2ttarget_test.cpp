// The options screen of the pause menu through the flow-test harness (the real UI host and player, the root
// dispatcher, the screen manager, the movie double answering screen 37, a recording dialog screen): its
// construction, the sliders and volumes with their bounds, vibration, the tabs with their icons and
// containers, the lists, the snapshot with its keep-or-undo question, and saving, quitting, closing and help.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../support/recording_dialog_screen.h"
#include "../../support/recording_object.h"
#include "bare_renderer.h"
#include "graphics/e_renderer.h"
#include "modes/pausescreens.h"
#include "data/e_quickdata.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "sdk_pad.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uihandlerlist.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/frontend/frontendinstall.h"
#include "ui/frontend/o2ttarget.h"
#include "screen_fixture.h"
#include "ui_flow_harness.h"

namespace o2ttarget_test {

using registrytest::Strings;

// The game's own buttons for the movies' keys (actions 5, 6 and 10: the movie's keys 120, 116 and 111) and the
// pad's directions.
EControllerAction gActions[] = {
    {5, kButtonA}, {6, kButtonB}, {10, kButtonY}, {1, kButtonPadUp}, {2, kButtonPadDown}, {3, kButtonPadLeft},
    {4, kButtonPadRight},
};

// Stands in for the sound controller and writes each call down as a name and its level, such as
// "music 7", in the order of the calls. Tests can then check both which volume was applied and
// with what level.
class VolumeLog : public SoundController {
public:
    void SetMusicVolume(s32 option) override { log.push_back("music " + std::to_string(option)); }
    void SetSfxVolume(s32 option) override { log.push_back("sfx " + std::to_string(option)); }
    void SetVoiceVolume(s32 option) override { log.push_back("voice " + std::to_string(option)); }
    void SetAmbienceVolume(s32 option) override { log.push_back("ambience " + std::to_string(option)); }
    std::vector<std::string> log;
};

// The world's globals as a plain array that starts at zero, so no global forbids anything until a
// test sets an entry. Reads outside 0..47 give 0 instead of running past the array.
class Globals : public WorldGlobals {
public:
    s16 GetGlobal(s32 n) override { return n >= 0 && n < 48 ? values[n] : 0; }
    s16 values[48] = {};
};

// The busy test is installed as a plain function pointer and can carry no state of its own, so the
// person it compares with is kept here. Set this before installing the test.
WorldObjectImpl* gBusy = nullptr;
bool BusyWhenItIsTheOne(WorldObjectImpl* person) { return person == gBusy; }

// Holds the screen under test together with the doubles it talks to. A test calls Make, drives the
// screen by writing movie variables, then reads back the settings, the root calls, the recorded
// dialogs or the volume log.
class OptionsTest : public frontendtest::ScreenTest {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        StartScreens({Strings("NewUIStrings", {{"yes", u"Yes"},
                                                              {"no", u"No"},
                                                              {"ok", u"OK"},
                                                              {"pause_quit", u"Quit"},
                                                              {"option_music_volume", u"Music"},
                                                              {"option_save_prompt", u"Keep the changes?"},
                                                              {"option_social_no_save", u"Busy: no save"},
                                                              {"option_generic_no_save", u"No save now"},
                                                              {"option_help", u"Help"}}),
                                     Strings("PDAStrings", {{"header_options_audio", u"Audio"}}),
                                     Strings("MemCardStrings", {{"ngc_save", u"Save"}})},
                     "O2T", gActions, sizeof gActions / sizeof gActions[0]);
        gSoundController = &sound;
        gWorldGlobals = &globals;
        gGameFlowFlags.twoPlayer = 0;
        // Borrowed from the registry, not owned. Tests change it directly to prepare a level
        // before the screen takes its snapshot.
        settings = gGameRegistry->GetSettingsBlock();
        ASSERT_NE(settings, nullptr);
    }
    void TearDown() override
    {
        // The screen goes first: its destructor still pops its filter and has the movie remove the
        // screen, so the host must be running and the globals in place until then.
        options.reset();
        gSoundController = nullptr;
        gWorldGlobals = nullptr;
        // The busy test is registered on the class and not on an object, so it would stay
        // installed for later tests if it were not taken out here.
        GameRegistry::SetSocialBusyTest(nullptr);
        gGameFlowFlags.twoPlayer = 0;
        StopScreens();
    }

    void Make(s32 player = 0)
    {
        // Builds the screen, lets one frame pass and then throws away the root calls and volume
        // calls made so far, so a test sees only what its own writes cause. A test about the
        // construction itself has to build the screen directly.
        options = std::make_unique<O2TTarget>(player);
        flow.Frames(1);
        flow.TakeCalls();
        sound.log.clear();
    }
    // The names of the root functions called since the last take, "cmdProc" left out.
    std::vector<std::string> Functions()
    {
        std::vector<std::string> names;
        // Taking the calls empties the harness's list, and the "cmdProc" entries skipped here are
        // lost with it. Use either this or Commands for one stretch of calls, not both.
        for (const uiflow::Call& call : flow.TakeCalls())
            if (call.function != "cmdProc")
                names.push_back(call.function);
        return names;
    }
    // The "cmdProc" arguments joined, since the last take.
    std::string Commands()
    {
        std::string text;
        // Each argument is followed by a space, so a command and its first argument can be
        // searched for as one text, such as "LoadCustomScreen O2T". This also empties the list,
        // other functions' calls included.
        for (const uiflow::Call& call : flow.TakeCalls())
            if (call.function == "cmdProc")
                for (const std::string& arg : call.args)
                    text += arg + " ";
        return text;
    }

    // Declared before the doubles, so it would be destroyed after them if left to the fixture's
    // destructor. TearDown resets it while they are still alive.
    std::unique_ptr<O2TTarget>       options;
    RecordingDialogScreen            dialogs;
    VolumeLog                        sound;
    Globals                          globals;
    SettingsBlock*                   settings = nullptr;
};

TEST_F(OptionsTest, ConstructionOpensScreen37ForThePlayerWithTheSaveContainerShown)
{
    flow.Host()->filtersEnabled = 1;
    // The depth is taken before the construction, so the checks hold however many filters the
    // harness has already pushed. The new filter must sit at this index, and the depth must come
    // back to this number at the end.
    const s32 depth = flow.Host()->filterDepth[0];
    flow.TakeCalls();
    options = std::make_unique<O2TTarget>(0);
    const std::string commands = Commands();
    EXPECT_NE(commands.find("LoadCustomScreen O2T"), std::string::npos) << commands;
    EXPECT_NE(commands.find("O2T_Save_Container"), std::string::npos) << commands;
    EXPECT_NE(commands.find("O2T_Options_Container"), std::string::npos);
    EXPECT_NE(commands.find("O2T_Save_Game_Text"), std::string::npos);
    EXPECT_EQ(options->GetTab(), 0);
    ASSERT_EQ(flow.Host()->filterDepth[0], depth + 1);
    EXPECT_STREQ(flow.Host()->filterStacks[0][depth].name, "O2TTarget");
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    ASSERT_NE(shaders, nullptr);
    EXPECT_EQ(shaders->GetShaderId("O2T_Save_Game_Background"), 0xC2BF6784u);
    EXPECT_EQ(shaders->GetShaderId("O2T_ScreenWizard2"), 0xB7E82126u);
    EXPECT_EQ(Read("O2T_exists"), "loaded");
    EXPECT_EQ(Read("O2T_CancelEnabled"), "1");
    EXPECT_EQ(Text("O2T_Save_Game_Text"), u"Save");
    EXPECT_EQ(Text("O2T_Quit_Game_Text"), u"Quit");
    EXPECT_EQ(Text("O2T_Music_Vol_Text"), u"Music");
    // Destroying the screen has to undo what the construction did: the filter is popped,
    // "O2T_exists" is cleared and the movie is told to remove the screen.
    options.reset();
    EXPECT_EQ(flow.Host()->filterDepth[0], depth);
    EXPECT_EQ(Read("O2T_exists"), "<null>");
    EXPECT_NE(Commands().find("RemoveScreen"), std::string::npos) << "screen 37 unloaded";
}

TEST_F(OptionsTest, TheScreenSliderStoresTheOffsetAndHandsItToTheDisplay)
{
    BareRenderer renderer;
    // The bare renderer lives on this test's stack, so the earlier pointer is kept and put back
    // before the test ends.
    ERenderer* previous = gRenderer;
    gRenderer = &renderer;
    Make();
    // The slider's 0..1 covers offsets -25..25, rounded to the nearest whole step: 0.875 gives
    // (0.875 - 0.5) * 50 = 18.75, stored as 19. Reading gives the stored step back and not the
    // written text: 19 / 50 + 0.5 = 0.88. Values outside 0..1 stop at the ends.
    struct Case {
        const char* slider;
        s8          offset;
        const char* shown;
    } cases[] = {{"0.375", -6, "0.380000"}, {"0.875", 19, "0.880000"}, {"0.5", 0, "0.500000"},
                 {"0.0", -25, "0.000000"},  {"1.0", 25, "1.000000"},   {"1.7", 25, "1.000000"},
                 {"-0.4", -25, "0.000000"}};
    for (const Case& c : cases) {
        Write("O2T_screen_x", c.slider);
        EXPECT_EQ(settings->GetCameraOffset(0), c.offset) << c.slider;
        EXPECT_EQ(Read("O2T_screen_x"), c.shown) << c.slider;
        EXPECT_EQ(renderer.GetCameraOffset(0), c.offset) << "the display's offset";
    }
    Write("O2T_screen_y", "0.875");
    EXPECT_EQ(settings->GetCameraOffset(1), 19);
    EXPECT_EQ(renderer.GetCameraOffset(1), 19);
    // One step of the slider is one unit of the offset: 1 / 50 = 0.02.
    EXPECT_EQ(Read("O2T_screen_x_step"), "0.020000");
    gRenderer = previous;
}

TEST_F(OptionsTest, VolumesAreStoredAsLevelsWithinTheirRangeAndApplied)
{
    Make();
    // A volume is kept as a level from 0 to 10, rounded to the nearest tenth: 0.96 becomes 10 but
    // 0.94 becomes 9. Reading shows the level again as a fraction, so 0.33 comes back as 0.3, and
    // values below 0 or above 1 end at level 0 or 10.
    struct Case {
        const char* name;
        const char* value;
        u8          level;
        const char* shown;
        const char* applied;
    } cases[] = {{"O2T_music_vol", "0.33", 3, "0.300000", "music 3"},
                 {"O2T_music_vol", "0.68", 7, "0.700000", "music 7"},
                 {"O2T_sfx_vol", "0.96", 10, "1.000000", "sfx 10"},
                 {"O2T_sfx_vol", "0.94", 9, "0.900000", "sfx 9"},
                 {"O2T_voice_vol", "-0.4", 0, "0.000000", "voice 0"},
                 {"O2T_ambience_vol", "5.0", 10, "1.000000", "ambience 10"}};
    for (const Case& c : cases) {
        // Cleared for each case because the whole log is compared below: a write must apply its
        // own volume once and touch none of the others.
        sound.log.clear();
        Write(c.name, c.value);
        EXPECT_EQ(Read(c.name), c.shown) << c.name << " " << c.value;
        EXPECT_EQ(sound.log, std::vector<std::string>{c.applied});
    }
    // The last music value written was 0.68, hence 7. The later writes to the other volumes must
    // not have changed it.
    EXPECT_EQ(settings->GetMusicVolume(), 7);
    EXPECT_EQ(settings->GetVoiceVolume(), 0);
    EXPECT_EQ(settings->GetAmbienceVolume(), 10);
    EXPECT_EQ(Read("O2T_music_step"), "0.100000");
    EXPECT_EQ(Read("O2T_ambience_step"), "0.100000");
}

TEST_F(OptionsTest, SwitchingVibrationOnRumblesThePlayersPortOnce)
{
    // Both ports report a working pad before the manager updates, so that both players have a
    // controller. The test can then show that only the port of the screen's own player rumbles.
    for (s32 port = 0; port < 2; ++port) {
        PADStatus status = {};
        status.err = PAD_ERR_NONE;
        SubPadSetStatus(port, status);
    }
    gControllerManager->Update();
    Make(1);
    EController* own = EControllerManager::GetController(EPlayerPorts::GetPort(1));
    EController* other = EControllerManager::GetController(EPlayerPorts::GetPort(0));
    ASSERT_TRUE(own && other && own != other);
    Write("O2T_Vibrate", "0");
    EXPECT_EQ(settings->GetRumble(), 0u);
    EXPECT_EQ(own->IsRumbling0() | own->IsRumbling1(), 0u) << "turning it off does not rumble";
    Write("O2T_Vibrate", "1");
    EXPECT_EQ(settings->GetRumble(), 1u);
    EXPECT_EQ(Read("O2T_Vibrate"), "1");
    EXPECT_EQ(own->IsRumbling0(), 1u) << "player two's port, both motors";
    EXPECT_EQ(own->IsRumbling1(), 1u);
    EXPECT_EQ(other->IsRumbling0() | other->IsRumbling1(), 0u);
    // The rumble lasts a tenth of a second, about six frames at 60 frames a second, so twelve
    // frames leave room for it to end.
    flow.Frames(12);
    EXPECT_EQ(own->IsRumbling0() | own->IsRumbling1(), 0u) << "a tenth of a second";
}

TEST_F(OptionsTest, TheFlagsAreStoredAndReadBack)
{
    Make();
    // The movie writes and reads some of these flags under different names: what goes in as
    // "O2T_Invert_CC_Cam" is read as "O2T_invert_cam_rot", and "O2T_Invert_DC_Cam" as
    // "O2T_Get_Cam_Rot_DC". The checks below pair them up.
    Write("O2T_Free_Will", "0");
    Write("O2T_Invert_CC_Cam", "1");
    Write("O2T_Invert_DC_Cam", "1");
    EXPECT_EQ(Read("O2T_Free_Will"), "0");
    EXPECT_EQ(Read("O2T_invert_cam_rot"), "1");
    EXPECT_EQ(Read("O2T_Get_Cam_Rot_DC"), "1");
    EXPECT_EQ(settings->GetInvertSecondCamera(), 1u);
}

TEST_F(OptionsTest, TheTabIconsAndContainersFollowTheTab)
{
    Make();
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    ASSERT_NE(shaders, nullptr);
    // Set before the tab is written, because writing "O2T_CurrTab" is what copies the current
    // settings into the snapshot.
    settings->SetMusicVolume(4);
    Write("O2T_CurrTab", "1");
    EXPECT_EQ(options->GetTab(), 1);
    EXPECT_EQ(options->GetSnapshot().music, 4) << "the audio snapshot";
    // Each icon has one picture for the chosen tab and another for the rest. Icon 0 shows its
    // resting picture here and changes to the other one when tab 0 is chosen below, while icon 1
    // does the opposite.
    EXPECT_EQ(shaders->GetShaderId("O2T_TabIcon0"), 0x8B58F71Bu);
    EXPECT_EQ(shaders->GetShaderId("O2T_TabIcon1"), 0xF1285FF3u);
    EXPECT_EQ(shaders->GetShaderId("O2T_TabIcon2"), 0x29B3AEEEu);
    EXPECT_EQ(Text("O2T_TabName"), u"Audio");
    Write("O2T_CurrTab", "5");
    EXPECT_EQ(options->GetTab(), 1) << "a tab outside 0..2 is ignored";
    EXPECT_EQ(shaders->GetShaderId("O2T_TabIcon1"), 0xF1285FF3u) << "but selects icon 1";
    Write("O2T_CurrTab", "0");
    EXPECT_EQ(shaders->GetShaderId("O2T_TabIcon0"), 0x813F6E00u);
    EXPECT_EQ(shaders->GetShaderId("O2T_TabIcon1"), 0xBE13DFA7u);

    Write("O2T_Change_Main_State", "1");
    // Drops the calls of the state change, so the container found below must come from the circle
    // button's move to tab 2.
    flow.TakeCalls();
    Write("O2T_CIRCLE_BUTTON");
    EXPECT_EQ(options->GetTab(), 2);
    const std::string commands = Commands();
    EXPECT_NE(commands.find("O2T_Options_Container"), std::string::npos) << "shown on tab 2";
    Write("O2T_CIRCLE_BUTTON");
    EXPECT_EQ(options->GetTab(), 0) << "circle from tab 2 goes to tab 0";
    EXPECT_EQ(options->GetPreviousTab(), 2);
}

TEST_F(OptionsTest, TheListsWrapAndTheLevelsStepTheSnapshot)
{
    Make();
    // The save tab's list has two entries, so the second press down wraps from 1 to 0.
    Write("O2T_DPAD_DOWN");
    EXPECT_EQ(options->GetSaveTabChoice(), 1);
    Write("O2T_DPAD_DOWN");
    EXPECT_EQ(options->GetSaveTabChoice(), 0);
    Write("O2T_Change_Main_State", "2");
    // The options list runs from 0 to 6. Six presses reach its last entry, and the wrap is then
    // checked in both directions.
    for (s32 i = 0; i < 6; ++i)
        Write("O2T_DPAD_DOWN");
    EXPECT_EQ(options->GetOptionsChoice(), 6);
    Write("O2T_DPAD_DOWN");
    EXPECT_EQ(options->GetOptionsChoice(), 0) << "down from 6";
    Write("O2T_DPAD_UP");
    EXPECT_EQ(options->GetOptionsChoice(), 6) << "up from 0";

    settings->SetMusicVolume(5);
    // The audio snapshot is taken on entering tab 1 this way. The change to state 2 that follows
    // leaves it alone, so the pad's steps on tab 2 start from music 5.
    Write("O2T_CurrTab", "1");   // the audio snapshot: music 5
    Write("O2T_Change_Main_State", "2");
    // The choice survives the tab changes, so the count goes on from 6 and needs four presses to
    // reach 3.
    for (s32 i = 0; i < 3; ++i)
        Write("O2T_DPAD_DOWN");   // 6 -> 0 -> 1 -> 2
    Write("O2T_DPAD_DOWN");       // 3: music
    ASSERT_EQ(options->GetOptionsChoice(), 3);
    sound.log.clear();
    Write("O2T_DPAD_RIGHT");
    EXPECT_EQ(options->GetSnapshot().music, 6);
    EXPECT_EQ(settings->GetMusicVolume(), 6) << "the whole snapshot applied";
    // Applying the snapshot may send the other volumes too, so the log is searched for the music
    // entry instead of being compared as a whole.
    EXPECT_NE(std::find(sound.log.begin(), sound.log.end(), "music 6"), sound.log.end());
    // The level is changed behind the screen's back, so tab 1 is entered again to renew the
    // snapshot. The choice is still on music and needs no further presses.
    settings->SetMusicVolume(0);
    Write("O2T_CurrTab", "1");
    Write("O2T_Change_Main_State", "2");
    Write("O2T_DPAD_LEFT");
    EXPECT_EQ(options->GetSnapshot().music, 0) << "left at level 0 stays 0";
}

TEST_F(OptionsTest, LeavingTheAudioTabWithChangesAsksWhetherToKeepThem)
{
    Make();
    // The snapshot will hold 10 while the write below applies 3 at once. That difference is what
    // makes the screen ask, and 10 is what "no" must bring back.
    settings->SetMusicVolume(10);
    Write("O2T_CurrTab", "1");
    Write("O2T_music_vol", "0.3");
    ASSERT_EQ(settings->GetMusicVolume(), 3);
    flow.TakeCalls();
    Write("O2T_SettingsSave");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].bodyText, u"Keep the changes?");
    EXPECT_EQ(dialogs.shown[0].selectionText[0], u"Yes");
    EXPECT_EQ(dialogs.shown[0].selectionText[1], u"No");
    EXPECT_TRUE(options->IsPromptPending());
    Write("O2T_SettingsSave");
    EXPECT_EQ(dialogs.shown.size(), 1u) << "no second question while one is open";
    // Covers both writes above: together they send the movie one done call. The answer to the
    // question sends another, checked below.
    EXPECT_EQ(Functions(), std::vector<std::string>{"O2T_SettingsSaveDone"});
    sound.log.clear();
    dialogs.Answer(1);   // "no"
    EXPECT_EQ(settings->GetMusicVolume(), 10) << "the snapshot's level back";
    EXPECT_NE(std::find(sound.log.begin(), sound.log.end(), "music 10"), sound.log.end());
    EXPECT_EQ(Functions(), std::vector<std::string>{"O2T_SettingsSaveDone"});
    EXPECT_FALSE(options->IsPromptPending());

    // After "no" the settings are back at 10, equal to the snapshot, so this write makes a new
    // difference and the question comes again.
    Write("O2T_music_vol", "0.3");
    Write("O2T_SettingsSave");
    dialogs.Answer(0);   // "yes"
    EXPECT_EQ(settings->GetMusicVolume(), 3) << "kept";
    EXPECT_EQ(Functions(), std::vector<std::string>{"O2T_SettingsSaveDone"});

    // Entering the tab again takes a snapshot with the kept level 3. Without this the old 10 would
    // still differ and the question would return.
    Write("O2T_CurrTab", "1");
    dialogs.Reset();
    Write("O2T_SettingsSave");
    EXPECT_TRUE(dialogs.shown.empty()) << "nothing changed: no question";
    EXPECT_EQ(Functions(), std::vector<std::string>{"O2T_SettingsSaveDone"});
}

TEST_F(OptionsTest, ControlsChangedInTabTwoAreUndoneByNo)
{
    Make();
    settings->SetFreeWill(1);
    Write("O2T_CurrTab", "2");
    Write("O2T_Free_Will", "0");
    Write("O2T_SettingsSave");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    dialogs.Answer(1);
    EXPECT_EQ(settings->GetFreeWill(), 1u);
}

TEST_F(OptionsTest, SavingIsRefusedWithANoticeWhileAPersonIsBusyOrTheWorldForbidsIt)
{
    Make();
    RecordingObject person;
    gBusy = &person;
    GameRegistry::SetSocialBusyTest(&BusyWhenItIsTheOne);
    // The busy person is selected in slot 1 while the screen belongs to player 0, so the refusal
    // does not depend on the screen's own player.
    gGameRegistry->SetPlayerSelection(1, &person);
    Write("O2T_Save_Game");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].bodyText, u"Busy: no save");
    EXPECT_EQ(dialogs.shown[0].number_of_selections, 1);
    EXPECT_EQ(dialogs.shown[0].selectionText[0], u"OK");
    EXPECT_TRUE(dialogs.shown[0].titleText.empty()) << "a notice carries no title";
    EXPECT_FALSE(options->IsSaving());
    // Clears the first reason, so the second refusal can come only from the global set below and
    // shows its own text.
    gGameRegistry->SetPlayerSelection(1, nullptr);

    globals.values[24] = 1;
    Write("O2T_Save_Game");
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].bodyText, u"No save now");
    EXPECT_TRUE(Flows().empty());
}

TEST_F(OptionsTest, SavingGoesThroughTheCardScreensUntilTheGameReportsItDone)
{
    Make();
    Write("O2T_Save_Game");
    EXPECT_TRUE(options->IsSaving());
    EXPECT_EQ(Functions(), std::vector<std::string>{"O2T_GameSaveStart"});
    // Saving and quitting both send flow 41 and are told apart by this source: 4 for a save, 7 for
    // quitting.
    EXPECT_EQ(UIDB::GetInt("MEM_source"), 4);
    EXPECT_EQ(Flows(), std::vector<s32>{41}) << "PAUSE_SAVE";
    EXPECT_EQ(Read("O2T_CancelEnabled"), "0");
    Write("O2T_Close_Screen");
    EXPECT_FALSE(options->IsClosing()) << "no closing while a save runs";
    // The screen does not end the save by itself. This report clears the saving state, tells the
    // movie and allows cancelling again, after which the same close request succeeds.
    options->SaveDone(1);
    EXPECT_FALSE(options->IsSaving());
    EXPECT_EQ(Functions(), std::vector<std::string>{"O2T_GameSaveDone"});
    EXPECT_EQ(Read("O2T_CancelEnabled"), "1");
    Write("O2T_Close_Screen");
    EXPECT_TRUE(options->IsClosing());
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kPause});
}

TEST_F(OptionsTest, XOnQuitAndTheQuitCommandSetTheQuitSource)
{
    Make();
    Write("O2T_DPAD_DOWN");   // quit
    Write("O2T_X_BUTTON");
    EXPECT_EQ(UIDB::GetInt("MEM_source"), 7);
    EXPECT_EQ(Flows(), std::vector<s32>{41});
    // Wiped so that the 7 below must come from the quit command and not be left over from the X
    // button.
    UIDB::SetInt("MEM_source", 0);
    Write("O2T_Quit_Game");
    EXPECT_EQ(UIDB::GetInt("MEM_source"), 7);
    EXPECT_TRUE(options->IsSaving());
}

TEST_F(OptionsTest, HelpIsRefusedWhileTheDialogScreenIsOpen)
{
    Make();
    ASSERT_EQ(screens->LoadScreen(O2TTarget::kDialogScreen, 0), 1u);
    Write("O2T_ShowHelp");
    EXPECT_TRUE(dialogs.shown.empty());
    screens->UnloadScreen(O2TTarget::kDialogScreen);
    // Sends the screen manager the message that the dialog's movie is gone. After it and one frame
    // the screen no longer counts as open, and help is accepted.
    screens->SetVariable("USM_screen_unloaded", "G2D");
    flow.Frames(1);
    Write("O2T_ShowHelp");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(Read("O2T_CancelEnabled"), "0") << "while the help box is open";
    Write("O2T_Close_Screen");
    EXPECT_FALSE(options->IsClosing()) << "no closing while help is open";
    EXPECT_TRUE(options->IsPromptPending());
}

TEST_F(OptionsTest, TheScreenWizardShowsItsTwoPicturesAndLeavesThePlaceholder)
{
    Make();
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    ASSERT_NE(shaders, nullptr);
    struct Case {
        const char* name;
        const char* value;
        u32         shader;
    } cases[] = {{"O2T_ScreenWizard", "1", 0x42530380u},
                 {"O2T_ScreenWizard", "0", 0xB7E82126u},
                 {"O2T_ScreenWizardExit", "0", 0x9F93FF74u}};
    // The exit case writes a different variable, yet all three are checked on the same shader
    // name, since it is the one picture slot that changes.
    for (const Case& c : cases) {
        Write(c.name, c.value);
        EXPECT_EQ(shaders->GetShaderId("O2T_ScreenWizard"), c.shader) << c.name << " " << c.value;
    }
}

TEST_F(OptionsTest, HelpIsRefusedWhileSavingAndSavingWhileClosing)
{
    Make();
    Write("O2T_Save_Game");
    ASSERT_TRUE(options->IsSaving());
    Write("O2T_ShowHelp");
    EXPECT_TRUE(dialogs.shown.empty()) << "no help while a save runs";
    options->SaveDone(1);
    Write("O2T_Close_Screen");
    ASSERT_TRUE(options->IsClosing());
    // Takes away the flow sent by closing, so the empty check below speaks only of the refused
    // quit.
    Flows();
    Write("O2T_Quit_Game");
    EXPECT_FALSE(options->IsSaving()) << "no quitting once closing";
    EXPECT_TRUE(Flows().empty());
    Write("O2T_ShowHelp");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(OptionsTest, TheInstalledMakerGivesTheInGameStateTheRealScreen)
{
    InstallFrontEndScreens();
    std::unique_ptr<PauseOptionsScreen> made = MakePauseOptions(1);
    ASSERT_NE(made, nullptr);
    auto* screen = dynamic_cast<O2TTarget*>(made.get());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetPlayer(), 1);
    made.reset();
    // Puts empty makers back, because the installed ones are global and would reach later tests.
    SetPauseScreenMakers(PauseScreenMakers());
}

// The options screen with the sample disc's movie (tools/sample_disc/movies/q7x_o2t.txt, loaded by the root
// movie on "_level6" when screen 37 opens): its tab key moves through the tabs after the keep-or-undo step, the
// pad's right raises the music level on tab 2, select on tab 0 saves, and cancel closes.
class OptionsMovieTest : public OptionsTest {
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        flow.UseDouble("");
        std::string problem;
        ASSERT_TRUE(flow.AddMovie("q7x_o2t", &problem, "O2T")) << problem;
        uiflow::AllowDirections();
    }
    void PressAndWait(u16 button, u32 frames = 4)
    {
        // Presses the button for one frame and lets it go on the next, so each call counts as a
        // single press. The extra frames give the movie's script time to react.
        flow.Run({{flow.Frame() + 1, 0, button}, {flow.Frame() + 2, 0, 0}}, 2);
        flow.Frames(frames);
    }
};

TEST_F(OptionsMovieTest, TheMoviesKeysMoveThroughTheTabsChangeTheMusicAndSave)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    options = std::make_unique<O2TTarget>(0);
    // The icon's id stays 0 until the movie reports its tabs ready. The wait ends after 60 frames
    // at most, so a movie that never reports fails the check below instead of hanging the test.
    for (int i = 0; i < 60 && UIShaderRegistry::Get()->GetShaderId("O2T_TabIcon0") == 0; ++i)
        flow.Frames(1);
    ASSERT_EQ(UIShaderRegistry::Get()->GetShaderId("O2T_TabIcon0"), 0x813F6E00u) << "the movie's \"O2T_TabsReady\"";
    settings->SetMusicVolume(5);
    PressAndWait(PAD_BUTTON_Y);   // tab 1, its snapshot taken
    EXPECT_EQ(options->GetTab(), 1);
    EXPECT_EQ(options->GetSnapshot().music, 5);
    PressAndWait(PAD_BUTTON_Y);
    EXPECT_EQ(options->GetTab(), 2);
    for (s32 i = 0; i < 3; ++i)
        PressAndWait(PAD_BUTTON_DOWN);
    EXPECT_EQ(options->GetOptionsChoice(), 3) << "music";
    // The step goes through the snapshot taken on tab 1: its 5 becomes 6 and is applied. Settings
    // and snapshot then agree, and the next tab key needs no answer to a question.
    PressAndWait(PAD_BUTTON_RIGHT);
    EXPECT_EQ(settings->GetMusicVolume(), 6);
    PressAndWait(PAD_BUTTON_Y);
    EXPECT_EQ(options->GetTab(), 0) << "round to the save tab";
    Flows();
    PressAndWait(PAD_BUTTON_A);   // save
    EXPECT_TRUE(options->IsSaving());
    EXPECT_EQ(UIDB::GetInt("MEM_source"), 4);
    EXPECT_EQ(Flows(), std::vector<s32>{41}) << "PAUSE_SAVE";
    // Cancel is refused while a save runs, so the save has to be reported done before the B button
    // can close the screen.
    options->SaveDone(1);
    PressAndWait(PAD_BUTTON_B);
    EXPECT_TRUE(options->IsClosing());
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kPause});
}

} // namespace o2ttarget_test
