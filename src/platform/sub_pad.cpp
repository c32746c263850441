// Controller pads of the substitute: input comes from a provider, the rest is recorded for tests.
#include "sdk_pad.h"
#include "sdk_test.h"
#include "sub_padlog.h"
#include "sub_internal.h"

#include <cstring>
#include <mutex>

namespace {

struct PadState {
    std::mutex                      m;
    bool                            initialised = false;
    SubPadProvider                  provider = nullptr;
    void*                           user = nullptr;
    SubPadMotorListener             motorListener = nullptr;
    void*                           motorUser = nullptr;
    PADStatus                       scripted[PAD_MAX_CONTROLLERS];
    std::vector<u32>                resets;
    std::vector<u32>                recalibrations;
    std::vector<SubPadMotorCommand> motorCommands;
    u32                             motor[PAD_MAX_CONTROLLERS] = {};

    PadState()
    {
        for (PADStatus& s : scripted) {
            Disconnect(s);
        }
    }

    static void Disconnect(PADStatus& s)
    {
        std::memset(&s, 0, sizeof s);
        s.err = PAD_ERR_NO_CONTROLLER;
    }
};

PadState& Pads()
{
    static PadState state;
    return state;
}

bool ValidPadChannel(s32 channel)
{
    return channel >= 0 && channel < PAD_MAX_CONTROLLERS;
}

// Between test cases: no pad answers, no provider, motors stopped, nothing recorded. Whether PADInit ran
// stays: the console opens the pads once.
void ResetPads()
{
    PadState& p = Pads();
    SubHostLock lk(p.m);
    p.provider = nullptr;
    p.user = nullptr;
    p.motorListener = nullptr;
    p.motorUser = nullptr;
    for (PADStatus& s : p.scripted)
        PadState::Disconnect(s);
    for (u32& command : p.motor)
        command = PAD_MOTOR_STOP;
    p.resets.clear();
    p.recalibrations.clear();
    p.motorCommands.clear();
}

const bool kResetPadsAdded = SubAddCaseReset(&ResetPads);

} // namespace

BOOL PADInit()
{
    PadState& p = Pads();
    std::lock_guard<std::mutex> lk(p.m);
    p.initialised = true;
    return TRUE;
}

void PADRead(PADStatus* status)
{
    PadState& p = Pads();
    SubPadProvider provider;
    void* user;
    {
        std::lock_guard<std::mutex> lk(p.m);
        provider = p.provider;
        user = p.user;
        if (!provider)
            std::memcpy(status, p.scripted, sizeof p.scripted);
    }
    if (provider)
        provider(status, user);
    // The read point: a replay answers in the provider's place, a recording keeps what the console got.
    SubPadLogAtRead(status);
}

// The records are kept only while calls are recorded (the tests'): the controller manager resets every
// missing pad each frame, so a run of hours would otherwise grow them by a word a frame without end.
BOOL PADReset(u32 channelMask)
{
    if (!SubRecordingCalls())
        return TRUE;
    PadState& p = Pads();
    SubHostLock lk(p.m);   // the records grow on the host allocator, never in console memory
    p.resets.push_back(channelMask);
    return TRUE;
}

BOOL PADRecalibrate(u32 channelMask)
{
    if (!SubRecordingCalls())
        return TRUE;
    PadState& p = Pads();
    SubHostLock lk(p.m);
    p.recalibrations.push_back(channelMask);
    return TRUE;
}

void PADControlMotor(s32 channel, u32 command)
{
    PadState& p = Pads();
    SubPadMotorListener listener;
    void* user;
    {
        SubHostLock lk(p.m);
        if (SubRecordingCalls())
            p.motorCommands.push_back(SubPadMotorCommand{ channel, command });
        if (!ValidPadChannel(channel))
            return;
        p.motor[channel] = command;
        listener = p.motorListener;
        user = p.motorUser;
    }
    if (listener)
        listener(channel, command, user);
}

void SubPadSetMotorListener(SubPadMotorListener listener, void* user)
{
    PadState& p = Pads();
    std::lock_guard<std::mutex> lk(p.m);
    p.motorListener = listener;
    p.motorUser = user;
}

void SubPadSetProvider(SubPadProvider provider, void* user)
{
    PadState& p = Pads();
    std::lock_guard<std::mutex> lk(p.m);
    p.provider = provider;
    p.user = user;
}

void SubPadSetStatus(s32 channel, const PADStatus& status)
{
    PadState& p = Pads();
    std::lock_guard<std::mutex> lk(p.m);
    if (ValidPadChannel(channel)) {
        p.scripted[channel] = status;
    }
}

void SubPadDisconnect(s32 channel)
{
    PadState& p = Pads();
    std::lock_guard<std::mutex> lk(p.m);
    if (ValidPadChannel(channel)) {
        PadState::Disconnect(p.scripted[channel]);
    }
}

bool SubPadIsInitialised()
{
    PadState& p = Pads();
    std::lock_guard<std::mutex> lk(p.m);
    return p.initialised;
}

const std::vector<u32>& SubPadResets() { return Pads().resets; }
const std::vector<u32>& SubPadRecalibrations() { return Pads().recalibrations; }
const std::vector<SubPadMotorCommand>& SubPadMotorCommands() { return Pads().motorCommands; }

u32 SubPadMotorState(s32 channel)
{
    PadState& p = Pads();
    std::lock_guard<std::mutex> lk(p.m);
    return ValidPadChannel(channel) ? p.motor[channel] : PAD_MOTOR_STOP;
}

void SubPadClearRecords()
{
    PadState& p = Pads();
    std::lock_guard<std::mutex> lk(p.m);
    p.resets.clear();
    p.recalibrations.clear();
    p.motorCommands.clear();
}
