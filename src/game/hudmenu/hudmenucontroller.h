// A player's interaction menu: the tree of interactions the interaction-menu builder fills when the player
// picks an object or a person, walked with the controller while it is open and shown in the player's context
// menu (`CXMTarget`).
//
// The builder pushes levels (sub-menus named for an object; pushing the same label and owner again reuses
// the node), adds items (an object's action with its label and icon) and pops levels, then opens the menu.
// Open pushes the "HUD: menu filter" layer (priority 100) on the player's controller and claims up, down, A,
// B and actions 13 and 14 on it; each frame `Update` takes one step of the state machine below and `Present`
// pushes the three lines round the cursor to the context menu. Choosing a leaf hands its action to the
// player's interaction menu (the registry's `InteractionMenu`), or, while the player's active tool is the
// grab tool, hands the owner's id to that tool. Back at the top level cancels the choice; every step that
// meets an item whose owner has left the object module closes the menu.
//
// States: Unbound 0, Closed 1, Opening 2, Closing 3, Open 4, Moving down 5, Moving up 6, Select 7, Back 8,
// Close requested 9. Bind gives Closed; Open gives Opening, the next step Open; a leaf choice, Back at the
// top, Close or a vanished owner give Close requested, whose step (or Close itself) frees the tree and
// gives Closing; the step after pops the layer and gives Closed. Reset gives Unbound.
//
// Levels hold 8 entries (the top and 7 nested sub-menus): a push beyond them is refused and counted, and
// its pop is then taken by the count; a pop at the top does nothing. Open answers false unless the menu is
// Closed and the current level has items, so that an open menu never pushes a second layer.
//
// The HUD owns one controller a player (`ForPlayer`); the highlight of each player (the scene model of the
// cursor item's owner while a menu is open) is process-wide, for the cursor tools. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "simulator/action.h"

class ERShader;
class IKinInstance;
class UITarget;
class WorldObject;
class WorldObjectImpl;

// One item or sub-menu, owned by its parent; deleting a node deletes its children and its following
// siblings and releases its icon.
struct HUDMenuNode {
    HUDMenuNode() = default;
    ~HUDMenuNode();
    HUDMenuNode(const HUDMenuNode&) = delete;
    HUDMenuNode& operator=(const HUDMenuNode&) = delete;

    WorldObjectImpl* owner = nullptr;   // the object that offers the item, or that a sub-menu groups
    Action           action;            // empty for a sub-menu
    RefWString       label;
    u32              iconId = 0;        // texture id of the icon, 0: none
    ERShader*        icon = nullptr;    // used when the id is 0; the node holds a reference
    s32              disabled = 0;
    HUDMenuNode*     firstChild = nullptr;
    HUDMenuNode*     next = nullptr;
};

class HUDMenuController {
public:
    enum State : u8 {
        kUnbound = 0, kClosed = 1, kOpening = 2, kClosing = 3, kOpen = 4,
        kMovingDown = 5, kMovingUp = 6, kSelect = 7, kBack = 8, kCloseRequested = 9,
    };
    static constexpr s32 kPlayers = 2;
    static constexpr s32 kLevels = 8;
    static constexpr s32 kWindow = 5;              // items the context menu's window covers
    static constexpr u32 kLayerPriority = 100;
    static constexpr const char* kLayerName = "HUD: menu filter";
    // Controller actions.
    static constexpr u32 kActionUp = 1;
    static constexpr u32 kActionDown = 2;
    static constexpr u32 kActionA = 5;
    static constexpr u32 kActionB = 6;
    static constexpr u32 kClaimed[6] = {1, 2, 5, 6, 13, 14};
    // Sounds.
    static constexpr u32 kSoundOpen = 0xCD34ABDC;
    static constexpr u32 kSoundBrowse = 0x0064AC15;
    static constexpr u32 kSoundSelect = 0x374BDCEA;
    static constexpr u32 kSoundBack = 0x048AE94F;
    static constexpr s32 kGrabToolKind = 2;        // the tool that takes a chosen object as its target

    HUDMenuController() = default;
    ~HUDMenuController();
    HUDMenuController(const HUDMenuController&) = delete;
    HUDMenuController& operator=(const HUDMenuController&) = delete;

    void    Bind(UITarget* owner, s32 player);
    void    PushLevel(WorldObjectImpl* owner, const RefWString& name, u32 iconId, ERShader* icon);
    void    AddItem(WorldObjectImpl* owner, const Action& action, const RefWString& label, u32 iconId,
                    ERShader* icon, s32 disabled);
    void    PopLevel();
    bool    Open();                          // false: not Closed, or nothing in the current level
    // Lists the owners of `models` (each instance's owning object, by its catalogue name and icon) as items
    // of the current level, then opens the menu: the pick list of several objects under a cursor. False for
    // an empty list.
    bool    OpenObjectList(const std::vector<IKinInstance*>& models);
    void    Close();                         // Opening, Open or moving: closes at once
    void    Back();
    void    Update();                        // one step of the input state machine
    void    Present();                       // the context menu follows the cursor
    void    Reset();
    bool    HasOwner(const WorldObjectImpl* object) const;

    static IKinInstance*      GetHighlight(s32 player);     // null for players other than 0 and 1
    static HUDMenuController* ForPlayer(s32 player);        // the HUD's controller, null without a HUD
    // The HUD publishes its controllers while it lives (null: withdrawn).
    static void               Publish(s32 player, HUDMenuController* controller);

    State   GetState() const { return mState; }
    u16     GetCursor() const { return mCursor; }
    u8      GetLevel() const { return mLevel; }
    u8      GetItemCount() const { return mItemCount; }
    s32     GetPlayer() const { return mPlayer; }
    UITarget* GetOwnerTarget() const { return mOwnerTarget; }
    u32     GetFilterLayer() const { return mFilterLayer; }
    s32     AreIconsBound() const { return mIconsBound; }
    const HUDMenuNode* GetCurrentLevel() const { return mLevels[mLevel]; }

private:
    HUDMenuNode* ItemAt(u32 index) const;
    u8      CountItems() const;
    void    Refresh();
    void    Select();
    void    RunClose();
    void    FreeTree();
    void    BindIcons(const HUDMenuNode* item);
    void    UnbindIcons();
    void    Play(u32 sound) const;
    void    LogOpened() const;

    UITarget*    mOwnerTarget = nullptr;
    u16          mCursor = 0;
    State        mState = kUnbound;
    HUDMenuNode  mRoot;
    HUDMenuNode* mLevels[kLevels] = {};
    u16          mSavedCursors[kLevels] = {};
    u8           mLevel = 0;
    u8           mItemCount = 0;
    s32          mIconsBound = 0;
    s32          mPlayer = 0;
    u32          mFilterLayer = 0;
    u32          mRefusedPushes = 0;         // pushes refused at the deepest level, whose pops are ignored
};
