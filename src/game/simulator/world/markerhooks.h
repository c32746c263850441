// What the simulation reads of the players' selection markers: a player's marker as the given person may
// drive it (the free-will choice and the neighbours' want notices ask whether a person carries it).
//
// The markers belong to the lot presentation, above the simulation: the marker code installs its accessor
// here at start-up (`SetMarkerHooks`). Until it has, or after `SetMarkerHooks` with null hooks, no player
// has a marker. Application thread only.
#pragma once

#include "base/e_types.h"

class Beacon;

struct MarkerHooks {
    // The player's marker when `owner` (a person's object id as a word) owns it; null otherwise.
    Beacon* (*getPlayerMarker)(u32 owner, s32 player);
};

void SetMarkerHooks(const MarkerHooks* hooks);   // copied; null: no markers

namespace InteractorUtil {
// The player's marker when the person of object id `owner` owns it; null for another owner, a player without
// one and outside 0..1.
Beacon* GetPlayerMarker(u32 owner, s32 player);
} // namespace InteractorUtil
