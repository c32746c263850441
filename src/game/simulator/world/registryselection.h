// What the world asks of the game registry about the players' selections and the objects' presentations:
// registering an object's model with the lot, each player's selected object, moving a player's selection to
// the next or previous person, and the registry's side of an object that goes (forgetting its presentation:
// selections and lot model; releasing its balloon display entries).
//
// The registry sits above the world: it installs its operations here at its Init (`SetHooks`,
// `SetObjectHooks`), and every call goes to them. A call whose hook is not installed does nothing: no player
// has a selection (`GetPlayerSelection` answers null) and no object has a presentation to attach, forget or
// release. (The free-placement flag reaches the placement code through `PlacementHooks`,
// simulator/objects/placement.h.) Application thread only.
#pragma once

#include "base/e_types.h"

class WorldObjectImpl;

// The registry's selection operations; a null hook makes that call do nothing.
struct RegistrySelectionHooks {
    void             (*attachObjectToLot)(WorldObjectImpl* object);
    WorldObjectImpl* (*getPlayerSelection)(s32 player);
    void             (*setPlayerSelection)(s32 player, WorldObjectImpl* object);
    void             (*selectNextPerson)(s32 player);
    void             (*selectPreviousPerson)(s32 player);
};

namespace RegistrySelection {
void             SetHooks(const RegistrySelectionHooks& hooks);   // copied; all null: no registry
void             AttachObjectToLot(WorldObjectImpl* object);
WorldObjectImpl* GetPlayerSelection(s32 player);                  // null without the hook
void             SetPlayerSelection(s32 player, WorldObjectImpl* object);
void             SelectNextPerson(s32 player);
void             SelectPreviousPerson(s32 player);

// The registry's side of an object that goes; a null hook makes that call do nothing.
struct RegistryObjectHooks {
    void (*forgetObject)(WorldObjectImpl* object);
    void (*releaseObjectEntries)(WorldObjectImpl* object);
};
void             SetObjectHooks(const RegistryObjectHooks& hooks);   // copied
void             ForgetObject(WorldObjectImpl* object);
void             ReleaseObjectEntries(WorldObjectImpl* object);
} // namespace RegistrySelection
