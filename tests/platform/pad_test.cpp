/*
 * Drives the console's pad calls against their host substitute and checks what a program would
 * see. PADRead answers from a script set port by port, or from an installed provider callback that
 * takes the script's place until it is removed. PADReset, PADRecalibrate and PADControlMotor are
 * checked through the records they leave, which can be cleared or switched off. Motor state is
 * kept apart from those records, so it stays readable when nothing is recorded.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include "sdk_pad.h"
#include "sdk_test.h"

TEST(Pad, PortsAnswerNoControllerUntilScripted)
{
    PADStatus status[PAD_MAX_CONTROLLERS];
    PADRead(status);
    for (const PADStatus& s : status) {
        EXPECT_EQ(s.err, PAD_ERR_NO_CONTROLLER);
        EXPECT_EQ(s.button, 0);
    }

    PADStatus pad = {};
    pad.button = PAD_BUTTON_A | PAD_TRIGGER_L;
    pad.stickX = -100;
    pad.triggerR = 200;
    // Scripting port 2 must leave its neighbours alone, hence the look at port 1 after the read.
    SubPadSetStatus(2, pad);
    PADRead(status);
    EXPECT_EQ(status[2].err, PAD_ERR_NONE);
    EXPECT_EQ(status[2].button, PAD_BUTTON_A | PAD_TRIGGER_L);
    EXPECT_EQ(status[2].stickX, -100);
    EXPECT_EQ(status[2].triggerR, 200);
    EXPECT_EQ(status[1].err, PAD_ERR_NO_CONTROLLER);

    SubPadDisconnect(2);
    PADRead(status);
    EXPECT_EQ(status[2].err, PAD_ERR_NO_CONTROLLER);
}

TEST(Pad, ProviderReplacesTheScript)
{
    struct Counter { int reads = 0; } counter;
    SubPadSetProvider(
        [](PADStatus* status, void* user) {
            Counter* c = static_cast<Counter*>(user);
            for (int i = 0; i < PAD_MAX_CONTROLLERS; ++i) {
                status[i] = PADStatus{};
                status[i].err = i == 0 ? PAD_ERR_NONE : PAD_ERR_NOT_READY;
                // The counter runs across the ports, so one PADRead leaves 1, 2, 3, 4 in analogA.
                // A final count of 4 shows the callback ran once, and not again after its removal.
                status[i].analogA = u8(++c->reads);
            }
        },
        &counter);
    PADStatus status[PAD_MAX_CONTROLLERS];
    PADRead(status);
    EXPECT_EQ(status[0].err, PAD_ERR_NONE);
    EXPECT_EQ(status[3].err, PAD_ERR_NOT_READY);
    EXPECT_EQ(status[3].analogA, 4);
    SubPadSetProvider(nullptr, nullptr);
    PADRead(status);
    EXPECT_EQ(status[0].err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(counter.reads, 4);
}

TEST(Pad, ResetsRecalibrationsAndMotorsAreRecorded)
{
    // Whether PADInit ran stays from case to case, as the console opens the pads once: a fresh run of this
    // program (a death test re-runs this case alone) shows the pads not yet opened.
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "pads opened %d\n", int(SubPadIsInitialised()));
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "pads opened 0\n");
    EXPECT_TRUE(PADInit());
    EXPECT_TRUE(SubPadIsInitialised());
    PADRecalibrate(PAD_CHAN0_BIT);
    PADReset(PAD_CHAN1_BIT | PAD_CHAN3_BIT);
    PADControlMotor(1, PAD_MOTOR_RUMBLE);
    PADControlMotor(1, PAD_MOTOR_STOP);
    PADControlMotor(3, PAD_MOTOR_RUMBLE);
    EXPECT_EQ(SubPadRecalibrations(), std::vector<u32>{ PAD_CHAN0_BIT });
    // One call with two ports leaves one entry holding the combined mask: 0x40000000 for port 1
    // and 0x10000000 for port 3.
    EXPECT_EQ(SubPadResets(), std::vector<u32>{ 0x50000000u });
    ASSERT_EQ(SubPadMotorCommands().size(), 3u);
    EXPECT_EQ(SubPadMotorCommands()[1].channel, 1);
    EXPECT_EQ(SubPadMotorCommands()[1].command, PAD_MOTOR_STOP);
    EXPECT_EQ(SubPadMotorState(1), PAD_MOTOR_STOP);
    EXPECT_EQ(SubPadMotorState(3), PAD_MOTOR_RUMBLE);
    SubPadClearRecords();
    EXPECT_TRUE(SubPadResets().empty());
    EXPECT_TRUE(SubPadMotorCommands().empty());
}

// A plain run (calls not recorded) keeps no record, however long it runs; the motors still take their commands.
TEST(Pad, NothingIsRecordedWhileCallsAreNotRecorded)
{
    // The destructor turns recording back on however the case ends, including the early return of
    // the ASSERT below.
    struct RecordingBackOn {
        ~RecordingBackOn() { SubRecordCalls(true); }
    } backOn;
    SubPadClearRecords();
    SubRecordCalls(false);
    for (int frame = 0; frame < 10000; ++frame) {
        EXPECT_TRUE(PADReset(PAD_CHAN2_BIT));
        EXPECT_TRUE(PADRecalibrate(PAD_CHAN0_BIT));
    }
    PADControlMotor(2, PAD_MOTOR_RUMBLE);
    EXPECT_TRUE(SubPadResets().empty());
    EXPECT_TRUE(SubPadRecalibrations().empty());
    EXPECT_TRUE(SubPadMotorCommands().empty());
    EXPECT_EQ(SubPadMotorState(2), PAD_MOTOR_RUMBLE);

    SubRecordCalls(true);
    PADReset(PAD_CHAN2_BIT);
    PADControlMotor(2, PAD_MOTOR_STOP);
    // A single entry shows the 10000 earlier resets were dropped, not held back until recording
    // resumed.
    EXPECT_EQ(SubPadResets(), std::vector<u32>{ PAD_CHAN2_BIT });
    ASSERT_EQ(SubPadMotorCommands().size(), 1u);
    EXPECT_EQ(SubPadMotorState(2), PAD_MOTOR_STOP);
}
