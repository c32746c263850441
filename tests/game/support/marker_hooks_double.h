// A double of the players' selection markers for the simulation's tests: a player's marker exists while
// `present[player]` is set and is owned by the person whose object id is in `owner[player]`. `Install` puts
// its accessor into the simulation's marker hooks, `Reset` clears both and takes the hooks out again.
#pragma once

#include "simulator/world/markerhooks.h"

struct MarkerHooksDouble {
    static inline bool present[2] = {false, false};
    static inline u32  owner[2] = {0, 0};

    // Stands for the marker: the address of the player's slot, never dereferenced as a marker.
    static Beacon* Marker(s32 player) { return reinterpret_cast<Beacon*>(&owner[player]); }

    static void Install()
    {
        const MarkerHooks hooks = {[](u32 by, s32 player) -> Beacon* {
            return present[player] && owner[player] == by ? Marker(player) : nullptr;
        }};
        SetMarkerHooks(&hooks);
    }
    static void Reset()
    {
        present[0] = present[1] = false;
        owner[0] = owner[1] = 0;
        SetMarkerHooks(nullptr);
    }
};
