// The console's controller manager: reads the four pads once per frame and feeds the controllers.
//
// Each frame it reads every pad, conditions the raw values (a radial dead zone of 15 on both sticks, the
// analog triggers cut to 0..150), resets the ports that report no controller, turns each answering pad into
// the engine's button word and stick values (main stick / 40, C-stick / 28, limited to -1..1), and steps
// every controller. A pad that is not ready keeps its last samples; a missing one reports nothing down.
//
// The one instance is a static object: constructing it sets gControllerManager. Init, run by the System at
// start-up, opens the pad library and creates the four controllers; a later Init keeps them. Shutdown, run
// by the System's shutdown, stops their motors and deletes them (the global controller array then answers
// nothing), so that a System started again makes four fresh ones and a finished run leaves none behind.
#pragma once

#include "input/e_controllermanager.h"
#include "sdk_pad.h"

class ENgcControllerManager : public EControllerManager {
public:
    ENgcControllerManager();
    ~ENgcControllerManager() override;

    void Update() override;             // the per-frame pad step
    u32  Init() override;               // 1; players stay unbound
    void Shutdown() override;           // the controllers go

    const PADStatus& GetStatus(s32 port) const { return mStatus[port]; }   // as conditioned this frame

    // The conditioning and mapping steps of Update, one pad at a time.
    static void ApplyDeadZone(s8& x, s8& y);
    static u8   ConditionTrigger(u8 value);
    static f32  AxisValue(s32 stick, s8 value);     // 0 for a stick other than 0 and 1
    static u32  MapButtons(const PADStatus& status); // from a conditioned status

    static ENgcControllerManager& Instance();

private:
    PADStatus    mStatus[kControllerPorts];
    EController* mControllers[kControllerPorts];
};
