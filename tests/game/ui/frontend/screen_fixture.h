// The fixture of the front end's screen tests: the registry over a disc holding the string tables given (read
// afresh for each case), the flow-test harness with the movie double answering the screen, the UI variables
// and the screen manager; helpers that write and read the movie's names as its scripts do, fetch localizable
// texts and take the flow requests of a frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../../registry/registry_fixture.h"
#include "data/e_quickdata.h"
#include "ui/base/uidb.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uihandlerlist.h"
#include "ui/framework/targets/uilists.h"
#include "ui_flow_harness.h"

namespace frontendtest {

class ScreenTest : public registrytest::RegistryFixture {
protected:
    // The registry with the string tables, the harness with the double of `screen` ("PAZ", ...) and the pads'
    // actions, the UI variables and the screen manager; `root` names the movie source run as the root movie.
    void StartScreens(const std::vector<registrytest::Element>& strings, const char* screen,
                      EControllerAction* actions, u32 count, const std::string& root = "q7x_root")
    {
        gQuickDataSet.Shutdown();   // texts an earlier case left resident are read afresh
        gGameRegistry = &WithUIText(strings);
        std::string problem;
        ASSERT_TRUE(uiflow::StartWithPads(flow, actions, count, &problem, root)) << problem;
        flow.UseDouble(screen);
        UIDB::Create();
        screens = std::make_unique<UIScreenManager>();
    }
    // Undoes `StartScreens`; the screen under test is gone before.
    void StopScreens()
    {
        screens.reset();
        UIDB::Destroy();
        uiflow::StopWithPads(flow);
        RegistryFixture::TearDown();
        gQuickDataSet.Shutdown();   // and the next case's
    }

    // A write of the movie, as its scripts write the root's members.
    void Write(const char* name, const char* value = "0") { flow.Host()->OnSetMember(name, value); }
    std::string Read(const char* name)
    {
        char* answer = flow.Root()->GetVariable(name);
        std::string text = answer ? answer : "<null>";
        JotViewer::Free(answer);
        return text;
    }
    std::u16string Text(const char* name)
    {
        char16_t* answer = UIGetLocalizableHandlers()->DispatchLocalizable(name, name);
        std::u16string text = answer ? std::u16string(answer) : u"<null>";
        JotViewer::Free(answer);
        return text;
    }
    // The flow requests after one more frame.
    std::vector<s32> Flows()
    {
        flow.Frames(1);
        std::vector<s32> codes;
        for (const uiflow::FlowRequest& r : flow.TakeFlowRequests())
            codes.push_back(r.code);
        return codes;
    }

    uiflow::Harness                  flow;
    std::unique_ptr<UIScreenManager> screens;
};

} // namespace frontendtest
