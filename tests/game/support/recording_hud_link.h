// The HUD as the world reaches it (ui/base/hudlink.h), recording what it is asked: the message flag and the
// hand-over a test sets, each close, each relationship notice (the third value a bonus notice's kind), each
// quit, each queued message and text bubble (as snapshots), each selection change and each reward notice
// asked for (queued unless one is pending, as the 2D HUD host queues it; a test sets and clears `pending`) and
// each want-slot update; and every call of the players' interaction menus in order (each item's action and
// text copied, its icon by id and address), the objects whose menus were closed and the players whose action
// menu was closed, with the answers a test sets for `CanUseMenu` and `OpenActionMenu`; and every action-queue
// call (queue numbers other than 0 and 1 too, so that a test sees what was asked) with the readiness a test
// sets.
#pragma once

#include <string>
#include <vector>

#include "foundation/refstring.h"
#include "simulator/action.h"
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
    void SetWantSlot(s32 player, s32 slot, u32 iconId, u32 overlayId, s32 kind, Neighbor* owner) override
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

    // ---- Action queues ----
    struct QueueCall {
        enum Kind { kAdd, kRemove, kRefresh } kind;
        s32            queue;
        const Action*  action;     // null for a refresh
        std::u16string name;       // an add's name
        u32            iconId;
        ERShader*      icon;
        u32            shownId;
    };
    void AddQueuedAction(s32 queue, const Action* action, const RefWString& name, u32 iconId, ERShader* icon,
                         u32 shownId) override
    {
        queueCalls.push_back({QueueCall::kAdd, queue, action, std::u16string(name.CStr(), name.Length()), iconId, icon,
                              shownId});
    }
    void RemoveQueuedAction(s32 queue, const Action* action) override
    {
        queueCalls.push_back({QueueCall::kRemove, queue, action, {}, 0, nullptr, 0});
    }
    void RefreshActionQueue(s32 queue) override { queueCalls.push_back({QueueCall::kRefresh, queue, nullptr, {}, 0, nullptr, 0}); }
    bool IsActionQueueReady(s32 queue) const override { return queue >= 0 && queue < 2 && queueReady[queue]; }
    std::vector<QueueCall> queueCalls;       // every action-queue call, in order
    bool    queueReady[2] = {true, true};    // whether each player's queue panel exists

    // ---- Interaction menus ----
    enum class Call { kPushLevel, kAddItem, kPopLevel, kOpen };
    struct Entry {
        Call             call = Call::kOpen;
        s32              player = 0;
        WorldObjectImpl* object = nullptr;
        std::u16string   text;           // the level's name or the item's text
        u32              iconId = 0;
        ERShader*        iconResource = nullptr;
        Action           action;         // the item's action (a copy)
        u32              flag = 0;       // the item's disabled flag
    };
    bool CanUseMenu(s32 player) const override { return (player == 0 || player == 1) && menuUsable[player]; }
    void PushMenuLevel(s32 player, WorldObjectImpl* owner, const RefWString& name, u32 iconId, ERShader* icon) override
    {
        calls.push_back(Make(Call::kPushLevel, player, owner, &name, iconId, icon));
    }
    void AddMenuItem(s32 player, WorldObjectImpl* owner, const Action& action, const RefWString& label, u32 iconId,
                     ERShader* icon, u32, u32 disabled) override
    {
        Entry entry = Make(Call::kAddItem, player, owner, &label, iconId, icon);
        entry.action = action;
        entry.flag = disabled;
        calls.push_back(entry);
    }
    void PopMenuLevel(s32 player) override { calls.push_back(Make(Call::kPopLevel, player, nullptr, nullptr, 0, nullptr)); }
    bool OpenActionMenu(s32 player) override
    {
        calls.push_back(Make(Call::kOpen, player, nullptr, nullptr, 0, nullptr));
        return openAnswer;
    }
    void CloseActionMenu(s32 player) override { closedActionMenus.push_back(player); }
    void CloseMenusOwnedBy(WorldObject* object) override { closedMenusOf.push_back(object); }

    std::vector<Entry>        calls;
    std::vector<WorldObject*> closedMenusOf;
    std::vector<s32>          closedActionMenus;
    bool                      menuUsable[2] = {true, true};
    bool                      openAnswer = true;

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
        Neighbor* owner;
    };
    std::vector<WantSlot> wantSlots;   // every want-slot update, in order
    bool                 pending = false;

private:
    static Entry Make(Call call, s32 player, WorldObjectImpl* object, const RefWString* text, u32 iconId, ERShader* icon)
    {
        Entry entry;
        entry.call = call;
        entry.player = player;
        entry.object = object;
        if (text)
            entry.text.assign(text->CStr(), text->Length());
        entry.iconId = iconId;
        entry.iconResource = icon;
        return entry;
    }
};
