#include <gtest/gtest.h>
#include <cmath>
#include "input/e_controllermanager.h"
#include "ngc/e_ngccontroller.h"
#include "heap_test_support.h"
#include "ngc/e_ngccontrollermanager.h"
#include "ngc/e_ngcsystem.h"
#include "sdk_dvd.h"
#include "sdk_pad.h"
#include "sdk_test.h"
#include "threads/e_frameclock.h"

namespace controllermanager_test {

PADStatus Pad(u16 buttons, s8 stickX = 0, s8 stickY = 0, s8 cX = 0, s8 cY = 0, u8 l = 0, u8 r = 0)
{
    PADStatus s = {};
    s.button = buttons;
    s.stickX = stickX;
    s.stickY = stickY;
    s.substickX = cX;
    s.substickY = cY;
    s.triggerL = l;
    s.triggerR = r;
    s.err = PAD_ERR_NONE;
    return s;
}

PADStatus Error(s8 err)
{
    PADStatus s = {};
    s.err = err;
    return s;
}

// The console manager after start-up, with every pad missing until a test scripts one.
class ManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(gControllerManager, &ENgcControllerManager::Instance());
        for (s32 player = 0; player < kControllerPorts; ++player) {
            EPlayerPorts::Assign(player, 0);   // as at power-on: no player bound, every port word 0
            EPlayerPorts::Release(player);
        }
        ASSERT_EQ(gControllerManager->Init(), 1u);
        // A later start keeps the controllers, and with them the focus layers an earlier case pushed: every
        // port starts this case with none, as at power-on.
        for (s32 port = 0; port < kControllerPorts; ++port) {
            EFocusStack& focus = Port(port).GetFocusStack();
            while (focus.top >= 0)
                ASSERT_GE(Port(port).PopFocus(focus.layers[focus.top].handle), 0) << port;
        }
        // No pad answers now and no port is overridden: one update lets every port see that, so no button
        // of an earlier case is still held when this one presses it.
        for (s32 port = 0; port < kControllerPorts; ++port)
            Port(port).SetOverride(0, 0);
        Step();
        EControllerManager::ResetAllInput();
        SubPadClearRecords();
    }

    void Step() { gControllerManager->Update(); }

    EController& Port(s32 port) { return *EControllerManager::GetController(port); }
};


TEST(NgcPadConditioning, DeadZoneTriggersAndAxes)
{
    struct Stick { s8 x, y, outX, outY; } sticks[] = {
        { 10, 10, 0, 0 },        // 200 < 225
        { 100, 0, 85, 0 },
        { 40, 0, 25, 0 },
        { -100, 0, -85, 0 },
        { 15, 0, 0, 0 },         // exactly on the edge: scaled to 0
        { 11, 11, 0, 0 },        // outside, but shrinks below 1
        { 60, -80, 51, -68 },    // r = 100
        { 0, -128, 0, -113 },
    };
    for (const Stick& s : sticks) {
        s8 x = s.x, y = s.y;
        ENgcControllerManager::ApplyDeadZone(x, y);
        EXPECT_EQ(x, s.outX) << int(s.x) << "," << int(s.y);
        EXPECT_EQ(y, s.outY) << int(s.x) << "," << int(s.y);
    }

    struct Trigger { u8 raw, out; } triggers[] = { { 0, 0 }, { 30, 0 }, { 31, 1 }, { 180, 150 }, { 200, 150 } };
    for (const Trigger& t : triggers) {
        EXPECT_EQ(ENgcControllerManager::ConditionTrigger(t.raw), t.out) << int(t.raw);
    }

    struct Axis { s32 stick; s8 value; f32 out; } axes[] = {
        { 0, 20, 0.5f }, { 0, 85, 1.0f }, { 0, -85, -1.0f }, { 1, 25, 25.0f / 28.0f }, { 1, -28, -1.0f },
        { 2, 50, 0.0f },
    };
    for (const Axis& a : axes) {
        EXPECT_FLOAT_EQ(ENgcControllerManager::AxisValue(a.stick, a.value), a.out);
    }
    EXPECT_NEAR(ENgcControllerManager::AxisValue(1, 25), 0.893f, 5e-4f);
}

TEST(NgcPadConditioning, ButtonMapping)
{
    struct Case { PADStatus pad; u32 word; } cases[] = {
        { Pad(PAD_BUTTON_A | PAD_BUTTON_B), 0xC0 },
        { Pad(PAD_BUTTON_X | PAD_BUTTON_Y | PAD_BUTTON_START | PAD_TRIGGER_Z), 0x20 | 0x10 | 0x800 | 0x2 },
        { Pad(PAD_BUTTON_LEFT | PAD_BUTTON_UP), 0x8000 | 0x1000 },
        { Pad(PAD_BUTTON_RIGHT | PAD_BUTTON_DOWN), 0x2000 | 0x4000 },
        { Pad(PAD_TRIGGER_L | PAD_TRIGGER_R), 0x4 | 0x8 },
        { Pad(0, 0, 0, 0, 0, 11, 10), 0x4 },            // conditioned analog L above 10 clicks
        { Pad(0, 1, -1, -1, 1), 0x20000 | 0x40000 | 0x800000 | 0x100000 },
        { Pad(0, -1, 1, 1, -1), 0x80000 | 0x10000 | 0x200000 | 0x400000 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ENgcControllerManager::MapButtons(c.pad), c.word) << std::hex << c.word;
    }
}

TEST_F(ManagerTest, StartUpOpensThePadsAndLeavesPlayersUnbound)
{
    EXPECT_TRUE(SubPadIsInitialised());
    for (s32 port = 0; port < kControllerPorts; ++port) {
        ASSERT_NE(EControllerManager::GetController(port), nullptr);
        EXPECT_EQ(Port(port).HasRumble(), 1u);
        EXPECT_EQ(static_cast<ENgcController&>(Port(port)).GetChannel(), u32(port));
        EXPECT_EQ(EPlayerPorts::IsAssigned(port), 0u);
        EXPECT_EQ(EPlayerPorts::GetPort(port), 0);
    }
    EXPECT_EQ(EControllerManager::GetController(4), nullptr);
    EXPECT_EQ(EControllerManager::GetController(-1), nullptr);
}

TEST_F(ManagerTest, AnsweringPadFeedsItsController)
{
    SubPadSetStatus(1, Pad(PAD_BUTTON_A | PAD_BUTTON_B, 100, 0, 40, 0, 200, 31));
    Step();
    // The other three are missing: reset together, every frame.
    EXPECT_EQ(SubPadResets(), std::vector<u32>{ 0xB0000000u });
    const PADStatus& s = ENgcControllerManager::Instance().GetStatus(1);
    EXPECT_EQ(s.stickX, 85);
    EXPECT_EQ(s.substickX, 25);
    EXPECT_EQ(s.triggerL, 150);
    EXPECT_EQ(s.triggerR, 1);

    EController& c = Port(1);
    EXPECT_EQ(c.GetFlags(), kControllerConnected);
    EXPECT_EQ(c.GetDown(kNoFocus), kButtonA | kButtonB | kButtonL | kButtonStick0Right | kButtonStick1Right);
    EXPECT_EQ(c.GetPressed(kNoFocus), c.GetDown(kNoFocus));
    EXPECT_FLOAT_EQ(c.GetStick(0, 0, kNoFocus), 1.0f);
    EXPECT_NEAR(c.GetStick(1, 0, kNoFocus), 0.893f, 5e-4f);
    EXPECT_EQ(c.GetStick(0, 1, kNoFocus), 0.0f);

    EXPECT_EQ(Port(0).GetFlags(), 0u);
    EXPECT_EQ(Port(0).GetDown(kNoFocus), 0u);
    EXPECT_EQ(EPlayerPorts::FindActivePort(), 1);

    SubPadSetStatus(0, Pad(0));
    SubPadSetStatus(2, Pad(0));
    SubPadSetStatus(3, Pad(0));
    SubPadClearRecords();
    Step();
    EXPECT_TRUE(SubPadResets().empty());
}

// The manager resets every missing pad each frame: a run that records no calls (the game's) keeps nothing of
// those resets, so its memory does not grow with the frames.
TEST_F(ManagerTest, MissingPadsResetEveryFrameLeaveNoRecordInAPlainRun)
{
    struct RecordingBackOn {
        ~RecordingBackOn() { SubRecordCalls(true); }
    } backOn;
    SubPadSetStatus(1, Pad(0));
    SubRecordCalls(false);
    for (int frame = 0; frame < 2000; ++frame)
        Step();
    EXPECT_TRUE(SubPadResets().empty());
    EXPECT_EQ(Port(1).GetFlags(), kControllerConnected);
    SubRecordCalls(true);
    Step();
    EXPECT_EQ(SubPadResets(), std::vector<u32>{ 0xB0000000u });
}

TEST_F(ManagerTest, PadErrorsKeepOrDropTheSamples)
{
    SubPadSetStatus(2, Pad(PAD_BUTTON_X));
    Step();
    // Not ready, or a failed transfer: only the ready bit goes, the last samples stay.
    for (s8 err : { PAD_ERR_NOT_READY, PAD_ERR_TRANSFER }) {
        SubPadSetStatus(2, Error(err));
        Step();
        EXPECT_EQ(Port(2).GetFlags(), kControllerConnected & ~kControllerReady) << int(err);
        EXPECT_EQ(Port(2).GetDown(kNoFocus), kButtonX) << int(err);
        Port(2).SetFlagBits(kControllerReady);
    }

    SubPadDisconnect(2);
    Step();
    EXPECT_EQ(Port(2).GetFlags(), 0u);
    EXPECT_EQ(Port(2).GetDown(kNoFocus), 0u);
    EXPECT_EQ(Port(2).GetUp(kNoFocus), 0xFFFFFFFFu);
    EXPECT_EQ(EPlayerPorts::FindActivePort(), -1);
}

TEST_F(ManagerTest, OverrideReplacesThePadButtons)
{
    SubPadSetStatus(0, Pad(PAD_BUTTON_A));
    Port(0).SetOverride(1, kButtonStart);
    Step();
    EXPECT_EQ(Port(0).GetDown(kNoFocus), kButtonStart);
}

TEST_F(ManagerTest, MotorRunsOnlyWithBothChannels)
{
    SubPadSetStatus(3, Pad(0));
    Step();
    EXPECT_EQ(EControllerManager::SetRumble0(3, 1.0f), 1u);
    EXPECT_EQ(SubPadMotorState(3), PAD_MOTOR_STOP);
    ASSERT_FALSE(SubPadMotorCommands().empty());
    EXPECT_EQ(SubPadMotorCommands().back().channel, 3);

    EXPECT_EQ(EControllerManager::SetRumble1(3, 0.5f), 1u);
    EXPECT_EQ(SubPadMotorState(3), PAD_MOTOR_RUMBLE);
    EXPECT_EQ(EControllerManager::StopRumble1(3), 1u);
    EXPECT_EQ(SubPadMotorState(3), PAD_MOTOR_STOP);

    EXPECT_EQ(EControllerManager::Rumble(3, 1.0f, 1.0f, 0.0f, 0.0f), 1u);
    EXPECT_EQ(SubPadMotorState(3), PAD_MOTOR_RUMBLE);
    EXPECT_EQ(EControllerManager::StopRumble(3), 1u);
    EXPECT_EQ(SubPadMotorState(3), PAD_MOTOR_STOP);
    EXPECT_FALSE(ENgcController::HasDiscProblem());

    // A port without an answering pad refuses, and so do ports that do not exist.
    const size_t commands = SubPadMotorCommands().size();
    EXPECT_EQ(EControllerManager::SetRumbleBoth(0, 1.0f, 1.0f), 0u);
    EXPECT_EQ(SubPadMotorCommands().size(), commands);
    struct Call { u32 (*fn)(s32); } stops[] = { { EControllerManager::StopRumble0 },
                                                { EControllerManager::StopRumble1 },
                                                { EControllerManager::StopRumble } };
    for (const Call& call : stops) {
        EXPECT_EQ(call.fn(4), 0u);
        EXPECT_EQ(call.fn(-1), 0u);
    }
    EXPECT_EQ(EControllerManager::Rumble0(7, 1.0f, 1.0f), 0u);
    EXPECT_EQ(EControllerManager::SetRumbleTime1(7, 1.0f), 0u);
    EXPECT_EQ(EControllerManager::SetRumbleTime0(3, 2.0f), 1u);
    EXPECT_EQ(Port(3).GetRumbleTime(0), 2.0f);
}

TEST_F(ManagerTest, MotorStaysOffWhileTheDiscHasAProblem)
{
    SubPadSetStatus(0, Pad(0));
    Step();
    struct Case { s32 drive; u32 motor; } cases[] = {
        { DVD_STATE_COVER_OPEN, PAD_MOTOR_STOP },
        { DVD_STATE_END, PAD_MOTOR_STOP },          // idle says nothing: the problem stays
        { DVD_STATE_PAUSING, PAD_MOTOR_STOP },
        { DVD_STATE_BUSY, PAD_MOTOR_RUMBLE },       // reading again: the problem is over
        { DVD_STATE_RETRY, PAD_MOTOR_STOP },
        { DVD_STATE_WAITING, PAD_MOTOR_STOP },
        { DVD_STATE_COVER_CLOSED, PAD_MOTOR_RUMBLE },
        { DVD_STATE_NO_DISK, PAD_MOTOR_STOP },
        { DVD_STATE_WRONG_DISK, PAD_MOTOR_STOP },
        { DVD_STATE_MOTOR_STOPPED, PAD_MOTOR_RUMBLE },
    };
    for (const Case& c : cases) {
        SubDvdSetDriveStatus(c.drive);
        ASSERT_EQ(EControllerManager::SetRumbleBoth(0, 1.0f, 1.0f), 1u);
        EXPECT_EQ(SubPadMotorState(0), c.motor) << c.drive;
        EXPECT_EQ(ENgcController::HasDiscProblem(), c.motor == PAD_MOTOR_STOP) << c.drive;
    }
}

TEST_F(ManagerTest, AnyPortQueriesReportTheLowestMatchingPort)
{
    EControllerAction map[] = { { 5, kButtonA } };
    EPlayerPorts::Assign(0, 2);
    EControllerManager::SetActionMapAll(map, 1);
    EXPECT_EQ(EPlayerPorts::IsAssigned(0), 0u);      // the new map releases every player
    EXPECT_EQ(EPlayerPorts::GetPort(0), 2);

    SubPadSetStatus(1, Pad(PAD_BUTTON_A));
    SubPadSetStatus(2, Pad(PAD_BUTTON_A | PAD_BUTTON_B));
    Step();
    s32 port = -5;
    EXPECT_TRUE(EControllerManager::AnyActionPressed(5, &port, kNoFocus));
    EXPECT_EQ(port, 1);
    EXPECT_TRUE(EControllerManager::AnyDownAll(kButtonA | kButtonB, &port, kNoFocus));
    EXPECT_EQ(port, 2);
    EXPECT_FALSE(EControllerManager::AnyReleasedAny(kButtonA, &port, kNoFocus));
    EXPECT_EQ(port, 2);

    // Consuming takes one controller's frame at a time.
    EXPECT_TRUE(EControllerManager::TakeActionPressed(5, &port, kNoFocus));
    EXPECT_EQ(port, 1);
    EXPECT_TRUE(EControllerManager::TakePressedAny(kButtonA, &port, kNoFocus));
    EXPECT_EQ(port, 2);
    EXPECT_FALSE(EControllerManager::TakeActionHeld(5, nullptr, kNoFocus));
    EXPECT_TRUE(EControllerManager::AnyActionHeld(5, nullptr, kNoFocus));

    Step();
    EXPECT_TRUE(EControllerManager::TakeDownAll(kButtonA, &port, kNoFocus));
    EXPECT_EQ(port, 1);
    gControllerManager->ClearEdgesAll();
    EXPECT_FALSE(EControllerManager::AnyPressedAny(kButtonA, nullptr, kNoFocus));
}

TEST_F(ManagerTest, PlayersAndPortSwaps)
{
    EPlayerPorts::Assign(0, 0);
    EPlayerPorts::Assign(1, 1);
    SubPadSetStatus(0, Pad(0));
    SubPadSetStatus(1, Pad(0));
    const u32 menu = Port(0).PushFocus(kButtonA, "menu", 4);
    Step();
    EXPECT_EQ(EPlayerPorts::GetController(1), &Port(1));

    EPlayerPorts::SwapPorts(0, 1);
    EXPECT_EQ(EPlayerPorts::GetPort(0), 1);
    EXPECT_EQ(EPlayerPorts::GetPort(1), 0);
    EXPECT_EQ(Port(0).GetFocusStack().top, -1);
    ASSERT_EQ(Port(1).GetFocusStack().top, 0);
    EXPECT_EQ(Port(1).GetFocusStack().layers[0].handle, menu);

    EPlayerPorts::SwapPorts(1, 1);
    EXPECT_EQ(EPlayerPorts::GetPort(0), 1);

    // Players outside 0..3 are ignored.
    EPlayerPorts::Assign(4, 2);
    EPlayerPorts::Assign(-1, 2);
    EPlayerPorts::Release(9);
    EXPECT_EQ(EPlayerPorts::IsAssigned(4), 0u);
    EXPECT_EQ(EPlayerPorts::IsAssigned(-1), 0u);
    EXPECT_EQ(EPlayerPorts::GetPort(4), -1);
    EXPECT_EQ(EPlayerPorts::GetController(-1), nullptr);
    EPlayerPorts::Release(1);
    EXPECT_EQ(EPlayerPorts::IsAssigned(1), 0u);
    EXPECT_EQ(EPlayerPorts::GetPort(1), 0);
    EXPECT_EQ(EPlayerPorts::GetController(1), nullptr) << "a released player has no controller";
    EXPECT_EQ(EPlayerPorts::GetController(2), nullptr) << "nor has one never bound";
}

TEST_F(ManagerTest, ResetAllInputDropsHeldPressedAndReleasedOnEveryPort)
{
    for (s32 port = 0; port < kControllerPorts; ++port)
        SubPadSetStatus(port, Pad(PAD_BUTTON_A));
    Step();
    SubPadSetStatus(0, Pad(0));                 // port 0 lets go: a release this frame
    SubPadSetStatus(1, Pad(PAD_BUTTON_A | PAD_BUTTON_B));
    Step();
    ASSERT_EQ(Port(0).GetReleased(kNoFocus), kButtonA);
    ASSERT_EQ(Port(1).GetPressed(kNoFocus), kButtonB);
    ASSERT_EQ(Port(2).GetDown(kNoFocus), kButtonA);

    EControllerManager::ResetAllInput();
    for (s32 port = 0; port < kControllerPorts; ++port) {
        EXPECT_EQ(Port(port).GetDown(kNoFocus), 0u) << port;
        EXPECT_EQ(Port(port).GetPressed(kNoFocus), 0u) << port;
        EXPECT_EQ(Port(port).GetReleased(kNoFocus), 0u) << port;
    }
    // The samples of the frame are dropped as well: the next step shows the buttons held, not pressed.
    Step();
    EXPECT_EQ(Port(1).GetDown(kNoFocus), kButtonA | kButtonB);
    EXPECT_EQ(Port(1).GetPressed(kNoFocus), 0u);
}

TEST_F(ManagerTest, TestButtonsAsksForAPressOfTheMask)
{
    SubPadSetStatus(0, Pad(PAD_BUTTON_A));
    Step();
    EController* c = &Port(0);
    EXPECT_NE(EControllerManager::TestButtons(c, nullptr, 0, 0, kButtonA | kButtonB, 0, 0), 0u);
    EXPECT_EQ(EControllerManager::TestButtons(c, nullptr, 0, 0, kButtonB, 0, 0), 0u);
    EXPECT_EQ(EControllerManager::TestButtons(nullptr, nullptr, 0, 0, kButtonA, 0, 0), 0u);
    Step();                                     // still held, no longer pressed
    EXPECT_EQ(EControllerManager::TestButtons(c, nullptr, 0, 0, kButtonA, 0, 0), 0u);
}

TEST_F(ManagerTest, TimedRumbleCountsDownOncePerFrameWithOrWithoutThePlayerUpdate)
{
    EFrameClock::sFrameTime = 0.25f;
    SubPadSetStatus(0, Pad(0));
    Step();
    EPlayerRumble rumble;
    rumble.Init();
    rumble.RefreshPort(0);
    ASSERT_EQ(EControllerManager::Rumble0(0, 1.0f, 1.0f), 1u);
    for (int frame = 1; frame <= 3; ++frame) {
        Step();
        if (frame != 2)
            rumble.Update();                    // the game's per-frame call, after the pad step
        EXPECT_FLOAT_EQ(Port(0).GetRumbleTime(0), 1.0f - 0.25f * frame) << frame;
    }
    EXPECT_EQ(Port(0).IsRumbling0(), 1u);
    Step();
    EXPECT_EQ(Port(0).IsRumbling0(), 0u) << "stopped when the time ran out";
}

TEST_F(ManagerTest, PlayerRumblePausesAndResumesEnabledPorts)
{
    SubPadSetStatus(0, Pad(0));
    SubPadSetStatus(1, Pad(0));
    Step();
    EPlayerRumble rumble;
    rumble.Init();
    EXPECT_EQ(rumble.IsInitialised(), 1u);
    rumble.RefreshPort(0);
    rumble.RefreshPort(1);
    rumble.RefreshPort(2);       // no record for it: ignored
    rumble.RefreshPort(-3);
    EXPECT_EQ(rumble.IsEnabled(0), 1u);
    EXPECT_EQ(rumble.IsEnabled(2), 0u);
    rumble.Disable(1);

    ASSERT_EQ(EControllerManager::Rumble(0, 1.0f, 0.5f, 2.0f, 0.0f), 1u);
    ASSERT_EQ(EControllerManager::SetRumbleBoth(1, 1.0f, 1.0f), 1u);
    rumble.ResumeAll();                  // not paused: nothing to resume
    rumble.PauseAll();
    EXPECT_EQ(Port(0).IsRumbling0(), 0u);
    EXPECT_EQ(SubPadMotorState(0), PAD_MOTOR_STOP);
    EXPECT_EQ(Port(1).IsRumbling0(), 1u);     // disabled ports are left alone
    rumble.ResumeAll();
    EXPECT_EQ(Port(0).GetRumbleStrength(1), 0.5f);
    EXPECT_EQ(Port(0).GetRumbleTime(0), 2.0f);
    EXPECT_EQ(SubPadMotorState(0), PAD_MOTOR_RUMBLE);
    rumble.StopAll();
    EXPECT_EQ(Port(0).IsRumbling0() | Port(0).IsRumbling1(), 0u);

    rumble.Shutdown();
    EXPECT_EQ(rumble.IsInitialised(), 0u);
    EXPECT_EQ(rumble.IsAvailable(), 1u);
}

// The game starts the console again each time it goes back to its menus: a later start keeps the four
// controllers of the first (with their indices) instead of making four more.
TEST_F(ManagerTest, ALaterStartKeepsTheControllersInsteadOfMakingMore)
{
    ASSERT_EQ(ENgcSystem::InitMemory(), 1);   // this program's heaps have the console's own layout
    EHeap* heap = EHeap::GetMainHeap();
    EController* first[kControllerPorts];
    for (s32 port = 0; port < kControllerPorts; ++port)
        first[port] = EControllerManager::GetController(port);
    heap->Consolidate();
    const u32 inUse = heaptest::TakeCensus(heap).inUse;
    for (u32 start = 0; start < 3; ++start) {
        ASSERT_EQ(gControllerManager->Init(), 1u);
        heap->Consolidate();
        EXPECT_EQ(heaptest::TakeCensus(heap).inUse, inUse) << "start " << start + 2;
        for (s32 port = 0; port < kControllerPorts; ++port)
            EXPECT_EQ(EControllerManager::GetController(port), first[port]) << "start " << start + 2 << ", " << port;
    }
}

// The System's shutdown ends the controllers: their memory goes back, the global array answers nothing (a
// frame's update and the port queries then find no controller), and the next start makes four fresh ones.
TEST_F(ManagerTest, ShutdownDeletesTheControllersAndALaterStartMakesThemAnew)
{
    ASSERT_EQ(ENgcSystem::InitMemory(), 1);   // this program's heaps have the console's own layout
    EHeap* heap = EHeap::GetMainHeap();
    // A start and a shutdown before this case's: the controllers are made in this layout's MainHeap (a
    // process's first ones may come before its heaps).
    gControllerManager->Shutdown();
    ASSERT_EQ(gControllerManager->Init(), 1u);
    heap->Consolidate();
    const u32 withControllers = heaptest::TakeCensus(heap).inUse;
    ASSERT_NE(EControllerManager::GetController(3), nullptr);
    SubPadSetStatus(3, Pad(0));
    Step();
    ASSERT_EQ(EControllerManager::Rumble(3, 1.0f, 1.0f, 0.0f, 0.0f), 1u);
    ASSERT_EQ(SubPadMotorState(3), PAD_MOTOR_RUMBLE);

    gControllerManager->Shutdown();
    EXPECT_EQ(gControllers, nullptr);
    for (s32 port = 0; port < kControllerPorts; ++port)
        EXPECT_EQ(EControllerManager::GetController(port), nullptr) << port;
    heap->Consolidate();
    EXPECT_LT(heaptest::TakeCensus(heap).inUse, withControllers) << "the four controllers' blocks went back";
    EXPECT_EQ(SubPadMotorState(3), PAD_MOTOR_STOP) << "a controller's motor stops as it goes";
    Step();                                       // a frame between shutdown and start finds nothing to step
    EXPECT_FALSE(EControllerManager::AnyDownAny(~0u, nullptr, kNoFocus));
    EXPECT_EQ(EControllerManager::Rumble(3, 1.0f, 1.0f, 0.0f, 0.0f), 0u) << "no controller to rumble";
    gControllerManager->Shutdown();               // a second shutdown has nothing left to end

    ASSERT_EQ(gControllerManager->Init(), 1u);
    heap->Consolidate();
    EXPECT_EQ(heaptest::TakeCensus(heap).inUse, withControllers) << "four controllers again, no more";
    for (s32 port = 0; port < kControllerPorts; ++port) {
        ASSERT_NE(EControllerManager::GetController(port), nullptr) << port;
        EXPECT_EQ(EControllerManager::GetController(port)->GetIndex(), u32(port)) << "numbered by its port";
    }
}

TEST(ControllerManagerBase, InitBindsEachPlayerToItsPort)
{
    EControllerManager* console = gControllerManager;
    EControllerManager base;
    gControllerManager = &base;
    EXPECT_EQ(base.Init(), 1u);
    for (s32 player = 0; player < kControllerPorts; ++player) {
        EXPECT_EQ(EPlayerPorts::IsAssigned(player), 1u);
        EXPECT_EQ(EPlayerPorts::GetPort(player), player);
    }
    gControllerManager = console;
}

} // namespace controllermanager_test
