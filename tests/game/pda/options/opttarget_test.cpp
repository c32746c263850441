// The options screen of play: the movie's fractions stored as the settings' levels and offsets and read back,
// the volumes handed to the sound controller, the test rumble, the snapshot renewed and put back.
#include "pda/options/opttarget.h"

#include <memory>
#include <string>
#include <vector>

#include "../pda_screen_fixture.h"
#include "audio/gamesoundcontroller.h"
#include "bare_renderer.h"
#include "graphics/e_renderer.h"
#include "input/e_controllermanager.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "simulator/world/soundcontroller.h"
#include "ui/framework/targets/uiframecallbacklist.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace opttarget_test {

// Takes the place of the game's sound controller and notes each volume in call order. It stores
// nothing in the settings, so a level found there after a write was put there by the screen
// itself.
class VolumeLog : public SoundController {
public:
    void SetMusicVolume(s32 option) override { log.push_back("music " + std::to_string(option)); }
    void SetSfxVolume(s32 option) override { log.push_back("sfx " + std::to_string(option)); }
    std::vector<std::string> log;
};

// Each test starts from default settings, with a logging sound controller and a bare renderer
// installed in the globals. The screen is opened by the test itself, since what the settings hold
// at that moment becomes its first snapshot.
class OptionsTest : public pdatest::PdaScreenTest {
protected:
    void SetUp() override
    {
        Start({}, "OPT");
        settings = gGameRegistry->GetSettingsBlock();
        ASSERT_NE(settings, nullptr);
        settings->SetDefaults();
        gSoundController = &sound;
        previousRenderer = gRenderer;
        gRenderer = &renderer;
    }
    // The screen is destroyed while the renderer, the sound controller and the registry it works
    // with are still in place. The globals must then let go of renderer and sound, which are
    // members of this fixture and die with it.
    void TearDown() override
    {
        options.reset();
        gRenderer = previousRenderer;
        gSoundController = nullptr;
        Stop();
    }
    // An earlier screen is not dropped first, so a test that opens a second one calls
    // options.reset() in between, as the rumble test does at the end of each round.
    OPTTarget& Open()
    {
        options = std::make_unique<OPTTarget>();
        return *options;
    }

    // Not owned: this is the registry's block, fetched again in each SetUp.
    SettingsBlock*             settings = nullptr;
    VolumeLog                  sound;
    BareRenderer               renderer;
    ERenderer*                 previousRenderer = nullptr;
    std::unique_ptr<OPTTarget> options;
};

TEST_F(OptionsTest, FractionsFromTheMovieBecomeLevelsAndOffsetsAndReadBackInTheirShownForm)
{
    Open();
    // A volume is the fraction times 10, rounded: 0.84 gives 8.4 and so 8, shown as 0.8. An offset
    // is the fraction's distance from 0.5 times 50: 0.7 gives 10. Halves go up, so 0.55 becomes 6,
    // and 0.25 gives -12.5 and so -12, which reads back as (-12 + 25) / 50 = 0.26.
    struct Case {
        const char* name;
        const char* value;
        s32         stored;
        const char* shown;
    } cases[] = {
        {"OPT_sfx_vol", "0.84", 8, "0.800000"},    {"OPT_sfx_vol", "0.37", 4, "0.400000"},
        {"OPT_music_vol", "0.55", 6, "0.600000"},  {"OPT_music_vol", "0", 0, "0.000000"},
        {"OPT_screen_x", "0.7", 10, "0.700000"},   {"OPT_screen_x", "0.25", -12, "0.260000"},
        {"OPT_screen_x", "0", -25, "0.000000"},    {"OPT_screen_x", "1", 25, "1.000000"},
        {"OPT_screen_y", "0.2", -15, "0.200000"},  {"OPT_screen_y", "0.5", 0, "0.500000"},
        // Past the slider's track: the nearer end, never a level outside 0..10 or a wrapped offset.
        {"OPT_sfx_vol", "1.5", 10, "1.000000"},    {"OPT_music_vol", "-0.4", 0, "0.000000"},
        {"OPT_screen_y", "10", 25, "1.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        // Each case expects exactly one entry in the log, so those of the case before must go.
        sound.log.clear();
        Write(c.name, c.value);
        const std::string name = c.name;
        if (name == "OPT_sfx_vol") {
            EXPECT_EQ(settings->GetEffectsVolume(), c.stored);
            EXPECT_EQ(sound.log, std::vector<std::string>{"sfx " + std::to_string(c.stored)});
        } else if (name == "OPT_music_vol") {
            EXPECT_EQ(settings->GetMusicVolume(), c.stored);
            EXPECT_EQ(sound.log, std::vector<std::string>{"music " + std::to_string(c.stored)});
        } else {
            const s32 axis = name == "OPT_screen_x" ? 0 : 1;
            EXPECT_EQ(settings->GetCameraOffset(axis), c.stored);
            EXPECT_EQ(renderer.GetCameraOffset(axis), c.stored) << "handed to the display";
        }
        // The answer is worked out from the stored whole number, not kept from the written text;
        // that is why 0.37 comes back as 0.4.
        EXPECT_EQ(Read(c.name), c.shown);
    }
    // A step is the fraction that moves the stored value by one: 1/10 for the levels 0 to 10, and
    // 1/50 for the offsets -25 to 25.
    EXPECT_EQ(Read("OPT_sfx_step"), "0.100000");
    EXPECT_EQ(Read("OPT_music_step"), "0.100000");
    EXPECT_EQ(Read("OPT_screen_x_step"), "0.020000");
    EXPECT_EQ(Read("OPT_screen_y_step"), "0.020000");
    EXPECT_EQ(Read("OPT_exists"), "loaded");
}

TEST_F(OptionsTest, TheFlagsAreStoredAsOnOrOffAndReadBack)
{
    Open();
    struct Case {
        const char* name;
        // A pointer to the getter lets one loop check all five flags; it is called on the block as
        // (settings->*c.get)().
        u32 (SettingsBlock::*get)() const;
    } cases[] = {{"OPT_free_will", &SettingsBlock::GetFreeWill},
                 {"OPT_auto_zoom", &SettingsBlock::GetAutoZoom},
                 {"OPT_invert_cam_rot", &SettingsBlock::GetInvertCameraRotation},
                 {"OPT_ff_toggle", &SettingsBlock::GetFfToggle},
                 {"OPT_rumble", &SettingsBlock::GetRumble}};
    for (const Case& c : cases) {
        Write(c.name, "0");
        EXPECT_EQ((settings->*c.get)(), 0u) << c.name;
        EXPECT_EQ(Read(c.name), "0") << c.name;
        // A value other than 0 or 1 shows that the flag is reduced to 1 before it is stored.
        // Writing "0" first makes sure that the 1 comes from this write and not from the defaults.
        Write(c.name, "7");
        EXPECT_EQ((settings->*c.get)(), 1u) << c.name;
        EXPECT_EQ(Read(c.name), "1") << c.name;
    }
}

TEST_F(OptionsTest, TurningRumbleOnShakesEachPlayersControllerAndTurningItOffNone)
{
    for (u8 twoPlayers : {0, 1}) {
        SCOPED_TRACE(twoPlayers ? "two players" : "one player");
        gGameFlowFlags.twoPlayer = twoPlayers;
        Open();
        EController* first = EControllerManager::GetController(EPlayerPorts::GetPort(0));
        EController* second = EControllerManager::GetController(EPlayerPorts::GetPort(1));
        // The second controller must exist in the one-player round too, because that round checks
        // that it stays still.
        ASSERT_TRUE(first && second && first != second);
        Write("OPT_rumble", "0");
        EXPECT_EQ(first->IsRumbling0() | first->IsRumbling1() | second->IsRumbling0() | second->IsRumbling1(), 0u);
        Write("OPT_rumble", "1");
        EXPECT_EQ(first->IsRumbling0() & first->IsRumbling1(), 1u) << "both motors";
        EXPECT_EQ(second->IsRumbling0() | second->IsRumbling1(), u32(twoPlayers));
        u32 frames = 0;
        // The limit of 200 frames ends the loop if the motors never stop. The check below then
        // fails, since 200 / 60 is about 3.3 seconds, while half a second is 30 frames with 3
        // allowed either way.
        while ((first->IsRumbling0() | first->IsRumbling1()) && frames < 200) {
            flow.Frames(1);
            ++frames;
        }
        // The controllers count their rumble down by a 60 Hz frame at each update.
        EXPECT_NEAR(f32(frames) / 60.0f, OPTTarget::kRumbleSeconds, 0.05f) << "half a second";
        options.reset();
    }
}

TEST_F(OptionsTest, SyncZeroTakesASnapshotOneRestoresItAndAppliesItAndOtherValuesDoNothing)
{
    // These two differ from the defaults, so restoring them proves that the snapshot was taken
    // from the block at opening. Music volume and free will are left at their defaults, 10 and on,
    // and are expected back as such.
    settings->SetEffectsVolume(7);
    settings->SetCameraOffset(0, 5);
    Open();   // the snapshot of the opening
    Write("OPT_sfx_vol", "0.2");
    Write("OPT_music_vol", "0.3");
    Write("OPT_screen_x", "0");
    Write("OPT_free_will", "0");
    Write("OPT_options_sync", "2");
    EXPECT_EQ(settings->GetEffectsVolume(), 2) << "2 does nothing";
    // Drops the entries of the writes above, so that the log holds only what the restore sends.
    sound.log.clear();
    Write("OPT_options_sync", "1");
    EXPECT_EQ(settings->GetEffectsVolume(), 7);
    EXPECT_EQ(settings->GetMusicVolume(), 10);
    EXPECT_EQ(settings->GetCameraOffset(0), 5);
    EXPECT_EQ(renderer.GetCameraOffset(0), 5) << "handed on at once";
    EXPECT_EQ(settings->GetFreeWill(), 1u);
    EXPECT_EQ(sound.log, (std::vector<std::string>{"sfx 7", "music 10"})) << "volumes applied, effects first";

    // The new snapshot holds 5, and the later 0.9 stores 9. Getting 5 back, not the 7 of the
    // opening, shows that "0" replaced the first snapshot.
    Write("OPT_sfx_vol", "0.5");
    Write("OPT_options_sync", "0");   // a new snapshot
    Write("OPT_sfx_vol", "0.9");
    Write("OPT_options_sync", "1");
    EXPECT_EQ(settings->GetEffectsVolume(), 5);
    EXPECT_EQ(options->GetSnapshot().effectsVolume, 5);
}

TEST_F(OptionsTest, ThroughTheGamesSoundControllerTheVolumeLandsInTheCurrentSettings)
{
    // The controller is local to this test, so the screen is destroyed and gSoundController is
    // pointed back at the log before it goes out of scope.
    GameSoundController controller;
    gSoundController = &controller;
    SettingsBlock* previous = SettingsBlock::GetCurrent();
    // The fixture's block is made current so that the screen and the real controller work on the
    // same settings. The current block is static state, hence the old one is put back at the end.
    SettingsBlock::SetCurrent(settings);
    Open();
    Write("OPT_music_vol", "0.3");
    EXPECT_EQ(settings->GetMusicVolume(), 3);
    Write("OPT_sfx_vol", "0.6");
    EXPECT_EQ(settings->GetEffectsVolume(), 6);
    options.reset();
    SettingsBlock::SetCurrent(previous);
    gSoundController = &sound;
}

TEST_F(OptionsTest, ItRegistersAnUpdateAndItsNamesAndSoundsGoWithIt)
{
    const u32 updates = UIUpdateCallbacks()->Count();
    Open();
    EXPECT_EQ(UIUpdateCallbacks()->Count(), updates + 1);
    // Registering the same delegate again is refused with 0, which shows that the screen's own
    // constructor had already entered it.
    EXPECT_EQ(options->updateList->Register(UITarget::kLateUpdatePriority, &options->updateDelegate, "OPTTarget"), 0u)
        << "registered already";
    // The caller owns the answer, even an empty one, and has to free it through JotViewer.
    char* answer = options->GetVariable("OPT_unknown");
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer, "") << "a name it does not know: the empty text";
    JotViewer::Free(answer);
    EXPECT_EQ(UISoundRegistry::Get()->Find("OPT_UI_LEVEL_ADJUST_SAMPLE"), 0xb837eaf4u);
    options.reset();
    // With the screen gone nobody answers the name, which reads as "<null>" and not as the empty
    // text an open screen gives for unknown names.
    EXPECT_EQ(Read("OPT_exists"), "<null>");
    EXPECT_EQ(UISoundRegistry::Get()->Find("OPT_UI_LEVEL_ADJUST_SAMPLE"), 0u);
}

} // namespace opttarget_test
