// The world's calls to the game registry: to the hooks the registry installed, else nothing (see
// registryselection.h).
#include "simulator/world/registryselection.h"

namespace RegistrySelection {

namespace {
RegistrySelectionHooks sSelectionHooks = {};
RegistryObjectHooks sObjectHooks = {};
}

// Replaces the whole set: a hook left null in the new one is switched off, even if the earlier set
// had it. The object hooks are kept separately and are not touched.
void SetHooks(const RegistrySelectionHooks& hooks) { sSelectionHooks = hooks; }
void SetObjectHooks(const RegistryObjectHooks& hooks) { sObjectHooks = hooks; }

void AttachObjectToLot(WorldObjectImpl* object)
{
    if (sSelectionHooks.attachObjectToLot)
        sSelectionHooks.attachObjectToLot(object);
}

WorldObjectImpl* GetPlayerSelection(s32 player)
{
    // Null can mean either no hook or no selection, and callers cannot tell them apart. The object
    // module's Tick, for one, then asks for the next person, which also does nothing if its hook
    // is missing.
    return sSelectionHooks.getPlayerSelection ? sSelectionHooks.getPlayerSelection(player) : nullptr;
}

void SetPlayerSelection(s32 player, WorldObjectImpl* object)
{
    if (sSelectionHooks.setPlayerSelection)
        sSelectionHooks.setPlayerSelection(player, object);
}

void SelectNextPerson(s32 player)
{
    if (sSelectionHooks.selectNextPerson)
        sSelectionHooks.selectNextPerson(player);
}

void SelectPreviousPerson(s32 player)
{
    if (sSelectionHooks.selectPreviousPerson)
        sSelectionHooks.selectPreviousPerson(player);
}

void ForgetObject(WorldObjectImpl* object)
{
    if (sObjectHooks.forgetObject)
        sObjectHooks.forgetObject(object);
}

void ReleaseObjectEntries(WorldObjectImpl* object)
{
    if (sObjectHooks.releaseObjectEntries)
        sObjectHooks.releaseObjectEntries(object);
}

} // namespace RegistrySelection
