// A double of the players' selection markers for the simulation's tests: a player's marker exists while
// `present[player]` is set and stands on the character in `standsOn[player]`. `Install` puts its answers
// into the simulation's marker hooks, `Reset` clears both and takes the hooks out again.
#pragma once

#include "simulator/world/markerhooks.h"

struct MarkerHooksDouble {
    static inline bool        present[2] = {false, false};
    static inline const PersonKin* standsOn[2] = {nullptr, nullptr};

    // Stands for the marker: the address of the player's slot, never dereferenced as a marker.
    static Beacon* Marker(s32 player) { return reinterpret_cast<Beacon*>(&standsOn[player]); }

    static void Install()
    {
        const MarkerHooks hooks = {
            [](s32 player) -> Beacon* { return present[player] ? Marker(player) : nullptr; },
            [](const Beacon* marker, const PersonKin* kin) {
                for (s32 player = 0; player < 2; ++player)
                    if (marker == Marker(player))
                        return standsOn[player] == kin;
                return false;
            }};
        SetMarkerHooks(&hooks);
    }
    static void Reset()
    {
        present[0] = present[1] = false;
        standsOn[0] = standsOn[1] = nullptr;
        SetMarkerHooks(nullptr);
    }
};
