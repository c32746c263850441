// A player's interaction menu: the interactions the player's selected person can run on objects, grouped and
// tinted by their action class, built into the HUD's action menu; and the choice of one of them.
//
// One menu per player, made by the player's lot view. Opening at the cursor makes a temporary marker object
// (type 1988) where the player points (at the tile's centre when the selection's route could not end at the
// point itself; none when the marker cannot stand there), which becomes the menu's target; the menu removes
// it again when it closes, unless a chosen action was queued on it. Opening on model instances offers the interactions of
// their owners, one level per object unless exactly one is given. Action names group by the text before the
// first '/' after the first character: such a group is a sub-level named by that text, each item shows the
// text after the '/'. A group's label takes the lowest-ranking class of its actions, each item its own.
//
// The menu reaches the published registry (`gGameRegistry`), object database and object module, the HUD
// (`gHUDLink`), the player's cursor tool and lot camera; each missing one makes the operation do nothing
// (0). Icon resources the menu obtains are released once handed to the HUD, which keeps its own reference.
// Application thread only.
#pragma once

#include "base/e_types.h"

class Action;
class ActionList;
class IKinInstance;
class WorldObjectImpl;

class InteractionMenu {
public:
    static constexpr u32 kMarkerTypeId = 1988;
    static constexpr s32 kMaxInteractions = 10000;
    static constexpr u32 kSoundChosen = 0x374BDCEA;      // an action was queued: the UI's select sound
    static constexpr u32 kSoundRefused = 0x6E2778B7;     // nothing was queued: the UI's out-of-bounds sound
    static constexpr s32 kCloseCameraEvent = 0;          // restores the pad configuration's control mode

    explicit InteractionMenu(u32 player);
    virtual ~InteractionMenu();
    InteractionMenu(const InteractionMenu&) = delete;
    InteractionMenu& operator=(const InteractionMenu&) = delete;

    // 1: entries were added or there were none to add; 0: no selection, no marker, or chosen at once.
    s32     OpenAtCursor(u32 immediate);
    // 0 when the menu was not opened.
    s32     OpenForModels(IKinInstance* const* models, s32 count);
    void    AddObjectInteractions(WorldObjectImpl* object, u32 flat);
    void    AddMenuEntries(WorldObjectImpl* object, const ActionList& actions);
    // The social exchange's entries: the actions (all on the partner, the first one's target) grouped as any
    // object's. False when there is nothing to show (no actions, no partner or no HUD).
    bool    BuildSocial(const Action* actions, s32 count);
    // Nonzero when the action was queued; 1 for no object or no action (the menu only closes).
    s32     Choose(WorldObjectImpl* object, const Action* action, u32 closeAfter);
    void    Close();
    // The player backed out of the HUD menu: the pending choice is dropped (the marker made at the cursor
    // goes) and the menu closes.
    void    Cancel();
    WorldObjectImpl* GetCursorTarget() const;

    u32     GetPlayer() const { return mPlayer; }
    WorldObjectImpl* GetTarget() const { return mTarget; }
    u32     IsClosed() const { return mClosed; }

private:
    WorldObjectImpl* Selection() const;
    void    RemoveTarget();

    WorldObjectImpl* mTarget = nullptr;   // the marker made at the cursor, or null
    u32     mClosed = 0;
    u32     mPlayer;
};
