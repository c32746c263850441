// Stand-in for the in-game 2D HUD as the item unlock registry, the game registry and neighbours' wants and
// fears use it: one notice of a newly unlocked item, the refresh of a player's motive panel when the player's
// selection changes, a player's wants panel and queued notice messages.
//
// The HUD is reached through `gH2DTarget`, null while no HUD exists. The real host queues a notice unless one
// is already pending; until it comes, this one keeps the pending notice the same way and records every
// request it is given (kind, value), each motive refresh (player and person), every want-slot update and
// every queued message. Application thread only.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"

class WorldObjectImpl;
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
    struct Notice {
        s32 kind;
        s32 value;
    };
    struct Refresh {
        s32              player;
        WorldObjectImpl* person;
    };

    void    RequestNotice(s32 kind, s32 value);                // queued unless a notice is pending
    void    RefreshMotives(s32 player, WorldObjectImpl* person);
    void    SetWantSlot(s32 player, s32 slot, u32 iconId, u32 fixedId, s32 kind, Neighbor* neighbor);
    void    QueueMessage(const HudMessage& message);

    // Stand-in only.
    std::vector<Notice>  requests;    // every request, in order
    bool    pending = false;          // a queued notice the HUD has not shown yet
    Notice  queued = {0, 0};
    std::vector<Refresh> refreshes;   // every motive refresh, in order
    std::vector<WantSlotUpdate> wantSlots;   // every want-slot update, in order
    std::vector<HudMessage>     messages;    // every queued message, in order
};

extern H2DTarget* gH2DTarget;
