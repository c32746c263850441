// The fixture of the handheld's screen tests: the front end's screen fixture (the registry over the string
// tables given, the flow-test harness with two pads and the movie double, the UI variables) with the button
// filters on, and helpers that read a player's top button layer (pda_screen_answers.h reads the answers).
#pragma once

#include <string>
#include <vector>

#include "../ui/frontend/screen_fixture.h"
#include "input/e_controller.h"
#include "sdk_pad.h"
#include "simulator/world/gameflowflags.h"
#include "ui/framework/host/jotviewer.h"

namespace pdatest {

inline EControllerAction gActions[] = {{5, kButtonA}, {6, kButtonB}, {1, kButtonPadUp}, {2, kButtonPadDown}};

class PdaScreenTest : public frontendtest::ScreenTest {
protected:
    // `root` names the movie source the harness runs as the root movie.
    void Start(const std::vector<registrytest::Element>& strings, const char* screen,
               const std::string& root = "q7x_root")
    {
        RegistryFixture::SetUp();
        StartScreens(strings, screen, gActions, sizeof gActions / sizeof gActions[0], root);
        for (s32 port = 0; port < 2; ++port) {
            PADStatus status = {};
            status.err = PAD_ERR_NONE;
            SubPadSetStatus(port, status);
        }
        gControllerManager->Update();
        flow.Host()->filtersEnabled = 1;
        gGameFlowFlags.twoPlayer = 0;
    }
    void Stop()
    {
        gGameFlowFlags.twoPlayer = 0;
        StopScreens();
    }
    s32 Depth(s32 player) const { return flow.Host()->filterDepth[player]; }
    std::string TopLayer(s32 player) const
    {
        const s32 depth = flow.Host()->filterDepth[player];
        return depth > 0 ? flow.Host()->filterStacks[player][depth - 1].name : "";
    }
};

} // namespace pdatest
