// Stand-in for the in-game HUD and the interactors, as far as neighbours' wants and fears use them: a
// player's wants panel, the notice queue of the 2D HUD, whether the wants display is suppressed, and each
// player's selection marker.
//
// The 2D HUD is reached through `gH2DTarget`, null while no HUD exists; callers test it first. Until the HUD
// comes, this one records every want-slot update and every queued message so that tests see them. A
// player's selection marker is whatever a test puts in `InteractorUtil::sMarkers`. Application thread only.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"

class Beacon;
class Neighbor;

// One want-slot update of a player's wants panel.
struct WantSlotUpdate {
    s32       player;      // 0 or 1
    s32       slot;        // 0..6
    u32       iconId;
    u32       fixedId;     // always 0x9F93FF74
    s32       kind;        // 1 fulfilled, 2 refilled, 3 all slots new
    Neighbor* neighbor;
};

// A notice message: its text, icon and the shader chosen by its display kind, shown at width x height.
struct HudMessage {
    std::u16string text;
    u32            iconId;
    u32            shaderId;
    s32            width;
    s32            height;
};

class H2DTarget {
public:
    void SetWantSlot(s32 player, s32 slot, u32 iconId, u32 fixedId, s32 kind, Neighbor* neighbor);
    void QueueMessage(const HudMessage& message);

    // Stand-in only: what the HUD was told, in order.
    std::vector<WantSlotUpdate> wantSlots;
    std::vector<HudMessage>     messages;
};

extern H2DTarget* gH2DTarget;
extern u32        gWantsDisplaySuppressed;   // nonzero: no want/fear notices

namespace InteractorUtil {
Beacon* GetPlayerMarker(s32 player);          // null for a player without one and outside 0..1
extern Beacon* sMarkers[2];                   // stand-in only
} // namespace InteractorUtil
