// The game registry's calls that the object module makes: registering an object's model with the lot, and
// each player's selected object.
//
// The registry sits above the world: it registers its own operations here at its Init (`SetHooks`), and
// every call goes to them. Until it has (the object module's own tests), a stand-in answers: the selection
// of players 0 and 1 is kept here, and `SelectNextPerson` picks the person after the current selection in
// the object module's persons list (wrapping round, the current one last) that is available to the player,
// or keeps the selection when there is none (`SelectPreviousPerson` the same way backwards); every object attached to the lot is recorded. Application
// thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "base/e_ring.h"

class WorldObjectImpl;

// The registry's operations; a null hook leaves that call to the stand-in.
struct RegistrySelectionHooks {
    void             (*attachObjectToLot)(WorldObjectImpl* object);
    WorldObjectImpl* (*getPlayerSelection)(s32 player);
    void             (*setPlayerSelection)(s32 player, WorldObjectImpl* object);
    void             (*selectNextPerson)(s32 player);
    void             (*selectPreviousPerson)(s32 player);
};

namespace RegistrySelection {
void             SetHooks(const RegistrySelectionHooks& hooks);
void             AttachObjectToLot(WorldObjectImpl* object);
WorldObjectImpl* GetPlayerSelection(s32 player);                  // null outside 0..1
void             SetPlayerSelection(s32 player, WorldObjectImpl* object);
void             SelectNextPerson(s32 player);
void             SelectPreviousPerson(s32 player);

// The registry's side of an object that goes: forgetting its presentation (selections, lot model) and
// releasing its balloon display entries. The registry installs `SetObjectHooks`; until it has, the stand-in
// records the objects. (The free-placement flag reaches the placement tests through `PlacementHooks`,
// simulator/objects/placement.h.)
struct RegistryObjectHooks {
    void (*forgetObject)(WorldObjectImpl* object);
    void (*releaseObjectEntries)(WorldObjectImpl* object);
};
void             SetObjectHooks(const RegistryObjectHooks& hooks);
void             ForgetObject(WorldObjectImpl* object);
void             ReleaseObjectEntries(WorldObjectImpl* object);

// Stand-in only.
extern ERing<WorldObjectImpl*> sAttached;
extern ERing<WorldObjectImpl*> sForgotten;
extern ERing<WorldObjectImpl*> sReleased;
extern u32 sSelectNextCalls;
void             Reset();                        // the stand-in's records; the hooks stay
} // namespace RegistrySelection
