// Stand-in for what the in-game HUD does not do yet, as the behaviour trees use it: the activity mode that a
// tree puts the HUD in while an activity runs, with its six bars; the ingredient screen's argument. (The
// players' interaction menus are the HUD's own: `HUDTarget`, through `gHUDLink`.)
//
// The game flow makes it beside the real HUD (`HUDTarget`) and deletes it with it; it is reached through
// `gHUDStandIn`, null while no HUD exists; callers test it first.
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
#include "base/e_ring.h"

class HUDStandIn {
public:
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
};

extern HUDStandIn* gHUDStandIn;
