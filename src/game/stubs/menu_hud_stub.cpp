// Stand-in HUD activity mode (see stubs/menu_hud_stub.h).
#include "stubs/menu_hud_stub.h"

#include "stubs/registry_ui_stub.h"
#include "ui/base/uiflowrequest.h"

HUDStandIn* gHUDStandIn = nullptr;

// ---- Activity mode and bars ----

namespace {

u32 PlayerIndex(s32 player) { return player == 1 ? 1u : 0u; }

} // namespace

bool HUDStandIn::SetHUDMode(s16 newMode, s16 newSubMode, s32 newPlayer)
{
    if (newMode == mode && newSubMode == subMode)
        return true;
    // A new mode starts from an empty HUD.
    for (BarRange& range : ranges)
        range = BarRange{};
    for (s32 p = 0; p < kPlayers; ++p)
        for (s32 bar = 0; bar < kBars; ++bar)
            values[p][bar] = percents[p][bar] = 0;
    scoreCurvesLoaded = false;
    scoreCurveCount = 0;
    mode = newMode;
    subMode = newMode == 0 ? 0 : newSubMode;
    player = newMode == 0 ? 0 : newPlayer;
    movie.push_back({"setHUDMode", mode, subMode});
    return true;
}

bool HUDStandIn::RunHUDCommand(s16, s32 command, s16)
{
    switch (command) {
    case kShowHUD:
        movie.push_back({"showHud", 0, 0});
        break;
    case kHideHUD:
        movie.push_back({"hideHud", 0, 0});
        break;
    case kEndMode:
        SetHUDMode(0, 0, 0);
        break;
    default:
        break;
    }
    return true;
}

bool HUDStandIn::SetBarRange(s16 bar, s16 minimum, s16 maximum)
{
    if (u16(bar) >= kRangedBars || minimum >= maximum)
        return false;
    ranges[bar] = BarRange{minimum, maximum};
    return true;
}

bool HUDStandIn::SetBarValue(s16 bar, s16 value)
{
    if (u16(bar) >= kBars || (bar == kScoreBar && scoreCurvesLoaded))
        return false;
    const u32 p = PlayerIndex(player);
    values[p][bar] = value;
    // A bar without a range (never set, or bar 5) has no percentage to give: 0 rather than a division by 0.
    const BarRange range = bar < kRangedBars ? ranges[bar] : BarRange{};
    s32 percent = 0;
    if (range.maximum > range.minimum)
        percent = (s32(value) - range.minimum) * 100 / (s32(range.maximum) - range.minimum);
    percents[p][bar] = s16(percent < 0 ? 0 : percent > 100 ? 100 : percent);
    return true;
}

bool HUDStandIn::GetBarPercent(s16 bar, s16* percent)
{
    if (u16(bar) >= kBars)
        return false;
    *percent = bar == kScoreBar && scoreCurvesLoaded ? scoreCurvePercent : percents[PlayerIndex(player)][bar];
    return true;
}

bool HUDStandIn::LoadScoreCurves(s32 fileId, s16 stringSetId)
{
    if (subMode == 0)
        return false;
    scoreCurvesLoaded = true;
    scoreCurveFile = fileId;
    scoreCurveStringSet = stringSetId;
    scoreCurveCount = subMode + 2;
    return true;
}

void HUDStandIn::AnimateElement(s32 element, s32 value) { movie.push_back({"animateHUDElement", element, value}); }

