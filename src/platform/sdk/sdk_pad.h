// Controller pads: four ports, read once per frame, with a rumble motor each.
//
// PADRead fills four status records, one per port; a record's `err` says whether the pad answered
// (PAD_ERR_NONE), is missing, not ready yet or failed a transfer, and only a record without error carries
// meaningful buttons and analog values. Missing pads are brought back with PADReset. Channel masks name
// ports as bits counted from the top (port 0 is 0x80000000).
//
// The substitute takes its pad input from a provider. The default one is scripted: every port answers
// "no controller" until a test gives it a status. Resets, recalibrations and motor commands are recorded
// while calls are recorded (SubRecordCalls, which the test programs turn on), never in a plain run.
#pragma once

#include <vector>
#include "sdk_types.h"

constexpr s32 PAD_MAX_CONTROLLERS = 4;

// Buttons of PADStatus::button.
constexpr u16 PAD_BUTTON_LEFT  = 0x0001;
constexpr u16 PAD_BUTTON_RIGHT = 0x0002;
constexpr u16 PAD_BUTTON_DOWN  = 0x0004;
constexpr u16 PAD_BUTTON_UP    = 0x0008;
constexpr u16 PAD_TRIGGER_Z    = 0x0010;
constexpr u16 PAD_TRIGGER_R    = 0x0020;
constexpr u16 PAD_TRIGGER_L    = 0x0040;
constexpr u16 PAD_BUTTON_A     = 0x0100;
constexpr u16 PAD_BUTTON_B     = 0x0200;
constexpr u16 PAD_BUTTON_X     = 0x0400;
constexpr u16 PAD_BUTTON_Y     = 0x0800;
constexpr u16 PAD_BUTTON_START = 0x1000;

constexpr s8 PAD_ERR_NONE          = 0;
constexpr s8 PAD_ERR_NO_CONTROLLER = -1;
constexpr s8 PAD_ERR_NOT_READY     = -2;
constexpr s8 PAD_ERR_TRANSFER      = -3;

constexpr u32 PAD_CHAN0_BIT = 0x80000000u;
constexpr u32 PAD_CHAN1_BIT = 0x40000000u;
constexpr u32 PAD_CHAN2_BIT = 0x20000000u;
constexpr u32 PAD_CHAN3_BIT = 0x10000000u;

constexpr u32 PAD_MOTOR_STOP   = 0;
constexpr u32 PAD_MOTOR_RUMBLE = 1;

// The status of one port: 12 bytes in the console's layout (one byte of padding at the end).
struct PADStatus {
    u16 button;
    s8  stickX;
    s8  stickY;
    s8  substickX;      // C-stick
    s8  substickY;
    u8  triggerL;       // analog triggers, 0..255
    u8  triggerR;
    u8  analogA;
    u8  analogB;
    s8  err;
};
static_assert(sizeof(PADStatus) == 12, "the engine keeps four pad statuses in the console's layout");

BOOL    PADInit();
void    PADRead(PADStatus* status);            // four records, ports 0..3
BOOL    PADReset(u32 channelMask);
BOOL    PADRecalibrate(u32 channelMask);
void    PADControlMotor(s32 channel, u32 command);

// ---- Test hooks ----------------------------------------------------------------------------------------
// A provider fills the four statuses of one PADRead. Null restores the scripted provider.
typedef void (*SubPadProvider)(PADStatus* status, void* user);
void    SubPadSetProvider(SubPadProvider provider, void* user);
// The scripted provider answers `status` for the port until changed; SubPadDisconnect makes the port
// answer PAD_ERR_NO_CONTROLLER again.
void    SubPadSetStatus(s32 channel, const PADStatus& status);
void    SubPadDisconnect(s32 channel);

// Told of every motor command as it is given (the window hands it to the gamepad's rumble). Null: nobody.
typedef void (*SubPadMotorListener)(s32 channel, u32 command, void* user);
void    SubPadSetMotorListener(SubPadMotorListener listener, void* user);

struct SubPadMotorCommand {
    s32 channel;
    u32 command;
};
bool                            SubPadIsInitialised();
const std::vector<u32>&         SubPadResets();          // the mask of every PADReset, in order
const std::vector<u32>&         SubPadRecalibrations();  // the mask of every PADRecalibrate, in order
const std::vector<SubPadMotorCommand>& SubPadMotorCommands();
u32                             SubPadMotorState(s32 channel);   // the last command for the port
void                            SubPadClearRecords();
