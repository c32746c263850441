// The game flow's part of create-a-character: the household-creation record and the operations the screen
// reaches through the shell hooks (see flow/gameflow.h).
#include "flow/gameflow.h"

#include "modes/uiswitches.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "text/e_log.h"

bool GameFlow::CreateHousehold(GameFlow& flow)
{
    s32 used = 0;
    for (const HouseholdCreationRecord::Slot& slot : flow.mHousehold.slots)
        used += slot.used != 0 ? 1 : 0;
    if (used == 0)
        return true;
    // The people themselves are made from the record by the neighbourhood's household creation, which is
    // not built yet: the flow counts the household and logs it.
    ++flow.householdsCreated;
    ELog("game flow: household of %d created from the create-a-character record\n", used);
    return true;
}

void GameFlow::UpdateExistingPerson(GameFlow& flow, u32 personId, u32 playerHousehold, s32 slot, s32 playerIndex)
{
    ++flow.personUpdates;
    ELog("game flow: person %u updated from slot %d (player %d, player household %u)\n", personId, slot,
         playerIndex, playerHousehold);
}

void GameFlow::InstallCakScreen()
{
    CakShellHooks hooks;
    hooks.record = [] { return &Get().GetHouseholdRecord(); };
    hooks.createHousehold = [] { return CreateHousehold(Get()); };
    hooks.updateExistingPerson = [](u32 personId, u32 playerHousehold, s32 slot, s32 playerIndex) {
        UpdateExistingPerson(Get(), personId, playerHousehold, slot, playerIndex);
    };
    hooks.setCakMode = [](s32 mode) { Get().cakMode = mode; };
    hooks.setLotNumber = [](s32 lot) { Get().SetStartLotNumber(lot); };
    hooks.hideUILayer = [](bool clearHousePreview) {
        if (clearHousePreview)
            Get().housePreview = -1;
        gUIRenderSwitch = false;
    };
    hooks.setPendingMusicModes = &SetPendingMusicModes;
    hooks.saveNeighborhood = [] {
        return gNeighborhood && gNghResFile && gNeighborhood->Save(*gNghResFile, kNeighborhoodSaveVersion) >= 0;
    };
    hooks.unlockFlags = [] {
        Family* player = gNeighborhood ? gNeighborhood->GetFamilyByNumber(Neighborhood::kHouseholdFamily) : nullptr;
        return player ? player->GetUnlockFlags() : nullptr;
    };
    CakShell::Install(hooks);
}
