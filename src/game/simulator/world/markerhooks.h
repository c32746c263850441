// What the simulation reads of the players' selection markers: whether a player has one, and whether it
// stands on a given person's drawn character (the free-will choice and the neighbours' want notices ask).
//
// The markers belong to the lot presentation, above the simulation: the marker code installs its answers
// here at start-up (`SetMarkerHooks`). Until it has, or after `SetMarkerHooks` with null hooks, no player
// has a marker. Application thread only.
#pragma once

#include "base/e_types.h"

class Beacon;
class PersonKin;

struct MarkerHooks {
    Beacon* (*getPlayerMarker)(s32 player);                     // null: that player has none
    bool    (*isOnCharacter)(const Beacon* marker, const PersonKin* kin);
};

void SetMarkerHooks(const MarkerHooks* hooks);   // copied; null: no markers

namespace InteractorUtil {
Beacon* GetPlayerMarker(s32 player);             // null for a player without one and outside 0..1
} // namespace InteractorUtil

// Whether the marker stands on the character: false for a null marker or character.
bool MarkerIsOn(const Beacon* marker, const PersonKin* kin);
