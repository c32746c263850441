// The HUD's bars and job modes (see hudtarget.h).
#include "hud/hudtarget.h"

#include <cstdio>

#include "registry/gameregistry.h"
#include "simulator/people/curve.h"
#include "simulator/people/person.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uishaderregistry.h"

// Feeds the HUD's bars from one of two sources. Outside a job, the bars are refreshed from the
// motives of the player's selected person; in a job mode, values are pushed in through SetBarValue
// and scaled by each bar's range. Entering or leaving a mode resets values, ranges and score
// curves, so a mode has to be set before its ranges and curves are loaded. Once curves are loaded,
// the score bar is worked out from the other bars' percentages. Mode changes and animations reach
// the movie as function calls, while icons go through the shader registry.
const char* const HUDTarget::kJobModeNames[kJobModes + 1] = {
    "", "sushi", "sculptor", "fireworks", "piercing", "chopshop", "skater", "fashion", "ferret", "bartender",
};

// Row is the job mode, column the icon slot. BindMotiveIcons takes row 0 outside a job and for the
// player who isn't in it.
const u32 HUDTarget::kMotiveIconIds[kJobModes + 1][kMotiveIcons] = {
    {0x1B9D263C, 0xF0C635F1, 0x18A80280, 0x514CDF07, 0x472475E0},   // none
    {0xF2925F76, 0x8E2164CE, 0x6EC81F19, 0xFBDE5E1E, 0xF95AF948},
    {0x2D1D2672, 0xC9960328, 0x6AE9D30F, 0xFBDE5E1E, 0x3DC40E44},
    {0x2CBD137C, 0x4302688D, 0xD5131580, 0xFBDE5E1E, 0x3DC40E44},
    {0x56AAC0BE, 0x6EC81F19, 0xCD511AB8, 0xFBDE5E1E, 0x85392E0A},
    {0x2264D2EA, 0x6FD3BE2D, 0x01F6F1FD, 0xFBDE5E1E, 0x4EB8B959},
    {0xBEC5F141, 0xCD511AB8, 0x01F6F1FD, 0xFBDE5E1E, 0x4EB8B959},
    {0x6E514690, 0x6EC81F19, 0x767D6182, 0xFBDE5E1E, 0x4EB8B959},
    {0xC586C559, 0x6AE9D30F, 0xCD511AB8, 0xFBDE5E1E, 0x7C2BD737},
    {0x511D90B4, 0x8E2164CE, 0xCD511AB8, 0xFBDE5E1E, 0xA929B1D8},
};

// Bladder, hygiene, hunger, fun, energy and the mood.
const u32 HUDTarget::kBarMotives[kBars] = {9, 8, 7, 15, 5, 3};

namespace {

constexpr s16 kBarMinimum = -100;
constexpr s16 kBarMaximum = 100;
constexpr s16 kScoreMinimum = 0;
constexpr s16 kScoreMaximum = 100;

const char* const kIconNames[HUDTarget::kPlayers][HUDTarget::kMotiveIcons] = {
    {"mc_mi0", "mc_mi1", "mc_mi2", "mc_mi3", "mc_mi4"},
    {"mc_mi0h2", "mc_mi1h2", "mc_mi2h2", "mc_mi3h2", "mc_mi4h2"},
};

s32 ClampPercent(s64 value) { return value < 0 ? 0 : value > 100 ? 100 : s32(value); }

// Arguments travel as text; 16 bytes hold any 32-bit integer with its sign and terminator. Without
// a viewer the call is dropped.
void CallMovie(const char* function, s32 first, s32 second)
{
    char a[16];
    char b[16];
    std::snprintf(a, sizeof(a), "%d", int(first));
    std::snprintf(b, sizeof(b), "%d", int(second));
    if (JotViewer* host = JotViewer::Get())
        host->CallMovieFunction(function, nullptr, nullptr, 2, a, b);
}

Person* SelectedPerson(s32 player)
{
    WorldObjectImpl* selection = gGameRegistry ? gGameRegistry->GetPlayerSelection(player) : nullptr;
    return selection ? PersonFacetOf(selection) : nullptr;
}

} // namespace

void HUDTarget::FreeJobCurves()
{
    mJobCurves.reset();
    mJobCurveCount = 0;
}

// Ranges set for one mode don't survive into the next: bars return to -100..100 and the score bar
// to 0..100.
void HUDTarget::ResetBars()
{
    for (s32 p = 0; p < kPlayers; ++p)
        for (s32 bar = 0; bar < kRangedBars; ++bar) {
            mPercent[p][bar] = 0;
            mRaw[p][bar] = 0;
        }
    for (s32 bar = 0; bar < kRangedBars; ++bar)
        mRanges[bar] = BarRange{kBarMinimum, kBarMaximum};
    mRanges[kScoreBar] = BarRange{kScoreMinimum, kScoreMaximum};
    FreeJobCurves();
}

s32 HUDTarget::SetHUDMode(s32 mode, s32 level, s32 player)
{
    if (u16(mode) == mJobMode && u16(level) == mJobLevel)
        return 1;
    // Clears the old mode's bars and curves before the new mode and level are stored, so curves
    // must be loaded after this call.
    ResetBars();
    mJobPlayer = mode != 0 ? player : 0;
    mJobMode = u16(mode);
    mJobLevel = mode != 0 ? u16(level) : 0;
    CallMovie("setHUDMode", mJobPlayer, mJobMode);
    return 1;
}

s32 HUDTarget::RunHUDCommand(s32 player, s32 command, s32 value)
{
    (void)value;
    switch (command) {
    case 0:
        Show();
        break;
    case 1:
        Hide();
        break;
    case 2:
        SetHUDMode(0, 0, player);
        break;
    default:
        break;
    }
    // Unknown commands also report success.
    return 1;
}

s32 HUDTarget::SetBarValue(s32 bar, s32 value)
{
    // The unsigned cast turns a negative index into a large one, so a single test rejects both
    // ends. With curves loaded the score is computed, so a pushed value is refused.
    if (u16(bar) > kScoreBar || (bar == kScoreBar && mJobCurves))
        return 0;
    const BarRange range = mRanges[bar];
    const s32 width = s32(range.maximum) - range.minimum;
    const s32 player = Valid(mJobPlayer) ? mJobPlayer : 0;
    mRaw[player][bar] = s16(value);
    // Position within the range as a whole percentage: 50 in -100..100 gives 150 * 100 / 200 = 75.
    // Values outside the range are clamped to 0 or 100.
    mPercent[player][bar] = u8(width > 0 ? ClampPercent(s64(s16(value) - range.minimum) * 100 / width) : 0);
    return 1;
}

s32 HUDTarget::SetBarRange(s32 bar, s32 minimum, s32 maximum)
{
    // An empty or reversed range is refused, which keeps the width used as a divisor positive.
    if (u16(bar) >= kRangedBars || !(s16(minimum) < s16(maximum)))
        return 0;
    mRanges[bar] = BarRange{s16(minimum), s16(maximum)};
    return 1;
}

s32 HUDTarget::GetBarPercent(s32 bar, u16* out)
{
    // Computed on every read, so the score follows the latest bar values without a refresh.
    if (bar == kScoreBar && mJobCurves) {
        *out = u16(ComputeJobScore());
        return 1;
    }
    if (u16(bar) > kScoreBar)
        return 0;
    *out = mPercent[Valid(mJobPlayer) ? mJobPlayer : 0][bar];
    return 1;
}

void HUDTarget::AnimateElement(s32 element, s32 animation)
{
    CallMovie("animateHUDElement", element, s16(animation));
}

s32 HUDTarget::LoadJobScoreCurves(u32 fileIndex, u16 stringSetId)
{
    if (mJobLevel == 0)
        return 0;
    FreeJobCurves();
    // Curve i weighs bar i, and the count grows with the level: level 3 loads five curves.
    const s32 count = s32(mJobLevel) + 2;
    mJobCurves = std::make_unique<Curve[]>(size_t(count));
    for (s32 i = 0; i < count; ++i)
        mJobCurves[i].Reserve(kCurvePoints);
    mJobCurveCount = count;
    LoadCurvesFromStrings(mJobCurves.get(), count, fileIndex, stringSetId);
    return 1;
}

s32 HUDTarget::LoadJobScoreCurveTexts(const char* const* texts, s32 count)
{
    if (mJobLevel == 0)
        return 0;
    FreeJobCurves();
    mJobCurveCount = s32(mJobLevel) + 2;
    mJobCurves = std::make_unique<Curve[]>(size_t(mJobCurveCount));
    for (s32 i = 0; i < mJobCurveCount; ++i) {
        mJobCurves[i].Reserve(kCurvePoints);
        // A missing or null text leaves its curve without parsed points, but the curve still
        // counts in the score.
        if (i < count && texts[i])
            mJobCurves[i].ParsePoints(texts[i]);
    }
    return 1;
}

s32 HUDTarget::ReturnItemId(s32 itemId, s32 ignored, u16* out)
{
    (void)ignored;
    *out = u16(itemId);
    return 1;
}

s32 HUDTarget::AcceptItemId(s32 ignored, s32 itemId)
{
    (void)ignored, (void)itemId;
    return 1;
}

// Averages the bar percentages, each weighted by its own curve at that percentage, then places the
// mean in the score range. Bars at 80 and 20 with weights 3 and 1 give (240 + 20) / 4 = 65; a
// range of 0..100 keeps 65, while 50..100 turns it into 30.
s32 HUDTarget::ComputeJobScore() const
{
    // More curves than ranged bars would read past the percentages, so the score is 0 instead.
    if (!mJobCurves || mJobCurveCount > kRangedBars)
        return 0;
    const s32 player = Valid(mJobPlayer) ? mJobPlayer : 0;
    f32 sumXY = 0.0f;
    f32 sumY = 0.0f;
    for (s32 k = 0; k < mJobCurveCount; ++k) {
        const f32 x = f32(mPercent[player][k]);
        const f32 y = mJobCurves[k].GetValue(x);
        sumXY += x * y;
        sumY += y;
    }
    // Weights that sum to zero divide by 1 instead, avoiding a division by zero.
    const f32 mean = sumXY / (sumY == 0.0f ? 1.0f : sumY);
    const BarRange range = mRanges[kScoreBar];
    const f32 width = f32(s32(range.maximum) - range.minimum);
    if (width <= 0.0f)
        return 0;
    const f32 score = (mean - f32(range.minimum)) * 100.0f / width;
    return score < 0.0f ? 0 : score > 100.0f ? 100 : s32(score);
}

void HUDTarget::RefreshBar(s32 player, s32 bar)
{
    if (!Valid(player) || !BarValid(bar))
        return;
    // In a job the other bars keep their pushed values; reading motives here would overwrite them.
    if (InJob()) {
        if (bar == kScoreBar && mJobCurves)
            mPercent[player][bar] = u8(ComputeJobScore());
        return;
    }
    Person* person = SelectedPerson(player);
    if (!person) {
        mPercent[player][bar] = 0;
        return;
    }
    // The mood is derived, so it is recomputed before being read like a motive.
    if (bar == kScoreBar)
        person->ComputeMood();
    const s32 raw = s32(person->GetMotive(kBarMotives[bar]));
    mRaw[player][bar] = s16(raw);
    // Maps -100..100 to 0..100: a motive of 50 shows as 75.
    mPercent[player][bar] = u8(ClampPercent((raw + 100) / 2));
}

void HUDTarget::BindMotiveIcons(s32 player)
{
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    if (!Valid(player) || !shaders)
        return;
    const s32 row = InJob() && player == mJobPlayer ? mJobMode : 0;
    for (s32 i = 0; i < kMotiveIcons; ++i)
        shaders->RegisterById(kIconNames[player][i], kMotiveIconIds[row][i], GetName(), 0);
}
