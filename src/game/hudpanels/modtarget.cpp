// The mode panel (see modtarget.h).
#include "hudpanels/modtarget.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/fixedstring.h"
#include "hudpanels/panelhost.h"
#include "hudpanels/panelsupport.h"
#include "kin/kin.h"
#include "registry/consoletext.h"
#include "simulator/people/person.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/worldglobals.h"
#include "ui/base/uidb.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui/framework/targets/uirendercallbackregistry.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace {

using hudpanels::kPlayers;

// Drives a panel of d-pad buttons, arrows, clock, money, names and mood meter by sending reflow
// and tween commands to the movie. Update runs the fades and countdowns, Refresh the funds, the
// time and the ageing of alerts, and OnHudEvent switches views and arrows. A fade takes two steps:
// its start sets a flag, and the movie's callback in SetVariable clears it, so an opposite request
// waits its turn. SetIndicator and SelectView share the button states (mUp, mLeft, mRight). These
// entry points do nothing until the movie has asked for the panel, which sets mLoaded.
constexpr const char* kModTargetNames[kPlayers] = {"0MODTarget", "1MODTarget"};
constexpr const char* kModExists[kPlayers] = {"0MOD_exists", "1MOD_exists"};
constexpr const char* kModSetNames[kPlayers][4] = {
    {"0MOD_show_callback", "0MOD_hide_callback", "0MOD_text_show_callback", "0MOD_text_hide_callback"},
    {"1MOD_show_callback", "1MOD_hide_callback", "1MOD_text_show_callback", "1MOD_text_hide_callback"},
};
constexpr const char* kModAspirationNames[kPlayers] = {"0MOD_Aspiration", "1MOD_Aspiration"};
constexpr const char* kModHeadShapes[kPlayers] = {"0MOD_head", "1MOD_head"};

// Shaders the panel binds, by name without the player digit.
constexpr u32 kModBlank = 0x9F93FF74;
constexpr u32 kModTwoPlayerTimeMoney = 0x0D06E0C4;
constexpr u32 kModTimeMoneyBackdrop = 318826691;
constexpr u32 kModHeadBackdrop = 631879355;
constexpr u32 kModDpad = 512915712;
constexpr u32 kModDivider = 830915806;
constexpr u32 kModTextBackground = 2548801437u;
// The order is the index into kModShaderNames, sModShaderNames and the constructor's ids, so they
// must change together.
enum ModShader : s32 { kTimeShdr, kMoneyShdr, kTimeMoneyShdr, kHeadBackdropShdr, kDpadShdr, kDividerA, kDividerB,
                       kTextBG, kModShaderCount };
constexpr const char* kModShaderNames[kModShaderCount] = {"MOD_time_shdr", "MOD_money_shdr", "MOD_time_money_shdr",
                                                    "MOD_head_backdrop", "MOD_dpad", "MOD_divider0a",
                                                    "MOD_divider0b", "MOD_textBG0"};
// Names with the player digit, built by the constructor. They are static, so the pointers handed
// to the shader registry stay valid whatever happens to the panel.
char sModShaderNames[kPlayers][kModShaderCount][hudpanels::kNameBytes];

// One value for both players' panels. After a reset to kMoneyUnset, Refresh takes any other amount
// as a change and sends it again.
s32 sModSharedMoney = MODTarget::kMoneyUnset;

// Uses the same kind numbers as SetIndicator, which turns away all but 2, 3 and 4 before the null
// could reach PlayClip.
const char* ModClipOfKind(s32 kind)
{
    switch (kind) {
    case 2: return "MOD_dpad_up_swf";
    case 3: return "MOD_dpad_left_swf";
    case 4: return "MOD_dpad_right_swf";
    default: return nullptr;
    }
}

} // namespace

MODTarget::MODTarget(s32 player) : UITarget(kModTargetNames[player != 0 ? 1 : 0]), mPlayer(player != 0 ? 1 : 0)
{
    const s32 p = mPlayer;
    RegisterUpdate(kUpdatePriority);
    RegisterGet(kModExists[p]);
    for (const char* name : kModSetNames[p])
        RegisterSet(name);
    RegisterLocalizable(kModAspirationNames[p]);

    for (s32 s = 0; s < kModShaderCount; ++s)
        hudpanels::FormatPlayerName(sModShaderNames[p][s], p, kModShaderNames[s], 0);
    u32 ids[kModShaderCount] = {};
    // With two players, player 0's time and money get separate backdrops and player 1's are blank,
    // as are the combined and head backdrops. With one player it is the reverse: the combined and
    // head backdrops are drawn and the separate ones are blank.
    if (hudpanels::TwoPlayerGame()) {
        ids[kTimeShdr] = ids[kMoneyShdr] = p == 0 ? kModTwoPlayerTimeMoney : kModBlank;
        ids[kTimeMoneyShdr] = ids[kHeadBackdropShdr] = kModBlank;
    } else {
        ids[kTimeMoneyShdr] = kModTimeMoneyBackdrop;
        ids[kHeadBackdropShdr] = kModHeadBackdrop;
        ids[kTimeShdr] = ids[kMoneyShdr] = kModBlank;
    }
    ids[kDpadShdr] = kModDpad;
    ids[kDividerA] = ids[kDividerB] = kModDivider;
    ids[kTextBG] = kModTextBackground;
    if (shaderRegistry)
        for (s32 s = 0; s < kModShaderCount; ++s)
            shaderRegistry->RegisterById(sModShaderNames[p][s], ids[s], GetName(), 0);

    // One player: the head shape draws the selected persons' heads. In a two-player game the movie hides it.
    if (!hudpanels::TwoPlayerGame() && renderCallbackRegistry) {
        UIDelegate* head = new UIDelegate();   // the registry owns it from here
        head->Bind(this, &MODTarget::DrawHeads);
        renderCallbackRegistry->Register(kModHeadShapes[p], head, GetName());
    }

    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreens[p], u32(p));
}

MODTarget::~MODTarget()
{
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreens[mPlayer]);
    if (shaderRegistry)
        shaderRegistry->UnregisterGroup(GetName());
    UnregisterAll();
}

s32 MODTarget::GetSharedMoney() { return sModSharedMoney; }
void MODTarget::ResetSharedMoney() { sModSharedMoney = kMoneyUnset; }

// Here kind 5, the down button, can be read as well, though SetIndicator does not accept it.
s32 MODTarget::GetClipState(s32 kind) const
{
    switch (kind) {
    case 2: return mUp;
    case 3: return mLeft;
    case 4: return mRight;
    case 5: return mDown;
    default: return 0;
    }
}

// ---- Variables ----

char* MODTarget::GetVariable(const char* name)
{
    if (!name || std::strcmp(hudpanels::StripDigit(name), "MOD_exists") != 0)
        return nullptr;
    // Must be set before the event below, because OnHudEvent returns at once while the panel is
    // not loaded.
    mLoaded = 1;
    OnHudEvent(4);
    if (hudpanels::TwoPlayerGame())
        mCommands.ReflowVisible("MOD_head", 0, u32(mPlayer));
    return hudpanels::Answer("loaded");
}

void MODTarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    if (!name)
        return;
    const char* bare = hudpanels::StripDigit(name);
    if (std::strcmp(bare, "MOD_show_callback") == 0) {
        mPanelTween = 0;
    } else if (std::strcmp(bare, "MOD_hide_callback") == 0) {
        mPanelTween = 0;
        // The panel is made invisible only after the fade to alpha 0 has finished; until then
        // mShown stays 1.
        mCommands.ReflowVisible("MOD", 0, u32(mPlayer));
        mShown = 0;
    } else if (std::strcmp(bare, "MOD_text_show_callback") == 0) {
        mNamesTween = 0;
        // The names' state changes at the end of a fade, not at its start. If mNamesWanted flips
        // during a fade, Update finds the mismatch after the callback and starts the opposite one.
        mNamesShown = 1;
    } else if (std::strcmp(bare, "MOD_text_hide_callback") == 0) {
        mCommands.ReflowVisible("MOD_short_text_container", 0, u32(mPlayer));
        mNamesShown = 0;
        mNamesTween = 0;
    }
}

s32 MODTarget::ReadAspiration() const
{
    Family* family = gNeighborhood ? gNeighborhood->GetFamilyByNumber(Neighborhood::kHouseholdFamily) : nullptr;
    // Without a neighborhood or household family the panel shows 0 points.
    return family ? family->GetAspirationPoints() : 0;
}

char16_t* MODTarget::GetLocalizable(const char* name)
{
    if (!name || std::strcmp(hudpanels::StripDigit(name), "MOD_Aspiration") != 0)
        return hudpanels::AnswerWide(u"");
    // Keeps the previous value as the one shown, so a changed total gets one more redraw. With 100
    // held and 150 now, the text is for 150 and the pair becomes 100 and 150; Update sees the
    // difference, reflows and sets both to 150.
    mAspirationShown = mAspiration;
    mAspiration = ReadAspiration();
    char16_t text[kUIMoneyUnits] = {};
    UIFormatMoney(mAspiration, text, kUIMoneyUnits, 0);
    return hudpanels::AnswerWide(text);
}

// ---- Per frame ----

void MODTarget::TweenPanel(const char* id, const char* callback, u32 alpha)
{
    mCommands.BeginTween(id, kTweenTime, 0, callback, u32(mPlayer));
    mCommands.SetAlpha(alpha);
    mCommands.EndTween();
}

void MODTarget::Update()
{
    if (!mLoaded)
        return;
    const u32 p = u32(mPlayer);
    if (!mPanelTween) {
        // Showing also needs the host to report this player's HUD as active. Until it does the
        // request stays pending and is tested again at each update; hiding has no such condition.
        if (mWantedVisible && !mShown && gHUDPanelHost && gHUDPanelHost->IsHudActive(mPlayer)) {
            mCommands.ReflowFont("MOD_text", 12, p);
            mCommands.BeginReflow();
            AddVisible("MOD", true);
            if (mPlayer == 1) {
                // SetX acts on the id added last, which is still "MOD", so it has to come before
                // the next AddVisible.
                mCommands.SetX(320);
                AddVisible("MOD_time_money_container", false);
            } else if (hudpanels::TwoPlayerGame()) {
                mCommands.AddId("MOD_time_money_container", p);
                mCommands.SetX(120);
                mCommands.SetY(20);
                mCommands.AddId("MOD_chest_swf", p);
                mCommands.SetX(294);
                mCommands.AddId("MOD_money", p);
                mCommands.SetX(308);
                mCommands.AddId("MOD_aspiration", p);
                mCommands.SetX(308);
            }
            mCommands.EndReflow();
            TweenPanel("MOD", "MOD_show_callback", 255);
            // Set at the start of the fade-in, while hiding clears it in the callback. Either way
            // mPanelTween keeps this block from running twice for one request.
            mShown = 1;
            mPanelTween = 1;
        } else if (!mWantedVisible && mShown) {
            TweenPanel("MOD", "MOD_hide_callback", 0);
            mPanelTween = 1;
        }
    }
    if (mPlayer == 0) {
        // The test for a positive count leaves a finished countdown at 0, so the hide command is
        // sent once, on the update that takes it from 1 to 0.
        if (mFastForwardCountdown > 0 && --mFastForwardCountdown == 0)
            mCommands.ReflowVisible("MOD_fastforward_swf", 0, p);
        if (mPauseCountdown > 0 && --mPauseCountdown == 0)
            mCommands.ReflowVisible("MOD_pause_swf", 0, p);
        // The time for the aspiration points is up: the chest plays "a3" and the money takes their
        // place again. SetIndicator made the opposite swap.
        if (mChestCountdown != 0 && --mChestCountdown == 0) {
            mCommands.BeginReflow();
            mCommands.AddId("MOD_chest_swf", p);
            mCommands.SetMovieAnimation("a3");
            AddVisible("MOD_aspiration", false);
            AddVisible("MOD_money", true);
            mCommands.EndReflow();
        }
        // The reflow has the movie read the text again through GetLocalizable. Marking the value
        // as shown keeps this from repeating at each update.
        if (mAspiration != mAspirationShown) {
            mCommands.ReflowFont("MOD_aspiration", 11, p);
            mAspirationShown = mAspiration;
        }
    }
    if (mNamesWanted != mNamesShown && !mNamesTween) {
        if (mNamesWanted) {
            // The hide callback left the container invisible, so it must be made visible before
            // its alpha can fade in.
            mCommands.ReflowVisible("MOD_short_text_container", 1, p);
            TweenPanel("MOD_short_text_container", "MOD_text_show_callback", 255);
        } else {
            TweenPanel("MOD_short_text_container", "MOD_text_hide_callback", 0);
        }
        mNamesTween = 1;
    }
}

void MODTarget::Refresh()
{
    if (!mLoaded || !mShown)
        return;
    // Counted in refreshes, not updates, and only while the panel is shown; SetMoodMeter stays
    // silent until it runs out.
    if (mMoodCooldown > 0)
        --mMoodCooldown;
    // The age grows only while the right button is on alert, and SetIndicator resets it when the
    // alert is raised. The alert ends on the refresh after kWantsAlertRefreshes of them have
    // passed.
    if (mRight == kAlert && ++mWantsAlertAge > kWantsAlertRefreshes)
        SetIndicator(4, 0, 0);
    if (!gWorldGlobals)
        return;
    // Player 0's selection decides for both panels. Without one the funds count as 0 and the UI
    // string keeps its last text.
    const bool selected = hudpanels::Selection(0) != nullptr;
    const s32 funds = selected ? gWorldGlobals->GetTotalFunds() : 0;
    if (selected && funds != sModSharedMoney) {
        char16_t buffer[kUIMoneyUnits] = {};
        FixedWString text(buffer, s32(kUIMoneyUnits));
        FormatMoney(funds, text, 0);
        // The string must be in place before the reflow below makes the movie draw the money.
        UIDB::SetString("dovrelins", text.CStr());
    }
    if (funds != sModSharedMoney) {
        // Recorded only after both comparisons, as the one above needs the old amount too.
        sModSharedMoney = funds;
        mCommands.ReflowFont("MOD_money", 11, u32(mPlayer));
    }
    // The time is redrawn on the first refresh that gets this far and then on every fifth.
    if (mRefreshCount % 5 == 0)
        mCommands.ReflowFont("MOD_time", 11, u32(mPlayer));
    ++mRefreshCount;
}

// ---- Mood meter ----

s32 MODTarget::MoodSegment(f32 value)
{
    // Cutting off the fraction sends everything between -1 and 1 to segment 0, so 0.9 shows an
    // empty meter although it would scale to 1.44. A value of 1.0 gives 1.6 and so segment 2.
    const s32 whole = s32(value);
    s32 segment = 0;
    if (whole == 10) {
        segment = 16;
    } else if (whole != 0) {
        // Scales 0..10 to 0..16 and rounds halves up: 5.0 gives 8, and 7.3 gives 11.68 and so 12.
        // A value of 12 gives 19, which the clamp below brings to 16.
        const f32 scaled = value / 10.0f * 16.0f;
        const f32 floor = std::floor(scaled);
        segment = s32(floor) + (scaled - floor >= 0.5f ? 1 : 0);
    }
    // The meter has 17 frames: a value outside 0..10 shows its nearest end.
    return segment < 0 ? 0 : segment > 16 ? 16 : segment;
}

void MODTarget::SetMoodMeter(f32 value, bool animate)
{
    if (!mLoaded)
        return;
    const s32 segment = MoodSegment(value);
    // Small changes within one segment neither restart the clip nor make a sound.
    if (segment == mLastMoodSegment)
        return;
    // The cooldown limits the sound, not the meter, which moves either way. Reaching 16 plays no
    // sound here but still starts the cooldown.
    if (mMoodCooldown <= 0 && animate) {
        if (segment != 16)
            hudpanels::PlaySound(segment == 0 ? kSoundMoodLow : segment < mLastMoodSegment ? kSoundMoodDown
                                                                                            : kSoundMoodUp);
        mMoodCooldown = kMoodCooldown;
    }
    char label[16];
    // The clip has a label for each segment, so segment 12 plays "a12".
    std::snprintf(label, sizeof label, "a%i", int(segment));
    PlayClip("MOD_meter_swf", label);
    mLastMoodSegment = segment;
}

// Needs an open reflow and leaves the id current, so a SetX or SetMovieAnimation that follows acts
// on the same id.
void MODTarget::AddVisible(const char* id, bool visible)
{
    mCommands.AddId(id, u32(mPlayer));
    mCommands.SetVisible(visible);
}

// Opens and closes its own reflow. Code that already has one open adds its ids and animations
// directly instead.
void MODTarget::PlayClip(const char* id, const char* label)
{
    mCommands.BeginReflow();
    mCommands.AddId(id, u32(mPlayer));
    mCommands.SetMovieAnimation(label);
    mCommands.EndReflow();
}

// ---- Indicators ----

void MODTarget::SetIndicator(s32 kind, s32 on, s32 variant)
{
    if (!mLoaded)
        return;
    // The down button has no alert, so kind 5 is ignored like an unknown kind.
    s32* state = kind == 2 ? &mUp : kind == 3 ? &mLeft : kind == 4 ? &mRight : nullptr;
    if (!state)
        return;
    // A call for the right button, on or off, also puts the aspiration points in the money's place
    // on player 0's panel while it is shown.
    if (kind == 4 && mShown && mPlayer == 0) {
        if (mChestCountdown == 0) {
            mCommands.BeginReflow();
            mCommands.AddId("MOD_chest_swf", 0);
            mCommands.SetMovieAnimation("a1");
            AddVisible("MOD_aspiration", true);
            AddVisible("MOD_money", false);
            mCommands.EndReflow();
            // Differs from the value shown, so that the next update has the movie read the text again.
            mAspirationShown = mAspiration + 1;
        }
        // Each call restarts the countdown, so calls in quick succession keep the points up
        // without replaying the opening clip.
        mChestCountdown = kChestUpdates;
    }
    // Only an idle button can go on alert, and only an alert can be cleared. A selected button,
    // whose view is open, is left alone by both.
    if (*state == kIdle && on) {
        *state = kAlert;
        const char* label = kind == 3 ? "a0" : kind == 2 ? "a1" : variant ? "a1" : "a0";
        if (kind == 4)
            mWantsAlertAge = 0;
        PlayClip(ModClipOfKind(kind), label);
    } else if (*state == kAlert && !on) {
        *state = kIdle;
        PlayClip(ModClipOfKind(kind), "appear");
    }
}

// ---- Views and arrows ----

void MODTarget::OnHudEvent(s32 code)
{
    if (!mLoaded)
        return;
    const u32 p = u32(mPlayer);
    switch (code) {
    case 0:
        if (mView == kViewCollapsed)
            return;
        // With the arrows up, the open view's side button is released here and the arrows stay.
        // SelectView is used only when they are down.
        if (mArrowsMode) {
            if (mView == kViewMotives || mView == kViewWants) {
                mCommands.BeginReflow();
                mCommands.AddId(mView == kViewMotives ? "MOD_dpad_left_swf" : "MOD_dpad_right_swf", p);
                mCommands.SetMovieAnimation("appear");
                mCommands.AddId("MOD_dpad_down_swf", p);
                mCommands.SetMovieAnimation("disappear");
                mCommands.EndReflow();
                (mView == kViewMotives ? mLeft : mRight) = kIdle;
            }
        } else {
            // Releases the button of the open view without selecting another. The down button and
            // the final view are then set by hand below.
            SelectView(kViewNone);
            PlayClip("MOD_dpad_down_swf", "disappear");
        }
        mDown = kSelected;
        mView = kViewCollapsed;
        break;
    case 1: ShowArrows(6); break;
    case 2: ShowArrows(0); break;
    case 3: ShowArrows(1); break;
    case 4:
        // SelectView does not take the arrows down for these two views, so it is done here, and
        // the view and its selected button stay as they are.
        if (mView == kViewMotives || mView == kViewWants) {
            mCommands.BeginReflow();
            AddVisible("MOD_dpad_arrow_up_swf", false);
            AddVisible("MOD_dpad_arrow_down_swf", false);
            AddVisible("MOD_dpad_up_swf", true);
            AddVisible("MOD_dpad_down_swf", true);
            mCommands.EndReflow();
            mArrowsMode = 0;
        } else {
            // Passing the current view changes no view: it takes the arrows down if they are up
            // and otherwise returns at once.
            SelectView(mView);
        }
        break;
    case 5: SelectView(kViewSkills); break;
    case 6: SelectView(kViewMotives); break;
    case 7: SelectView(kViewWants); break;
    case 8: SelectView(kViewCollapsed); break;
    default: break;
    }
}

// variant 0: the up arrow selected, 1: the down arrow selected, 6: both arrows appear.
void MODTarget::ShowArrows(s32 variant)
{
    // Once the arrows are up, a further call only plays the selection on one of them; variant 6
    // then does nothing.
    if (mArrowsMode) {
        if (variant == 0)
            PlayClip("MOD_dpad_arrow_up_swf", "select");
        else if (variant == 1)
            PlayClip("MOD_dpad_arrow_down_swf", "select");
        return;
    }
    mCommands.BeginReflow();
    AddVisible("MOD_dpad_up_swf", false);
    AddVisible("MOD_dpad_down_swf", false);
    AddVisible("MOD_dpad_arrow_down_swf", true);
    // The animation belongs to the arrow just added, so each one must directly follow its own
    // AddVisible.
    mCommands.SetMovieAnimation(variant == 1 ? "select" : "appear");
    AddVisible("MOD_dpad_arrow_up_swf", true);
    mCommands.SetMovieAnimation(variant == 0 ? "select" : "appear");
    mCommands.EndReflow();
    mArrowsMode = 1;
}

void MODTarget::SelectView(s32 view)
{
    const u32 p = u32(mPlayer);
    // Leaving for a view other than motives or wants takes the arrows down and brings the up and
    // down buttons back in the same reflow. Motives and wants go on to the code below with the
    // arrows still up.
    if (mArrowsMode && view != kViewMotives && view != kViewWants) {
        mArrowsMode = 0;
        mView = view;
        mCommands.BeginReflow();
        AddVisible("MOD_dpad_arrow_up_swf", false);
        AddVisible("MOD_dpad_arrow_down_swf", false);
        AddVisible("MOD_dpad_up_swf", true);
        // An animation is sent only if the button's state really changes; otherwise it just
        // becomes visible again.
        if (view == kViewSkills && mUp != kSelected) {
            mUp = kSelected;
            mCommands.SetMovieAnimation("select");
        } else if (view != kViewSkills && mUp == kSelected) {
            mUp = kIdle;
            mCommands.SetMovieAnimation("appear");
        }
        AddVisible("MOD_dpad_down_swf", true);
        if (view == kViewCollapsed && mDown != kSelected) {
            mDown = kSelected;
            mCommands.SetMovieAnimation("a0");
        } else if (view != kViewCollapsed && mDown == kSelected) {
            mDown = kIdle;
            mCommands.SetMovieAnimation("a1");
        }
        mCommands.EndReflow();
        return;
    }
    if (view == mView)
        return;
    mView = view;
    struct Clip {
        s32*        state;
        s32         view;
        const char* id;
    };
    const Clip clips[3] = {{&mLeft, kViewMotives, "MOD_dpad_left_swf"},
                           {&mUp, kViewSkills, "MOD_dpad_up_swf"},
                           {&mRight, kViewWants, "MOD_dpad_right_swf"}};
    // The reflow is opened by the first change, so several changes travel in one batch and none is
    // sent when nothing changed.
    bool any = false;
    auto change = [&](const char* id, const char* label) {
        if (!any)
            mCommands.BeginReflow();
        any = true;
        mCommands.AddId(id, p);
        mCommands.SetMovieAnimation(label);
    };
    // Going from motives to wants plays "appear" on the left button and "select" on the right. An
    // alert on the chosen button gives way to the selection, while alerts on the others stay, as
    // only a selected button is released. kViewNone matches no entry and so releases whichever is
    // selected.
    for (const Clip& clip : clips) {
        if (view == clip.view && *clip.state != kSelected) {
            *clip.state = kSelected;
            change(clip.id, "select");
        } else if (view != clip.view && *clip.state == kSelected) {
            *clip.state = kIdle;
            change(clip.id, "appear");
        }
    }
    if (view == kViewCollapsed && mDown != kSelected) {
        mDown = kSelected;
        change("MOD_dpad_down_swf", "a1");
    } else if (view != kViewCollapsed && mDown == kSelected) {
        mDown = kIdle;
        change("MOD_dpad_down_swf", "a0");
    }
    // Closes the reflow only if change opened one.
    if (any)
        mCommands.EndReflow();
}

// ---- Pause and fast-forward ----

void MODTarget::ShowPauseIcon()
{
    if (mPlayer != 0)
        return;
    mCommands.ReflowVisible("MOD_pause_swf", 1, 0);
    // A repeated call starts the time afresh; player 0's Update hides the icon when it runs out.
    mPauseCountdown = kIconUpdates;
    ++mPauseIconShows;
}

void MODTarget::ShowFastForwardIcon()
{
    if (mPlayer != 0)
        return;
    mCommands.ReflowVisible("MOD_fastforward_swf", 1, 0);
    // Has its own countdown, so this icon and the pause icon can be up together and end
    // separately.
    mFastForwardCountdown = kIconUpdates;
    ++mFastForwardIconShows;
}

// ---- The head ----

void* MODTarget::DrawHeads(ERenderDevice* device, const UIRenderCallbackBlock*)
{
    // Called through the delegate that the constructor registers in a one-player game only. The
    // callback block is not used.
    hudpanels::DrawSelectedFaces(device);
    return nullptr;
}
