// The registry's world of the interactor manager: installed while the registry lives, it answers the game
// flow's two-player flag and the registry's preference bytes, keeps the bytes the live tools write, makes the
// tools through the maker the game installs (none without one), and has no model list without a lot.
#include <gtest/gtest.h>

#include <vector>

#include "interactors/interactormanager.h"
#include "registry/gameregistry.h"
#include "registry/registryinteractorworld.h"
#include "recording_tool.h"
#include "simulator/world/gameflowflags.h"

namespace registryinteractorworld_test {

TEST(RegistryInteractorWorld, TheRegistryAnswersTheManagersQuestionsWhileItLives)
{
    const GameFlowFlags saved = gGameFlowFlags;
    {
        GameRegistry registry;
        auto* world = dynamic_cast<RegistryInteractorWorld*>(&InteractorManagerWorld::Get());
        ASSERT_NE(world, nullptr) << "installed at construction";

        gGameFlowFlags.twoPlayer = 0;
        EXPECT_FALSE(world->TwoPlayerGame());
        gGameFlowFlags.twoPlayer = 1;
        EXPECT_TRUE(world->TwoPlayerGame());

        world->SetLiveToolPreference(1, 1);
        EXPECT_EQ(registry.GetLiveToolPreference(1), 1);
        EXPECT_EQ(world->LiveToolPreference(1), 1);
        EXPECT_EQ(world->LiveToolPreference(0), 0);
        registry.SetLiveToolPreference(0, 1);
        EXPECT_EQ(world->LiveToolPreference(0), 1);

        for (s32 kind = 0; kind < 8; ++kind)
            EXPECT_EQ(world->MakeInteractor(kind), nullptr) << "no maker installed: " << kind;
        RegistryInteractorWorld::SetToolMaker(&MakeRecordingTool);
        for (s32 kind = 0; kind < 8; ++kind) {
            Interactor* tool = world->MakeInteractor(kind);
            ASSERT_NE(AsRecordingTool(tool), nullptr) << kind;
            EXPECT_EQ(AsRecordingTool(tool)->GetKind(), kind);
            delete tool;
        }
        EXPECT_EQ(world->MakeInteractor(8), nullptr);
        RegistryInteractorWorld::SetToolMaker(nullptr);

        std::vector<IKinInstance*> models(3, nullptr);
        EXPECT_FALSE(world->LotModels(&models)) << "no lot level";
        EXPECT_TRUE(models.empty());
    }
    EXPECT_EQ(dynamic_cast<RegistryInteractorWorld*>(&InteractorManagerWorld::Get()), nullptr)
        << "taken away with the registry";
    gGameFlowFlags = saved;
}

}  // namespace registryinteractorworld_test
