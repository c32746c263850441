// The character cursor over an object module of real persons: the real interactor manager set up for two
// players with the live tools, player 0's character cursor active, and the game the cursor reads being the
// case's `World` (a recording double that may pass questions on to the game's own answers).
#pragma once

#include "../simulator/world/objectmodule_fixture.h"
#include "livetools_fixture.h"

namespace livetools_test {

template <class World>
class ModuleCursorTest : public objmtest::ObjectModuleTest {
protected:
    void SetUp() override
    {
        ObjectModuleTest::SetUp();
        StartLiveTools(world, tools);
        ASSERT_TRUE(manager->RequestInteractor(0, kInteractorCursor));
        manager->Update(0.0f);
        cursor = dynamic_cast<KinInteractor*>(manager->GetInteractor(0, kInteractorCursor));
        ASSERT_NE(cursor, nullptr);
    }
    void TearDown() override
    {
        StopLiveTools();
        ObjectModuleTest::TearDown();
    }

    World world;
    ToolWorld tools;
    InteractorManager* manager = InteractorManager::Instance();
    KinInteractor* cursor = nullptr;
};

} // namespace livetools_test
