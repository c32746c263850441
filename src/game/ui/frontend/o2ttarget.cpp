// The options screen of the pause menu (see ui/frontend/o2ttarget.h).
#include "ui/frontend/o2ttarget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "input/e_controllermanager.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"
#include "ui/base/uisliders.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/frontend/uinames.h"

namespace {

// The constructor registers each of these for reading, and GetVariable has a branch for each; a
// name added here without a branch would be answered with empty text once settings exist. The four
// volume steps and two screen steps share one branch that looks for "_step" in the name.
constexpr const char* kOptionGetNames[] = {
    "O2T_exists",        "O2T_sfx_vol",       "O2T_music_vol",      "O2T_voice_vol",       "O2T_ambience_vol",
    "O2T_sfx_step",      "O2T_music_step",    "O2T_voice_step",     "O2T_ambience_step",   "O2T_screen_x",
    "O2T_screen_y",      "O2T_screen_x_step", "O2T_screen_y_step",  "O2T_Vibrate",         "O2T_Free_Will",
    "O2T_Invert_CC_Cam", "O2T_invert_cam_rot", "O2T_Invert_DC_Cam", "O2T_Get_Cam_Rot_DC",  "O2T_CancelEnabled"};
// Names the movie may write, registered by the constructor and dispatched in SetVariable. A new
// command needs both an entry here and a branch there, since a name that matches no branch is
// dropped without a sign.
constexpr const char* kOptionSetNames[] = {
    "O2T_sfx_vol",       "O2T_music_vol",     "O2T_voice_vol",     "O2T_ambience_vol",      "O2T_screen_x",
    "O2T_screen_y",      "O2T_Vibrate",       "O2T_Free_Will",     "O2T_Invert_CC_Cam",     "O2T_Invert_DC_Cam",
    "O2T_CurrTab",       "O2T_TabsReady",     "O2T_Change_Main_State", "O2T_CIRCLE_BUTTON", "O2T_DPAD_UP",
    "O2T_DPAD_DOWN",     "O2T_DPAD_LEFT",     "O2T_DPAD_RIGHT",    "O2T_X_BUTTON",          "O2T_Save_Game",
    "O2T_Quit_Game",     "O2T_SettingsSave",  "O2T_ShowHelp",      "O2T_ScreenWizard",      "O2T_ScreenWizardExit",
    "O2T_Close_Screen",  "O2T_CANCEL_BUTTON"};

// The localizable texts and their "NewUIStrings" keys (the tab name and the save entry are read elsewhere).
constexpr uinames::TextKey kTexts[] = {{"O2T_Quit_Game_Text", "pause_quit"},
                              {"O2T_Ambience_Vol_Text", "option_ambient_volume"},
                              {"O2T_Voice_Vol_Text", "option_voice_volume"},
                              {"O2T_Sfx_Vol_Text", "option_sfx_volume"},
                              {"O2T_Sound_FX_Vol_Text", "option_sfx_volume"},
                              {"O2T_Music_Vol_Text", "option_music_volume"},
                              {"O2T_Controls", "option_label_controls"},
                              {"O2T_Simulation", "option_label_simulation"},
                              {"O2T_Display", "option_label_display"},
                              {"O2T_Invert_CC_Cam_Text", "option_invert_camera"},
                              {"O2T_Invert_CM_Cam_Text", "option_invert_camera"},
                              {"O2T_Invert_DC_Cam_Text", "option_invert_camera_dc"},
                              {"O2T_Screen_Wizard_Text", "option_calib_screen"},
                              {"O2T_Screen_Pos_Text", "option_calib_position"},
                              {"O2T_Vibrate_Text", "option_rumble_ngc"},
                              {"O2T_Free_Will_Text", "option_freewill"}};
// Indexed by the tab number, so the order must follow the tab constants. GetLocalizable uses entry
// 0 when mTab is out of range.
constexpr const char* kTabNameKeys[O2TTarget::kTabCount] = {"header_options_savequit", "header_options_audio",
                                                            "header_options_other"};

// The entries the list colours touch, and which one each choice colours.
constexpr const char* kListEntries[] = {"O2T_Save_Game_Text",    "O2T_Quit_Game_Text",     "O2T_Vibrate_Text",
                                        "O2T_Music_Vol_Text",    "O2T_Invert_DC_Cam_Text", "O2T_Sound_FX_Vol_Text",
                                        "O2T_Invert_CM_Cam_Text", "O2T_Screen_Pos_Text",   "O2T_Free_Will_Text"};
// Indexed by mSaveTabChoice. An entry named here must also be in kListEntries, because
// RedrawHighlights resets only those names to the plain colour; one left out would keep the chosen
// colour after the player moves on.
constexpr const char* kSaveEntries[O2TTarget::kSaveChoices] = {"O2T_Save_Game_Text", "O2T_Quit_Game_Text"};
// Indexed by mOptionsChoice, under the same rule as the save entries. The order must also agree
// with kMusicVolume and kSfxVolume, which StepLevel compares with the index to decide which volume
// to step.
constexpr const char* kOptionEntries[O2TTarget::kOptionsChoices] = {
    "O2T_Vibrate_Text",      "O2T_Invert_DC_Cam_Text", "O2T_Invert_CM_Cam_Text", "O2T_Music_Vol_Text",
    "O2T_Sound_FX_Vol_Text", "O2T_Screen_Pos_Text",    "O2T_Free_Will_Text"};

// One tab icon: the name the movie draws by, and the shader id put behind that name while the tab
// is selected or not. SetTabIcons swaps the picture by registering the name again.
struct TabIcon {
    const char* name;
    u32         selected;
    u32         plain;
};
constexpr TabIcon kTabIcons[O2TTarget::kTabCount] = {{"O2T_TabIcon0", 0x813F6E00u, 0x8B58F71Bu},
                                                     {"O2T_TabIcon1", 0xF1285FF3u, 0xBE13DFA7u},
                                                     {"O2T_TabIcon2", 0x6E910274u, 0x29B3AEEEu}};

struct OptionSound {
    const char* name;
    u32         id;
};
// Two pairs of names share an id; each name still needs its own entry because registration is by
// name.
constexpr OptionSound kSounds[] = {{"O2T_UI_BROWSE_KBD_SAMPLE", 0xCB2FA7CDu}, {"O2T_UI_LEVEL_ADJUST_SAMPLE", 0xB837EAF4u},
                                 {"O2T_UI_CANCEL_SAMPLE", 0x2AAFF358u},     {"O2T_UI_SELECT_SAMPLE", 0x374BDCEAu},
                                 {"O2T_UI_BACK_SAMPLE", 0x048AE94Fu},       {"O2T_SndTabChanged", 0x374BDCEAu},
                                 {"O2T_SndError", 0x2AAFF358u}};

// Reads the leading number of the text; null or text that does not start with a number gives 0, so
// a switch written with such a value turns off.
f64 Value(const char* value) { return value ? std::strtod(value, nullptr) : 0.0; }

// A tab, choice or direction from the movie: a whole number (0 for anything unreadable).
s32 Whole(const char* value) { return s32(Value(value)); }

// Uses the registry the pointer names when there is one, and the global object otherwise, so
// callers always get a usable reference. The settings block inside it can still be null and has to
// be tested.
GameRegistry& Registry() { return gGameRegistry ? *gGameRegistry : gTheGameRegistry; }

SettingsBlock* Settings() { return Registry().GetSettingsBlock(); }

// Six decimals, as "%f" prints them: 0.7 becomes "0.700000".
char* Fraction(f64 value)
{
    char text[uinames::kAnswerBytes];
    std::snprintf(text, sizeof text, "%f", value);
    return uinames::AnswerText(text);
}

// Folds any nonzero setting to "1", so the movie sees only "0" or "1".
char* Flag(u32 value) { return uinames::AnswerText(value ? "1" : "0"); }

// Clamps before narrowing to a byte. Stepping down from 0 gives -1, which becomes 0 here; a plain
// cast would wrap it to 255.
u8 Level(s32 level) { return u8(std::clamp(level, 0, O2TTarget::kVolumeTop)); }

// The four volumes of a settings block into the snapshot's form and back.
void ReadVolumes(const SettingsBlock& settings, O2TTarget::Snapshot& into)
{
    into.sfx = settings.GetEffectsVolume();
    into.music = settings.GetMusicVolume();
    into.voice = settings.GetVoiceVolume();
    into.ambience = settings.GetAmbienceVolume();
}

// Reads the four switches that AskKeepSettings compares on the kOtherTab tab. WriteControls is its
// mirror, so a switch added to one belongs in the other too, or undoing a tab would miss it.
void ReadControls(const SettingsBlock& settings, O2TTarget::Snapshot& into)
{
    into.vibration = settings.GetRumble();
    into.invertCC = settings.GetInvertCameraRotation();
    into.invertDC = settings.GetInvertSecondCamera();
    into.freeWill = settings.GetFreeWill();
}

void WriteControls(SettingsBlock& settings, const O2TTarget::Snapshot& from)
{
    settings.SetRumble(from.vibration);
    settings.SetInvertCameraRotation(from.invertCC);
    settings.SetInvertSecondCamera(from.invertDC);
    settings.SetFreeWill(from.freeWill);
}

} // namespace

// ---- Construction and destruction -------------------------------------------------------------------------

O2TTarget::O2TTarget(s32 player) : UITarget(kName), mPlayer(player == 1 ? 1 : 0)
{
    // All names are registered before LoadScreen below, so they are in place by the time the movie
    // can ask for them.
    RegisterUpdate(kLateUpdatePriority);
    for (const char* variable : kOptionGetNames)
        RegisterGet(variable);
    for (const char* variable : kOptionSetNames)
        RegisterSet(variable);
    RegisterLocalizable("O2T_TabName");
    RegisterLocalizable("O2T_Save_Game_Text");
    for (const uinames::TextKey& text : kTexts)
        RegisterLocalizable(text.name);
    // The sound and shader registries may be absent, so each is tested before use. The names are
    // registered under kName, the same owner name that later swaps of these shaders use.
    if (registered && shaderRegistry) {
        shaderRegistry->RegisterById("O2T_Save_Game_Background", kBackgroundShader, kName, 0);
        shaderRegistry->RegisterById("O2T_Options_Background", kBackgroundShader, kName, 0);
        shaderRegistry->RegisterById("O2T_ScreenWizard", kWizardShader, kName, 0);
        shaderRegistry->RegisterById("O2T_ScreenWizard2", kWizardShader2, kName, 0);
    }
    if (registered && soundRegistry)
        for (const OptionSound& sound : kSounds)
            soundRegistry->Register(sound.name, sound.id, kName);
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreen, u32(mPlayer));
    ShowContainers();
    // Fills both halves of the snapshot, so there is something to compare with and restore even
    // before the movie has reported a tab.
    TakeSnapshot(true, true);
    // TakeSnapshot covers volumes and switches only, so the two screen offsets are read here.
    // ApplySnapshot writes them back together with the rest, so they must hold real values before
    // it first runs.
    if (const SettingsBlock* settings = Settings()) {
        mSnapshot.offsetX = settings->GetCameraOffset(0);
        mSnapshot.offsetY = settings->GetCameraOffset(1);
    }
    RedrawHighlights();
    // Claims the buttons of player 0 whichever player opened the screen, and those of player 1 as
    // well in a two-player game. The handles are kept because the destructor must pop exactly what
    // was pushed.
    mFilters[0] = UIButtonFilter::PushClaimAll(0, kName);
    if (gGameFlowFlags.twoPlayer)
        mFilters[1] = UIButtonFilter::PushClaimAll(1, kName);
}

O2TTarget::~O2TTarget()
{
    // The second filter exists only if the game was in two-player mode at construction, so the
    // stored handle decides what to pop, not the current mode.
    for (u32 player = 0; player < 2; ++player)
        if (mFilters[player])
            UIButtonFilter::Pop(player, mFilters[player]);
    uinames::CloseScreenTarget(*this, kScreen);
    // A question or notice still up lets go of its record before the record goes.
    if (UIDialogScreen* screen = UIDialogScreen::Get()) {
        screen->Forget(&mKeepDialog);
        screen->Forget(&mHelp);
    }
}

std::unique_ptr<PauseOptionsScreen> O2TTarget::Make(s32 player) { return std::make_unique<O2TTarget>(player); }

// ---- Conversions ----------------------------------------------------------------------------------------

f32 O2TTarget::OffsetToSlider(s32 offset) { return UISliders::OffsetToSlider(offset); }

s8 O2TTarget::SliderToOffset(f32 slider) { return UISliders::SliderToOffset(slider); }

s32 O2TTarget::SliderToLevel(f32 slider) { return UISliders::SliderToLevel(slider); }

// ---- The movie's reads ----------------------------------------------------------------------------------

char* O2TTarget::GetVariable(const char* name)
{
    if (!name)
        return nullptr;
    // Names can arrive with a player digit in front, as in "0O2T_Change_Main_State"; the
    // comparisons below work on the rest.
    const char* n = uinames::SkipPlayerDigit(name);
    if (uinames::Is(n, "O2T_exists")) {
        // The movie's read of this name is what marks the screen as loaded, so this read has a
        // side effect.
        mLoaded = true;
        return uinames::AnswerText("loaded");
    }
    // Cancel is reported as off while a save is running or the help box is up.
    if (uinames::Is(n, "O2T_CancelEnabled"))
        return Flag(!mSaving && !HelpOpen());
    // Answered before the settings are looked up, so the steps are known even without a settings
    // block. The eleven characters compared are "O2T_screen_": those names get 0.02, the volumes
    // 0.1, which is one level, since levels are divided by 10 below.
    if (std::strstr(n, "_step"))
        return Fraction(std::strncmp(n, "O2T_screen_", 11) == 0 ? 0.02 : 0.1);
    // From here on each answer comes from the settings, and without them the movie gets "0"
    // instead of null.
    const SettingsBlock* settings = Settings();
    if (!settings)
        return uinames::AnswerText("0");
    // Levels are stored as whole numbers and shown as tenths: level 7 is answered as "0.700000".
    // The other volumes work the same way.
    if (uinames::Is(n, "O2T_sfx_vol"))
        return Fraction(settings->GetEffectsVolume() / 10.0);
    if (uinames::Is(n, "O2T_music_vol"))
        return Fraction(settings->GetMusicVolume() / 10.0);
    if (uinames::Is(n, "O2T_voice_vol"))
        return Fraction(settings->GetVoiceVolume() / 10.0);
    if (uinames::Is(n, "O2T_ambience_vol"))
        return Fraction(settings->GetAmbienceVolume() / 10.0);
    // Axis 0 is x and axis 1 is y, here and in SetVariable.
    if (uinames::Is(n, "O2T_screen_x") || uinames::Is(n, "O2T_screen_y"))
        return Fraction(OffsetToSlider(settings->GetCameraOffset(uinames::Is(n, "O2T_screen_x") ? 0 : 1)));
    if (uinames::Is(n, "O2T_Vibrate"))
        return Flag(settings->GetRumble());
    if (uinames::Is(n, "O2T_Free_Will"))
        return Flag(settings->GetFreeWill());
    // Two names read the same setting, but only "O2T_Invert_CC_Cam" can be written; the second
    // camera below has a read-only second name too.
    if (uinames::Is(n, "O2T_Invert_CC_Cam") || uinames::Is(n, "O2T_invert_cam_rot"))
        return Flag(settings->GetInvertCameraRotation());
    if (uinames::Is(n, "O2T_Invert_DC_Cam") || uinames::Is(n, "O2T_Get_Cam_Rot_DC"))
        return Flag(settings->GetInvertSecondCamera());
    return uinames::AnswerText("");
}

char16_t* O2TTarget::GetLocalizable(const char* name)
{
    if (!name)
        return nullptr;
    const char* n = uinames::SkipPlayerDigit(name);
    const GameRegistry& registry = CurrentGameRegistry();
    RefWString text;
    // The text is fetched into the local string and handed on while that string is still alive. A
    // tab outside the range uses the first tab's name, which keeps the array index valid.
    if (uinames::Is(n, "O2T_TabName"))
        return uinames::AnswerWide(
            registry.GetPDAString(text, kTabNameKeys[mTab >= 0 && mTab < kTabCount ? mTab : 0]).CStr());
    if (uinames::Is(n, "O2T_Save_Game_Text"))
        return uinames::AnswerWide(registry.GetMemCardString(text, "ngc_save").CStr());
    // KeyOf yields null for a name that is not in kTexts, and the caller then gets null rather
    // than an empty text.
    if (const char* key = uinames::KeyOf(n, kTexts))
        return uinames::AnswerUIString(key);
    return nullptr;
}

// ---- The movie's commands -------------------------------------------------------------------------------

void O2TTarget::SetVariable(const char* name, const char* value)
{
    if (!name)
        return;
    const char* n = uinames::SkipPlayerDigit(name);
    // May be null. Each branch tests it for itself, so commands that need no settings, such as
    // moving between tabs or closing, still work without them.
    SettingsBlock* settings = Settings();
    // The name is passed on without its player digit, because SetVolume chooses the volume by
    // comparing it again.
    if (uinames::Is(n, "O2T_sfx_vol") || uinames::Is(n, "O2T_music_vol") || uinames::Is(n, "O2T_voice_vol") || uinames::Is(n, "O2T_ambience_vol")) {
        SetVolume(n, f32(Value(value)));
    } else if (uinames::Is(n, "O2T_screen_x") || uinames::Is(n, "O2T_screen_y")) {
        if (settings) {
            settings->SetCameraOffset(uinames::Is(n, "O2T_screen_x") ? 0 : 1, SliderToOffset(f32(Value(value))));
            // The new offset is stored first and then brought within limits by the registry;
            // clamping first would miss the value just written.
            ApplyScreenPosition();
        }
    } else if (uinames::Is(n, "O2T_Vibrate")) {
        const u32 on = Value(value) != 0.0 ? 1 : 0;
        if (settings)
            settings->SetRumble(on);
        // Switching vibration on gives a short rumble as an answer the player can feel. It goes to
        // the port of the player who opened the screen, and it does not depend on the settings
        // block.
        if (on)
            EControllerManager::Rumble(EPlayerPorts::GetPort(mPlayer), kRumbleStrength, kRumbleStrength, kRumbleSeconds,
                                       kRumbleSeconds);
    } else if (uinames::Is(n, "O2T_Free_Will")) {
        if (settings)
            settings->SetFreeWill(Value(value) != 0.0 ? 1 : 0);
    } else if (uinames::Is(n, "O2T_Invert_CC_Cam")) {
        if (settings)
            settings->SetInvertCameraRotation(Value(value) != 0.0 ? 1 : 0);
    } else if (uinames::Is(n, "O2T_Invert_DC_Cam")) {
        if (settings)
            settings->SetInvertSecondCamera(Value(value) != 0.0 ? 1 : 0);
    } else if (uinames::Is(n, "O2T_CurrTab")) {
        // Entering a tab takes a fresh snapshot of that tab's own settings, which is the state a
        // later "no" returns to. The kSaveTab tab has nothing to undo, so both flags are false and
        // the snapshot stays as it is.
        const s32 tab = Whole(value);
        if (tab >= 0 && tab < kTabCount) {   // other tabs from the movie are ignored
            mPreviousTab = mTab;
            mTab = tab;
            TakeSnapshot(tab == kAudioTab, tab == kOtherTab);
        }
        // Gets the tab as the movie sent it, even one ignored above; SetTabIcons then picks the
        // audio icon.
        SetTabIcons(tab);
    } else if (uinames::Is(n, "O2T_TabsReady")) {
        SetTabIcons(Whole(value));
    } else if (uinames::Is(n, "O2T_Change_Main_State")) {
        // Changes the tab and shows its container. Unlike "O2T_CurrTab" it takes no snapshot and
        // leaves the tab icons alone.
        const s32 tab = Whole(value);
        if (tab >= 0 && tab < kTabCount) {
            mPreviousTab = mTab;
            mTab = tab;
            ShowContainers();
        }
    } else if (uinames::Is(n, "O2T_CIRCLE_BUTTON")) {
        char next[8];
        // Wraps from the last tab to the first: with three tabs, tab 2 gives (2 + 1) % 3 = 0. The
        // number is turned into text so that the change runs through the same command the movie
        // uses.
        std::snprintf(next, sizeof next, "%d", (mTab + 1) % kTabCount);
        // The leading "0" is the player digit that SkipPlayerDigit removes.
        SetVariable("0O2T_Change_Main_State", next);
    } else if (uinames::Is(n, "O2T_DPAD_UP") || uinames::Is(n, "O2T_DPAD_DOWN")) {
        StepList(uinames::Is(n, "O2T_DPAD_UP") ? -1 : 1);
    } else if (uinames::Is(n, "O2T_DPAD_LEFT") || uinames::Is(n, "O2T_DPAD_RIGHT")) {
        StepLevel(uinames::Is(n, "O2T_DPAD_LEFT") ? -1 : 1);
    } else if (uinames::Is(n, "O2T_X_BUTTON")) {
        // The button acts only on the save tab. MEM_source is written before the flow request, so
        // the reason for opening the memory-card screen is in place whenever the request is acted
        // on.
        if (mTab == kSaveTab) {
            UIDB::SetInt("MEM_source", mSaveTabChoice == kSaveGame ? kMemSourceSave : kMemSourceQuit);
            UIRequestFlowChange("PAUSE_SAVE");
        }
    } else if (uinames::Is(n, "O2T_Save_Game")) {
        RequestSave();
    } else if (uinames::Is(n, "O2T_Quit_Game")) {
        // Quitting is refused while the help box is up or the screen is already closing;
        // RequestSave applies the same test after its own checks.
        if (!HelpOpen() && !mClosing)
            StartSaveOrQuit(kMemSourceQuit);
    } else if (uinames::Is(n, "O2T_SettingsSave")) {
        AskKeepSettings();
    } else if (uinames::Is(n, "O2T_ShowHelp")) {
        // Help opens only if nothing else holds the dialog screen: not while closing or saving,
        // not over itself, and not over another dialog. With no screen manager, no dialog counts
        // as open.
        const UIScreenManager* screens = UIScreenManager::Get();
        if (!mClosing && !mSaving && !HelpOpen() && !(screens && screens->IsScreenOpen(kDialogScreen)))
            mHelp.ShowByKey(mPlayer, "option_help", nullptr, 1, nullptr);
    } else if (uinames::Is(n, "O2T_ScreenWizard")) {
        // Registering the same name again swaps the picture the movie draws: the value 1 chooses
        // the first wizard shader, any other value the second.
        if (registered && shaderRegistry)
            shaderRegistry->RegisterById("O2T_ScreenWizard", Whole(value) == 1 ? kWizardShader : kWizardShader2,
                                         kName, 0);
    } else if (uinames::Is(n, "O2T_ScreenWizardExit")) {
        // Leaves the name registered but puts the placeholder behind it, in place of the wizard
        // picture.
        if (registered && shaderRegistry)
            shaderRegistry->RegisterById("O2T_ScreenWizard", kPlaceholderShader, kName, 0);
    } else if (uinames::Is(n, "O2T_Close_Screen")) {
        // With this set, a later "O2T_SettingsSave" is told at once that it is done, and no
        // question is raised over a closing screen.
        mPromptPending = true;
        if (!mSaving && !HelpOpen()) {
            // Blocks help, saving and quitting from here on, as each of them tests mClosing. The
            // screen stays open if a save or the help box is still active.
            mClosing = true;
            UIRequestFlowChange("Pause");
        }
    } else if (uinames::Is(n, "O2T_CANCEL_BUTTON")) {
        UIRequestFlowChange("Pause");
    }
}

void O2TTarget::SetVolume(const char* name, f32 slider)
{
    SettingsBlock* settings = Settings();
    if (!settings)
        return;
    // One clamped level goes to both the stored setting and the running sound, so the two cannot
    // differ. Without a sound controller the setting is still kept.
    const u8 level = Level(SliderToLevel(slider));
    if (uinames::Is(name, "O2T_sfx_vol")) {
        settings->SetEffectsVolume(level);
        if (gSoundController)
            gSoundController->SetSfxVolume(level);
    } else if (uinames::Is(name, "O2T_music_vol")) {
        settings->SetMusicVolume(level);
        if (gSoundController)
            gSoundController->SetMusicVolume(level);
    } else if (uinames::Is(name, "O2T_voice_vol")) {
        settings->SetVoiceVolume(level);
        if (gSoundController)
            gSoundController->SetVoiceVolume(level);
    } else {
        // Reached for any name that is not one of the three above; the only caller passes just the
        // four volume names, so this is ambience.
        settings->SetAmbienceVolume(level);
        if (gSoundController)
            gSoundController->SetAmbienceVolume(level);
    }
}

void O2TTarget::StepList(s32 step)
{
    // The count is added before the remainder because a negative remainder stays negative in C++.
    // With two entries, up from 0 gives (0 - 1 + 2) % 2 = 1, the last entry. The audio tab has no
    // list here and is only redrawn.
    if (mTab == kSaveTab)
        mSaveTabChoice = (mSaveTabChoice + step + kSaveChoices) % kSaveChoices;
    else if (mTab == kOtherTab)
        mOptionsChoice = (mOptionsChoice + step + kOptionsChoices) % kOptionsChoices;
    RedrawHighlights();
}

void O2TTarget::StepLevel(s32 step)
{
    if (mTab == kSaveTab)
        return;
    // Steps by one level and stops at the ends instead of wrapping: at kVolumeTop a step right
    // changes nothing.
    if (mTab == kOtherTab && mOptionsChoice == kMusicVolume)
        mSnapshot.music = Level(mSnapshot.music + step);
    else if (mTab == kOtherTab && mOptionsChoice == kSfxVolume)
        mSnapshot.sfx = Level(mSnapshot.sfx + step);
    // Writes the whole snapshot, not just the stepped volume, to the settings and the sound
    // controller.
    ApplySnapshot();
}

// ---- The snapshot ---------------------------------------------------------------------------------------

void O2TTarget::TakeSnapshot(bool audio, bool controls)
{
    const SettingsBlock* settings = Settings();
    if (!settings)
        return;
    // The two flags choose which half is refreshed; the other keeps its older values. Without
    // settings the snapshot stays untouched.
    if (audio)
        ReadVolumes(*settings, mSnapshot);
    if (controls)
        ReadControls(*settings, mSnapshot);
}

void O2TTarget::ApplyVolumes(const Snapshot& values)
{
    SettingsBlock* settings = Settings();
    if (!settings)
        return;
    // Sets the stored settings and then the live sound from the same values, so a restored volume
    // is heard at once.
    settings->SetEffectsVolume(Level(values.sfx));
    settings->SetMusicVolume(Level(values.music));
    settings->SetAmbienceVolume(Level(values.ambience));
    settings->SetVoiceVolume(Level(values.voice));
    if (gSoundController) {
        gSoundController->SetSfxVolume(Level(values.sfx));
        gSoundController->SetMusicVolume(Level(values.music));
        gSoundController->SetAmbienceVolume(Level(values.ambience));
        gSoundController->SetVoiceVolume(Level(values.voice));
    }
}

void O2TTarget::ApplyScreenPosition() { Registry().ClampCameraOffsets(); }

void O2TTarget::ApplySnapshot()
{
    SettingsBlock* settings = Settings();
    if (!settings)
        return;
    ApplyVolumes(mSnapshot);
    // The offset is stored as a signed byte, so it is limited to -128..127 first: 200 becomes 127,
    // where a plain cast would turn it into -56.
    settings->SetCameraOffset(0, s8(std::clamp(mSnapshot.offsetX, -128, 127)));
    settings->SetCameraOffset(1, s8(std::clamp(mSnapshot.offsetY, -128, 127)));
    // Must follow both offset writes, as it clamps what the registry holds at that moment.
    ApplyScreenPosition();
    WriteControls(*settings, mSnapshot);
}

void O2TTarget::RestoreSnapshot(s32 tab)
{
    // Only the named tab's half is put back, so undoing the switches never disturbs the volumes.
    // The kSaveTab tab restores nothing, and the screen offsets are not part of either half.
    if (tab == kAudioTab)
        ApplyVolumes(mSnapshot);
    else if (tab == kOtherTab)
        if (SettingsBlock* settings = Settings())
            WriteControls(*settings, mSnapshot);
}

// ---- Keeping or undoing a tab's changes -----------------------------------------------------------------

void O2TTarget::AskKeepSettings()
{
    bool changed = false;
    if (const SettingsBlock* settings = Settings()) {
        // Starts as a copy of the snapshot and is then overwritten with the current settings,
        // ready for a field by field comparison. Only the fields of the tab on show are compared;
        // the screen position never raises the question.
        Snapshot now = mSnapshot;
        ReadVolumes(*settings, now);
        ReadControls(*settings, now);
        if (mTab == kAudioTab)
            changed = now.sfx != mSnapshot.sfx || now.music != mSnapshot.music || now.voice != mSnapshot.voice ||
                      now.ambience != mSnapshot.ambience;
        else if (mTab == kOtherTab)
            changed = now.vibration != mSnapshot.vibration || now.invertCC != mSnapshot.invertCC ||
                      now.invertDC != mSnapshot.invertDC || now.freeWill != mSnapshot.freeWill;
    }
    // The movie is told it is done straight away when nothing changed or a question is already
    // pending, so it gets its reply without a dialog.
    if (!changed || mPromptPending) {
        UICallRootFunction("O2T_SettingsSaveDone", 0, nullptr);
        return;
    }
    // Stays set until the answer arrives, which stops a repeated request from raising a second
    // question.
    mPromptPending = true;
    const GameRegistry& registry = CurrentGameRegistry();
    mKeepDialog.number_of_selections = 2;
    mKeepDialog.continueType = 0;
    mKeepDialog.autoCloseEnabled = 0;
    mKeepDialog.closedCallbackEnabled = 0;
    // The position is the answer: OnKeepSettingsAnswer receives 0 for "yes" and 1 for "no", so
    // these two must not be swapped.
    registry.GetUIString(mKeepDialog.selectionText[0], "yes");
    registry.GetUIString(mKeepDialog.selectionText[1], "no");
    registry.GetUIString(mKeepDialog.bodyText, "option_save_prompt");
    // Only the answer comes back to this class; being shown and closed is handled by the dialog
    // record itself. All three are bound before ShowDialog.
    mKeepDialog.selectionCallback.Bind(this, &O2TTarget::OnKeepSettingsAnswer);
    mKeepDialog.shownCallback.Bind(&mKeepDialog, &UIDialogData::OnShown);
    mKeepDialog.DialogClosedCallback.Bind(&mKeepDialog, &UIDialogData::OnClosed);
    mKeepDialog.ShowDialog();
}

void O2TTarget::OnKeepSettingsAnswer(s32 selection)
{
    // Changes are written to the settings as they are made, so "yes" needs no work and only "no"
    // has something to undo.
    if (selection == 1)
        RestoreSnapshot(mTab);   // "no": the tab's settings as they were when it was entered
    // Sent for either answer, since the movie asked and needs to hear the end of it.
    UICallRootFunction("O2T_SettingsSaveDone", 0, nullptr);
    mPromptPending = false;
}

// ---- Saving and quitting ----------------------------------------------------------------------------------

void O2TTarget::RequestSave()
{
    const GameRegistry& registry = CurrentGameRegistry();
    // Either player being busy blocks the save, not just the one who opened the screen. The checks
    // run in order and the first that fails shows its own notice, so the player sees one reason at
    // most.
    if (registry.IsPlayerBusySocially(0) || registry.IsPlayerBusySocially(1)) {
        ShowNotice("option_social_no_save");
        return;
    }
    // Any nonzero value blocks saving; with no world globals there is nothing to block it.
    if (gWorldGlobals && gWorldGlobals->GetGlobal(kSaveBlockingGlobal) != 0) {
        ShowNotice("option_generic_no_save");
        return;
    }
    if (!HelpOpen() && !mClosing)
        StartSaveOrQuit(kMemSourceSave);
}

void O2TTarget::ShowNotice(const char* key)
{
    const GameRegistry& registry = CurrentGameRegistry();
    // The notice borrows the record of the help box, so the fields it relies on are set anew each
    // time instead of being left from the last use.
    mHelp.number_of_selections = 1;
    mHelp.continueType = 0;
    mHelp.autoCloseEnabled = 0;
    mHelp.closedCallbackEnabled = 0;
    mHelp.selectButtonMode = 0;
    registry.GetUIString(mHelp.selectionText[0], "ok");
    registry.GetUIString(mHelp.bodyText, key);
    // A notice has no title of its own: without this it would show the title of the last help box.
    mHelp.titleText = RefWString();
    // The handlers belong to the base record, so the help object is passed as its base type to
    // match them.
    mHelp.selectionCallback.Bind(static_cast<UIDialogData*>(&mHelp), &UIDialogData::OnSelection);
    mHelp.shownCallback.Bind(static_cast<UIDialogData*>(&mHelp), &UIDialogData::OnShown);
    mHelp.DialogClosedCallback.Bind(static_cast<UIDialogData*>(&mHelp), &UIDialogData::OnClosed);
    mHelp.ShowDialog();
}

void O2TTarget::StartSaveOrQuit(s32 memSource)
{
    // Set before the movie is told, so cancel already reads as off when it reacts. It stays set
    // until SaveDone; meanwhile help is refused and "O2T_Close_Screen" does not leave.
    mSaving = true;
    UICallRootFunction("O2T_GameSaveStart", 0, nullptr);
    UIDB::SetInt("MEM_source", memSource);
    UIRequestFlowChange("PAUSE_SAVE");
}

void O2TTarget::SaveDone(s32 result)
{
    (void)result;
    // The result is not looked at: the movie gets the same call whether the save worked or not,
    // and clearing mSaving makes cancel available again.
    UICallRootFunction("O2T_GameSaveDone", 0, nullptr);
    mSaving = false;
}

// ---- Drawing through the movie ----------------------------------------------------------------------------

void O2TTarget::ShowContainers()
{
    // The audio tab has no container of its own here, so the visibility of the two is left as it
    // was and only the colours are redrawn.
    if (mTab == kSaveTab || mTab == kOtherTab) {
        mBuilder.BeginReflow();
        // Each AddId names the element that the following SetVisible applies to, so the pairs must
        // stay together. One container is shown and the other hidden in the same reflow.
        mBuilder.AddId("O2T_Save_Container", 0);
        mBuilder.SetVisible(mTab == kSaveTab);
        mBuilder.AddId("O2T_Options_Container", 0);
        mBuilder.SetVisible(mTab == kOtherTab);
        mBuilder.EndReflow();
    }
    RedrawHighlights();
}

void O2TTarget::RedrawHighlights()
{
    // Paints all entries of both lists plain first and the chosen one afterwards, so the
    // previously chosen entry need not be remembered. Reversing the two passes would wipe out the
    // highlight.
    mBuilder.BeginReflow();
    for (const char* entry : kListEntries) {
        mBuilder.AddId(entry, 0);
        mBuilder.SetColor(kPlainColour);
    }
    mBuilder.EndReflow();
    // The indexes stay in range through the wrapping in StepList. On the audio tab nothing is
    // chosen, and the second pass is empty.
    const char* chosen = mTab == kSaveTab ? kSaveEntries[mSaveTabChoice]
                       : mTab == kOtherTab ? kOptionEntries[mOptionsChoice] : nullptr;
    mBuilder.BeginReflow();
    if (chosen) {
        mBuilder.AddId(chosen, 0);
        mBuilder.SetColor(kChosenColour);
    }
    mBuilder.EndReflow();
}

void O2TTarget::SetTabIcons(s32 tab)
{
    if (!registered || !shaderRegistry)
        return;
    // Anything other than the save or other tab, including a number out of range such as -1,
    // lights the audio icon, so exactly one icon is always selected.
    const s32 selected = tab == kSaveTab || tab == kOtherTab ? tab : kAudioTab;
    for (s32 i = 0; i < kTabCount; ++i)
        shaderRegistry->RegisterById(kTabIcons[i].name, i == selected ? kTabIcons[i].selected : kTabIcons[i].plain,
                                     kName, 0);
}
