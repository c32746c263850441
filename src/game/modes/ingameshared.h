// What the in-game mode's sources share of the game registry and the game flow's words: the registry, a
// player's camera director and the loaded lot level (none without the registry), the player whose controls
// and camera are active, whether two play and how many, and the house the flow's request word names. Only
// the modes' own sources include it. Application thread only.
#pragma once

#include "registry/gameregistry.h"
#include "simulator/world/players.h"
#include "simulator/world/gameflowflags.h"

class LotCamera;

inline GameRegistry* Registry() { return gGameRegistry; }

inline bool TwoPlayers() { return gGameFlowFlags.twoPlayer != 0; }

inline s32 PlayerCount() { return TwoPlayers() ? 2 : 1; }

inline CameraDirector* Director(s32 player) { return Registry() ? Registry()->GetCameraDirector(player) : nullptr; }

inline LotLevel* CurrentLotLevel() { return Registry() ? Registry()->GetLotLevel() : nullptr; }

inline void MakeActive(s32 player, LotCamera* camera)
{
    if (!Registry())
        return;
    Registry()->SetActivePlayerControl(Director(player));
    Registry()->SetCurrentCamera(camera);
}

inline s32 HouseNumber() { return s32(gGameFlowFlags.eventRequest[GameFlowFlags::kHouseNumber]); }
