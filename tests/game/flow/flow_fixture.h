// The game-flow fixture: the console's four controllers over the substitute's pads (each port's pad can be
// connected, disconnected or given buttons, and a frame samples them), the game flow object as at program
// start, and a recording device whose drawn rectangles a test reads back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../engine/graphics/renderlist_reading.h"
#include "base/e_endian.h"
#include "flow/gameflow.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "heap_test_support.h"
#include "input/e_controllermanager.h"
#include "registry/gameregistry.h"
#include "resource/e_resourceset.h"
#include "sdk_dvd.h"
#include "sdk_pad.h"
#include "sdk_test.h"
#include "states/gamestatemachine.h"
#include "ui/base/uiframework.h"
#include "ui/framework/dispatch/uidispatchinstall.h"
#include "ui/framework/dispatch/uiroottarget.h"
#include "ui_flow_requests.h"

namespace flowtest {

// One rectangle a device drew: its corners and colour.
struct DrawnRect {
    f32 x0, y0, x1, y1;
    f32 colour[4];
};

// Records what `draw` draws into a list and reads its rectangles back.
template <typename Draw> std::vector<DrawnRect> RectsDrawnBy(Draw draw)
{
    ERenderDevice device;
    device.BeginList(1);
    draw(&device);
    device.EndList();
    std::vector<DrawnRect> rects;
    ERenderList* list = device.TakeList();
    if (!list)
        return rects;
    listread::ForEachCommand(list, [&](const u8* command) {
        if (command[0] != ERenderCmd::kDrawRect)
            return;
        DrawnRect r{};
        r.x0 = EBE::ReadF32(command + 8);
        r.y0 = EBE::ReadF32(command + 12);
        r.x1 = EBE::ReadF32(command + 16);
        r.y1 = EBE::ReadF32(command + 20);
        for (int i = 0; i < 4; ++i)
            r.colour[i] = EBE::ReadF32(command + 40 + 4 * i);
        rects.push_back(r);
    });
    gRenderer->DeleteList(list);
    return rects;
}

// A set's table storage comes from the test's heap, which goes with the test: a test that entered resources
// into a global set empties its table storage at its end (`ForgetTable`).
inline void ForgetTable(EResourceSet& set) { set.GetTable().Clear(); }

// Takes a resource the test entered out of its set and destroys it (a set the test environment never
// initialised gives nothing back on release); null, or a resource no longer in the set, is left alone.
inline void Evict(EResourceSet& set, EResource* ours)
{
    if (ours && set.GetTable().Find(ours->GetId()) == ours) {
        set.RemoveFromTable(ours);
        delete ours;
    }
}

// As Evict, by id: for a resource that a started set may already have destroyed on its last release.
inline void EvictId(EResourceSet& set, u32 id)
{
    if (EResource* ours = set.GetTable().Find(id)) {
        set.RemoveFromTable(ours);
        delete ours;
    }
}

// The main menu's screen as the flow tests see it: it counts the screens alive and keeps the load dialog's
// outcomes it was told (the real screen is the front end's, tested there).
class RecordedMainMenu : public FlowMainMenu {
public:
    RecordedMainMenu() { ++sLive; }
    ~RecordedMainMenu() override { --sLive; }
    void ResetMenuState(bool reset) override { outcomes.push_back(reset ? 1 : 0); }
    s32  GetMainMenuChoice() const override { return 0; }
    static std::unique_ptr<FlowMainMenu> Make() { return std::make_unique<RecordedMainMenu>(); }

    std::vector<s32> outcomes;
    static inline s32 sLive = 0;
};

class FlowTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        ASSERT_NE(gControllerManager, nullptr);
        ASSERT_EQ(gControllerManager->Init(), 1u);
        EPlayerPorts::Assign(0, 0);
        EPlayerPorts::Assign(1, 1);
        for (s32 port = 0; port < kControllerPorts; ++port)
            Connect(port);
        Sample();
        SubDvdSetDriveStatus(DVD_STATE_END);
        GameFlow::Get().Reset();
        GameFlow::SetMainMenuMaker(&RecordedMainMenu::Make);
        gStateDrawTopmostFlag = true;
        // Flow requests take the game's road, the root dispatcher, and are traced on their way.
        UIInstallDispatch();
        mRoot = std::make_unique<UIRootTarget>();
        uiflowtest::TraceFlowRequests();
    }
    void TearDown() override
    {
        EPlayerPorts::Release(0);
        EPlayerPorts::Release(1);
        GameFlow::Get().Reset();
        GameFlow::SetMainMenuMaker(nullptr);
        gTheGameRegistry.ReleasePlayerLotViews();   // the players' set-up made them
        gTheGameRegistry.GetOptions().display_text_boundaries = 0;
        SubDvdSetDriveStatus(DVD_STATE_END);
        GameRegistry::RemoveTextTokens();
        uiflowtest::StopTracingFlowRequests();
        mRoot.reset();
        UIFrameworkHooks() = UIFramework{};
    }

    // A pad that answers with the buttons given (none: connected and idle).
    static void Connect(s32 port, u16 buttons = 0)
    {
        PADStatus status = {};
        status.button = buttons;
        status.err = PAD_ERR_NONE;
        SubPadSetStatus(port, status);
    }
    static void Disconnect(s32 port) { SubPadDisconnect(port); }
    // The controllers read the pads, as once a frame.
    static void Sample() { gControllerManager->Update(); }

    std::unique_ptr<UIRootTarget> mRoot;
};

} // namespace flowtest
