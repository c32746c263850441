// What the handheld's shell finds of the game in its tests: the simulation globals with the household funds,
// both players' cursor tools, empty inboxes, a one-player game and no camera driver.
#pragma once

#include "input/e_cameradevice.h"
#include "interactor_tools.h"
#include "pda/pdalists.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/gameflowflags.h"

namespace pdatest {

class ShellGlobals : public WorldGlobals {
public:
    s32 GetTotalFunds() const override { return funds; }
    s32 funds = 12345;
};

// Installs `globals` as the simulation's and sets the rest up; the test clears gWorldGlobals at its end.
inline void PrepareShellWorld(ShellGlobals& globals)
{
    gWorldGlobals = &globals;
    interactor_tools::ResetTools(2);
    PdaLists::Reset();
    gGameFlowFlags.twoPlayer = 0;
    CameraDevice::Shutdown();
    CameraDevice::InstallDriver(nullptr);
}

} // namespace pdatest
