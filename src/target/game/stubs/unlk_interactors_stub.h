// Stand-in for the interactors, the per-player cursor tools, as far as the interaction tests and the
// interaction menus use them: a player directs a person while the player has an active interactor of kind 0;
// a cursor tool has a fine cursor position (x, y), a current target object, an activity word (0 while it is
// idle; the object checks ask for it), and queues an action the player chose (nonzero when it was queued).
// Beside them, each player's control object (`PlayerControl`): the mode it runs in and the object it targets.
//
// The real manager is made on first use and owns the tools; until it comes, the manager holds each player's
// active interactor as a plain pointer that the test sets (null: none), and a tool keeps a copy of every
// action it is asked to queue and answers `queueAnswer`; the control objects are plain pointers a test sets
// too. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "simulator/action.h"

class WorldObjectImpl;

class Interactor {
public:
    explicit Interactor(s32 kind) : kind(kind) {}
    s32     GetKind() const { return kind; }
    WorldObjectImpl* GetTarget() const { return target; }
    u32     QueueAction(const Action& action);     // nonzero: queued

    s32     kind;
    f32     cursor[2] = {0.0f, 0.0f};              // fine cursor position: x, y
    WorldObjectImpl* target = nullptr;             // not owned
    u32     state = 0;                             // the activity word: 0 while the tool is idle
    // Stand-in only: the answer of QueueAction and a copy of every action it was given.
    u32     queueAnswer = 1;
    std::vector<Action> queued;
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
