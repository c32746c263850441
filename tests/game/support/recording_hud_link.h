// The HUD as the world reaches it (ui/base/hudlink.h), recording what it is asked: the message flag and the
// hand-over a test sets, each close, each relationship notice (the third value a bonus notice's kind), each
// quit, each queued message and text bubble (as snapshots), each selection change and each reward notice
// asked for (queued unless one is pending, as the 2D HUD host queues it; a test sets and clears `pending`) and
// each want-slot update.
#pragma once

#include <vector>

#include "ui/base/hudlink.h"
#include "ui/base/hudlink.h"

class RecordingHUDLink : public HUDLink {
public:
    struct Notice {
        s32  player;
        s32  values[3];
        bool bonus;
    };
    struct Selection {
        s32              player;
        WorldObjectImpl* person;
    };

    bool IsMessageOpen() const override { return messageOpen; }
    void CloseMessage() override
    {
        messageOpen = false;
        ++closes;
    }
    void ShowRelationshipChange(s32 player, s32 value, s32 kind) override
    {
        notices.push_back({player, {value, kind, 0}, false});
    }
    void ShowRelationshipChangeWithBonus(s32 player, s32 value, s32 bonus, s32 kind) override
    {
        notices.push_back({player, {value, bonus, kind}, true});
    }
    void QuitToMainMenu() override { ++quits; }
    bool IsHandedOver() const override { return handedOver; }
    void QueueMessage(const DialogSnapshot& message) override { dialogMessages.push_back(message); }
    void ShowTextBubble(const DialogSnapshot& message) override { bubbles.push_back(message); }
    void OnSelectionChanged(s32 player, WorldObjectImpl* person) override { selections.push_back({player, person}); }
    void SetWantSlot(s32 player, s32 slot, u32 iconId, u32 overlayId, s32 kind, const Neighbor* owner) override
    {
        wantSlots.push_back({player, slot, iconId, overlayId, kind, owner});
    }
    bool RequestNotice(s32 kind, s32 value) override
    {
        requests.push_back({kind, value});
        if (pending)
            return false;
        pending = true;
        return true;
    }

    bool messageOpen = false;
    bool handedOver = false;
    s32  closes = 0;
    s32  quits = 0;
    std::vector<Notice>         notices;
    std::vector<DialogSnapshot> dialogMessages;
    std::vector<DialogSnapshot> bubbles;
    std::vector<Selection>      selections;
    struct Request {
        s32 kind;
        s32 value;
    };
    std::vector<Request> requests;   // every notice asked for, in order
    struct WantSlot {
        s32             player;
        s32             slot;
        u32             iconId;
        u32             overlayId;
        s32             kind;
        const Neighbor* owner;
    };
    std::vector<WantSlot> wantSlots;   // every want-slot update, in order
    bool                 pending = false;
};
