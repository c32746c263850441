// Stand-in for the in-game 2D HUD as neighbours' wants and fears and the persons' action queues use it: the
// wants' notice messages and the icons of a player's action queue. (The dialog's messages and bubbles, the
// reward notices, the wants and fears bar's slots and the selection change reach the real HUD through
// `gHUDLink`.)
//
// The HUD is reached through `gH2DStandIn`, null while no HUD exists. It records every queued message and
// every action-queue call. The real host ignores action-queue numbers other than 0
// and 1;
// the stand-in records them too, so that a test sees what was asked. Application thread only.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"
#include "ui/base/uidialogdata.h"

class Action;
class ERShader;
class RefWString;
class WorldObjectImpl;

// A notice message: its text, icon and the shader chosen by its display kind, shown at width x height.
struct HudMessage {
    std::u16string text;
    u32            iconId;
    u32            shaderId;
    s32            width;
    s32            height;
};

class H2DStandIn {
public:
    void    QueueMessage(const HudMessage& message);

    // A player's action queue (0 or 1): an entry is added with its display name, its icon (id and resource;
    // the host adds its own reference to a resource it keeps) and the unique id of the first shown entry at
    // or after it, and removed by the entry; a refresh re-reads the queue. Ready: the queue's screen exists.
    void    AddQueuedAction(s32 queue, const Action* action, const RefWString& name, u32 iconId, ERShader* icon,
                            u32 shownId);
    void    RemoveQueuedAction(s32 queue, const Action* action);
    void    RefreshActionQueue(s32 queue);
    bool    IsActionQueueReady(s32 queue) const;

    // The host's dialog data (handed to the pause menu) and its pending-placement flag: a handheld object
    // waits to be placed when the pause screens close.
    UIDialogData* GetDialogData() { return &dialogData; }
    UIDialogData dialogData;
    u32     pendingPlacement = 0;

    // Stand-in only.
    std::vector<HudMessage>     messages;    // every queued message, in order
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
