// The options screen of play (see pda/options/opttarget.h).
#include "pda/options/opttarget.h"

#include <cstdio>
#include <cstring>

#include "input/e_controllermanager.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/gameflowflags.h"
#include "text/e_scan.h"
#include "ui/base/uisliders.h"
#include "ui/framework/dialogs/dialoganswers.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace {

// Connects the options movie to the game's settings block. Reads turn stored levels and offsets
// into slider fractions, and writes turn them back and take effect at once, passing volumes on to
// the sound controller and having the registry clamp screen offsets. Because changes are live,
// cancelling depends on a snapshot: it is taken at construction and whenever the movie sends sync
// 0, and sync 1 writes it back. The settings block is looked up at each use, and without one,
// writes, snapshots and restores do nothing.
constexpr const char* kName = "OPTTarget";

constexpr const char* kGetNames[] = {
    "OPT_exists",        "OPT_sfx_vol",  "OPT_sfx_step",  "OPT_music_vol", "OPT_music_step",
    "OPT_screen_x",      "OPT_screen_x_step", "OPT_screen_y", "OPT_screen_y_step", "OPT_rumble",
    "OPT_free_will",     "OPT_auto_zoom", "OPT_invert_cam_rot", "OPT_ff_toggle"};
// The step names are absent because their answers are fixed, and OPT_options_sync stands only here
// because it is a command with nothing to read back.
constexpr const char* kSetNames[] = {"OPT_sfx_vol",   "OPT_music_vol",      "OPT_screen_x",
                                     "OPT_screen_y",  "OPT_rumble",         "OPT_free_will",
                                     "OPT_auto_zoom", "OPT_invert_cam_rot", "OPT_ff_toggle",
                                     "OPT_options_sync"};

struct SoundName {
    const char* name;
    u32         id;
};
constexpr SoundName kSounds[] = {{"OPT_UI_BROWSE_KBD_SAMPLE", 0xcb2fa7cd},
                                 {"OPT_UI_LEVEL_ADJUST_SAMPLE", 0xb837eaf4},
                                 {"OPT_UI_CANCEL_SAMPLE", 0x2aaff358},
                                 {"OPT_UI_SELECT_SAMPLE", 0x374bdcea},
                                 {"OPT_UI_BACK_SAMPLE", 0x048ae94f}};

// The settings' flags the movie switches, by name.
struct Flag {
    const char* name;
    u32 (SettingsBlock::*get)() const;
    void (SettingsBlock::*set)(u32);
};
// The member pointers let one loop serve every flag. A new flag needs a row here and its name in
// both kGetNames and kSetNames, or the movie's calls for it are not registered; it also needs a
// place in the snapshot to be restored on cancel.
constexpr Flag kFlags[] = {{"OPT_rumble", &SettingsBlock::GetRumble, &SettingsBlock::SetRumble},
                           {"OPT_free_will", &SettingsBlock::GetFreeWill, &SettingsBlock::SetFreeWill},
                           {"OPT_auto_zoom", &SettingsBlock::GetAutoZoom, &SettingsBlock::SetAutoZoom},
                           {"OPT_invert_cam_rot", &SettingsBlock::GetInvertCameraRotation,
                            &SettingsBlock::SetInvertCameraRotation},
                           {"OPT_ff_toggle", &SettingsBlock::GetFfToggle, &SettingsBlock::SetFfToggle}};

// Null without a registry, so each caller tests the result before using it.
SettingsBlock* Settings() { return gGameRegistry ? gGameRegistry->GetSettingsBlock() : nullptr; }

// Prints six decimals, so 0.5 is answered as 0.500000.
char* Fraction(f64 value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%f", value);
    return UIDialogAnswers::Text(text, sizeof text);
}

// The level goes into the settings and to the sound controller, which applies it.
void ApplyEffectsVolume(SettingsBlock& settings, s32 level)
{
    // The settings keep the level as a byte. It is stored even when there is no sound controller
    // to apply it.
    settings.SetEffectsVolume(u8(level));
    if (gSoundController)
        gSoundController->SetSfxVolume(level);
}

void ApplyMusicVolume(SettingsBlock& settings, s32 level)
{
    settings.SetMusicVolume(u8(level));
    if (gSoundController)
        gSoundController->SetMusicVolume(level);
}

// Passes no values: the clamp works on offsets already stored, so callers must store them first.
void ApplyScreenPosition()
{
    if (gGameRegistry)
        gGameRegistry->ClampCameraOffsets();
}

} // namespace

OPTTarget::OPTTarget() : UITarget(kName)
{
    RegisterUpdate(kLateUpdatePriority);
    for (const char* name : kGetNames)
        RegisterGet(name);
    for (const char* name : kSetNames)
        RegisterSet(name);
    if (registered && soundRegistry)
        for (const SoundName& sound : kSounds)
            soundRegistry->Register(sound.name, sound.id, kName);
    // Taken at once so that a sync 1 sent before any sync 0 brings back the settings the screen
    // opened with.
    TakeSnapshot();
}

char* OPTTarget::GetVariable(const char* variable)
{
    if (!variable)
        return nullptr;
    // The 7 counts the six letters and the terminator.
    if (std::strcmp(variable, "OPT_exists") == 0)
        return UIDialogAnswers::Text("loaded", 7);
    // Answered ahead of the settings lookup because the steps are constants and need no settings
    // block.
    if (std::strcmp(variable, "OPT_sfx_step") == 0 || std::strcmp(variable, "OPT_music_step") == 0)
        return Fraction(UISliders::kVolumeStep);
    if (std::strcmp(variable, "OPT_screen_x_step") == 0 || std::strcmp(variable, "OPT_screen_y_step") == 0)
        return Fraction(UISliders::kOffsetStep);
    // The remaining names need the settings; without them each falls through to the last return,
    // just as an unknown name does.
    const SettingsBlock* settings = Settings();
    if (settings) {
        if (std::strcmp(variable, "OPT_sfx_vol") == 0)
            return Fraction(UISliders::LevelToSlider(settings->GetEffectsVolume()));
        if (std::strcmp(variable, "OPT_music_vol") == 0)
            return Fraction(UISliders::LevelToSlider(settings->GetMusicVolume()));
        if (std::strcmp(variable, "OPT_screen_x") == 0)
            return Fraction(UISliders::OffsetToSlider(settings->GetCameraOffset(0)));
        if (std::strcmp(variable, "OPT_screen_y") == 0)
            return Fraction(UISliders::OffsetToSlider(settings->GetCameraOffset(1)));
        // A stored flag may be any nonzero number, but the movie gets exactly 0 or 1.
        for (const Flag& flag : kFlags)
            if (std::strcmp(variable, flag.name) == 0)
                return UIDialogAnswers::Number((settings->*flag.get)() ? 1 : 0);
    }
    return UIDialogAnswers::Text("", 1);
}

void OPTTarget::SetVariable(const char* variable, const char* value)
{
    SettingsBlock* settings = Settings();
    if (!variable || !settings)
        return;
    // Gives the number parsers a string to read even when the movie sends null.
    const char* text = value ? value : "";
    if (std::strcmp(variable, "OPT_sfx_vol") == 0) {
        ApplyEffectsVolume(*settings, UISliders::SliderToLevel(EAtof(text)));
    } else if (std::strcmp(variable, "OPT_music_vol") == 0) {
        ApplyMusicVolume(*settings, UISliders::SliderToLevel(EAtof(text)));
    } else if (std::strcmp(variable, "OPT_screen_x") == 0 || std::strcmp(variable, "OPT_screen_y") == 0) {
        // OPT_screen_ is 11 characters long, so index 11 is the axis letter: x selects offset 0
        // and y offset 1. The comparisons above guarantee that the letter is there.
        settings->SetCameraOffset(variable[11] == 'x' ? 0 : 1, UISliders::SliderToOffset(EAtof(text)));
        ApplyScreenPosition();
    } else if (std::strcmp(variable, "OPT_options_sync") == 0) {
        // 0 keeps the present settings as the new point to return to, 1 goes back to the last one,
        // and other numbers are ignored.
        const s32 sync = EAtoi(text);
        if (sync == 0)
            TakeSnapshot();
        else if (sync == 1)
            RestoreSnapshot();
    } else {
        for (const Flag& flag : kFlags) {
            if (std::strcmp(variable, flag.name) != 0)
                continue;
            const u32 on = EAtoi(text) != 0 ? 1 : 0;
            (settings->*flag.set)(on);
            // Comparing the setter picks out the rumble row, so that switching rumble on, but not
            // off, shakes the controllers as a sample: port 0 alone, or both ports in two-player
            // mode. RestoreSnapshot calls the setter directly and so causes no shake.
            if (on && flag.set == &SettingsBlock::SetRumble)
                for (s32 player = 0; player < (gGameFlowFlags.twoPlayer ? 2 : 1); ++player)
                    EControllerManager::Rumble(EPlayerPorts::GetPort(player), kRumbleStrength, kRumbleStrength,
                                               kRumbleSeconds, kRumbleSeconds);
        }
    }
}

// Must cover the same settings as RestoreSnapshot. Each call overwrites the previous snapshot, so
// only one step back is possible; without settings the old one is kept.
void OPTTarget::TakeSnapshot()
{
    const SettingsBlock* settings = Settings();
    if (!settings)
        return;
    mSnapshot.effectsVolume = s8(settings->GetEffectsVolume());
    mSnapshot.musicVolume = s8(settings->GetMusicVolume());
    mSnapshot.offsetX = settings->GetCameraOffset(0);
    mSnapshot.offsetY = settings->GetCameraOffset(1);
    mSnapshot.rumble = settings->GetRumble();
    mSnapshot.freeWill = settings->GetFreeWill();
    mSnapshot.autoZoom = settings->GetAutoZoom();
    mSnapshot.invertCameraRotation = settings->GetInvertCameraRotation();
    mSnapshot.ffToggle = settings->GetFfToggle();
}

void OPTTarget::RestoreSnapshot()
{
    SettingsBlock* settings = Settings();
    if (!settings)
        return;
    // The volumes go through the helpers so that the sound controller returns to the old levels
    // together with the settings.
    ApplyEffectsVolume(*settings, mSnapshot.effectsVolume);
    ApplyMusicVolume(*settings, mSnapshot.musicVolume);
    settings->SetCameraOffset(0, mSnapshot.offsetX);
    settings->SetCameraOffset(1, mSnapshot.offsetY);
    // One clamp is enough once both offsets are back in place.
    ApplyScreenPosition();
    settings->SetRumble(mSnapshot.rumble);
    settings->SetFreeWill(mSnapshot.freeWill);
    settings->SetAutoZoom(mSnapshot.autoZoom);
    settings->SetInvertCameraRotation(mSnapshot.invertCameraRotation);
    settings->SetFfToggle(mSnapshot.ffToggle);
}
