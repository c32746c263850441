// The options screen of the pause menu: the game side of screen 37, shown for one player.
//
// Three tabs: save and quit (0), audio (1) and the other settings (2: vibration, the two camera inversions,
// music and effects volume, screen position, free will). Every change goes into the game's settings block
// and takes effect at once (volumes through the sound controller, the screen position through the registry
// to the display). A snapshot of the settings is taken when the screen opens and again for the tab the
// player enters, so that leaving a tab with changes asks whether to keep them ("no" puts the snapshot back).
// Saving and quitting go through the memory-card screens ("MEM_source" 4 or 7, then the flow "PAUSE_SAVE");
// the in-game state reports the end of the card flow through `SaveDone`. Saving is refused with a notice
// while a player's person is busy in a social exchange or the world forbids it (simulation global 24).
// Closing asks for the flow "Pause" (back to the pause menu).
//
// The in-game state makes one instance when the options flow opens (through the maker the front end installs,
// modes/pausescreens.h) and deletes it when the pause ends. Application thread only.
#pragma once

#include <memory>

#include "base/e_types.h"
#include "modes/pausescreens.h"
#include "ui/base/uidialogdata.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/dialogs/helpdialogdata.h"
#include "ui/framework/targets/uitarget.h"

class GameRegistry;
class SettingsBlock;

class O2TTarget : public UITarget, public PauseOptionsScreen {
public:
    static constexpr const char* kName = "O2TTarget";
    static constexpr s32 kScreen = 37;
    static constexpr s32 kDialogScreen = 47;          // help is refused while the dialog screen is open
    static constexpr s32 kSaveBlockingGlobal = 24;
    static constexpr s32 kMemSourceSave = 4;
    static constexpr s32 kMemSourceQuit = 7;
    static constexpr u32 kPlainColour = 0xFFFFFF;
    static constexpr u32 kChosenColour = 0x00FF00;
    static constexpr u32 kBackgroundShader = 0xC2BF6784u;
    static constexpr u32 kWizardShader = 0x42530380u;
    static constexpr u32 kWizardShader2 = 0xB7E82126u;
    static constexpr u32 kPlaceholderShader = 0x9F93FF74u;
    static constexpr s32 kOffsetLimit = 25;
    static constexpr s32 kVolumeTop = 10;
    static constexpr f32 kRumbleStrength = 1.0f;
    static constexpr f32 kRumbleSeconds = 0.1f;

    enum Tab : s32 { kSaveTab = 0, kAudioTab = 1, kOtherTab = 2, kTabCount = 3 };
    enum SaveChoice : s32 { kSaveGame = 0, kQuitGame = 1, kSaveChoices = 2 };
    enum OptionsChoice : s32 {
        kVibration = 0, kInvertDC, kInvertCM, kMusicVolume, kSfxVolume, kScreenPosition, kFreeWill, kOptionsChoices
    };

    // The settings the screen can undo: the four volumes, both screen offsets and the four flags.
    struct Snapshot {
        s32 sfx = kVolumeTop, music = kVolumeTop, voice = kVolumeTop, ambience = kVolumeTop;
        s32 offsetX = 0, offsetY = 0;
        u32 vibration = 1, invertCC = 0, invertDC = 0, freeWill = 1;
    };

    explicit O2TTarget(s32 player);
    ~O2TTarget() override;

    static std::unique_ptr<PauseOptionsScreen> Make(s32 player);

    // ---- The movie ----
    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;

    // ---- The in-game state ----
    void SaveDone(s32 result) override;   // "O2T_GameSaveDone"; the save no longer runs

    // ---- The slider of a screen offset (both axes alike) ----
    static f32 OffsetToSlider(s32 offset);   // -25..25 to 0..1
    static s8  SliderToOffset(f32 slider);   // 0..1 (clamped) to the offset, truncated towards zero
    static s32 SliderToLevel(f32 slider);    // 0..1 to a volume level, clamped to 0..10

    // ---- What tests read ----
    s32 GetPlayer() const { return mPlayer; }
    s32 GetTab() const { return mTab; }
    s32 GetPreviousTab() const { return mPreviousTab; }
    s32 GetSaveTabChoice() const { return mSaveTabChoice; }
    s32 GetOptionsChoice() const { return mOptionsChoice; }
    bool IsSaving() const { return mSaving; }
    bool IsClosing() const { return mClosing; }
    bool IsPromptPending() const { return mPromptPending; }
    const Snapshot&       GetSnapshot() const { return mSnapshot; }
    const UIDialogData&   GetKeepDialog() const { return mKeepDialog; }
    const HelpDialogData& GetHelp() const { return mHelp; }

private:
    void TakeSnapshot(bool audio, bool controls);
    void ApplySnapshot();
    void RestoreSnapshot(s32 tab);
    void ApplyVolumes(const Snapshot& values);
    void ApplyScreenPosition();
    void ShowContainers();
    void RedrawHighlights();
    void SetTabIcons(s32 tab);
    void AskKeepSettings();
    void OnKeepSettingsAnswer(s32 selection);
    void RequestSave();
    void ShowNotice(const char* key);
    void StartSaveOrQuit(s32 memSource);
    void SetVolume(const char* name, f32 slider);
    void StepList(s32 step);
    void StepLevel(s32 step);
    bool HelpOpen() const { return mHelp.IsOpen(); }

    bool           mLoaded = false;
    s32            mTab = kSaveTab;
    s32            mPreviousTab = kSaveTab;
    bool           mSaving = false;
    s32            mSaveTabChoice = kSaveGame;
    s32            mOptionsChoice = kVibration;
    UIDialogData   mKeepDialog;
    s32            mPlayer = 0;
    u32            mFilters[2] = {0, 0};
    HelpDialogData mHelp;
    bool           mClosing = false;
    bool           mPromptPending = false;
    Snapshot       mSnapshot;
    JotCommandBuilder mBuilder;
};
