#include "ngc/e_ngccontroller.h"

#include "sdk_dvd.h"
#include "sdk_pad.h"

namespace {
bool sDiscProblem = false;
}

ENgcController::ENgcController(u32 channel)
    : EController(channel), mChannel(channel)
{
}

ENgcController::~ENgcController() {}

u32 ENgcController::HasRumble() const { return 1; }

u32 ENgcController::SetRumble0(f32 strength)
{
    const u32 done = EController::SetRumble0(strength);
    if (done) {
        UpdateMotor();
    }
    return done;
}

u32 ENgcController::SetRumble1(f32 strength)
{
    const u32 done = EController::SetRumble1(strength);
    if (done) {
        UpdateMotor();
    }
    return done;
}

u32 ENgcController::StopRumble0()
{
    const u32 done = EController::StopRumble0();
    if (done) {
        UpdateMotor();
    }
    return done;
}

u32 ENgcController::StopRumble1()
{
    const u32 done = EController::StopRumble1();
    if (done) {
        UpdateMotor();
    }
    return done;
}

bool ENgcController::HasDiscProblem() { return sDiscProblem; }

void ENgcController::UpdateMotor()
{
    // The flag follows the drive: set by the conditions the player must fix, kept while the drive is idle,
    // waiting or pausing (states that say nothing about the disc), cleared by any other status.
    switch (DVDGetDriveStatus()) {
    case DVD_STATE_NO_DISK:
    case DVD_STATE_COVER_OPEN:
    case DVD_STATE_WRONG_DISK:
    case DVD_STATE_RETRY:
        sDiscProblem = true;
        break;
    case DVD_STATE_END:
    case DVD_STATE_WAITING:
    case DVD_STATE_PAUSING:
        break;
    default:
        sDiscProblem = false;
        break;
    }
    const bool on = !sDiscProblem && GetRumbleStrength(0) > 0.0f && GetRumbleStrength(1) > 0.0f;
    PADControlMotor(s32(mChannel), on ? PAD_MOTOR_RUMBLE : PAD_MOTOR_STOP);
}
