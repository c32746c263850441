// What the cooking screen's flow tests share: the flow-test harness started with pads and the sample disc's
// cooking movies (tools/sample_disc/movies/q7x_ing.txt, and the recipe book's q7x_rcp.txt when asked for), the UI
// database and screen manager, the kitchen's cooking tables (cooking_fixture::Kitchen) as the tables' quick
// data, the household (family 1, current) and 1000 in the funds. A fixture starts it in its SetUp and stops it in
// its TearDown, after destroying its screens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cooking_fixture.h"
#include "flow/gameflow.h"
#include "input/e_controller.h"
#include "simulator/primitives/dialog.h"
#include "ui/base/uidb.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui_flow_harness.h"

namespace cooking_flow {

inline EControllerAction gActions[] = {{8, kButtonA},      {7, kButtonB},        {5, kButtonX},
                                       {6, kButtonY},      {1, kButtonPadUp},    {2, kButtonPadDown},
                                       {3, kButtonPadLeft}, {4, kButtonPadRight}};

class WorldGlobalsHere : public WorldGlobals {};

class World {
public:
    // False (and why) when the harness or a movie does not start.
    bool Start(bool withBook, std::string* problem)
    {
        if (!uiflow::StartWithPads(flow, gActions, sizeof gActions / sizeof gActions[0], problem))
            return false;
        flow.UseDouble("");
        if (!flow.AddMovie("q7x_ing", problem, "ING") || (withBook && !flow.AddMovie("q7x_rcp", problem, "RCP")))
            return false;
        uiflow::AllowDirections();
        UIDB::Create();
        screens = std::make_unique<UIScreenManager>();

        kitchen = new ERQuickData();
        streamtest::ByteStream stream(cooking_fixture::Kitchen().Resource());
        kitchen->Read(&stream, 0);
        sKitchen = kitchen;
        IngredientDataTables::SetQuickDataSource([]() -> ERQuickData* { return sKitchen; });
        IngredientDataTables::Destroy();
        neighborhood.CreateProgressFamily(1);
        gNeighborhood = &neighborhood;
        gGameFlowFlags.currentFamily = 1;
        globals.StoreFunds(1000);
        gWorldGlobals = &globals;
        gModalScreenResult = kModalScreenIdle;
        return true;
    }
    void Stop()
    {
        gWorldGlobals = nullptr;
        gNeighborhood = nullptr;
        gGameFlowFlags = GameFlowFlags{};
        gModalScreenResult = kModalScreenIdle;
        INGTarget::SetLevelLimit(0);
        IngredientDataTables::Destroy();
        IngredientDataTables::SetQuickDataSource(nullptr);
        if (kitchen)
            kitchen->Destroy();
        kitchen = nullptr;
        sKitchen = nullptr;
        screens.reset();
        UIDB::Destroy();
        uiflow::StopWithPads(flow);
    }

    uiflow::Harness                  flow;
    std::unique_ptr<UIScreenManager> screens;
    Neighborhood                     neighborhood;
    WorldGlobalsHere                 globals;
    ERQuickData*                     kitchen = nullptr;

private:
    static inline ERQuickData* sKitchen = nullptr;
};

} // namespace cooking_flow
