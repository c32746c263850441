// The input bindings through the real controller layer: player 0 on port 0, whose controller each case
// feeds sample by sample (the frame step after each), with the game's action ids of the tools' tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "interactor_fixture.h"
#include "camera/lotcamera.h"
#include "camera/lotcamerapair.h"
#include "interactors/interactorinput.h"
#include "interactors/interactorutil.h"

namespace interactorinput_test {

using interactor_fixture::RecordingTool;
using Lines = std::vector<std::string>;

// Fake pad samples go through the real controller layer into an InteractorInputManager, and what
// comes out is read from the text log of a RecordingTool. A test binds a table of buttons and
// axes, which pushes a focus layer on the pad, then calls Frame to feed one sample and Update to
// turn it into press, analog and release calls. The frame just after binding reports no input, so
// it has to be spent before a press is tested. The later tests cover the per-player input set and
// the hand-over of a player's layer to the lot camera.
EControllerAction gActions[] = {
    {5, kButtonA}, {6, kButtonB}, {14, kButtonY}, {17, kButtonY}, {19, kButtonL}, {20, kButtonR},
    {23, kButtonL}, {23, kButtonR}, {46, kButtonX}, {47, kButtonY}, {48, kButtonZ}, {49, kButtonZ},
};

// The grab tool's table.
const ButtonBinding kGrabButtons[] = {{5, 0}, {46, 1}, {6, 4}, {19, 5}, {20, 6}};
// An entry is stick, axis, command: {1, 0, 11} puts the first axis of the second stick on command
// 11.
const AxisBinding kGrabAxes[] = {{0, 0, 7}, {0, 1, 8}, {1, 0, 11}, {1, 1, 12}};

class InputBindingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(gControllerManager, nullptr);
        // The manager has to be initialised before the action map is set and the port is assigned.
        ASSERT_EQ(gControllerManager->Init(), 1u);
        EControllerManager::SetActionMapAll(gActions, sizeof(gActions) / sizeof(gActions[0]));
        EPlayerPorts::Assign(0, 0);
        pad = EPlayerPorts::GetController(0);
        ASSERT_NE(pad, nullptr);
        // There is no real pad behind the port, so it is marked as connected by hand.
        pad->SetFlagBits(kControllerConnected);
        // Frames at rest make "no buttons" the previous sample, so that the first press of a test
        // counts as a new one.
        Frame(0);
        Frame(0);
    }
    void TearDown() override
    {
        // The bindings are torn down while player 0 still has its port, because their layer sits
        // on that port's controller.
        input.Teardown();
        EPlayerPorts::Release(0);
        EControllerManager::SetActionMapAll(nullptr, 0);
    }

    // One frame of the pad: a button word and the main stick, then the frame step.
    void Frame(u32 buttons, f32 mainX = 0.0f, f32 mainY = 0.0f, f32 cX = 0.0f)
    {
        // One sample is opened, filled with the buttons and all four axes, and then closed by
        // Update. The second axis of the C stick stays at 0 in these tests.
        pad->BeginSample(true);
        pad->UpdateButtons(buttons);
        pad->RecordAxis(0, 0, mainX);
        pad->RecordAxis(0, 1, mainY);
        pad->RecordAxis(1, 0, cX);
        pad->RecordAxis(1, 1, 0.0f);
        pad->Update();
    }
    // Binds the grab table, then lets the frame of the push pass (it reports no input to anyone).
    void BindGrab()
    {
        ASSERT_EQ(input.Init(0, &tool, 5, kGrabButtons, 4, kGrabAxes, "Interactor-Grabmode"), 1u);
        Frame(0);
        // Whatever was logged so far is dropped, so a test sees just its own lines.
        tool.log.clear();
    }
    // The tool's lines of one update, without the resting axes' releases of the other commands.
    Lines Commands(f32 dt, const std::vector<s32>& keep)
    {
        // Runs one update and returns the logged lines whose command is in `keep`, in the order
        // they came. An axis at rest sends a release on each update, which would otherwise clutter
        // the results.
        tool.log.clear();
        input.Update(dt);
        Lines out;
        for (const std::string& line : tool.log) {
            // The command number follows the first space; a line without one, such as "activity",
            // carries no command and is passed over.
            const size_t first = line.find(' ');
            if (first == std::string::npos)
                continue;
            // stoi stops at the next space, so "7 -0.65" gives 7.
            const s32 command = std::stoi(line.substr(first + 1));
            if (std::find(keep.begin(), keep.end(), command) != keep.end())
                out.push_back(line);
        }
        return out;
    }

    EController* pad = nullptr;
    RecordingTool tool;
    InteractorInputManager input;
};

TEST_F(InputBindingsTest, TheLayerIsPushedAtPriority100UnderTheGivenName)
{
    const s32 before = pad->GetFocusStack().top;
    BindGrab();
    EXPECT_EQ(input.GetTarget(), &tool);
    EXPECT_NE(input.GetFocusHandle(), InteractorInputManager::kNoFocusLayer);
    ASSERT_EQ(pad->GetFocusStack().top, before + 1);
    const EFocusLayer& top = pad->GetFocusStack().layers[pad->GetFocusStack().top];
    EXPECT_EQ(top.handle, input.GetFocusHandle());
    EXPECT_EQ(top.priority, 100u);
    EXPECT_EQ(top.claimed, kButtonA | kButtonX | kButtonB | kButtonL | kButtonR) << "the buttons, not the sticks";

    // Sorted by command, each command once.
    const std::vector<InteractorBinding>& bindings = input.GetBindings();
    // Five buttons and four axes, with no command used twice.
    ASSERT_EQ(bindings.size(), 9u);
    for (size_t i = 1; i < bindings.size(); ++i)
        EXPECT_LT(bindings[i - 1].command, bindings[i].command);
    // In command order the list is 0, 1, 4, 5, 6, 7, 8, 11, 12, so index 6 is command 8 and index
    // 8 is command 12. The control of an axis has the stick in its upper half and the axis in its
    // lower: stick 0, axis 1 gives 1, and stick 1, axis 1 gives 0x10001.
    EXPECT_EQ(bindings[6].command, 8);
    EXPECT_EQ(bindings[6].isAxis, 1u);
    EXPECT_EQ(bindings[6].control, 1u);
    EXPECT_EQ(bindings[8].control, 0x10001u);

    input.Teardown();
    EXPECT_EQ(pad->GetFocusStack().top, before);
    EXPECT_EQ(input.GetFocusHandle(), InteractorInputManager::kNoFocusLayer);
    EXPECT_TRUE(input.GetBindings().empty());
    EXPECT_EQ(input.GetTarget(), nullptr);
    input.Teardown();   // twice is harmless
    EXPECT_EQ(pad->GetFocusStack().top, before);
}

TEST_F(InputBindingsTest, ALayerWithoutANameIsTheUnknownOne)
{
    // The controller keeps no layer names, so the name is checked where it is chosen: a null name binds.
    ASSERT_EQ(input.Init(0, &tool, 1, kGrabButtons, 0, nullptr, nullptr), 1u);
    EXPECT_STREQ(InteractorInputManager::kUnknownName, "InteractorInputManager(UNKNOWN)");
    EXPECT_EQ(pad->GetFocusStack().layers[pad->GetFocusStack().top].priority, 100u);
}

TEST_F(InputBindingsTest, BoundButtonsAreHiddenFromLowerLayersUntilTeardownButTheSticksAreNot)
{
    // Priority 10 puts this layer below the tool's, which is pushed at 100.
    const u32 menu = pad->PushFocus(0, "a screen below", 10);
    BindGrab();
    Frame(kButtonA | kButtonY, 0.7f, 0.0f, -0.6f);
    EXPECT_EQ(pad->GetDown(menu) & kButtonA, 0u) << "A is the tool's";
    EXPECT_NE(pad->GetDown(menu) & kButtonY, 0u) << "Y is bound by no grab command";
    EXPECT_FLOAT_EQ(pad->GetStick(0, 0, menu), 0.7f);
    EXPECT_FLOAT_EQ(pad->GetStick(1, 0, menu), -0.6f);
    EXPECT_NE(pad->GetDown(input.GetFocusHandle()) & kButtonA, 0u);

    input.Teardown();
    Frame(kButtonA);
    // A was already down before the teardown, so what the lower layer gets back is the held state,
    // not a new press.
    Frame(kButtonA);
    EXPECT_NE(pad->GetDown(menu) & kButtonA, 0u) << "visible again after the tool let go";
    pad->PopFocus(menu);
}

TEST_F(InputBindingsTest, AStickGivesPressAnalogAndReleaseByItsSamples)
{
    BindGrab();
    struct Step {
        f32 x;
        const char* line;
    };
    // The first sample off rest is a press and the following ones are analog, even when the stick
    // swings from -0.65 to 0.4 without a rest between. 0.08 already counts as rest, and a resting
    // axis repeats its release; after it, 0.5 is a press again.
    const Step steps[] = {
        {-0.6f, "press 7 -0.6"}, {-0.65f, "analog 7 -0.65"}, {0.4f, "analog 7 0.4"}, {0.45f, "analog 7 0.45"},
        {0.08f, "release 7"},    {0.08f, "release 7"},       {0.5f, "press 7 0.5"},  {0.5f, "analog 7 0.5"},
        {0.3f, "analog 7 0.3"},  {0.35f, "analog 7 0.35"},   {0.05f, "release 7"},
    };
    for (const Step& step : steps) {
        Frame(0, step.x);
        EXPECT_EQ(Commands(1.0f / 60.0f, {7}), Lines{step.line}) << "stick at " << step.x;
    }
    EXPECT_EQ(tool.analog[0], 0.0f) << "the release cleared the first pair";
}

TEST_F(InputBindingsTest, ButtonsOfOneFrameArriveInCommandOrderOncePerPress)
{
    BindGrab();
    Frame(kButtonX | kButtonA);
    // A is action 5, bound to command 0, and X is action 46, bound to command 1. A button's press
    // carries the value 1.
    EXPECT_EQ(Commands(0.0f, {0, 1, 4, 5, 6}), (Lines{"press 0 1", "press 1 1"}));
    Frame(kButtonX | kButtonA);
    EXPECT_EQ(Commands(0.0f, {0, 1, 4, 5, 6}), Lines{}) << "held: no repeats";
    Frame(kButtonL | kButtonB);
    // Releases and presses come out of one pass over the sorted bindings, so the order follows the
    // command numbers: 0 and 1 let go, then 4 for B and 5 for L.
    EXPECT_EQ(Commands(0.0f, {0, 1, 4, 5, 6}), (Lines{"release 0", "release 1", "press 4 1", "press 5 1"}));
}

TEST_F(InputBindingsTest, ATableNamingACommandTwiceKeepsTheLaterRecord)
{
    const ButtonBinding twice[] = {{5, 0}, {6, 0}};
    ASSERT_EQ(input.Init(0, &tool, 2, twice, 0, nullptr, "twice"), 1u);
    ASSERT_EQ(input.GetBindings().size(), 1u);
    // Action 6, which is B, replaced action 5, so A no longer reaches command 0.
    EXPECT_EQ(input.GetBindings()[0].control, 6u);
    Frame(0);
    Frame(kButtonA);
    EXPECT_EQ(Commands(0.0f, {0}), Lines{});
    Frame(kButtonB);
    EXPECT_EQ(Commands(0.0f, {0}), Lines{"press 0 1"});
}

TEST_F(InputBindingsTest, IdleTimeGrowsOnlyWhileTheControllerIsUntouched)
{
    BindGrab();
    tool.idleTime = 0.0f;
    Frame(0);
    // An empty `keep` means that the returned lines are of no interest here; the call is made for
    // its update.
    Commands(0.25f, {});
    Frame(0);
    Commands(0.25f, {});
    EXPECT_FLOAT_EQ(tool.idleTime, 0.5f);
    // Commands clears the log at its start, so this count covers the last update.
    EXPECT_EQ(std::count(tool.log.begin(), tool.log.end(), "activity"), 0);

    Frame(kButtonY);   // held, though no command of the tool is on it
    input.Update(0.25f);
    EXPECT_EQ(std::count(tool.log.begin(), tool.log.end(), "activity"), 1);
    EXPECT_EQ(tool.idleTime, 0.0f);

    // No button is down, so the stick alone has to count as touching the pad.
    Frame(0, 0.0f, 0.0f, 0.5f);   // the C stick moved
    input.Update(0.25f);
    EXPECT_EQ(tool.idleTime, 0.0f);

    // From here on input is ignored for the idle time: two updates of 0.25 add up to 0.5 although
    // A and the stick are in use.
    input.SetSequenceLots(true);
    tool.log.clear();
    Frame(kButtonA, 0.9f);
    input.Update(0.25f);
    Frame(kButtonA, -0.9f);
    input.Update(0.25f);
    EXPECT_FLOAT_EQ(tool.idleTime, 0.5f) << "unattended lots count every frame as idle";
    EXPECT_EQ(std::count(tool.log.begin(), tool.log.end(), "activity"), 0);
}

TEST_F(InputBindingsTest, WithoutAToolOrAControllerNothingIsSent)
{
    Frame(kButtonA, 0.9f);
    // Nothing has been bound yet, so there is no target to send to.
    input.Update(1.0f);
    EXPECT_TRUE(tool.log.empty());
    EXPECT_EQ(tool.idleTime, 0.0f);

    // Player 2 has no port: no layer, no commands, no idle time.
    const s32 before = pad->GetFocusStack().top;
    // Init still returns 1 for a player without a controller; the missing layer shows in the focus
    // handle alone, so a caller cannot learn it from the result.
    ASSERT_EQ(input.Init(2, &tool, 5, kGrabButtons, 4, kGrabAxes, "no port"), 1u);
    EXPECT_EQ(input.GetFocusHandle(), InteractorInputManager::kNoFocusLayer);
    EXPECT_EQ(pad->GetFocusStack().top, before);
    input.Update(1.0f);
    EXPECT_TRUE(tool.log.empty());
    EXPECT_EQ(tool.idleTime, 0.0f);
    input.Teardown();
}

TEST_F(InputBindingsTest, WithTheFocusStackFullTheHandleIsZeroAndTheBindingsStillDispatch)
{
    std::vector<u32> filler;
    // `top` is the index of the uppermost layer, so the stack is full once top + 1 reaches the
    // limit.
    while (pad->GetFocusStack().top + 1 < kMaxFocusLayers)
        filler.push_back(pad->PushFocus(0, "filler", 1));
    ASSERT_EQ(input.Init(0, &tool, 5, kGrabButtons, 4, kGrabAxes, "full"), 1u);
    // A push refused by a full stack gives 0, which differs from kNoFocusLayer, the value for no
    // push at all.
    EXPECT_EQ(input.GetFocusHandle(), 0u);
    Frame(0);
    Frame(kButtonA);
    EXPECT_EQ(Commands(0.0f, {0}), Lines{"press 0 1"});
    input.Teardown();
    // The fillers are popped in reverse, the last one pushed going first.
    for (auto it = filler.rbegin(); it != filler.rend(); ++it)
        pad->PopFocus(*it);
}

TEST_F(InputBindingsTest, ThePlayersCameraReadsItsSticksThroughThePlayersLayerWhileAttached)
{
    InteractorInputSet set(2);
    ASSERT_EQ(set.Init(0, &tool, 5, kGrabButtons, 4, kGrabAxes, "Interactor-Grabmode"), 1u);
    const u32 handle = set.Get(0)->GetFocusHandle();
    // The handle must differ from 0, because 0 is what the camera reports once it is detached.
    ASSERT_NE(handle, 0u);
    ASSERT_NE(handle, InteractorInputManager::kNoFocusLayer);
    LotCamera camera(0);
    LotCameraPair::Instance()->Set(0, &camera);

    EXPECT_TRUE(InteractorUtil::AttachCameraInput(0, &set));
    EXPECT_EQ(camera.GetInputFocus(), handle);
    EXPECT_FALSE(InteractorUtil::AttachCameraInput(1, &set)) << "player 1 has no camera";
    EXPECT_FALSE(InteractorUtil::AttachCameraInput(2, &set)) << "no entry, no camera";
    EXPECT_FALSE(InteractorUtil::DetachCameraInput(0, nullptr)) << "no input set";
    // The failed calls above must leave the attachment as it was.
    EXPECT_EQ(camera.GetInputFocus(), handle);
    EXPECT_TRUE(InteractorUtil::DetachCameraInput(0, &set));
    EXPECT_EQ(camera.GetInputFocus(), 0u);
    EXPECT_FALSE(InteractorUtil::DetachCameraInput(-1, &set));

    // The pair has to forget the camera before this test's local one is destroyed.
    LotCameraPair::Instance()->Release();
    EXPECT_FALSE(InteractorUtil::AttachCameraInput(0, &set)) << "the camera went";
    set.Teardown(0);
}

TEST(InputSet, RecordsArePerPlayerAndOutsidePlayersGetNone)
{
    InteractorInputSet set(2);
    EXPECT_EQ(set.GetCount(), 2u);
    ASSERT_NE(set.Get(0), nullptr);
    ASSERT_NE(set.Get(1), nullptr);
    EXPECT_NE(set.Get(0), set.Get(1));
    EXPECT_EQ(set.Get(2), nullptr);
    EXPECT_EQ(set.Get(0)->GetFocusHandle(), InteractorInputManager::kNoFocusLayer);
    RecordingTool tool;
    // A player outside the set gets 0 instead of a new record, while player 1 succeeds even with
    // empty tables.
    EXPECT_EQ(set.Init(5, &tool, 0, nullptr, 0, nullptr, "outside"), 0u);
    EXPECT_EQ(set.Init(1, &tool, 0, nullptr, 0, nullptr, "inside"), 1u);
    EXPECT_EQ(set.Get(1)->GetTarget(), &tool);
    set.Teardown(1);
    // A teardown for a player the set does not have is ignored.
    set.Teardown(7);
    EXPECT_EQ(set.Get(1)->GetTarget(), nullptr);
}

}  // namespace interactorinput_test
