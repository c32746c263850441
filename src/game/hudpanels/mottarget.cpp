// The motives panel (see mottarget.h).
#include "hudpanels/mottarget.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hudpanels/modtarget.h"
#include "hudpanels/panelhost.h"
#include "hudpanels/panelsupport.h"
#include "simulator/people/person.h"
#include "text/e_log.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace {

using hudpanels::kPlayers;

// Turns the motives of one player's selected person into bar frames and queues them for the movie
// through a command builder. Two paths run side by side: Update fades the panel and the name
// column towards their wanted state, while RefreshBars reads the motives, steps the rows and
// reports to the mode panel. Both wait for mLoaded, which GetVariable sets when the movie asks for
// its name. A fade started in Update blocks the next one of its kind until its callback arrives in
// SetVariable. RefreshBars looks for a new person only while the pending check is set, as at the
// start and after MarkDirty.
constexpr const char* kMotTargetNames[kPlayers] = {"0MOTTarget", "1MOTTarget"};
constexpr const char* kMotExists[kPlayers] = {"0MOT_exists", "1MOT_exists"};
constexpr const char* kMotSetNames[kPlayers][4] = {
    {"0MOT_show_callback", "0MOT_hide_callback", "0MOT_text_show_callback", "0MOT_text_hide_callback"},
    {"1MOT_show_callback", "1MOT_hide_callback", "1MOT_text_show_callback", "1MOT_text_hide_callback"},
};

constexpr u32 kMotBackdrop = 0x7EAF06C1;
constexpr u32 kMotTextBackground = 2548801437u;
constexpr u32 kMotDivider = 830915806;
// A frame is one of these bases plus the shown level 0..10, so rising bars use 0..10, falling bars
// 11..21 and steady bars 22..32. The ranges must not overlap.
constexpr s32 kMotFirstFrameRising = 0;
constexpr s32 kMotFirstFrameFalling = 11;
constexpr s32 kMotFirstFrameSteady = 22;

// The shader names with the player digit: the backdrop, then each row's text background and two dividers.
constexpr s32 kMotShaderCount = 1 + 3 * MOTTarget::kRows;
char sMotShaderNames[kPlayers][kMotShaderCount][hudpanels::kNameBytes];

} // namespace

MOTTarget::MOTTarget(s32 player) : UITarget(kMotTargetNames[player != 0 ? 1 : 0]), mPlayer(player != 0 ? 1 : 0)
{
    const s32 p = mPlayer;
    RegisterUpdate(kUpdatePriority);
    RegisterGet(kMotExists[p]);
    for (const char* name : kMotSetNames[p])
        RegisterSet(name);

    hudpanels::FormatPlayerName(sMotShaderNames[p][0], p, "MOT_sidepanel_backdrop", 0);
    u32 ids[kMotShaderCount] = {kMotBackdrop};
    // Slot 0 holds the backdrop and a row fills slots 1 + 3 * row to 3 + 3 * row; row 7 ends at
    // 24, the last of the 25.
    for (s32 row = 0; row < kRows; ++row) {
        hudpanels::FormatPlayerName(sMotShaderNames[p][1 + 3 * row], p, "MOT_textBG%d", row);
        hudpanels::FormatPlayerName(sMotShaderNames[p][2 + 3 * row], p, "MOT_divider%da", row);
        hudpanels::FormatPlayerName(sMotShaderNames[p][3 + 3 * row], p, "MOT_divider%db", row);
        ids[1 + 3 * row] = kMotTextBackground;
        ids[2 + 3 * row] = ids[3 + 3 * row] = kMotDivider;
    }
    if (shaderRegistry)
        for (s32 s = 0; s < kMotShaderCount; ++s)
            shaderRegistry->RegisterById(sMotShaderNames[p][s], ids[s], GetName(), 0);

    for (s32 row = 0; row < kRows; ++row) {
        // mPerson is still null here, so GetRowLevel returns 0 and both levels start there. The
        // last frame, 22, is the steady frame of level 0, so a row that stays at 0 sends nothing.
        mCurrentLevel[row] = mShownLevel[row] = GetRowLevel(row);
        mHold[row] = 0;
        mLastFrame[row] = kMotFirstFrameSteady;
        mTrend[row] = kSteady;
        mTrendBaseline[row] = 0;
    }

    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreens[p], u32(p));
}

MOTTarget::~MOTTarget()
{
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreens[mPlayer]);
    if (shaderRegistry)
        shaderRegistry->UnregisterGroup(GetName());
    UnregisterAll();
}

// ---- Variables ----

char* MOTTarget::GetVariable(const char* name)
{
    if (name && std::strcmp(hudpanels::StripDigit(name), "MOT_exists") == 0) {
        mLoaded = 1;
        return hudpanels::Answer("loaded");
    }
    return hudpanels::Answer("");
}

char16_t* MOTTarget::GetLocalizable(const char* name)
{
    (void)name;
    return hudpanels::AnswerWide(u"");
}

void MOTTarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    if (!name)
        return;
    const char* bare = hudpanels::StripDigit(name);
    if (std::strcmp(bare, "MOT_show_callback") == 0) {
        mPanelTween = 0;
    } else if (std::strcmp(bare, "MOT_hide_callback") == 0) {
        // The panel is hidden only once its fade has ended. Clearing mShown here lets the next
        // Update show it again if Show was called during the fade.
        mPanelTween = 0;
        mCommands.ReflowVisible("MOT", 0, u32(mPlayer));
        mShown = 0;
    } else if (std::strcmp(bare, "MOT_text_show_callback") == 0) {
        // Unlike mShown, which Update sets when the fade starts, mNamesShown changes only when the
        // callback arrives.
        mNamesTween = 0;
        mNamesShown = 1;
    } else if (std::strcmp(bare, "MOT_text_hide_callback") == 0) {
        mCommands.ReflowVisible("MOT_short_text_container", 0, u32(mPlayer));
        mNamesShown = 0;
        mNamesTween = 0;
    }
}

// ---- Per frame ----

void MOTTarget::Tween(const char* id, const char* callback, u32 alpha)
{
    mCommands.BeginTween(id, kTweenTime, 0, callback, u32(mPlayer));
    mCommands.SetAlpha(alpha);
    mCommands.EndTween();
}

void MOTTarget::Update()
{
    if (!mLoaded)
        return;
    const u32 p = u32(mPlayer);
    if (!mPanelTween) {
        if (!mWantedVisible && mShown) {
            Tween("MOT", "MOT_hide_callback", 0);
            mPanelTween = 1;
        } else if (mWantedVisible && !mShown) {
            mCommands.BeginReflow();
            mCommands.AddId("MOT", p);
            mCommands.SetVisible(true);
            if (mPlayer == 1)
                mCommands.SetX(320);
            mCommands.EndReflow();
            Tween("MOT", "MOT_show_callback", 255);
            // Set before the fade ends, so RefreshBars already sends frames while the panel fades
            // in.
            mShown = 1;
            mPanelTween = 1;
            ELog("HUD: player %d motives shown\n", mPlayer);
        }
    }
    if (mNamesWanted != mNamesShown && !mNamesTween) {
        if (mNamesWanted) {
            mCommands.ReflowVisible("MOT_short_text_container", 1, p);
            Tween("MOT_short_text_container", "MOT_text_show_callback", 255);
        } else {
            Tween("MOT_short_text_container", "MOT_text_hide_callback", 0);
        }
        mNamesTween = 1;
    }
}

// ---- Levels ----

s32 MOTTarget::LevelOfMotive(s32 motive)
{
    const f32 scaled = f32(motive + 100) / 20.0f;
    s32 level = s32(scaled) + (scaled - std::floor(scaled) > 0.5f ? 1 : 0);
    return level < 0 ? 0 : level > 10 ? 10 : level;
}

f32 MOTTarget::ReadMotive(u32 index) const
{
    // The object kept from an earlier refresh may have left the world, so it is checked before it
    // is used. One without a person facet reads as 0, which is level 5.
    Person* person = hudpanels::StillInWorld(mPerson) ? hudpanels::PersonOf(mPerson) : nullptr;
    return person ? person->GetMotive(index) : 0.0f;
}

s32 MOTTarget::GetRowLevel(s32 row)
{
    if (!hudpanels::StillInWorld(mPerson))
        return 0;
    const s32 motive = s32(ReadMotive(kRowMotives[row]));
    // The baseline moves only when a trend is reported, so slow drift adds up. With a baseline of
    // 20, a motive of 17 is steady and leaves it; a later 16 is falling and makes 16 the new
    // baseline. Reading a row therefore changes its state.
    if (std::abs(motive - mTrendBaseline[row]) >= 4) {
        mTrend[row] = motive < mTrendBaseline[row] ? kFalling : kRising;
        mTrendBaseline[row] = motive;
    } else {
        mTrend[row] = kSteady;
    }
    return LevelOfMotive(motive);
}

void MOTTarget::ResetTrend()
{
    // Starts from the new person's own motives, so the gap between two people is not taken for a
    // trend.
    for (s32 row = 0; row < kRows; ++row) {
        mTrendBaseline[row] = s32(ReadMotive(kRowMotives[row]));
        mTrend[row] = kSteady;
    }
}

void MOTTarget::RefreshBars()
{
    if (!mLoaded)
        return;
    s32 changed = 0;
    if (mPersonCheckPending) {
        WorldObjectImpl* selection = hudpanels::Selection(mPlayer);
        if (selection != mPerson) {
            mPerson = selection;
            if (mPerson) {
                // Clearing the holds makes every row read the new person in this same refresh.
                for (s32& hold : mHold)
                    hold = 0;
                ResetTrend();
            }
            changed = 1;
        }
        mPersonCheckPending = 0;
    }
    if (!hudpanels::Selection(mPlayer))
        return;

    s32 lowest = 10;
    for (s32 row = 0; row < kRows; ++row) {
        if (mHold[row] != 0) {
            --mHold[row];
            // A held row still counts towards the low-motive alert, with the level it had when
            // last read.
            lowest = mCurrentLevel[row] < lowest ? mCurrentLevel[row] : lowest;
            continue;
        }
        // Assume the row will animate; the steady case and the jump below set the hold back to 0
        // so the row is read on the next refresh.
        mHold[row] = kHoldRefreshes;
        const s32 level = GetRowLevel(row);
        mCurrentLevel[row] = level;
        lowest = level < lowest ? level : lowest;
        s32 step = 0;
        s32 base = kMotFirstFrameSteady;
        if (level > mShownLevel[row]) {
            step = 1;
            base = kMotFirstFrameRising;
        } else if (level < mShownLevel[row]) {
            step = -1;
            base = kMotFirstFrameFalling;
        } else if (mTrend[row] == kRising) {
            base = kMotFirstFrameRising;
        } else if (mTrend[row] == kFalling) {
            base = kMotFirstFrameFalling;
        } else {
            mHold[row] = 0;
        }
        // Small gaps close one level per read: from 5 to 7 the bar shows 6 (frame 6), then 7 five
        // refreshes later. A gap above 3, level 0 or a new person jumps straight to the level in
        // the steady frames, so 5 to 9 gives frame 31.
        if (!changed && level != 0 && std::abs(level - mShownLevel[row]) <= 3) {
            mShownLevel[row] += step;
        } else {
            mHold[row] = 0;
            base = kMotFirstFrameSteady;
            mShownLevel[row] = level;
        }
        const s32 frame = base + mShownLevel[row];
        // mLastFrame is left alone while the panel is hidden, so the first read after it is shown
        // sends whatever changed meanwhile.
        if (mShown && frame != mLastFrame[row]) {
            mLastFrame[row] = frame;
            char bar[16];
            char icon[16];
            char label[16];
            std::snprintf(bar, sizeof bar, "MOT_bar%1d", int(row));
            std::snprintf(icon, sizeof icon, "MOT_icon%1d", int(row));
            std::snprintf(label, sizeof label, "a%d", int(frame));
            mCommands.BeginReflow();
            mCommands.AddId(bar, u32(mPlayer));
            mCommands.SetMovieAnimation(label);
            mCommands.AddId(icon, u32(mPlayer));
            // The icon follows the stepped level on screen, while the alert below uses the level
            // just read, so the alert can come on before the icon changes.
            mCommands.SetMovieAnimation(mShownLevel[row] <= 1 ? "a1" : "a0");
            mCommands.EndReflow();
        }
    }

    if (!gHUDPanelHost)
        return;
    MODTarget* mode = gHUDPanelHost->GetModePanel(mPlayer);
    if (!mode)
        return;
    mode->SetIndicator(3, lowest <= 1 ? 1 : 0, 0);
    if (mPerson) {
        // The mood uses the same scale as the bars but is not rounded: 30 gives 6.5. A change of
        // person sets the meter without animation.
        f32 mood = (ReadMotive(kMoodMotive) + 100.0f) / 20.0f;
        mood = mood < 0.0f ? 0.0f : mood > 10.0f ? 10.0f : mood;
        mode->SetMoodMeter(mood, changed == 0);
    }
}
