// The game registry's calls of the object module: to the registry's hooks, else the stand-in (see
// stubs/objm_registry_stub.h).
#include "simulator/people/person.h"
#include "stubs/objm_registry_stub.h"

#include "simulator/world/objectmodule.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"

namespace RegistrySelection {

ERing<WorldObjectImpl*> sAttached;
u32 sSelectNextCalls = 0;
ERing<WorldObjectImpl*> sForgotten;
ERing<WorldObjectImpl*> sReleased;

namespace {
// Used only by calls whose own hook is null. The get and set hooks need installing as a pair: with
// just one of them, reads and writes would go to different stores.
WorldObjectImpl* sSelection[2] = {nullptr, nullptr};
RegistrySelectionHooks sSelectionHooks = {};
RegistryObjectHooks sObjectHooks = {};
}

void SetObjectHooks(const RegistryObjectHooks& hooks) { sObjectHooks = hooks; }

void ForgetObject(WorldObjectImpl* object)
{
    if (sObjectHooks.forgetObject)
        return sObjectHooks.forgetObject(object);
    sForgotten.push_back(object);
}

void ReleaseObjectEntries(WorldObjectImpl* object)
{
    if (sObjectHooks.releaseObjectEntries)
        return sObjectHooks.releaseObjectEntries(object);
    sReleased.push_back(object);
}

void SetHooks(const RegistrySelectionHooks& hooks) { sSelectionHooks = hooks; }

void AttachObjectToLot(WorldObjectImpl* object)
{
    if (sSelectionHooks.attachObjectToLot)
        return sSelectionHooks.attachObjectToLot(object);
    sAttached.push_back(object);
}

WorldObjectImpl* GetPlayerSelection(s32 player)
{
    if (sSelectionHooks.getPlayerSelection)
        return sSelectionHooks.getPlayerSelection(player);
    return player == 0 || player == 1 ? sSelection[player] : nullptr;
}

void SetPlayerSelection(s32 player, WorldObjectImpl* object)
{
    if (sSelectionHooks.setPlayerSelection)
        return sSelectionHooks.setPlayerSelection(player, object);
    // Any other player number is dropped silently, which also keeps the index inside the two-entry
    // array.
    if (player == 0 || player == 1)
        sSelection[player] = object;
}

namespace {

// The stand-in's step through the persons list, one way or the other.
void StepSelection(s32 player, s32 direction)
{
    if ((player != 0 && player != 1) || gObjectModule == nullptr)
        return;
    const s32 count = gObjectModule->PersonCount();
    // Stays -1 when nothing is selected or the selected object is no longer in the persons list.
    s32 current = -1;
    for (s32 i = 0; i < count; ++i)
        if (gObjectModule->GetPerson(i) == sSelection[player])
            current = i;
    // With no current person, a backward step starts one past the end so that the last person is
    // tried first; forwards, -1 already leads to index 0.
    if (current < 0 && direction < 0)
        current = count;
    // Running up to count itself tries the current person last, after everyone else. If nobody
    // passes, the selection is left as it was. An empty list skips the loop, so the modulo never
    // divides by zero.
    for (s32 step = 1; step <= count; ++step) {
        // The second modulo repairs a negative remainder: with 3 persons, current 0 and direction
        // -1, step 1 gives -1, then 2, the last person.
        WorldObjectImpl* candidate = gObjectModule->GetPerson(((current + direction * step) % count + count) % count);
        // Stand-in availability: not while field 34 is set or off the lot, else the person's answer.
        Person* person = PersonFacetOf(candidate);
        // The null test must stay first, because the person is dereferenced at the end of the
        // condition.
        if (person && candidate->GetObjectData(34) == 0 && candidate->IsOnLot() && person->IsControllable(player)) {
            sSelection[player] = candidate;
            return;
        }
    }
}

} // namespace

void SelectNextPerson(s32 player)
{
    // Counted before the hook is looked at, so the count covers hooked calls too. Backward steps
    // are not counted.
    ++sSelectNextCalls;
    if (sSelectionHooks.selectNextPerson)
        return sSelectionHooks.selectNextPerson(player);
    StepSelection(player, 1);
}

void SelectPreviousPerson(s32 player)
{
    if (sSelectionHooks.selectPreviousPerson)
        return sSelectionHooks.selectPreviousPerson(player);
    StepSelection(player, -1);
}

void Reset()
{
    sAttached.clear();
    sForgotten.clear();
    sReleased.clear();
    sSelectNextCalls = 0;
    sSelection[0] = sSelection[1] = nullptr;
}

} // namespace RegistrySelection
