// The handheld's camera application: its handler lists and their keys, the answers of this console's back end,
// the state commands, the settings edit with its cancel, the slot save taken back, the connection flag and
// the fixed picture, over the real capture back end with its slot shaders and without a camera.
#include "pda/camera/eyetarget.h"

#include <string>
#include <vector>

#include "capture/eyecapture.h"
#include "eyecapture_backend.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "material/e_texturepixels.h"
#include "pda/application/pdaapplication.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uirendercallbackregistry.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace eyetarget_test {

// The rectangles asked for, with the texture of stage 0 at the time.
class RectDevice : public ERenderDevice {
public:
    // A copy of the values behind the pointers DrawRect is given, so a test can read them after
    // the caller's arrays are gone. The texture is not an argument of the call; it is whatever was
    // bound when the call came.
    struct Rect {
        f32       c0[2], c1[2], uv0[2], uv1[2], colour[4];
        f32       opacity;
        ETexture* texture;
    };
    // A texture set on another stage is ignored, so it cannot replace the one a recorded rectangle
    // is credited with.
    void SetTexture(ETexture* texture, u32 stage) override
    {
        if (stage == 0)
            bound = texture;
    }
    void DrawRect(const f32* c0, const f32* c1, const f32* uv0, const f32* uv1, const f32* colour,
                  f32 opacity) override
    {
        rects.push_back({{c0[0], c0[1]}, {c1[0], c1[1]}, {uv0[0], uv0[1]}, {uv1[0], uv1[1]},
                         {colour[0], colour[1], colour[2], colour[3]}, opacity, bound});
    }
    // A draw does not clear this, so two rectangles without a binding between them would record
    // the same texture.
    ETexture*         bound = nullptr;
    std::vector<Rect> rects;
};

// Runs the application over a started back end but does not open it in SetUp, so a test can act
// while no application exists, as the device-lost test does.
class CameraAppTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The returned count is the baseline that TearDown compares with the renderer's texture
        // count, so a picture left unreleased by the application or the back end fails the test
        // that leaked it.
        textures = eyetest::StartBackEnd();
        PDAApplication::SetCurrent(PDAApplication::kBothPlayers, 0);
    }
    void TearDown() override
    {
        // The application has to go while the back end is still running, because its destructor
        // closes the capture. The textures are counted after both are down.
        app.reset();
        eyetest::StopBackEnd();
        PDAApplication::SetCurrent(PDAApplication::kBothPlayers, 0);
        EXPECT_EQ(gRenderer->GetTextureCount(), textures) << "every picture was released";
    }
    // The assignment constructs the new application before it destroys an old one, so a second
    // call within one test would have two alive for a moment. Each test here calls it once.
    EYETarget& Open(s32 player = 0)
    {
        app = std::make_unique<EYETarget>(player);
        return *app;
    }
    void Set(const char* name, const char* value = "") { app->SetVariable(name, value); }
    // Copies the answer before giving it back to JotViewer::Free, as the caller owns it. A null
    // answer becomes "(null)", which keeps it apart from the empty text that an unknown name
    // gives.
    std::string Ask(const char* name)
    {
        char* answer = app->GetVariable(name);
        std::string text = answer ? answer : "(null)";
        JotViewer::Free(answer);
        return text;
    }
    // Fills the slot's picture with one colour.
    static void Paint(s32 slot, u16 colour)
    {
        // A failed assertion leaves this function but not the test that called it; the test would
        // go on with an unpainted slot.
        ETexturePixels pixels;
        ASSERT_TRUE(pixels.Begin(EyeCapture::GetSlotTexture(slot), ETexture::kAccessWrite));
        for (u32 y = 0; y < pixels.Height(); ++y)
            for (u32 x = 0; x < pixels.Width(); ++x) {
                // The high byte goes first: 0x8421 is stored as 0x84, 0x21.
                pixels.Row(y)[x * 2] = u8(colour >> 8);
                pixels.Row(y)[x * 2 + 1] = u8(colour);
            }
    }

    std::unique_ptr<EYETarget> app;
    u32                        textures = 0;
};

TEST_F(CameraAppTest, TheListsHoldTheirHandlersAndTheFirstOfAKeyAnswers)
{
    Open();
    EXPECT_EQ(app->SetHandlers().size(), 11u);
    EXPECT_EQ(app->GetHandlers().size(), 41u);
    // The key is the plain sum of the characters, so the order of the digits is lost and "_01" and
    // "_10" both give 2473. A new handler name has to be checked for such a clash, since a later
    // entry with the same key is not reached.
    EXPECT_EQ(EYEVarHandler::NameSum("EYE_funframeLockedState_01"), 2473);
    EXPECT_EQ(EYEVarHandler::NameSum("EYE_funframeLockedState_10"), 2473);
    EXPECT_EQ(EYEVarHandler::NameSum("1EYE_exists"), 1043);
    EXPECT_EQ(EYEVarHandler::NameSum(""), 0);
    EXPECT_EQ(EYEVarHandler::NameSum("\xff"), -1) << "characters are signed bytes";
    // Repeats the lookup by walking the list in order and stopping at the first equal key, which
    // shows that "_10" lands on the "_01" entry.
    for (const char* name : {"EYE_funframeLockedState_01", "EYE_funframeLockedState_10"}) {
        const EYEVarHandler* first = nullptr;
        for (const EYEVarHandler* handler : app->GetHandlers())
            if (handler->key == EYEVarHandler::NameSum(name)) {
                first = handler;
                break;
            }
        ASSERT_NE(first, nullptr);
        EXPECT_STREQ(first->name, "EYE_funframeLockedState_01") << name;
    }
    // The characters of "EYE_exists" sum to 994. A leading "0" adds 48 and gives 1042, a leading
    // "1" adds 49 and gives 1043, so the three spellings are three different keys.
    EXPECT_EQ(Ask("0EYE_exists"), "loaded");
    EXPECT_EQ(Ask("1EYE_exists"), "") << "the digit is part of the key";
    EXPECT_EQ(Ask("EYE_exists"), "");
    EXPECT_EQ(Ask("EYE_nothing"), "");
    Set("EYE_nothing", "1");   // no handler: nothing happens
    // SetUp left 0 here, so the 8 comes from opening the application for player 0.
    EXPECT_EQ(PDAApplication::GetCurrent(0), 8);
}

TEST_F(CameraAppTest, ThisConsolesBackEndAnswersLockedCountsAndSteps)
{
    Open();
    for (const char* name : {"EYE_funframeLockedState_00", "EYE_funframeLockedState_05",
                             "EYE_funframeLockedState_10", "EYE_slotLockedState_00", "EYE_slotLockedState_04"})
        EXPECT_EQ(Ask(name), "1") << name;
    EXPECT_EQ(Ask("EYE_imageSlotsAvail"), "0");
    EXPECT_EQ(Ask("EYE_numFunframeIcons"), "12");
    EXPECT_EQ(Ask("EYE_numFilterIcons"), "5");
    EXPECT_EQ(Ask("EYE_numSlotIcons"), "5");
    // Answers are compared as text, so their form counts too: the step sizes are short, while the
    // slider values below carry six decimals.
    EXPECT_EQ(Ask("EYE_settingSliderHueStepSize"), "0.025");
    for (const char* name : {"EYE_settingSliderSatStepSize", "EYE_settingSliderValStepSize",
                             "EYE_settingSliderExpStepSize"})
        EXPECT_EQ(Ask(name), "0.1") << name;
    EXPECT_EQ(Ask("EYE_settingSliderExpVal"), "1.000000") << "an automatic exposure";
    EXPECT_EQ(Ask("EYE_settingSliderSatVal"), "0.500000");
    for (const char* name : {"EYE_saveStatus", "EYE_targetState", "EYE_captureImage", "EYE_streamReset"})
        EXPECT_EQ(Ask(name), "") << name;
    Set("EYE_settingSliderHueVal", "1.5");   // not clamped here
    // Checks just that the value was not cut to 1; it does not pin the text that comes back.
    EXPECT_NE(Ask("EYE_settingSliderHueVal"), "1.000000");
}

TEST_F(CameraAppTest, StateCommands)
{
    Open();
    struct Case {
        const char* value;
        // The number sent is not the state reached: "3" leads to 6 and "4" to 4. The row for "9"
        // expects the same 3 that the row before it left, but unlike "5" it keeps the filter.
        s32         state;
    } cases[] = {{"3", 6}, {"4", 4}, {"6", 5}, {"5", 3}, {"9", 3}, {"1", 1}};
    for (const Case& c : cases) {
        // Set afresh for each row, so that a selection cleared by one command cannot pass as
        // cleared by the next.
        EyeCapture::SetFilter(2);
        EyeCapture::SetFunFrame(3);
        Set("EYE_state", c.value);
        EXPECT_EQ(app->GetState(), c.state) << c.value;
        const std::string value = c.value;
        // "5" drops the filter and keeps the fun frame; "1" drops both. -1 means none is chosen.
        const bool filterCleared = value == "5" || value == "1";
        EXPECT_EQ(EyeCapture::GetFilter(), filterCleared ? -1 : 2) << c.value;
        EXPECT_EQ(EyeCapture::GetFunFrame(), value == "1" ? -1 : 3) << c.value;
    }
    // The UI counts from one and uses 0 for none, the back end counts from zero and uses -1: 0
    // becomes -1, and 3 becomes filter 2. The application keeps the UI's number, so GetFilterSel
    // gives 3.
    Set("EYE_filterCurrSel", "0");
    EXPECT_EQ(EyeCapture::GetFilter(), -1);
    Set("EYE_filterCurrSel", "3");
    EXPECT_EQ(EyeCapture::GetFilter(), 2);
    EXPECT_EQ(app->GetFilterSel(), 3);
    Set("EYE_funframeCurrSel", "5");
    EXPECT_EQ(EyeCapture::GetFunFrame(), 4);
    Set("EYE_state", "1");
    EXPECT_EQ(app->GetFilterSel(), 3) << "the live view clears the back end only";
    EXPECT_EQ(app->GetFunFrameSel(), 5);
}

TEST_F(CameraAppTest, ASettingsEditIsTakenBackByTheCancel)
{
    Open();
    // The selection comes first because it decides what state "2" does: with "3" the command
    // counts an edit and remembers the saturation, 0.5, for the cancel.
    Set("EYE_topLevelCurrSel", "3");
    Set("EYE_state", "2");
    Set("EYE_settingSliderSatVal", "0.9");
    EXPECT_FLOAT_EQ(EyeCapture::GetSaturation(), 0.9f);
    EXPECT_EQ(app->GetEditCount(), 1);
    Set("EYE_opCancelled");
    EXPECT_FLOAT_EQ(EyeCapture::GetSaturation(), 0.5f);
    EXPECT_EQ(Ask("EYE_saveRequired"), "0");

    // A second cancel restores the same value and lowers the count again.
    Set("EYE_settingSliderSatVal", "0.2");
    Set("EYE_opCancelled");
    EXPECT_FLOAT_EQ(EyeCapture::GetSaturation(), 0.5f);
    // One edit and two cancels: 1 - 1 - 1 = -1. The count is not held at zero.
    EXPECT_EQ(app->GetEditCount(), -1);

    // The device was lost at construction (no camera): the edit needs no save until the flag is read.
    Set("EYE_topLevelCurrSel", "2");
    // Each "2" counts one more edit, so the two commands take the count from -1 through 0 to 1.
    Set("EYE_state", "2");
    Set("EYE_state", "2");
    EXPECT_EQ(app->GetEditCount(), 1);
    EXPECT_EQ(app->IsDeviceLost(), 1u);
    EXPECT_EQ(Ask("EYE_saveRequired"), "0");
    // This read has a side effect, so its place matters. The count is 1 before and after it, yet
    // the save answer changes from "0" to "1" because the lost flag is cleared in between.
    EXPECT_EQ(Ask("EYE_connectionStatus"), "0") << "no camera";
    EXPECT_EQ(app->IsDeviceLost(), 0u) << "cleared by the read";
    EXPECT_EQ(Ask("EYE_saveRequired"), "1");

    // The reset selection sets hue, saturation and value to 0.5 at once and counts an edit without a cancel.
    EyeCapture::SetHue(0.8f);
    EyeCapture::SetValue(0.1f);
    Set("EYE_topLevelCurrSel", "1");
    EXPECT_FLOAT_EQ(EyeCapture::GetHue(), 0.5f);
    EXPECT_FLOAT_EQ(EyeCapture::GetValue(), 0.5f);
    Set("EYE_state", "2");
    EXPECT_EQ(app->GetEditCount(), 2);
    // A value other than the 0.5 set by the reset, so that a cancel restoring anything would show.
    EyeCapture::SetValue(0.3f);
    Set("EYE_opCancelled");
    EXPECT_FLOAT_EQ(EyeCapture::GetValue(), 0.3f) << "nothing to take back";
}

TEST_F(CameraAppTest, ASlotSaveCanBeTakenBackIntoTheSlotItCameFrom)
{
    Open();
    // One slot picture of 128 x 128 pixels at two bytes each, 32768 bytes in all.
    ASSERT_EQ(app->GetBackupBytes(), 128u * 128u * 2u);
    Paint(2, 0x8421);
    Set("EYE_slotCurrSel", "2");
    // The save command first backs up the slot's old picture and then puts the camera's picture in
    // its place; the painted colour makes the two easy to tell apart.
    Set("EYE_state", "7");
    EXPECT_EQ(EyeCapture::GetSlotMode(2), 1);
    const std::vector<u16> saved = eyetest::SlotPixels(2);
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(saved[0], 0x8421) << "the camera picture is in the slot";

    Set("EYE_slotCurrSel", "4");   // the selection moves on before the answer
    // The answer "0" takes the save back. It goes by the slot remembered at the save, 2, and not
    // by the selection, which is 4 by now.
    Set("EYE_saveToSlotStatus", "0");
    const std::vector<u16> back = eyetest::SlotPixels(2);
    EXPECT_EQ(back, std::vector<u16>(back.size(), 0x8421)) << "the old picture again";
    EXPECT_EQ(EyeCapture::GetSlotMode(2), 1) << "its mode stays";
    EXPECT_EQ(EyeCapture::GetSlotMode(4), 0) << "the slot selected now is untouched";

    Paint(1, 0x9999);
    Set("EYE_slotCurrSel", "1");
    Set("EYE_state", "7");
    const std::vector<u16> kept = eyetest::SlotPixels(1);
    Set("EYE_saveToSlotStatus", "1");
    EXPECT_EQ(eyetest::SlotPixels(1), kept) << "any other answer keeps the new picture";

    // Slots outside the table are ignored.
    for (const char* slot : {"5", "-1"}) {
        Set("EYE_slotCurrSel", slot);
        Set("EYE_state", "7");
        // Slot 1 was the last one saved, so its number still standing shows that the command
        // stopped before touching the backup.
        EXPECT_EQ(app->GetBackedUpSlot(), 1) << slot;
    }
}

TEST_F(CameraAppTest, ThePictureIsDrawnAtItsFixedPlaceOnceAFrameWasUpdated)
{
    Open();
    RectDevice device;
    // The callback may be called before the first update; it then returns null and asks for no
    // rectangle.
    EXPECT_EQ(app->RenderCallback(&device, nullptr), nullptr);
    EXPECT_TRUE(device.rects.empty()) << "no frame yet";
    app->Update();
    ASSERT_NE(EyeCapture::GetCaptureTexture(), nullptr) << "the never-filled picture exists";
    app->RenderCallback(&device, nullptr);
    ASSERT_EQ(device.rects.size(), 1u);
    const RectDevice::Rect& r = device.rects[0];
    EXPECT_FLOAT_EQ(r.c0[0], 0.4f);
    EXPECT_FLOAT_EQ(r.c0[1], 0.257143f);
    EXPECT_FLOAT_EQ(r.c1[0], 0.6f);
    EXPECT_FLOAT_EQ(r.c1[1], 0.542857f);
    // The first corner has v 1 and the second v 0, so the picture is turned over vertically as it
    // is drawn.
    EXPECT_EQ(std::vector<f32>({r.uv0[0], r.uv0[1], r.uv1[0], r.uv1[1]}), std::vector<f32>({0, 1, 1, 0}));
    EXPECT_EQ(std::vector<f32>(r.colour, r.colour + 4), std::vector<f32>(4, 1.0f));
    EXPECT_FLOAT_EQ(r.opacity, 1.0f);
    EXPECT_EQ(r.texture, EyeCapture::GetCaptureTexture());
    EXPECT_TRUE(UIRenderCallbackRegistry::Get()->Contains("EYE_renderCallback"));
    EXPECT_EQ(UIShaderRegistry::Get()->GetShaderId("EYE_iconSlot_03"), 0x32887b0fu);

    EXPECT_EQ(EYETarget::Get(), app.get());
    // Destruction has to undo the construction: the instance pointer, the callback, the icon
    // shaders and the open capture all go. An id of 0 below means the name is no longer
    // registered.
    app.reset();
    EXPECT_EQ(EYETarget::Get(), nullptr);
    EXPECT_FALSE(UIRenderCallbackRegistry::Get()->Contains("EYE_renderCallback"));
    EXPECT_EQ(UIShaderRegistry::Get()->GetShaderId("EYE_iconSlot_03"), 0u);
    EXPECT_FALSE(EyeCapture::IsOpen());
}

TEST_F(CameraAppTest, TheDeviceLostCallbackMarksTheApplication)
{
    EYETarget::OnDeviceLost();   // none: nothing
    Open();
    // Opening without a camera has already set the flag. Reading the status clears it, so the 1 at
    // the end can come from the callback alone.
    Ask("EYE_connectionStatus");
    EXPECT_EQ(app->IsDeviceLost(), 0u);
    EYETarget::OnDeviceLost();
    EXPECT_EQ(app->IsDeviceLost(), 1u);
}

} // namespace eyetarget_test
