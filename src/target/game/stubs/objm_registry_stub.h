// Stand-in for the game registry's calls that the object module makes: registering an object's model with
// the lot, and each player's selected object.
//
// The real registry sits above the world; until then the selection of players 0 and 1 is kept here, and
// `SelectNextPerson` picks the person after the current selection in the object module's persons list
// (wrapping round, the current one last) that is available to the player, or keeps the selection when there
// is none. Every object attached to the lot is recorded. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class WorldObjectImpl;

namespace GameRegistry {
void             AttachObjectToLot(WorldObjectImpl* object);
WorldObjectImpl* GetPlayerSelection(s32 player);                  // null outside 0..1
void             SetPlayerSelection(s32 player, WorldObjectImpl* object);
void             SelectNextPerson(s32 player);

// Stand-in only.
extern std::vector<WorldObjectImpl*> sAttached;
extern u32 sSelectNextCalls;
void             Reset();
} // namespace GameRegistry
