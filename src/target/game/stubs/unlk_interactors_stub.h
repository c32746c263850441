// Stand-in for the interactors, the per-player cursor tools, as far as the interaction tests use them: a
// player directs a person while the player has an active interactor of kind 0.
//
// The real manager is made on first use and owns the tools; until it comes, the manager holds each player's
// active interactor as a plain pointer that the test sets (null: none). Application thread only.
#pragma once

#include "base/e_types.h"

class Interactor {
public:
    explicit Interactor(s32 kind) : kind(kind) {}
    s32     GetKind() const { return kind; }

    s32     kind;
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
