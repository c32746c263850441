// Stand-in for the interactors, the per-player cursor tools, as far as the interaction tests and the game
// registry use them: a player directs a person while the player has an active interactor of kind 0; an
// interactor has a fine cursor position (x, y, in tiles) and a target object. Beside them, each player's control
// object (`PlayerControl`): the mode it runs in and the object it targets.
//
// The real manager is made on first use and owns the tools; until it comes, the manager holds each player's
// active interactor as a plain pointer that the test sets (null: none), and so do the control objects.
// Application thread only.
#pragma once

#include "base/e_types.h"

class WorldObjectImpl;

class Interactor {
public:
    explicit Interactor(s32 kind) : kind(kind) {}
    s32     GetKind() const { return kind; }
    const f32* GetCursor() const { return cursor; }            // x, then y
    WorldObjectImpl* GetTarget() const { return target; }

    s32     kind;
    f32     cursor[2] = {0.0f, 0.0f};
    WorldObjectImpl* target = nullptr;
};

// A player's control object: the mode it runs in (1: working on a target) and its target, or null.
class PlayerControl {
public:
    static constexpr s32 kModeTargeting = 1;

    static PlayerControl* ForPlayer(s32 player);   // null when the player has none and outside 0..1
    s32     GetMode() const { return mode; }
    WorldObjectImpl* GetTarget() const { return target; }

    // Stand-in only: each player's control object (not owned), its mode and target.
    static PlayerControl* sControls[2];
    s32     mode = 0;
    WorldObjectImpl* target = nullptr;
};

class InteractorManager {
public:
    static InteractorManager* Instance();   // made on first use
    // The player's active interactor when it is of that kind (-1: any kind); null otherwise and for players
    // other than 0 and 1.
    Interactor* GetInteractor(s32 player, s32 kind) const;

    // Stand-in only: each player's active interactor (not owned).
    Interactor* active[2] = {nullptr, nullptr};
};
