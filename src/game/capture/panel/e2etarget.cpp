// The camera-capture panel (see capture/panel/e2etarget.h).
#include "capture/panel/e2etarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "capture/eyecapture.h"
#include "foundation/refstring.h"
#include "hudpanels/panelsupport.h"
#include "registry/gameregistry.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui/framework/targets/uirendercallbackregistry.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace {

// The button filters are pushed under this name too, so the claims on the pads carry the panel's
// name.
constexpr const char* kName = "E2ETarget";
// A "%f" answer for a setting between 0 and 1 takes 8 characters, as in "0.500000", and any longer
// text is cut to 31 characters and a terminator.
constexpr u32 kAnswerBytes = 32;
constexpr u32 kBlankTexture = 0x9f93ff74;
constexpr u32 kFunFrameZeroShader = 0x183d1080;   // the shader of fun frame 11

const char* const kGetNames[] = {
    "E2E_exists", "E2E_Hue_Value_Get", "E2E_Brightness_Value_Get", "E2E_Saturation_Value_Get",
    "E2E_Exposure_Value_Get", "E2E_Hue_Value_Get_Stepsize", "E2E_Brightness_Value_Get_Stepsize",
    "E2E_Saturation_Value_Get_Stepsize", "E2E_Exposure_Value_Get_Stepsize", "E2E_Get_Num_Fun_Frames",
    "E2E_Get_Num_Filters", "E2E_Get_Num_Slots", "E2E_Get_Save_Status", "E2E_Get_Num_Slots_Available",
    "E2E_Get_Top_State",
};

const char* const kSetNames[] = {
    "E2E_Hue_Value", "E2E_Saturation_Value", "E2E_Brightness_Value", "E2E_Exposure_Value",
    "E2E_Restore_Defaults", "E2E_Settings_Save", "E2E_SettingsSave", "E2E_Change_Main_State", "E2E_Slot_Select",
    "E2E_Fun_Frame_Select", "E2E_Filter_Select", "E2E_Frame_Capture", "E2E_Save_Frame_To_Slot", "E2E_ResetImage",
    "E2E_CurrTab", "E2E_ShowHelp", "E2E_Save_Game", "E2E_GameSave", "E2E_Close_Screen", "E2E_CANCEL_BUTTON",
    "E2E_DPAD_UP", "E2E_DPAD_DOWN", "E2E_DPAD_RIGHT", "E2E_DPAD_LEFT", "E2E_X_BUTTON", "E2E_CIRCLE_BUTTON",
};

// Indexed by mode. ShowModeTexts uses these as element ids to show or hide, and the constructor
// registers the same names as localizable texts.
const char* const kStateTextNames[E2ETarget::kModeCount] = {
    "E2E_StateText_0", "E2E_StateText_1", "E2E_StateText_2", "E2E_StateText_3", "E2E_StateText_4",
    "E2E_StateText_5", "E2E_StateText_6", "E2E_StateText_7", "E2E_StateText_8", "E2E_StateText_9",
};

// Indexed by mMode. The order is shared with StepValue: modes 2 to 5 are the four settings, 6 the
// fun frame, 7 the filter and 8 the slot.
const char16_t* const kModeTexts[E2ETarget::kModeCount] = {
    u"Capture Mode",    u"Default Mode",         u"Hue Mode",           u"Saturation Mode",
    u"Brightness Mode", u"Exposure Mode",        u"Fun Frame Select Mode", u"Filter Select Mode",
    u"Slot Select Mode", u"Not Used Mode",
};

// The localizable names after the mode texts: the table each key comes from, or none for the empty texts.
enum class Table { kNone, kUI, kMemCard };
// A row with a null key and Table::kNone still gets an answer, which is an empty text.
struct LocalizableName {
    const char* name;
    const char* key;
    Table       table;
};
// The E2E_TabName row is here so that the constructor registers the name; GetLocalizable answers
// it before it searches this table.
const LocalizableName kLocalizables[] = {
    {"E2E_TabName", nullptr, Table::kNone},   // by the top state (below)
    {"E2E_Save_Settings_Text", "eye_save", Table::kUI},
    {"E2E_Restore_Default_Text", "defaults", Table::kUI},
    {"E2E_Select_Filter_Text", "eye_filter", Table::kUI},
    {"E2E_Select_Slot_Text", "eye_slot", Table::kUI},
    {"E2E_Select_Funframe_Text", "eye_funframe", Table::kUI},
    {"E2E_Capture_Text", "capture", Table::kUI},
    {"E2E_Save_Text", "ngc_save", Table::kMemCard},
    {"E2E_Brightness_Text", nullptr, Table::kNone},
    {"E2E_Saturation_Text", nullptr, Table::kNone},
    {"E2E_Hue_Text", nullptr, Table::kNone},
    {"E2E_Exposure_Text", nullptr, Table::kNone},
};
// Indexed by mTopState, so the order must stay that of the top states: settings, capture,
// processing.
const char* const kTabNameKeys[3] = {"header_eye_settings", "header_eye_capture", "header_eye_process"};

struct Binding {
    const char* name;
    u32         id;
};
const Binding kSlotShaders[EyeCapture::kSlotCount] = {
    {"E2E_Slot_Shdr_00", 0x42e28f80}, {"E2E_Slot_Shdr_01", 0xdbebde3a}, {"E2E_Slot_Shdr_02", 0xaceceeac},
    {"E2E_Slot_Shdr_03", 0x32887b0f}, {"E2E_Slot_Shdr_04", 0x458f4b99},
};
// Names alone: the shader ids of entries 1 to 11 are asked from the back end when the panel
// registers them.
const char* const kFunFrameShaders[EyeCapture::kFunFrameCount] = {
    "E2E_Fun_Frame_Shdr_00", "E2E_Fun_Frame_Shdr_01", "E2E_Fun_Frame_Shdr_02", "E2E_Fun_Frame_Shdr_03",
    "E2E_Fun_Frame_Shdr_04", "E2E_Fun_Frame_Shdr_05", "E2E_Fun_Frame_Shdr_06", "E2E_Fun_Frame_Shdr_07",
    "E2E_Fun_Frame_Shdr_08", "E2E_Fun_Frame_Shdr_09", "E2E_Fun_Frame_Shdr_10", "E2E_Fun_Frame_Shdr_11",
};
// The entry numbered 99 stands for no filter and shows the blank texture; SetVariable likewise
// turns a filter selection of 99 into -1.
const Binding kFilterShaders[] = {
    {"E2E_Filter_Shdr_00", 0x537543cf}, {"E2E_Filter_Shdr_01", 0xca7c1275}, {"E2E_Filter_Shdr_02", 0xbd7b22e3},
    {"E2E_Filter_Shdr_03", 0x231fb740}, {"E2E_Filter_Shdr_04", 0x541887d6}, {"E2E_Filter_Shdr_05", 0xcd11d66c},
    {"E2E_Filter_Shdr_99", kBlankTexture},
};
const Binding kSounds[] = {
    {"E2E_SndError", 0x6e2778b7},           {"E2E_SndTabChanged", 0x374bdcea},
    {"E2E_UI_BROWSE_KBD_SAMPLE", 0xcb2fa7cd}, {"E2E_SndCancel", 0x2aaff358},
    {"E2E_UI_SELECT_SAMPLE", 0x374bdcea},   {"E2E_UI_SLIDER_STEP_SOUND", 0xb837eaf4},
    {"E2E_UI_PDA_ITOY_CAPTURE_SAMPLE", 0x7f7df8b3},
};

// The value names the d-pad steps in modes 2..5, with their steps.
struct SettingStep {
    // The step travels as text under this name through SetVariable, so it gets the same clamping
    // as a value sent by the movie.
    const char* command;
    f32 (*get)();
    f32         step;
};
// Entry i belongs to mode i + 2, so a reordering here must be matched in kModeTexts. The getters
// read the back end, not the shown copies, because only GetExposure still tells an automatic
// exposure (-1) from a real 1.0.
const SettingStep kSettingSteps[4] = {
    {"E2E_Hue_Value", &EyeCapture::GetHue, E2ETarget::kHueStep},
    {"E2E_Saturation_Value", &EyeCapture::GetSaturation, E2ETarget::kStep},
    {"E2E_Brightness_Value", &EyeCapture::GetValue, E2ETarget::kStep},
    {"E2E_Exposure_Value", &EyeCapture::GetExposure, E2ETarget::kStep},
};

// The name without one leading decimal digit.
const char* SkipDigit(const char* name) { return name[0] >= '0' && name[0] <= '9' ? name + 1 : name; }

// Neither argument may be null; GetVariable, GetLocalizable and SetVariable turn a null name away
// before they compare.
bool Is(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

// A newly allocated 32-byte answer, formatted and always terminated.
template <class... A>
char* Answer(const char* format, A... arguments)
{
    // The memory comes from the viewer's allocator and is handed to the caller; a failed
    // allocation gives a null answer instead of a write through null.
    char* out = static_cast<char*>(JotViewer::Alloc(kAnswerBytes));
    if (out)
        std::snprintf(out, kAnswerBytes, format, arguments...);
    return out;
}

char* AnswerFloat(f32 value) { return Answer("%f", double(value)); }

// A text of a string table through the UI's token substitution, newly allocated.
char16_t* TableText(Table table, const char* key)
{
    // Stays empty when there is no registry, no key or no table, so the caller gets an empty text
    // in those cases.
    RefWString text;
    if (gGameRegistry && key) {
        if (table == Table::kUI)
            gGameRegistry->GetUIString(text, key);
        else if (table == Table::kMemCard)
            gGameRegistry->GetMemCardString(text, key);
    }
    return hudpanels::AnswerWide(text.CStr());
}

// Without a registry the output keeps what it held before, so a dialog field that must not show an
// old text has to be cleared first.
void UIText(RefWString& out, const char* key)
{
    if (gGameRegistry)
        gGameRegistry->GetUIString(out, key);
}

f32 Clamp01(f32 value) { return value >= 1.0f ? 1.0f : value <= 0.0f ? 0.0f : value; }

void CallRoot(const char* function) { UICallRootFunction(function, 0, nullptr); }

} // namespace

// The device-lost callback is a plain function without an object, so it finds the panel through
// this pointer.
E2ETarget* E2ETarget::sInstance = nullptr;
// These four are copies of the back end's settings as the screens show them; RefreshShownSettings
// renews them after a change, and the movie's value queries are answered from them.
f32        E2ETarget::sShownHue = 0.0f;
f32        E2ETarget::sShownSaturation = 0.0f;
f32        E2ETarget::sShownBrightness = 0.0f;
f32        E2ETarget::sShownExposure = 0.0f;

// A mode outside the table gives an empty text, not null.
const char16_t* E2ETarget::ModeText(s32 mode) { return mode >= 0 && mode < kModeCount ? kModeTexts[mode] : u""; }

E2ETarget::E2ETarget(s32 player) : UITarget(kName), mPlayer(u32(player))
{
    // Set before OpenCamera installs OnDeviceLost, which does nothing while this pointer is null.
    sInstance = this;
    RegisterUpdate(kUpdatePriority);
    for (const char* name : kGetNames)
        RegisterGet(name);
    for (const char* name : kSetNames)
        RegisterSet(name);
    for (const char* name : kStateTextNames)
        RegisterLocalizable(name);
    if (registered && shaderRegistry) {
        // Shaders and sounds are registered under the panel's name as their group, which lets the
        // destructor drop each set with a single call.
        for (const Binding& slot : kSlotShaders)
            shaderRegistry->RegisterById(slot.name, slot.id, GetName(), 0);
        shaderRegistry->RegisterById(kFunFrameShaders[0], kFunFrameZeroShader, GetName(), 0);
        // Starts at 1 because entry 0 was bound just above with its own constant.
        for (s32 i = 1; i < EyeCapture::kFunFrameCount; ++i)
            shaderRegistry->RegisterById(kFunFrameShaders[i], EyeCapture::GetFunFrameShaderId(i), GetName(), 0);
        shaderRegistry->RegisterById("E2E_Fun_Frame_Shdr_99", kBlankTexture, GetName(), 0);
        for (const Binding& filter : kFilterShaders)
            shaderRegistry->RegisterById(filter.name, filter.id, GetName(), 0);
    }
    if (registered && renderCallbackRegistry) {
        UIDelegate* draw = new UIDelegate();   // the registry owns it from here
        draw->Bind(this, &E2ETarget::RenderCallback);
        renderCallbackRegistry->Register("E2E_renderCallback", draw, GetName());
    }
    if (registered && soundRegistry)
        for (const Binding& sound : kSounds)
            soundRegistry->Register(sound.name, sound.id, GetName());
    for (const LocalizableName& text : kLocalizables)
        RegisterLocalizable(text.name);

    // A failed open just sets mUnplugged at this point; the dialog about it waits until the screen
    // has been loaded further down.
    OpenCamera();
    RefreshShownSettings();
    // The baseline for SettingsSave, which compares against it, and for OnSaveSettingsPrompt,
    // which puts it back. It has to be taken here because the constructor calls SetTabIcons
    // directly and so passes by the snapshot that SetVariable takes for tab 0.
    mSnapshot[0] = sShownHue;
    mSnapshot[1] = sShownSaturation;
    mSnapshot[2] = sShownBrightness;
    mSnapshot[3] = sShownExposure;
    mFunFrameCount = EyeCapture::GetFunFrameCount();
    mSlotCount = EyeCapture::GetSlotCount();
    mFilterCount = EyeCapture::GetFilterCount();

    if (UIScreenManager* screens = UIScreenManager::Get()) {
        screens->LoadScreen(kScreen, mPlayer);
        // Remembers that a load was asked for, so the destructor does not unload a screen when
        // there was no manager to load it.
        mScreenOpen = 1;
    }
    // Besides showing the right containers, this runs the setup of the starting top state, which
    // may start or stop the stream and clear the selections.
    UpdateContainers();
    ShowModeTexts();
    if (mUnplugged)
        ShowUnpluggedDialog();

    mButtonFilter[0] = UIButtonFilter::PushClaimAll(0, kName);
    // The second pad is claimed only in a two-player game; the destructor pops just the filters
    // whose handle is not zero.
    if (hudpanels::TwoPlayerGame())
        mButtonFilter[1] = UIButtonFilter::PushClaimAll(1, kName);
    SetTabIcons("E2E_CurrTab", "0");
}

E2ETarget::~E2ETarget()
{
    // Pops in the reverse order of the pushes, the second player's filter first.
    for (s32 p = 1; p >= 0; --p)
        if (mButtonFilter[p]) {
            UIButtonFilter::Pop(u32(p), mButtonFilter[p]);
            mButtonFilter[p] = 0;
        }
    // The test keeps the pointer of a newer panel intact if one was created before this one went
    // away.
    if (sInstance == this)
        sInstance = nullptr;
    // Removed before Close, so that a lost device reported while closing cannot call back into a
    // panel that is being destroyed.
    EyeCapture::SetDeviceLostCallback(nullptr);
    EyeCapture::Close();
    if (mScreenOpen) {
        if (UIScreenManager* screens = UIScreenManager::Get())
            screens->UnloadScreen(kScreen);
        mScreenOpen = 0;
    }
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get())
        shaders->UnregisterGroup(GetName());
    if (UISoundRegistry* sounds = UISoundRegistry::Get())
        sounds->UnregisterGroup(GetName());
    UnregisterAll();
}

// ---- The camera ---------------------------------------------------------------------------------------

bool E2ETarget::OpenCamera()
{
    // False does not mean that nothing was made: the back end can have its two pictures and still
    // no device. The panel then counts as unplugged, and RenderCallback draws nothing.
    if (EyeCapture::Open()) {
        EyeCapture::SetDeviceLostCallback(&E2ETarget::OnDeviceLost);
        EyeCapture::StartStream();
        mUnplugged = 0;
        return true;
    }
    EyeCapture::SetDeviceLostCallback(nullptr);
    mUnplugged = 1;
    return false;
}

void E2ETarget::ReopenCamera()
{
    // The callback goes first, so that stopping and closing the old device cannot raise the
    // unplugged dialog again; OpenCamera installs it anew on success.
    EyeCapture::SetDeviceLostCallback(nullptr);
    EyeCapture::StopStream();
    EyeCapture::Close();
    OpenCamera();
    // The dialog is taken down only once a camera has opened. After a failed attempt it stays up
    // while Update keeps trying.
    if (!mUnplugged)
        mSettingsDialog.CloseDialog();
}

void E2ETarget::OnDeviceLost()
{
    if (!sInstance)
        return;
    // Stops RenderCallback from drawing at once; a later successful OpenCamera clears it.
    sInstance->mUnplugged = 1;
    sInstance->ShowUnpluggedDialog();
}

void E2ETarget::ShowUnpluggedDialog()
{
    // SettingsSave uses this same dialog object, so the selection count, the texts and the
    // selection callback are written afresh at each use.
    UIDialogData& d = mSettingsDialog;
    d.continueType = 0;
    d.number_of_selections = 1;
    UIText(d.selectionText[0], "ok");
    UIText(d.bodyText, "eye_unplugged");
    // Empties a title left in the object, since this message has none.
    d.titleText = RefWString();
    d.autoCloseEnabled = 0;
    d.selectionCallback.Bind(this, &E2ETarget::OnUnpluggedDialogDone);
    d.closedCallbackEnabled = 0;
    d.shownCallback.Bind(&d, &UIDialogData::OnShown);
    d.DialogClosedCallback.Bind(&d, &UIDialogData::OnClosed);
    d.ShowDialog();
}

void E2ETarget::OnUnpluggedDialogDone(s32 selection)
{
    (void)selection;
    // The player may answer after the camera has come back; the movie is told to shut down only if
    // the device is still lost at that moment.
    if (EyeCapture::IsDeviceLost())
        CallRoot("E2E_Shutdown");
}

void E2ETarget::Update()
{
    // Without a camera the device counts as lost: the panel tries again every frame.
    if (EyeCapture::IsDeviceLost())
        ReopenCamera();
    // RenderCallback draws nothing before the first update has set this.
    mFrameReady = 1;
    EyeCapture::UpdateFunFrame();
    EyeCapture::RenderFrame();
}

void* E2ETarget::RenderCallback(ERenderDevice* device, const UIRenderCallbackBlock* block)
{
    if (!block || !mFrameReady || mUnplugged)
        return nullptr;
    // The block is in movie units and DrawCapturePicture wants fractions of the screen: an x of
    // half kMovieWidth becomes 0.5.
    EyeCapture::DrawCapturePicture(device, block->topLeft[0] / kMovieWidth, block->topLeft[1] / kMovieHeight,
                                   block->bottomRight[0] / kMovieWidth, block->bottomRight[1] / kMovieHeight);
    return nullptr;
}

// ---- Settings -----------------------------------------------------------------------------------------

void E2ETarget::RefreshShownSettings()
{
    sShownHue = EyeCapture::GetHue();
    sShownSaturation = EyeCapture::GetSaturation();
    sShownBrightness = EyeCapture::GetValue();
    // The shown form is used so that an automatic exposure appears as 1.0 and not as -1, which
    // lies outside the 0 to 1 range of the controls.
    sShownExposure = EyeCapture::GetExposureShown();
}

void E2ETarget::SetSetting(const char* name, const char* value)
{
    // Text that is no number counts as 0. Steps past either end are caught here: "1.05" becomes
    // 1.0 and "-0.05" becomes 0.0. For the same reason "-1" gives exposure 0, so automatic
    // exposure cannot be chosen this way.
    const f32 v = Clamp01(f32(std::atof(value ? value : "")));
    if (Is(name, "E2E_Hue_Value"))
        EyeCapture::SetHue(v);
    else if (Is(name, "E2E_Saturation_Value"))
        EyeCapture::SetSaturation(v);
    else if (Is(name, "E2E_Brightness_Value"))
        EyeCapture::SetValue(v);
    else
        EyeCapture::SetExposure(v);
    // Read back from the back end, so the screens show what it holds and not what was asked for.
    RefreshShownSettings();
}

void E2ETarget::SetNumber(const char* name, s32 value)
{
    // Large enough for each s32: the longest, "-2147483648", takes 11 characters and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    // Goes through SetVariable as if the movie had sent it, so wrapping and range rules live in
    // one place.
    SetVariable(name, text);
}

void E2ETarget::StepValue(s32 direction)
{
    if (mMode >= 2 && mMode <= 5) {
        // Mode 4 gives entry 2, the brightness.
        const SettingStep& setting = kSettingSteps[mMode - 2];
        const f32 current = setting.get();
        // From an automatic exposure both directions start at 0.
        const f32 v = mMode == 5 && current == -1.0f ? 0.0f : current + f32(direction) * setting.step;
        char text[32];
        std::snprintf(text, sizeof text, "%f", double(v));
        SetVariable(setting.command, text);
    } else if (mMode == 6) {
        // SetVariable turns numbers outside the table into -1. With 12 frames, a step right from
        // 11 sends 12 and selects none, and the next one selects 0; a step left from none sends -2
        // and stays at none.
        SetNumber("E2E_Fun_Frame_Select", mFunFrameSel + direction);
    } else if (mMode == 7) {
        SetNumber("E2E_Filter_Select", mFilterSel + direction);
    } else if (mMode == 8) {
        // SetVariable wraps the slot: with five slots, right from 4 sends 5 and selects 0, and
        // left from 0 sends -1 and selects 4.
        SetNumber("E2E_Slot_Select", mSlotSel + direction);
    }
}

void E2ETarget::SettingsSave()
{
    // With nothing changed since the snapshot there is nothing to ask, and the movie gets its
    // answer at once. Exact comparison fits here, as the snapshot is a plain copy of these same
    // floats.
    if (sShownHue == mSnapshot[0] && sShownSaturation == mSnapshot[1] && sShownBrightness == mSnapshot[2] &&
        sShownExposure == mSnapshot[3]) {
        CallRoot("E2E_SettingsSaveDone");
        return;
    }
    UIDialogData& d = mSettingsDialog;
    d.continueType = 0;
    d.number_of_selections = 2;
    UIText(d.selectionText[0], "yes");
    UIText(d.selectionText[1], "no");
    UIText(d.bodyText, "eye_save_settings_prompt");
    d.autoCloseEnabled = 0;
    d.selectionCallback.Bind(this, &E2ETarget::OnSaveSettingsPrompt);
    d.closedCallbackEnabled = 0;
    d.ShowDialog();
}

void E2ETarget::OnSaveSettingsPrompt(s32 selection)
{
    // The changes already reached the back end as they were made, so "yes" (0) needs no work here.
    // "No" (1), and likewise 2, puts the snapshot values into both the shown copies and the back
    // end.
    if (selection == 1 || selection == 2) {
        sShownHue = mSnapshot[0];
        sShownSaturation = mSnapshot[1];
        sShownBrightness = mSnapshot[2];
        sShownExposure = mSnapshot[3];
        EyeCapture::SetHue(sShownHue);
        EyeCapture::SetValue(sShownBrightness);
        EyeCapture::SetExposure(sShownExposure);
        EyeCapture::SetSaturation(sShownSaturation);
    }
    // Called for each answer, since SettingsSave sends this notice itself only when it shows no
    // prompt.
    CallRoot("E2E_SettingsSaveDone");
}

void E2ETarget::SetTabIcons(const char* name, const char* value)
{
    if (!registered || !shaderRegistry || !Is(name, "E2E_CurrTab"))
        return;
    // Tab 0, and also a value that is no number, takes the first icon pair; other tabs take the
    // second.
    const u32* icons = std::atoi(value ? value : "") == 0 ? kTabIconsFirst : kTabIconsOther;
    shaderRegistry->RegisterById("E2E_TabIcon0", icons[0], GetName(), 0);
    shaderRegistry->RegisterById("E2E_TabIcon1", icons[1], GetName(), 0);
}

// ---- Top states, modes and the buttons ------------------------------------------------------------------

void E2ETarget::ClearFilter()
{
    // The panel's selection and the back end's filter are reset together; otherwise the next d-pad
    // step would start from a filter that is no longer shown.
    mFilterSel = -1;
    EyeCapture::SetFilter(-1);
}

void E2ETarget::ClearFunFrame()
{
    mFunFrameSel = -1;
    EyeCapture::SetFunFrame(-1);
}

void E2ETarget::ChangeMainState(s32 state)
{
    mPreviousTopState = mTopState;
    mTopState = state;
    UpdateContainers();
}

void E2ETarget::UpdateContainers()
{
    JotCommandBuilder reflow;
    reflow.BeginReflow();
    // An unknown state leaves the containers as they are and, through the default case below, the
    // camera too.
    const bool known = mTopState >= kSettings && mTopState <= kProcessing;
    if (known) {
        // In the settings state both conditions are false, so both containers are hidden.
        reflow.AddId("E2E_Process_Container", 0);
        reflow.SetVisible(mTopState == kProcessing);
        reflow.AddId("E2E_Capture_Container", 0);
        reflow.SetVisible(mTopState == kCapture);
    }
    reflow.EndReflow();
    switch (mTopState) {
    case kSettings:
        EyeCapture::StartStream();
        // The settings are judged on the live picture without filter or fun frame. The capture
        // state clears the filter alone, so a fun frame chosen there can be seen while aiming.
        ClearFilter();
        ClearFunFrame();
        break;
    case kCapture:
        RefreshShownSettings();
        EyeCapture::StartStream();
        ClearFilter();
        break;
    case kProcessing:
        EyeCapture::StopStream();   // the last frame stays as the still picture
        break;
    default:
        break;
    }
}

void E2ETarget::ShowModeTexts()
{
    JotCommandBuilder reflow;
    reflow.BeginReflow();
    for (s32 mode = 0; mode < kModeCount; ++mode) {
        reflow.AddId(kStateTextNames[mode], 0);
        // One text at most is visible, that of the current mode.
        reflow.SetVisible(mode == mMode);
    }
    reflow.EndReflow();
}

void E2ETarget::OnXButton()
{
    if (mTopState == kProcessing) {
        // The copy has to come before the change of state: going back to capture restarts the
        // stream and clears the filter, and the still picture would be lost.
        SetVariable("E2E_Save_Frame_To_Slot", "");
        SetVariable("E2E_Change_Main_State", "1");
    } else if (mTopState == kCapture) {
        // FrameCapture already moves on to the processing state, so the command after it just runs
        // that state's setup once more.
        SetVariable("E2E_Frame_Capture", "");
        SetVariable("E2E_Change_Main_State", "2");
    } else if (mTopState == kSettings) {
        if (mMode == 0)
            SetVariable("E2E_Frame_Capture", "");
        else if (mMode == 1)
            SetVariable("E2E_Restore_Defaults", "");
    }
}

void E2ETarget::FrameCapture()
{
    // A capture request in the settings or processing state is ignored.
    if (mTopState != kCapture)
        return;
    EyeCapture::SetFunFrame(mFunFrameSel);
    // Makes a later E2E_GameSave ask whether to save. It is set by the capture itself, whether or
    // not the picture is then copied to a slot, and OnGameSaveDone clears it.
    mPictureTaken = 1;
    // Entering the processing state stops the stream, and that is what holds the picture still.
    SetNumber("E2E_Change_Main_State", mTopState + 1);
}

// ---- The game save ----------------------------------------------------------------------------------------

void E2ETarget::StartGameSave()
{
    // Stays 1 until OnGameSaveDone, or until the prompt is declined; the movie reads it as
    // E2E_Get_Save_Status.
    mSaveStatus = 1;
    CallRoot("E2E_GameSaveStart");
    UIDB::SetInt("MEM_source", 3);
    UIRequestFlowChange("PAUSE_SAVE");
}

void E2ETarget::ShowSaveBeforeExitPrompt()
{
    // A dialog object of its own, so ReopenCamera, which closes mSettingsDialog when a camera
    // returns, does not take this question away.
    UIDialogData& d = mExitDialog;
    d.number_of_selections = 2;
    UIText(d.selectionText[0], "yes");
    UIText(d.selectionText[1], "no");
    // Emptied first, so that without a registry no older text is shown.
    d.bodyText = RefWString();
    if (gGameRegistry)
        gGameRegistry->GetMemCardString(d.bodyText, "ps2_yesno_savebeforecakexit_body");
    d.titleText = RefWString();
    d.autoCloseEnabled = 0;
    d.selectionCallback.Bind(this, &E2ETarget::OnSaveBeforeExitPrompt);
    d.ShowDialog();
}

void E2ETarget::OnSaveBeforeExitPrompt(s32 selection)
{
    if (selection == 0) {
        StartGameSave();
        return;
    }
    // Any answer other than "yes" ends here without a save. mPictureTaken stays set, so the next
    // E2E_GameSave asks again.
    mSaveStatus = 0;
    CallRoot("E2E_GameSaveDone");
}

void E2ETarget::OnGameSaveDone()
{
    mPictureTaken = 0;
    mSaveStatus = 0;
    CallRoot("E2E_GameSaveDone");
}

// ---- The movie's names --------------------------------------------------------------------------------

char* E2ETarget::GetVariable(const char* name)
{
    if (!name)
        return nullptr;
    // One leading digit is dropped, so "0E2E_Hue_Value_Get" is answered like "E2E_Hue_Value_Get";
    // a second digit would stay and match nothing.
    const char* bare = SkipDigit(name);
    if (Is(bare, "E2E_exists")) {
        mLoaded = 1;
        return Answer("%s", "loaded");
    }
    if (Is(bare, "E2E_Hue_Value_Get"))
        return AnswerFloat(sShownHue);
    if (Is(bare, "E2E_Brightness_Value_Get"))
        return AnswerFloat(sShownBrightness);
    if (Is(bare, "E2E_Saturation_Value_Get"))
        return AnswerFloat(sShownSaturation);
    if (Is(bare, "E2E_Exposure_Value_Get"))
        return AnswerFloat(sShownExposure);
    if (Is(bare, "E2E_Hue_Value_Get_Stepsize"))
        return AnswerFloat(kHueStep);
    if (Is(bare, "E2E_Brightness_Value_Get_Stepsize") || Is(bare, "E2E_Saturation_Value_Get_Stepsize") ||
        Is(bare, "E2E_Exposure_Value_Get_Stepsize"))
        return AnswerFloat(kStep);
    if (Is(bare, "E2E_Get_Num_Fun_Frames"))
        return Answer("%d", mFunFrameCount);
    if (Is(bare, "E2E_Get_Num_Filters"))
        return Answer("%d", mFilterCount);
    if (Is(bare, "E2E_Get_Num_Slots"))
        return Answer("%d", mSlotCount);
    if (Is(bare, "E2E_Get_Top_State"))
        return Answer("%d", mTopState);
    if (Is(bare, "E2E_Get_Save_Status"))
        return Answer("%d", mSaveStatus);
    // A name without a branch above gets an allocated empty string, while null is kept for a null
    // name or a failed allocation.
    return Answer("%s", "");
}

char16_t* E2ETarget::GetLocalizable(const char* name)
{
    if (!name)
        return nullptr;
    const char* bare = SkipDigit(name);
    // Compares the 13 characters of the common prefix, so all ten state texts are answered with
    // the current mode's text, whatever their number. ShowModeTexts shows only the one of that
    // mode.
    if (std::strncmp(bare, "E2E_StateText", 13) == 0)
        return hudpanels::AnswerWide(ModeText(mMode));
    if (Is(bare, "E2E_TabName")) {
        RefWString text;
        // The range test guards the index into kTabNameKeys, as ChangeMainState stores any number
        // it is given; outside the range the name is empty.
        if (gGameRegistry && mTopState >= kSettings && mTopState <= kProcessing)
            gGameRegistry->GetPDAString(text, kTabNameKeys[mTopState]);
        return hudpanels::AnswerWide(text.CStr());
    }
    for (const LocalizableName& text : kLocalizables)
        if (Is(bare, text.name))
            return TableText(text.table, text.key);
    return hudpanels::AnswerWide(u"");
}

void E2ETarget::SetVariable(const char* name, const char* value)
{
    if (!name)
        return;
    // An absent value then reads as 0 in the branches that parse a number, so
    // E2E_Change_Main_State without one goes to state 0.
    if (!value)
        value = "";
    if (Is(name, "E2E_Hue_Value") || Is(name, "E2E_Saturation_Value") || Is(name, "E2E_Brightness_Value") ||
        Is(name, "E2E_Exposure_Value")) {
        SetSetting(name, value);
    } else if (Is(name, "E2E_Restore_Defaults")) {
        EyeCapture::RestoreDefaultSettings();
        RefreshShownSettings();
    } else if (Is(name, "E2E_Settings_Save")) {
        // Not the same as E2E_SettingsSave below: this one asks nothing and just reads the back
        // end's values again.
        RefreshShownSettings();
    } else if (Is(name, "E2E_SettingsSave")) {
        SettingsSave();
    } else if (Is(name, "E2E_Change_Main_State")) {
        ChangeMainState(std::atoi(value));
    } else if (Is(name, "E2E_Slot_Select")) {
        const s32 n = std::atoi(value);
        mSlotSel = n < 0 ? mSlotCount - 1 : n >= mSlotCount ? 0 : n;
    } else if (Is(name, "E2E_Fun_Frame_Select")) {
        // The d-pad can step past either end: numbers outside the table count as none.
        const s32 n = std::atoi(value);
        mFunFrameSel = n >= 0 && n < mFunFrameCount ? n : -1;
        EyeCapture::SetFunFrame(mFunFrameSel);
    } else if (Is(name, "E2E_Filter_Select")) {
        const s32 n = std::atoi(value);
        // 99 is the movie's number for no filter, which the back end knows as -1.
        mFilterSel = n == 99 ? -1 : n;
        EyeCapture::SetFilter(mFilterSel);
    } else if (Is(name, "E2E_Frame_Capture")) {
        FrameCapture();
    } else if (Is(name, "E2E_Save_Frame_To_Slot")) {
        if (mSlotSel >= 0 && mSlotSel < mSlotCount)
            EyeCapture::CopyToSlot(mSlotSel);
    } else if (Is(name, "E2E_ResetImage")) {
        ClearFilter();
        ClearFunFrame();
    } else if (Is(name, "E2E_CurrTab")) {
        // Entering tab 0 starts a new round of settings, so a later "no" goes back to the values
        // held at this moment.
        if (std::atoi(value) == 0) {
            mSnapshot[0] = sShownHue;
            mSnapshot[1] = sShownSaturation;
            mSnapshot[2] = sShownBrightness;
            mSnapshot[3] = sShownExposure;
        }
        SetTabIcons(name, value);
    } else if (Is(name, "E2E_ShowHelp")) {
        mHelpDialog.ShowByKey(s32(mPlayer), "eye_help", nullptr, 1, nullptr);
    } else if (Is(name, "E2E_Save_Game")) {
        StartGameSave();
    } else if (Is(name, "E2E_GameSave")) {
        // With no picture taken since the last finished save there is no prompt, and the movie is
        // told at once that it may go on.
        if (mPictureTaken)
            ShowSaveBeforeExitPrompt();
        else
            CallRoot("E2E_GameSaveDone");
    } else if (Is(name, "E2E_Close_Screen") || Is(name, "E2E_CANCEL_BUTTON")) {
        UIRequestFlowChange("Pause");
    } else if (Is(name, "E2E_DPAD_UP")) {
        mMode = (mMode + 1) % mModeCount;
        ShowModeTexts();
    } else if (Is(name, "E2E_DPAD_DOWN")) {
        // Zero is handled apart because the remainder of a negative number is negative in C++: (0
        // - 1) % mModeCount would give -1, not the last mode.
        mMode = mMode == 0 ? mModeCount - 1 : mMode - 1;
        ShowModeTexts();
    } else if (Is(name, "E2E_DPAD_RIGHT")) {
        StepValue(1);
    } else if (Is(name, "E2E_DPAD_LEFT")) {
        StepValue(-1);
    } else if (Is(name, "E2E_X_BUTTON")) {
        OnXButton();
    } else if (Is(name, "E2E_CIRCLE_BUTTON")) {
        // Steps through the top states in a ring: settings, capture, processing, then settings
        // again.
        SetNumber("E2E_Change_Main_State", mTopState == kProcessing ? 0 : mTopState + 1);
    }
}
