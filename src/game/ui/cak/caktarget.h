// The create-a-character screen: the game side of the create-a-character movies.
//
// One exists while the player is in create-a-character. It owns the editor's state (the event dispatcher,
// one edit controller and one preview per household slot, the default light rig), the ten sub-screens and the
// prompts' dialog data; it opens and closes the create-a-character movies through the screen manager, runs
// the navigation and action tables (caktarget_navigation.cpp) and at the end writes the edited characters
// into the shell's household-creation record and asks for the next flow ("SlotSelect", "Freeplay",
// "CAKBackoutP1", "CAKBackoutP2").
//
// The create-a-character state constructs it on the Background worker (the load job holds the UI host's
// lock for the whole construction, since the Application thread's UI update walks the same lists) and uses
// it only once the job is done; `GoToStartScreen` opens the mode's first screen; `Render` draws the 3D part
// each frame before the UI layer; `BeginShutdown` once, then `ContinueShutdown` each frame until it answers
// true, then the owner deletes it. The mode is the UI variable "CAK_mode", read at construction and changed by
// the household actions. Everything else runs on the Application thread.
#pragma once

#include <memory>
#include <vector>

#include "base/e_types.h"
#include "cak/cakdispatcher.h"
#include "cak/cakeditcontroller.h"
#include "cak/cakevents.h"
#include "cak/cakmode.h"
#include "cak/cakscreen.h"
#include "cak/cakpreview.h"
#include "ui/base/uidialogdata.h"
#include "ui/framework/targets/uitarget.h"

class CGETarget;
class CAKMorphTarget;
class CAKBodyTarget;
class CAKSelectionTarget;
class CAKMiscTarget;
class CAKFashionTarget;
class CAKPersonalTarget;
class CAKTattooTarget;
class CAKRoommateTarget;
class CakSubScreen;
class K2YTarget;

class CAKTarget : public UITarget, public CakListener, public CakScreen {
public:
    static constexpr const char* kName = "CAKTarget";
    static constexpr s32 kSlots = 4;
    static constexpr s32 kHistoryCap = 64;               // option history entries kept, the oldest dropped
    static constexpr u32 kFamilyNameUnits = 256;
    static constexpr s32 kPortraitSize = 32;
    static constexpr s32 kPortraitBits = 8;

    // Steps of the navigation: 0 nothing, 3..24 screens, these, and actions 260..307.
    static constexpr s32 kStepCancel = 257;
    static constexpr s32 kStepFinish = 258;
    static constexpr s32 kStepReturn = 259;

    // Flag bits.
    static constexpr u32 kSlotBits = 0xF;
    static constexpr u32 kListenersRegistered = 1u << 4;
    static constexpr u32 kSlotSelected = 1u << 5;
    static constexpr u32 kLoaded = 1u << 6;
    static constexpr u32 kGenderMale = 1u << 7;
    static constexpr u32 kGenderPending = 1u << 8;

    static constexpr u32 kSoundError = 0x3804219F;

    explicit CAKTarget(u32 developmentEntry);
    ~CAKTarget() override;

    // ---- The shell's operations -------------------------------------------------------------------------
    void GoToStartScreen();                 // 24 in mode 3, 10 in modes 1 and 5, else 3
    void BeginShutdown();                   // once
    bool ContinueShutdown();                // each frame until true
    void Render(ERenderDevice* renderer) override;   // the 3D part, before the UI layer
    bool CommitHousehold();
    void SetInputEnabled(u32 enabled) { inputEnabled = enabled; }
    bool IsLoaded() const { return (flags & kLoaded) != 0; }

    // ---- UI variables and the frame --------------------------------------------------------------------
    char*     GetVariable(const char* name) override;
    void      SetVariable(const char* name, const char* value) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    // ---- Navigation and actions (caktarget_navigation.cpp) ---------------------------------------------
    void OnNav(const char* value);
    void OnSubnav(const char* value);
    void RunAction(s32 step);
    void GoToScreen(s32 screen);
    bool CloseCurrentScreen();
    s32  GetFocus() const;
    void PostFocusChange();
    void ShowPrompt(s32 action, const char* key);
    void OnPromptAnswer(s32 choice);
    void ShowNotice(const char* key);
    void OnNoticeClosed(s32 selection);
    void OnPromptShown() {}                 // runs only for a box without options
    static s32 ViewForFocus(s32 focus);
    static s32 FocusOf(s32 screen, s32 option);

    // ---- Household slots -------------------------------------------------------------------------------
    void SelectSlot(s32 slot);
    void CommitSlot(s32 slot);
    void RebuildSlotBody();
    void ResetUsedPreviewFades();
    void ApplyPlayerNames();                // the typed names into the current editor
    // The customise screen's option mask for the saved focus into "CAK_cfcModListStr".
    void BuildModifierList();
    void RestorePlayerNames();

    // ---- What the sub-screens and the editor's stage read ------------------------------------------------
    s32  GetMode() const { return dispatcher.GetMode(); }
    bool IsWideFocus() const;               // the mirror: mode not 3, focus below 2 or above 8
    bool IsGeneticsFocus() const;           // the genetics arrangement: mode neither 3 nor 5, focus 2..8
    u32  GetShownPreviews() const override; // bit n for slot n: all four in mode 3
    bool IsMirrorShown() const override { return IsWideFocus(); }
    bool IsGeneticsShown() const override { return IsGeneticsFocus(); }
    bool HasDescriptionEditor() const override { return descriptionEditor != nullptr; }
    s32  PopOptionHistory();                // -2 when empty
    u32  HistorySize() const { return u32(optionHistory.size()); }

    // ---- State (read directly by the sub-screens and tests) --------------------------------------------
    u32  inputEnabled = 1;
    s32  currentScreen = 0;
    s32  closingScreen = 0;
    s32  returnScreen = 0;
    s32  highlightedOption = 0;
    s32  previousFocus = 0;
    s32  savedFocus = 0;
    std::vector<s32> optionHistory;
    CakEventDispatcher dispatcher;
    CakEditController  editors[kSlots];
    CakPreviewScene    previews[kSlots];
    u32  flags = 0;
    s32  currentSlot = 0;
    std::unique_ptr<CakLightRigDefault> lightRig;             // started at the first frame
    u32  lightRigStarted = 0;
    std::unique_ptr<CakListener>        descriptionEditor;   // the developer editor's place (not built)
    u32  buttonFilter[2] = {0, 0};
    s32  playerNumber = 0;
    s32  genderCountdown = 0;
    std::unique_ptr<CGETarget>          genetics;
    std::unique_ptr<CAKMorphTarget>     morph;
    std::unique_ptr<CAKBodyTarget>      body;
    std::unique_ptr<CAKSelectionTarget> selection;
    std::unique_ptr<CAKMiscTarget>      misc;
    std::unique_ptr<CAKFashionTarget>   fashion;
    std::unique_ptr<CAKPersonalTarget>  personal;
    std::unique_ptr<CAKTattooTarget>    tattoo;
    std::unique_ptr<CAKRoommateTarget>  roommate;
    std::unique_ptr<K2YTarget>          keyboard;
    UIDialogData prompt;
    s32  pendingPromptAction = 0;
    char16_t familyName[kFamilyNameUnits] = {};
    u32  shutdownBegun = 0;
    u32  teardownDone = 0;
    static inline f32 sFrameTime = 1.0f / 60.0f;   // the per-frame steps' time

private:
    void CreateSubScreens(u32 developmentEntry);
    void RegisterListeners();
    void UnregisterListeners();
    void DeleteSubScreens();
    void OnGender();
    void OnLoadingScreen(const char* value);
    void PushOption(s32 option);
    void OpenDialog(const char* key, bool question);   // the prompt's dialog data filled, input off
    void Finish();
    void Cancel();
    bool RunFlowAction(s32 action);
    bool RunActionWork(s32 action, bool* prompted, bool* ended);
    bool AddHouseholdMember();
    bool PersonalityBudget(bool* notice);
    KinDescription* Current() { return &editors[currentSlot].GetWorking(); }
    const CakSubScreen* LabelOwner(s32 screen) const;
};
