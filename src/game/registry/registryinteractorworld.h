// The game as the interactor manager sees it: the two-player flag of the game flow, the players' live-tool
// preference bytes of the registry, the lot's object models (those of the lot level's object manager that are drawn model
// instances) and the cursor tools it makes, through the maker the game installs (the live, object and build
// tools of the eight kinds).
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
    // The registry's live-tool preference bytes (players 0 and 1; others read 0 and are not written).
    u8   LiveToolPreference(s32 player) const override;
    void SetLiveToolPreference(s32 player, u8 value) override;
    bool LotModels(std::vector<IKinInstance*>* out) const override;
    Interactor* MakeInteractor(s32 kind) override;

    // The maker of the tools (null for a kind it does not make); none installed: no tools, and the manager's
    // requests for them are dropped.
    typedef Interactor* (*ToolMaker)(s32 kind);
    static void SetToolMaker(ToolMaker maker) { sToolMaker = maker; }

private:
    GameRegistry* mRegistry;
    mutable std::vector<EInstance*> mInstances;   // the lot's instances of the last look-up, storage reused
    static ToolMaker sToolMaker;
};
