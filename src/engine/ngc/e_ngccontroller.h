// The console's controller: a pad port with a rumble motor.
//
// It behaves as EController and adds the motor: after every rumble start or stop that succeeds it switches
// its port's motor on when both channels hold a strength above 0 and the disc drive has no problem the
// player must fix, and off otherwise. The motor has only on and off, so a single channel does not run it.
#pragma once

#include "input/e_controller.h"

class ENgcController : public EController {
public:
    explicit ENgcController(u32 channel);   // numbered by its channel, however often the port's is made
    ~ENgcController() override;

    u32  HasRumble() const override;            // 1
    u32  SetRumble0(f32 strength) override;
    u32  SetRumble1(f32 strength) override;
    u32  StopRumble0() override;
    u32  StopRumble1() override;

    void UpdateMotor();
    u32  GetChannel() const { return mChannel; }

    // Set while the drive reports no disc, an open cover, a wrong disc or a retry; the motor stays off.
    static bool HasDiscProblem();

private:
    u32 mChannel;       // pad port 0..3
};
