// The camera-capture panel: its values and their clamping, the selections, the modes and top states, the
// settings and game-save prompts, the unplugged camera of this console, the tab icons and the names it
// answers, over the real capture back end without a camera.
#include "capture/panel/e2etarget.h"

#include <string>
#include <vector>

#include "../../registry/registry_fixture.h"
#include "../../support/recording_dialog_screen.h"
#include "capture/eyecapture.h"
#include "input/e_cameradevice.h"
#include "recorded_movie_calls.h"
#include "ui/base/uidb.h"
#include "ui/base/uiframework.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uirendercallbackregistry.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace e2etarget_test {

using namespace registrytest;

// The texts the tests expect come from here: "header_eye_capture", for one, is what E2E_TabName
// answers in top state 1. A change to a text needs the same change in the checks below.
const std::vector<Element> kTables = {
    Strings("NewUIStrings", {{"ok", u"OK"},
                             {"yes", u"Yes"},
                             {"no", u"No"},
                             {"eye_unplugged", u"Plug the camera in"},
                             {"eye_save_settings_prompt", u"Keep these settings?"},
                             {"capture", u"Capture"},
                             {"eye_slot", u"Slot"}}),
    Strings("PDAStrings", {{"header_eye_settings", u"Settings"},
                           {"header_eye_capture", u"Take a picture"},
                           {"header_eye_process", u"Keep it"}}),
    Strings("MemCardStrings", {{"ngc_save", u"Save"}, {"ps2_yesno_savebeforecakexit_body", u"Save first?"}}),
};

// The flow requests game code makes, as the root dispatcher would get them.
std::vector<std::string>& Flows()
{
    // Static storage, because the hook that fills it is a plain function pointer and its lambda
    // cannot capture the fixture. It outlives each test, so SetUp has to empty it.
    static std::vector<std::string> flows;
    return flows;
}

// Runs a real panel over the real capture back end, with the movie, the dialogs and the flow
// requests recorded. SetUp makes no panel: a test calls Open, or creates one itself when it wants
// to see what creation does.
class PanelTest : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        // The registry with the texts must be in place before the UI database and the panel are
        // created.
        gGameRegistry = &WithUIText(kTables);
        UIDB::Create();
        movie = std::make_unique<RecordedMovieCalls>();
        CameraDevice::Shutdown();
        // No driver means no camera, so each panel in these tests starts unplugged.
        CameraDevice::InstallDriver(nullptr);
        // The back end's state is static and carries over from test to test, so the filter, fun
        // frame, settings and slots are all set to a known start.
        EyeCapture::SetFilter(-1);
        EyeCapture::SetFunFrame(-1);
        EyeCapture::RestoreDefaultSettings();
        for (s32 slot = 0; slot < EyeCapture::kSlotCount; ++slot)
            EyeCapture::SetSlotMode(slot, EyeCapture::kSlotEmpty);
        Flows().clear();
        // Kept so that TearDown can put the hook back; otherwise later tests would go on writing
        // into Flows.
        savedRootWrite = UIFrameworkHooks().setRootVariable;
        // Only writes to "flowGoto" are recorded. Writes to other root variables are dropped here
        // and do not reach the saved hook.
        UIFrameworkHooks().setRootVariable = [](const char* name, const char* value) {
            if (std::string(name) == "flowGoto")
                Flows().push_back(value);
        };
    }
    void TearDown() override
    {
        // The panel goes first, while the movie, the hook, the back end and the UI database it may
        // use are still there.
        panel.reset();
        movie.reset();
        for (s32 slot = 0; slot < EyeCapture::kSlotCount; ++slot)
            EyeCapture::SetSlotMode(slot, EyeCapture::kSlotEmpty);
        UIFrameworkHooks().setRootVariable = savedRootWrite;
        EyeCapture::RestoreDefaultSettings();
        // Comes after the panel's own end, so the pictures are gone even when a test never created
        // a panel.
        EyeCapture::Close();
        UIDB::Destroy();
        RegistryFixture::TearDown();
    }
    // Creating a panel without a camera raises the unplugged message. The records are emptied
    // after that, so a test sees only what its own commands cause.
    E2ETarget& Open(s32 player = 0)
    {
        panel = std::make_unique<E2ETarget>(player);
        RecordedMovieCalls::Calls().clear();
        dialogs.Reset();
        return *panel;
    }
    // Commands reach the panel the way the movie sends them, as a name and a text. Button commands
    // carry no value, hence the empty default.
    void Set(const char* name, const char* value = "") { panel->SetVariable(name, value); }
    // The answer is a buffer the caller must free, so it is copied first. A null answer becomes
    // "(null)", which keeps it apart from an empty one.
    std::string Ask(const char* name)
    {
        char* answer = panel->GetVariable(name);
        std::string text = answer ? answer : "(null)";
        JotViewer::Free(answer);
        return text;
    }
    // The same ownership rule as Ask, for the wide texts.
    std::u16string Text(const char* name)
    {
        char16_t* answer = panel->GetLocalizable(name);
        std::u16string text = answer ? std::u16string(answer) : u"(null)";
        JotViewer::Free(answer);
        return text;
    }
    static const std::vector<std::string>& Calls() { return RecordedMovieCalls::Calls(); }

    std::unique_ptr<RecordedMovieCalls> movie;   // the root functions the panel calls
    RecordingDialogScreen       dialogs;
    // Null until Open or the test creates it; Set, Ask and Text must not be used before that.
    std::unique_ptr<E2ETarget>  panel;
    // The hook as it was before SetUp replaced it.
    void (*savedRootWrite)(const char*, const char*) = nullptr;
};

TEST_F(PanelTest, ValuesAreClampedToTheUnitRangeAndReadBackAsTheyAreShown)
{
    Open();
    struct Case {
        // Out-of-range numbers are pulled to the nearer end, so 1.7 becomes 1 and -0.5 becomes 0.
        // A text that is no number counts as 0. Answers carry six decimals.
        const char* command;
        const char* value;
        const char* read;
        const char* answer;
    } cases[] = {
        {"E2E_Hue_Value", "0.6", "E2E_Hue_Value_Get", "0.600000"},
        {"E2E_Hue_Value", "1.7", "E2E_Hue_Value_Get", "1.000000"},
        {"E2E_Hue_Value", "-3", "E2E_Hue_Value_Get", "0.010000"},   // the back end keeps a hue of 0 as 0.01
        {"E2E_Saturation_Value", "-0.5", "E2E_Saturation_Value_Get", "0.000000"},
        {"E2E_Brightness_Value", "2", "E2E_Brightness_Value_Get", "1.000000"},
        {"E2E_Exposure_Value", "0.3", "E2E_Exposure_Value_Get", "0.300000"},
        {"E2E_Brightness_Value", "not a number", "E2E_Brightness_Value_Get", "0.000000"},
    };
    for (const Case& c : cases) {
        Set(c.command, c.value);
        EXPECT_EQ(Ask(c.read), c.answer) << c.command << " " << c.value;
    }
    // The last hue sent was -3: clamped to 0 by the panel, then kept as 0.01 by the back end. The
    // panel's answer and the back end's value must agree.
    EXPECT_NEAR(EyeCapture::GetHue(), 0.01f, 1e-6f) << "the back end has the clamped value";
    EXPECT_FLOAT_EQ(EyeCapture::GetExposure(), 0.3f);
    EXPECT_EQ(Ask("E2E_Hue_Value_Get_Stepsize"), "0.025000");
    for (const char* name : {"E2E_Brightness_Value_Get_Stepsize", "E2E_Saturation_Value_Get_Stepsize",
                             "E2E_Exposure_Value_Get_Stepsize"})
        EXPECT_EQ(Ask(name), "0.100000") << name;
}

TEST_F(PanelTest, TheDpadStepsTheCurrentModesValue)
{
    Open();
    Set("E2E_Saturation_Value", "0.5");
    // A new panel starts in mode 0, and each press up adds one, so three presses reach mode 3,
    // saturation.
    for (s32 i = 0; i < 3; ++i)
        Set("E2E_DPAD_UP");
    ASSERT_EQ(panel->GetMode(), 3);
    Set("E2E_DPAD_RIGHT");
    EXPECT_EQ(Ask("E2E_Saturation_Value_Get"), "0.600000");
    Set("E2E_DPAD_LEFT");
    // Two steps left from 0.6 give 0.4, showing that the steps add up from the current value.
    Set("E2E_DPAD_LEFT");
    EXPECT_EQ(Ask("E2E_Saturation_Value_Get"), "0.400000");

    Set("E2E_DPAD_DOWN");   // mode 2: hue by 0.025
    Set("E2E_Hue_Value", "0.5");
    Set("E2E_DPAD_RIGHT");
    EXPECT_EQ(Ask("E2E_Hue_Value_Get"), "0.525000");

    // Mode 5 from an automatic exposure: both directions give 0.
    Set("E2E_DPAD_UP");
    Set("E2E_DPAD_UP");
    Set("E2E_DPAD_UP");
    ASSERT_EQ(panel->GetMode(), 5);
    for (const char* direction : {"E2E_DPAD_RIGHT", "E2E_DPAD_LEFT"}) {
        // Set to automatic again for each direction. A step of 0.1 either way from -1 gives -0.9
        // or -1.1, and clamping turns both into 0, so a step always leaves automatic.
        EyeCapture::SetExposure(-1.0f);
        Set(direction);
        EXPECT_FLOAT_EQ(EyeCapture::GetExposure(), 0.0f) << direction;
    }
    // Mode 8 steps the slot, wrapping; mode 9 steps nothing.
    Set("E2E_DPAD_UP");
    Set("E2E_DPAD_UP");
    Set("E2E_DPAD_UP");
    ASSERT_EQ(panel->GetMode(), 8);
    // The slot is still 0 here, so one step left wraps to 4, the last slot, and one step right
    // wraps back to 0.
    Set("E2E_DPAD_LEFT");
    EXPECT_EQ(panel->GetSlot(), 4);
    Set("E2E_DPAD_RIGHT");
    EXPECT_EQ(panel->GetSlot(), 0);
}

TEST_F(PanelTest, SlotFunFrameAndFilterSelections)
{
    Open();
    struct Case {
        const char* value;
        // Values outside 0..4 are not taken modulo 5: anything too large gives slot 0 and anything
        // negative gives slot 4. With a modulo, 7 would give 2.
        s32         slot;
    } slots[] = {{"7", 0}, {"-3", 4}, {"-1", 4}, {"5", 0}, {"2", 2}};
    for (const Case& c : slots) {
        Set("E2E_Slot_Select", c.value);
        EXPECT_EQ(panel->GetSlot(), c.slot) << c.value;
    }
    Set("E2E_Fun_Frame_Select", "3");
    EXPECT_EQ(panel->GetFunFrame(), 3);
    EXPECT_EQ(EyeCapture::GetFunFrame(), 3);
    // Unlike a slot, a fun frame or filter outside its range means none, -1, and the panel passes
    // that on to the back end as well.
    Set("E2E_Fun_Frame_Select", "99");
    EXPECT_EQ(panel->GetFunFrame(), -1);
    EXPECT_EQ(EyeCapture::GetFunFrame(), -1);
    Set("E2E_Fun_Frame_Select", "12");   // past the table's end: none
    EXPECT_EQ(panel->GetFunFrame(), -1);
    Set("E2E_Filter_Select", "2");
    EXPECT_EQ(panel->GetFilter(), 2);
    EXPECT_EQ(EyeCapture::GetFilter(), 2);
    Set("E2E_Filter_Select", "99");
    EXPECT_EQ(panel->GetFilter(), -1);
    // Both selections are made first, so that the reset has something to clear.
    Set("E2E_Filter_Select", "4");
    Set("E2E_Fun_Frame_Select", "1");
    Set("E2E_ResetImage");
    EXPECT_EQ(panel->GetFilter(), -1);
    EXPECT_EQ(panel->GetFunFrame(), -1);
    EXPECT_EQ(EyeCapture::GetFilter(), -1);
}

TEST_F(PanelTest, ModesCycleAndEachShowsOnlyItsText)
{
    Open();
    // From mode 0, one press down wraps to mode 9.
    Set("E2E_DPAD_DOWN");
    // One reflow: only mode 9's text clip shown.
    std::string reflow = "cmdProc Reflow <reflow>";
    // All ten clips are sent in a single call, each with its visibility, so the old mode's text is
    // hidden in the same step that shows the new one.
    for (s32 mode = 0; mode < 10; ++mode)
        reflow += "<id>0E2E_StateText_" + std::to_string(mode) + "</id><vis>" + (mode == 9 ? "1" : "0") + "</vis>";
    EXPECT_EQ(Calls(), std::vector<std::string>{reflow + "</reflow>"});
    EXPECT_EQ(panel->GetMode(), 9);
    EXPECT_EQ(Text("E2E_StateText_9"), u"Not Used Mode");
    EXPECT_EQ(Text("1E2E_StateText_4"), u"Not Used Mode") << "every state text answers the current mode";
    // The other end of the cycle: up from mode 9 gives mode 0.
    Set("E2E_DPAD_UP");
    EXPECT_EQ(panel->GetMode(), 0);
    EXPECT_EQ(Text("E2E_StateText_0"), u"Capture Mode");
    const char16_t* const expected[10] = {u"Capture Mode",    u"Default Mode",          u"Hue Mode",
                                          u"Saturation Mode", u"Brightness Mode",       u"Exposure Mode",
                                          u"Fun Frame Select Mode", u"Filter Select Mode", u"Slot Select Mode",
                                          u"Not Used Mode"};
    for (s32 mode = 0; mode < 10; ++mode)
        EXPECT_EQ(std::u16string(E2ETarget::ModeText(mode)), expected[mode]) << mode;
}

TEST_F(PanelTest, TopStatesMoveTheStreamSelectionsAndContainers)
{
    Open();
    EXPECT_EQ(panel->GetTopState(), 1) << "capture at creation";
    Set("E2E_Filter_Select", "3");
    Set("E2E_Fun_Frame_Select", "2");
    Set("E2E_Change_Main_State", "0");
    // The record has not been emptied since Open, so a single entry also shows that the two
    // selections before it made no movie call.
    EXPECT_EQ(Calls(), std::vector<std::string>{"cmdProc Reflow <reflow><id>0E2E_Process_Container</id><vis>0</vis>"
                                                "<id>0E2E_Capture_Container</id><vis>0</vis></reflow>"})
        << "both containers hidden";
    RecordedMovieCalls::Calls().clear();
    Set("E2E_Change_Main_State", "2");
    EXPECT_EQ(Calls(), std::vector<std::string>{"cmdProc Reflow <reflow><id>0E2E_Process_Container</id><vis>1</vis>"
                                                "<id>0E2E_Capture_Container</id><vis>0</vis></reflow>"});
    // Leaves state 2, which must now be the previous state. Entering the settings state drops both
    // selections.
    Set("E2E_Change_Main_State", "0");
    EXPECT_EQ(panel->GetTopState(), 0);
    EXPECT_EQ(panel->GetPreviousTopState(), 2);
    EXPECT_EQ(panel->GetFilter(), -1);
    EXPECT_EQ(panel->GetFunFrame(), -1);

    // Chosen again because state 0 cleared them; otherwise the checks below could not tell kept
    // from cleared.
    Set("E2E_Filter_Select", "3");
    Set("E2E_Fun_Frame_Select", "2");
    Set("E2E_Change_Main_State", "1");
    EXPECT_EQ(panel->GetFilter(), -1) << "capture clears the filter";
    EXPECT_EQ(panel->GetFunFrame(), 2) << "and keeps the fun frame";

    // The circle steps 1 -> 2 -> 0 -> 1.
    for (s32 expected : {2, 0, 1}) {
        Set("E2E_CIRCLE_BUTTON");
        EXPECT_EQ(panel->GetTopState(), expected);
        EXPECT_EQ(Ask("E2E_Get_Top_State"), std::to_string(expected));
    }
    EXPECT_EQ(Text("E2E_TabName"), u"Take a picture");
    Set("E2E_CIRCLE_BUTTON");
    EXPECT_EQ(Text("E2E_TabName"), u"Keep it");
    // A state with no tab still changes the state, and the name it answers is an empty text, not
    // null.
    Set("E2E_Change_Main_State", "7");
    EXPECT_EQ(Text("E2E_TabName"), u"") << "no tab for other states";
}

TEST_F(PanelTest, XCapturesInStateOneAndSavesInStateTwo)
{
    Open();
    Set("E2E_Fun_Frame_Select", "4");
    // In mode 0 the X button acts by top state: in state 1 it captures and moves on to state 2,
    // and in state 2 it saves into the chosen slot and returns to state 1.
    Set("E2E_X_BUTTON");
    EXPECT_EQ(panel->GetTopState(), 2);
    EXPECT_EQ(panel->PictureTaken(), 1u);
    EXPECT_EQ(EyeCapture::GetFunFrame(), 4) << "the capture applies the fun frame";
    Set("E2E_Slot_Select", "3");
    // Choosing a slot must not write to it. Only the second press of X does.
    ASSERT_EQ(EyeCapture::GetSlotMode(3), EyeCapture::kSlotEmpty);
    Set("E2E_X_BUTTON");
    EXPECT_EQ(panel->GetTopState(), 1);
    EXPECT_EQ(EyeCapture::GetSlotMode(3), EyeCapture::kSlotCamera) << "the picture saved into the slot";
    EXPECT_EQ(EyeCapture::GetSlotMode(0), EyeCapture::kSlotEmpty);

    // In the settings state, mode 0's capture does nothing and mode 1 restores the defaults.
    Set("E2E_Change_Main_State", "0");
    Set("E2E_X_BUTTON");
    EXPECT_EQ(panel->GetTopState(), 0);
    Set("E2E_Hue_Value", "0.9");
    // One press up reaches mode 1, where X restores the defaults, so the hue goes from 0.9 back to
    // 0.5.
    Set("E2E_DPAD_UP");
    Set("E2E_X_BUTTON");
    EXPECT_EQ(Ask("E2E_Hue_Value_Get"), "0.500000");
}

TEST_F(PanelTest, GameSaveAsksOnlyAfterACapture)
{
    Open();
    // No picture has been taken, so there is nothing to ask: the movie is told at once that the
    // save is done.
    Set("E2E_GameSave");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"E2E_GameSaveDone"}));
    EXPECT_TRUE(dialogs.shown.empty());

    Set("E2E_Frame_Capture");
    // The capture changes the top state, which can make movie calls of its own. They are removed
    // so that the check below sees only what E2E_GameSave does.
    RecordedMovieCalls::Calls().clear();
    Set("E2E_GameSave");
    EXPECT_TRUE(Calls().empty());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].number_of_selections, 2);
    EXPECT_EQ(dialogs.shown[0].selectionText[0], u"Yes");
    EXPECT_EQ(dialogs.shown[0].selectionText[1], u"No");
    EXPECT_EQ(dialogs.shown[0].bodyText, u"Save first?");
    EXPECT_EQ(dialogs.shown[0].titleText, u"");
    EXPECT_EQ(dialogs.shown[0].autoCloseEnabled, 0);

    // Selection 0 is yes. The movie is told that the save starts, and the pause menu's save flow
    // is requested. The done call has to wait until that flow reports back.
    dialogs.Answer(0);   // yes
    EXPECT_EQ(panel->GetSaveStatus(), 1);
    EXPECT_EQ(Ask("E2E_Get_Save_Status"), "1");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"E2E_GameSaveStart"}));
    EXPECT_EQ(UIDB::GetInt("MEM_source"), 3);
    EXPECT_EQ(Flows(), (std::vector<std::string>{"PAUSE_SAVE"}));

    RecordedMovieCalls::Calls().clear();
    // The end of the save, called by hand here. It clears the picture mark and the status, so a
    // second E2E_GameSave would not ask again.
    panel->OnGameSaveDone();
    EXPECT_EQ(panel->PictureTaken(), 0u);
    EXPECT_EQ(panel->GetSaveStatus(), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"E2E_GameSaveDone"}));

    // "no" ends at once.
    Set("E2E_Frame_Capture");   // state 2 now: no capture there
    EXPECT_EQ(panel->PictureTaken(), 0u);
    Set("E2E_Change_Main_State", "1");
    Set("E2E_Frame_Capture");
    RecordedMovieCalls::Calls().clear();
    Set("E2E_GameSave");
    // Selection 1 is no: the status never leaves 0, and the done call is made straight away.
    dialogs.Answer(1);
    EXPECT_EQ(panel->GetSaveStatus(), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"E2E_GameSaveDone"}));
}

TEST_F(PanelTest, SettingsSaveAsksOnlyAfterAChangeAndNoRestoresTheSnapshot)
{
    Open();
    Set("E2E_Hue_Value", "0.2");
    Set("E2E_Saturation_Value", "0.3");
    Set("E2E_Brightness_Value", "0.4");
    Set("E2E_Exposure_Value", "0.6");
    // Entering the settings tab takes the snapshot that later changes are measured against: hue
    // 0.2, saturation 0.3, brightness 0.4, exposure 0.6.
    Set("E2E_CurrTab", "0");
    Set("E2E_SettingsSave");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"E2E_SettingsSaveDone"}));
    EXPECT_TRUE(dialogs.shown.empty());

    // "No" is tried first because it puts the snapshot back, so the round with "yes" starts from
    // the same settings.
    for (s32 answer : {1, 0}) {
        Set("E2E_Hue_Value", "0.9");
        Set("E2E_Saturation_Value", "0.8");
        // Brightness is left alone on purpose: after "no" it must still be 0.4, as in the
        // snapshot.
        Set("E2E_Exposure_Value", "0.1");
        RecordedMovieCalls::Calls().clear();
        dialogs.Reset();
        Set("E2E_SettingsSave");
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].bodyText, u"Keep these settings?");
        EXPECT_EQ(dialogs.shown[0].number_of_selections, 2);
        // While the question is open the movie hears nothing. It gets the done call after either
        // answer.
        EXPECT_TRUE(Calls().empty());
        dialogs.Answer(answer);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"E2E_SettingsSaveDone"})) << answer;
        if (answer == 1) {
            EXPECT_EQ(Ask("E2E_Hue_Value_Get"), "0.200000");
            EXPECT_FLOAT_EQ(EyeCapture::GetHue(), 0.2f);
            EXPECT_FLOAT_EQ(EyeCapture::GetSaturation(), 0.3f);
            EXPECT_FLOAT_EQ(EyeCapture::GetValue(), 0.4f);
            EXPECT_FLOAT_EQ(EyeCapture::GetExposure(), 0.6f);
        } else {
            EXPECT_FLOAT_EQ(EyeCapture::GetHue(), 0.9f) << "yes keeps the change";
            EXPECT_FLOAT_EQ(EyeCapture::GetExposure(), 0.1f);
        }
    }
}

TEST_F(PanelTest, WithoutACameraThePanelIsUnpluggedAndItsMessageShutsItDown)
{
    dialogs.Reset();
    // Created directly and not through Open, which would empty the dialog record and lose the
    // message this test is about.
    panel = std::make_unique<E2ETarget>(0);
    EXPECT_EQ(E2ETarget::Get(), panel.get());
    EXPECT_EQ(panel->IsUnplugged(), 1u);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const DialogSnapshot& shown = dialogs.shown[0];
    EXPECT_EQ(shown.bodyText, u"Plug the camera in");
    EXPECT_EQ(shown.number_of_selections, 1);
    EXPECT_EQ(shown.selectionText[0], u"OK");
    EXPECT_EQ(shown.autoCloseEnabled, 0) << "no time-out";
    EXPECT_EQ(shown.continueType, 0);

    // The panel looks for a camera on each update. A frame counts as ready even without one.
    panel->Update();   // tries the camera again: still none
    EXPECT_EQ(panel->IsUnplugged(), 1u);
    EXPECT_EQ(panel->IsFrameReady(), 1u);
    RecordedMovieCalls::Calls().clear();
    // The OK button only tells the movie to shut down. The panel object itself lives on until its
    // owner drops it, as the callback check below relies on.
    dialogs.Answer(0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"E2E_Shutdown"}));

    // The callback draws nothing.
    const f32 topLeft[3] = {200.0f, 100.0f, 0.0f}, bottomRight[3] = {440.0f, 340.0f, 0.0f};
    const f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const UIRenderCallbackBlock block{topLeft, bottomRight, colour, colour};
    EXPECT_TRUE(UIRenderCallbackRegistry::Get()->Contains("E2E_renderCallback"));
    // Called with a valid shape, so the null answer comes from the absent camera and not from a
    // bad argument.
    EXPECT_EQ(panel->RenderCallback(nullptr, &block), nullptr);

    // The end of the panel must also remove its callback's name and clear the instance pointer,
    // since either would otherwise lead to a dead object.
    panel.reset();
    EXPECT_EQ(E2ETarget::Get(), nullptr);
    EXPECT_FALSE(UIRenderCallbackRegistry::Get()->Contains("E2E_renderCallback"));
    EXPECT_FALSE(EyeCapture::IsOpen()) << "the pictures went with the panel";
}

TEST_F(PanelTest, TabIconsFollowTheTabAndTheNamesAnswerWithOrWithoutADigit)
{
    Open();
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    EXPECT_EQ(shaders->GetShaderId("E2E_TabIcon0"), 0x3cad6d9bu) << "the settings tab's icons at creation";
    struct Case {
        const char* value;
        u32         first;
        // Tab 2 has the same icons as tab 1. The 0 stands between them so that the last case has
        // to change the icons to pass.
        u32         second;
    } cases[] = {{"1", 0x14ba681c, 0xa41c9893}, {"0", 0x3cad6d9b, 0x1ad58e7b}, {"2", 0x14ba681c, 0xa41c9893}};
    for (const Case& c : cases) {
        Set("E2E_CurrTab", c.value);
        EXPECT_EQ(shaders->GetShaderId("E2E_TabIcon0"), c.first) << c.value;
        EXPECT_EQ(shaders->GetShaderId("E2E_TabIcon1"), c.second) << c.value;
    }
    EXPECT_EQ(shaders->GetShaderId("E2E_Slot_Shdr_02"), 0xaceceeacu);
    EXPECT_EQ(shaders->GetShaderId("E2E_Fun_Frame_Shdr_00"), 0x183d1080u);
    EXPECT_EQ(shaders->GetShaderId("E2E_Filter_Shdr_99"), 0x9f93ff74u);
    EXPECT_EQ(UISoundRegistry::Get()->Find("E2E_UI_PDA_ITOY_CAPTURE_SAMPLE"), 0x7f7df8b3u);

    // A name that is known but has nothing to tell answers an empty text, which Ask would show as
    // "(null)" if it were null.
    EXPECT_EQ(Ask("E2E_Get_Num_Slots_Available"), "");
    EXPECT_EQ(panel->IsLoaded(), 0u);
    // This query has a side effect: the movie asking whether the panel exists is what marks it as
    // loaded.
    EXPECT_EQ(Ask("1E2E_exists"), "loaded");
    EXPECT_EQ(panel->IsLoaded(), 1u);
    EXPECT_EQ(Ask("E2E_Get_Num_Fun_Frames"), "12");
    // A digit in front of a name is skipped, so "0E2E_..." and "E2E_..." reach the same answer.
    EXPECT_EQ(Ask("0E2E_Get_Num_Filters"), "5");
    EXPECT_EQ(Ask("E2E_Get_Num_Slots"), "5");
    EXPECT_EQ(Ask("E2E_Get_Save_Status"), "0");
    EXPECT_EQ(Text("E2E_Capture_Text"), u"Capture");
    EXPECT_EQ(Text("0E2E_Save_Text"), u"Save");
    EXPECT_EQ(Text("E2E_Hue_Text"), u"");

    panel.reset();
    // An id of 0 is what the registries answer for an unknown name, so both the shader and the
    // sound names were removed.
    EXPECT_EQ(shaders->GetShaderId("E2E_TabIcon0"), 0u) << "every name goes with the panel";
    EXPECT_EQ(UISoundRegistry::Get()->Find("E2E_SndError"), 0u);
}

TEST_F(PanelTest, CloseAndCancelGoBackToThePauseMenuAndHelpShowsItsBox)
{
    Open();
    Set("E2E_Close_Screen");
    // Closing and cancelling make the same request, so two entries are expected, one for each
    // command.
    Set("E2E_CANCEL_BUTTON");
    EXPECT_EQ(Flows(), (std::vector<std::string>{"Pause", "Pause"}));
    // No picture was taken in this test, yet the save flow starts. E2E_GameSave would have ended
    // at once here, so the two commands are not interchangeable.
    Set("E2E_Save_Game");
    EXPECT_EQ(panel->GetSaveStatus(), 1);
    EXPECT_EQ(Flows().back(), "PAUSE_SAVE");
}

} // namespace e2etarget_test
