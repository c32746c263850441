// What the running world asks of the HUD of live mode: its message dialog and text bubble, its relationship
// and reward notices, its wants and fears bar, its quit state, the change of a player's selected person, and
// the job modes and bars the HUD primitives drive. The HUD sits above the world; while one exists it installs itself here (`gHUDLink`), and the
// world's calls reach it through this interface alone. Null while no HUD exists: every caller tests it.
// Application thread only.
#pragma once

#include <string>

#include "base/e_types.h"

class Action;
class ERShader;
class EResource;
class Neighbor;
class RefWString;
class UIDialogData;
class WorldObject;
class WorldObjectImpl;

// The HUD's own copy of a dialog record handed to its message dialog or text bubble: every field as it was
// when handed over (the icon by address only), since the world's record is refilled at once. A want's notice
// is a message of this form too, with the frame shader its kind chooses.
struct DialogSnapshot {
    s32              number_of_selections;
    s32              preselection;
    s32              mode;
    s32              continueType;
    s32              firstFlag;
    s32              autoCloseEnabled;
    s32              autoCloseMs;
    std::u16string   titleText;
    std::u16string   bodyText;
    std::u16string   selectionText[3];
    const EResource* icon;
    u32              iconId;
    s16              iconWidth;
    s16              iconHeight;
    s32              answeringPlayers;
    u32              backgroundId = 0;   // a notice's frame shader under its icon; 0: none

    static DialogSnapshot Of(const UIDialogData& data);
};

class HUDLink {
public:
    virtual ~HUDLink() = default;

    // The message dialog: whether it shows a message; closes it.
    virtual bool IsMessageOpen() const = 0;
    virtual void CloseMessage() = 0;
    // A relationship change pops up on the player's notice: its two values, or three with a bonus.
    virtual void ShowRelationshipChange(s32 player, s32 value, s32 kind) = 0;
    virtual void ShowRelationshipChangeWithBonus(s32 player, s32 value, s32 bonus, s32 kind) = 0;
    // Leaves live play for the main menu; whether the HUD has handed the game over to create-a-character
    // (the wardrobe), which it does until that screen returns.
    virtual void QuitToMainMenu() = 0;
    virtual bool IsHandedOver() const = 0;
    // A dialog's message, queued on the message dialog; a dialog's text bubble, shown over the lot.
    virtual void QueueMessage(const DialogSnapshot& message) = 0;
    virtual void ShowTextBubble(const DialogSnapshot& message) = 0;
    // The player selected another person: the player's panels follow it.
    virtual void OnSelectionChanged(s32 player, WorldObjectImpl* person) = 0;
    // A reward notice (an unlocked item, an announced goal: its kind and value), shown with the game paused:
    // true when it is queued, false while another is pending or shown (the caller asks again later).
    virtual bool RequestNotice(s32 kind, s32 value) = 0;
    // A slot of the wants and fears bar of the player whose selected person `owner` is: the slot's want or
    // fear as its icon and overlay pictures, and how it changed (1 satisfied, 2 new, 3 all slots sent anew).
    virtual void SetWantSlot(s32 player, s32 slot, u32 iconId, u32 overlayId, s32 kind, Neighbor* owner) = 0;

    // ---- The players' interaction menus (player 0 or 1) ----
    // The interaction-menu builder fills a player's menu level by level and opens it: a level is a sub-menu
    // named for an object (a level pushed again with the same name and owner is reused), an item an action
    // offered by its owner (the action is copied, the icon gets the menu's own reference). None of these
    // refuse on their own: the cursor tools ask `CanUseMenu` before they fill a menu. Without a HUD that
    // has menus (the base) they do nothing and the menu cannot be used.
    virtual bool CanUseMenu(s32 player) const { (void)player; return false; }
    virtual void PushMenuLevel(s32 player, WorldObjectImpl* owner, const RefWString& name, u32 iconId, ERShader* icon)
    {
        (void)player, (void)owner, (void)name, (void)iconId, (void)icon;
    }
    virtual void AddMenuItem(s32 player, WorldObjectImpl* owner, const Action& action, const RefWString& label,
                             u32 iconId, ERShader* icon, u32 reserved, u32 disabled)
    {
        (void)player, (void)owner, (void)action, (void)label, (void)iconId, (void)icon, (void)reserved, (void)disabled;
    }
    virtual void PopMenuLevel(s32 player) { (void)player; }
    virtual bool OpenActionMenu(s32 player) { (void)player; return false; }   // false: nothing to show
    virtual void CloseActionMenu(s32 player) { (void)player; }
    // Closes every player's menu that holds an item or level of the object (it left the lot).
    virtual void CloseMenusOwnedBy(WorldObject* object) { (void)object; }

    // ---- The selected person's action queue as the player's queue panel shows it (player 0 or 1) ----
    // An entry is added with its display name, its icon (id and resource; the HUD adds its own reference to a
    // resource it keeps) and the unique id of the first shown entry at or after it, and removed by the entry;
    // a refresh takes off every entry still queued. Ready: the player's panel exists. The base shows nothing
    // and is never ready.
    virtual void AddQueuedAction(s32 player, const Action* action, const RefWString& name, u32 iconId, ERShader* icon,
                                 u32 insertBefore)
    {
        (void)player, (void)action, (void)name, (void)iconId, (void)icon, (void)insertBefore;
    }
    virtual void RemoveQueuedAction(s32 player, const Action* action) { (void)player, (void)action; }
    virtual void RefreshActionQueue(s32 player) { (void)player; }
    virtual bool IsActionQueueReady(s32 player) const { (void)player; return false; }

    // ---- Job modes and the HUD's bars, as the HUD primitives drive them ----
    // A job mode (1..9, 0 none) at a job level for a player; commands 0 show, 1 hide, 2 end the job mode; bars
    // 0..4 take a range, bars 0..5 a value of the job player and answer a percentage; bar 5 may instead follow
    // job score curves read from a string set of a resource file (fileIndex, string set id). Results are 1 or
    // 0 (refused). A HUD without bars (the base) refuses everything.
    virtual s32  SetHUDMode(s32 mode, s32 level, s32 player) { (void)mode, (void)level, (void)player; return 0; }
    virtual s32  RunHUDCommand(s32 player, s32 command, s32 value) { (void)player, (void)command, (void)value; return 0; }
    virtual s32  SetBarValue(s32 bar, s32 value) { (void)bar, (void)value; return 0; }
    virtual s32  SetBarRange(s32 bar, s32 minimum, s32 maximum) { (void)bar, (void)minimum, (void)maximum; return 0; }
    virtual s32  GetBarPercent(s32 bar, u16* out) { (void)bar, (void)out; return 0; }
    virtual void AnimateElement(s32 element, s32 animation) { (void)element, (void)animation; }
    virtual s32  LoadJobScoreCurves(u32 fileIndex, u16 stringSetId) { (void)fileIndex, (void)stringSetId; return 0; }
    virtual s32  ReturnItemId(s32 itemId, s32 ignored, u16* out) { (void)itemId, (void)ignored, (void)out; return 0; }
    virtual s32  AcceptItemId(s32 ignored, s32 itemId) { (void)ignored, (void)itemId; return 0; }

protected:
    HUDLink() = default;
    HUDLink(const HUDLink&) = default;
    HUDLink& operator=(const HUDLink&) = default;
};

extern HUDLink* gHUDLink;
