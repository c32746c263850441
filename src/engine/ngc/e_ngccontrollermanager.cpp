/*
 * Reads the pads, cleans up their raw values and feeds the result to one controller per port.
 * Construction only publishes the manager through its global pointer; the controllers exist from
 * Init until Shutdown, and Update passes over a port without one. Update works in two passes over
 * mStatus: the first conditions the values in place, the second maps them to buttons and axes. The
 * mapping thresholds therefore apply to conditioned values, not raw ones.
 */
#include "ngc/e_ngccontrollermanager.h"

#include <cmath>
#include <cstring>
#include "ngc/e_ngccontroller.h"

// Defined here, beside the static object whose construction sets it: a program that uses the pointer also
// gets the manager.

namespace {

ENgcControllerManager sManager;

constexpr s32 kDeadZoneRadius = 15;
constexpr u8  kTriggerFloor   = 30;
constexpr u8  kTriggerCeiling = 180;
constexpr u8  kTriggerClick   = 10;     // a conditioned analog trigger above this counts as pressed

} // namespace

ENgcControllerManager& ENgcControllerManager::Instance() { return sManager; }

ENgcControllerManager::ENgcControllerManager()
    : mControllers{ nullptr, nullptr, nullptr, nullptr }
{
    std::memset(mStatus, 0, sizeof mStatus);
    gControllerManager = this;
}

ENgcControllerManager::~ENgcControllerManager()
{
    // The controllers live for the whole run: at exit the heaps they came from may already be gone.
    if (gControllerManager == this) {
        gControllerManager = nullptr;
    }
    // gControllers points into this object, so it must not outlive it; a pointer set elsewhere is
    // left alone.
    if (gControllers == mControllers) {
        gControllers = nullptr;
    }
}

u32 ENgcControllerManager::Init()
{
    PADInit();
    const u32 channels[kControllerPorts] = { PAD_CHAN0_BIT, PAD_CHAN1_BIT, PAD_CHAN2_BIT, PAD_CHAN3_BIT };
    for (u32 mask : channels) {
        PADRecalibrate(mask);
    }
    gControllers = mControllers;
    for (s32 port = 0; port < kControllerPorts; ++port) {
        if (!mControllers[port])   // a later start keeps the controllers of the first
            mControllers[port] = new ENgcController(u32(port));
        EController* c = mControllers[port];
        // Runs for kept controllers too, so each Init restarts their activity time.
        EController::SetActivityTime(c->GetIndex(), EController::CurrentSeconds());
    }
    return 1;
}

void ENgcControllerManager::Shutdown()
{
    // The array is cleared first, so that nothing reaches a controller while it goes.
    if (gControllers == mControllers)
        gControllers = nullptr;
    for (s32 port = 0; port < kControllerPorts; ++port) {
        EController* c = mControllers[port];
        // Emptying the slot lets a later Init create a new controller and makes a second Shutdown
        // harmless.
        mControllers[port] = nullptr;
        if (!c)
            continue;
        c->StopRumble();
        delete c;
    }
}

void ENgcControllerManager::ApplyDeadZone(s8& x, s8& y)
{
    const s32 ix = x, iy = y;
    const s32 squared = ix * ix + iy * iy;
    // Comparing squares saves the root for a resting stick, and guarantees r is at least 15 below,
    // so the division never meets zero.
    if (squared < kDeadZoneRadius * kDeadZoneRadius) {
        x = 0;
        y = 0;
        return;
    }
    // Scale the vector so the dead zone's edge becomes the centre; the magnitude shrinks by 15.
    const f32 r = std::sqrt(f32(squared));
    // Both axes shrink by the same factor, which keeps the direction: (30, 40) has length 50 and
    // becomes (21, 28), length 35. The cast cuts toward zero.
    x = s8(f32(ix) / r * (r - f32(kDeadZoneRadius)));
    y = s8(f32(iy) / r * (r - f32(kDeadZoneRadius)));
}

u8 ENgcControllerManager::ConditionTrigger(u8 value)
{
    // Raw 30 gives 0, 100 gives 70, and 180 or more gives 150.
    if (value <= kTriggerFloor) {
        return 0;
    }
    return u8((value > kTriggerCeiling ? kTriggerCeiling : value) - kTriggerFloor);
}

f32 ENgcControllerManager::AxisValue(s32 stick, s8 value)
{
    f32 v;
    if (stick == 0) {
        // Full deflection is a conditioned 40, which is a raw 55 along one axis because the dead
        // zone took 15; the C-stick needs 28, a raw 43.
        v = f32(value) / 40.0f;
    } else if (stick == 1) {
        v = f32(value) / 28.0f;
    } else {
        return 0.0f;
    }
    return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
}

u32 ENgcControllerManager::MapButtons(const PADStatus& s)
{
    struct Map { u16 pad; u32 button; };
    static const Map kDigital[] = {
        { PAD_BUTTON_A, kButtonA },          { PAD_BUTTON_B, kButtonB },
        { PAD_BUTTON_Y, kButtonY },          { PAD_BUTTON_X, kButtonX },
        { PAD_BUTTON_START, kButtonStart },  { PAD_TRIGGER_Z, kButtonZ },
        { PAD_BUTTON_LEFT, kButtonPadLeft }, { PAD_BUTTON_RIGHT, kButtonPadRight },
        { PAD_BUTTON_DOWN, kButtonPadDown }, { PAD_BUTTON_UP, kButtonPadUp },
    };
    u32 word = 0;
    for (const Map& m : kDigital) {
        if (s.button & m.pad) {
            word |= m.button;
        }
    }
    // The click threshold is on the conditioned scale: a raw 41 becomes 11 and counts as pressed,
    // a raw 40 becomes 10 and does not.
    if ((s.button & PAD_TRIGGER_L) || s.triggerL > kTriggerClick) {
        word |= kButtonL;
    }
    if ((s.button & PAD_TRIGGER_R) || s.triggerR > kTriggerClick) {
        word |= kButtonR;
    }

    struct Direction { s32 stick; s8 x; s8 y; u32 right, left, up, down; };
    const Direction sticks[] = {
        { 0, s.stickX, s.stickY, kButtonStick0Right, kButtonStick0Left, kButtonStick0Up, kButtonStick0Down },
        { 1, s.substickX, s.substickY, kButtonStick1Right, kButtonStick1Left, kButtonStick1Up, kButtonStick1Down },
    };
    for (const Direction& d : sticks) {
        const f32 x = AxisValue(d.stick, d.x);
        const f32 y = AxisValue(d.stick, d.y);
        // Any nonzero axis sets its direction bit, with no further threshold. The dead zone is
        // radial, so a raw (60, 5) becomes (45, 3) and reports up as well as right.
        if (x > 0.0f) {
            word |= d.right;
        } else if (x < 0.0f) {
            word |= d.left;
        }
        if (y > 0.0f) {
            word |= d.up;
        } else if (y < 0.0f) {
            word |= d.down;
        }
    }
    return word;
}

void ENgcControllerManager::Update()
{
    PADRead(mStatus);

    u32 resetMask = 0;
    for (s32 port = 0; port < kControllerPorts; ++port) {
        PADStatus& s = mStatus[port];
        // Must run once per read: a second pass would take another 15 off the sticks and 30 off
        // the triggers.
        if (s.err == PAD_ERR_NONE) {
            ApplyDeadZone(s.stickX, s.stickY);
            ApplyDeadZone(s.substickX, s.substickY);
            s.triggerL = ConditionTrigger(s.triggerL);
            s.triggerR = ConditionTrigger(s.triggerR);
        } else if (s.err == PAD_ERR_NO_CONTROLLER) {
            // The channel bits run downward from port 0, hence the right shift.
            resetMask |= PAD_CHAN0_BIT >> port;
        }
    }
    // Missing pads are reset every frame until one is plugged in.
    if (resetMask != 0) {
        PADReset(resetMask);
    }

    for (s32 port = 0; port < kControllerPorts; ++port) {
        EController* c = GetController(port);
        if (!c) {
            continue;
        }
        // Done before the status is looked at, so rumble advances even for a port whose pad does
        // not answer.
        c->UpdateRumble();
        const PADStatus& s = mStatus[port];
        switch (s.err) {
        case PAD_ERR_NONE: {
            c->SetFlagBits(kControllerConnected);
            c->BeginSample(true);
            // An override replaces only the button word; the axes below still come from the pad.
            c->UpdateButtons(c->GetOverrideActive() ? c->GetOverrideButtons() : MapButtons(s));
            c->RecordAxis(0, 0, AxisValue(0, s.stickX));
            c->RecordAxis(0, 1, AxisValue(0, s.stickY));
            c->RecordAxis(1, 0, AxisValue(1, s.substickX));
            c->RecordAxis(1, 1, AxisValue(1, s.substickY));
            break;
        }
        case PAD_ERR_NOT_READY:
        case PAD_ERR_TRANSFER:
            // The sampling state keeps what it had, so a short dropout does not release held buttons.
            c->ClearFlagBits(kControllerReady);
            break;
        case PAD_ERR_NO_CONTROLLER:
            c->ClearFlagBits(kControllerConnected);
            c->ResetSampling();
            break;
        default:
            break;
        }
    }

    // Comes last, so that every port has its new samples or its reset before any controller is
    // stepped.
    StepControllers();
}
