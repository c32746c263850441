// Stand-in for the in-game 2D HUD as the persons' action queues use it: the icons of a player's action queue,
// which stay recorded until the HUD's action-queue panel takes them. (The dialog's messages and bubbles, the
// wants' notices, the reward notices, the wants and fears bar's slots and the selection change reach the real
// HUD through `gHUDLink`.)
//
// The HUD is reached through `gH2DStandIn`, null while no HUD exists. It records every action-queue call. The
// real host ignores action-queue numbers other than 0 and 1; the stand-in records them too, so that a test
// sees what was asked. Application thread only.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"

class Action;
class ERShader;
class RefWString;
class WorldObjectImpl;

class H2DStandIn {
public:
    // A player's action queue (0 or 1): an entry is added with its display name, its icon (id and resource;
    // the host adds its own reference to a resource it keeps) and the unique id of the first shown entry at
    // or after it, and removed by the entry; a refresh re-reads the queue. Ready: the queue's screen exists.
    void    AddQueuedAction(s32 queue, const Action* action, const RefWString& name, u32 iconId, ERShader* icon,
                            u32 shownId);
    void    RemoveQueuedAction(s32 queue, const Action* action);
    void    RefreshActionQueue(s32 queue);
    bool    IsActionQueueReady(s32 queue) const;

    // Stand-in only.
    struct QueueCall {
        enum Kind { kAdd, kRemove, kRefresh } kind;
        s32            queue;
        const Action*  action;     // null for a refresh
        std::u16string name;       // an add's name
        u32            iconId;
        ERShader*      icon;
        u32            shownId;
    };
    std::vector<QueueCall> queueCalls;       // every action-queue call, in order
    bool    queueReady[2] = {true, true};    // whether each player's action-queue screen exists
};

extern H2DStandIn* gH2DStandIn;
