// Stand-in for the in-game HUD's action menu as the interaction menus build it: a player's menu is built
// level by level (push a level, add items, pop the level) and then opened.
//
// The HUD of live mode is reached through `gHUDTarget`, null while no HUD exists; callers test it first. The
// real HUD comes with the in-game HUD and panels; until then this one records every call in order, with a
// copy of each item's action and text and the icon it was given (id and resource, which the HUD adds its own
// reference to when it keeps it: the stand-in keeps none). Application thread only.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "simulator/action.h"

class ERShader;
class WorldObject;
class WorldObjectImpl;

class HUDTarget {
public:
    enum class Call { kPushLevel, kAddItem, kPopLevel, kOpen };
    struct Entry {
        Call             call = Call::kOpen;
        s32              player = 0;
        WorldObjectImpl* object = nullptr;
        std::u16string   text;                // the level's name or the item's text
        u32              iconId = 0;
        ERShader*        iconResource = nullptr;
        Action           action;              // the item's action (a copy)
        u32              flag = 0;
    };

    void    PushMenuLevel(s32 player, WorldObjectImpl* object, const RefWString& name, u32 iconId, ERShader* icon);
    void    AddMenuItem(s32 player, WorldObjectImpl* object, const Action& action, const RefWString& text, u32 iconId,
                        ERShader* icon, u32 reserved, u32 flag);
    void    PopMenuLevel(s32 player);
    void    OpenActionMenu(s32 player);
    // Closes the interaction menus opened for the object (it was parked off the lot).
    void    CloseMenusOwnedBy(WorldObject* object) { closedMenusOf.push_back(object); }
    // Location search: closes a player's action menu (player index 0 or 1).
    void    CloseActionMenu(s32 player) { closedActionMenus.push_back(player); }

    // Stand-in only: every call, in order.
    std::vector<Entry> calls;
    std::vector<WorldObject*> closedMenusOf;
    std::vector<s32> closedActionMenus;   // location search
};

extern HUDTarget* gHUDTarget;
