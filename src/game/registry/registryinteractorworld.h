// The game as the interactor manager sees it: the two-player flag of the game flow, the players' live-tool
// preference, the lot's object models (those of the lot level's object manager that are drawn model
// instances) and the cursor tools it makes, which are the stand-in tools of each kind until the tools
// themselves are built.
//
// A registry installs one at construction and takes it away when destroyed. Application thread only.
#pragma once

#include <vector>

#include "interactors/interactormanager.h"

class EInstance;
class GameRegistry;

class RegistryInteractorWorld : public InteractorManagerWorld {
public:
    explicit RegistryInteractorWorld(GameRegistry* registry) : mRegistry(registry) {}

    bool TwoPlayerGame() const override;
    // The preference bytes are not kept yet: every player starts with direct control.
    u8   LiveToolPreference(s32 player) const override;
    bool LotModels(std::vector<IKinInstance*>* out) const override;
    Interactor* MakeInteractor(s32 kind) override;

private:
    GameRegistry* mRegistry;
    mutable std::vector<EInstance*> mInstances;   // the lot's instances of the last look-up, storage reused
};
