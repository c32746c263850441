// The per-player marker accessor: which person's character may drive each player's selection marker.
//
// Each of the two markers (marker/beacon.h) records its owner: the object id of the person whose character
// positions and scales it. A player's selection change claims the player's marker for the new selection;
// a character asks for the marker with its own person's id and gets it only while it is the owner, so a
// person who is no player's selection (or the other player's) never drives a marker. Both calls make the
// player's marker when it is missing, except player 2's in a one-player game. The simulation asks through
// the hooks `InstallPlayerMarkerHooks` puts into simulator/world/markerhooks.h. Application thread only.
#pragma once

#include "base/e_types.h"

class Beacon;

// The player's marker when `owner` owns it; null for another owner, a player above 1 or without a marker.
Beacon* GetPlayerMarker(u32 owner, s32 player);
// Makes `owner` the owner of the player's marker (made when missing); the marker, or null when there is none.
Beacon* ClaimPlayerMarker(s32 player, u32 owner);
// Answers the simulation's questions (simulator/world/markerhooks.h) with GetPlayerMarker.
void    InstallPlayerMarkerHooks();
