// Stand-in for what the in-game HUD does not do yet, as the interaction menus and the behaviour trees use it: a
// player's action menu, built level by level (push a level, add items, pop the level) and then opened; the
// activity mode that a tree puts the HUD in while an activity runs, with its six bars; the ingredient screen's
// argument.
//
// The game flow makes it beside the real HUD (`HUDTarget`) and deletes it with it; it is reached through
// `gHUDStandIn`, null while no HUD exists; callers test it first. Until the HUD's menus and bars come, this one
// records every menu call in order, with
// a copy of each item's action and text and the icon it was given (id and resource, which the HUD adds its
// own reference to when it keeps it: the stand-in keeps none).
//
// Activity mode: a mode (0 none) and sub-mode, the player the HUD serves, and bars 0 to 5. Bars 0 to 4 take
// a range; for each player and bar the HUD keeps a value and its percentage within the bar's range (0 while
// the bar has no range). Bar 5 may instead follow score curves loaded from a string set; the stand-in does not
// read them: it records the request and answers the percentage a test puts in `scoreCurvePercent`. What the
// HUD's movie is told is recorded in `movie`. Application thread only.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "simulator/action.h"
#include "base/e_ring.h"

class ERShader;
class WorldObject;
class WorldObjectImpl;

class HUDStandIn {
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
    // Whether the player's HUD may show the action menu now (false for players other than 0 and 1). Stand-in:
    // the answer a test sets in `actionMenuAllowed`, true at first.
    bool    CanOpenActionMenu(s32 player) const { return (player == 0 || player == 1) && actionMenuAllowed[player]; }

    // ---- Activity mode and bars ----
    static constexpr s32 kBars = 6;
    static constexpr s32 kRangedBars = 5;          // bars 0 to 4
    static constexpr s32 kScoreBar = 5;
    static constexpr s32 kPlayers = 2;
    enum Command : s32 { kShowHUD = 0, kHideHUD = 1, kEndMode = 2 };
    // True. The same mode and sub-mode change nothing; otherwise the HUD is reset (bars and curves cleared)
    // and takes the mode, the sub-mode and the player (both 0 when the mode is 0).
    bool    SetHUDMode(s16 mode, s16 subMode, s32 player);
    bool    RunHUDCommand(s16 value, s32 command, s16 other);   // true; commands beyond 2 do nothing
    bool    SetBarRange(s16 bar, s16 minimum, s16 maximum);     // false: bar above 4, minimum not below maximum
    bool    SetBarValue(s16 bar, s16 value);                    // false: bar above 5, or bar 5 on score curves
    bool    GetBarPercent(s16 bar, s16* percent);               // false: bar above 5
    bool    LoadScoreCurves(s32 fileId, s16 stringSetId);       // false while the sub-mode is 0
    void    AnimateElement(s32 element, s32 value);

    // ---- What the generic person call asks of the HUD ----
    // The ingredient screen is primed with its argument before the flow "MixIngredients" opens it.
    void    PrimeIngredientScreen(s32 argument) { ingredientArguments.push_back(argument); }
    ERing<s32> ingredientArguments;     // stand-in only: every ingredient-screen argument

    // Stand-in only: every menu call, in order.
    ERing<Entry> calls;
    ERing<WorldObject*> closedMenusOf;
    ERing<s32> closedActionMenus;   // location search

    // Stand-in only: the activity-mode state and what the movie was told ("setHUDMode", "showHud",
    // "hideHud", "animateHUDElement" with its two values).
    struct BarRange {
        s16 minimum = 0;
        s16 maximum = 0;
    };
    struct MovieCall {
        std::string name;
        s32         first = 0;
        s32         second = 0;
    };
    s16      mode = 0;
    s16      subMode = 0;
    s32      player = 0;
    BarRange ranges[kRangedBars];
    s16      values[kPlayers][kBars] = {};
    s16      percents[kPlayers][kBars] = {};
    bool     scoreCurvesLoaded = false;
    s32      scoreCurveFile = -1;
    s16      scoreCurveStringSet = 0;
    s32      scoreCurveCount = 0;                 // sub-mode + 2
    s16      scoreCurvePercent = 0;
    ERing<MovieCall> movie;
    bool     actionMenuAllowed[kPlayers] = {true, true};
};

extern HUDStandIn* gHUDStandIn;
