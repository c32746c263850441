// The wants and fears bar (see waftarget.h).
#include "hudpanels/waftarget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "hudpanels/panelhost.h"
#include "hudpanels/panelsupport.h"
#include "simulator/people/person.h"
#include "simulator/people/wantfear.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/wantsfears.h"
#include "simulator/world/worldglobals.h"
#include "text/e_log.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace {

using hudpanels::kNameBytes;
using hudpanels::kPlayers;

// Passed as the callback of tweens whose end nothing waits for. It is not among the registered
// callback names, and SetVariable has no branch for it.
constexpr const char* kNoCallback = "NO_CALLBACK";
constexpr const char* kSlotMachineMovie = "q7x_comp_wantsfears_slotmachine.swf";
constexpr s32 kCallbacks = 8;
// The table serves registration; SetVariable compares against the same spellings without the
// digit, so a name changed here must change there as well.
constexpr const char* kCallbackNames[kCallbacks] = {
    "WAF_text_show_callback", "WAF_text_hide_callback", "WAF_show_callback",      "WAF_hide_callback",
    "WAF_glow_full_complete", "WAF_glow_away_complete", "WAF_top_tween_complete", "WAF_bottom_tween_complete"};

// The shapes bound at construction besides the slots' icons, and their pictures.
struct FixedShape {
    const char* pattern;
    // The inclusive range of numbers put into the pattern. A name without a number uses 0 to 0, so
    // the loops that expand the table still produce it once.
    s32         first;
    s32         last;
    u32         shaderId;
};
constexpr FixedShape kFixedShapes[] = {
    {"WAF_emptybar", 0, 0, 0x4A93D50D},      {"WAF_fullbar", 0, 0, 0x8A9A2BEC},
    {"WAF_fullbar_bottom", 0, 0, 0x77C7E935}, {"WAF_glow", 0, 0, 0x2A3363BC},
    {"WAF_glow_bottom", 0, 0, 0xB7E47A0A},   {"WAF_sidepanel_backdrop", 0, 0, 0x7EAF06C1},
    {"WAF_divider%d", 1, 9, 0x3186C4DE},     {"WAF_textBG%d", 1, 7, 0x97EB9F9D},
    {"WAF_icon_bg_a0", 0, 0, 0xD229E50A},    {"WAF_icon_bg_a2", 0, 0, 0xD229E50A},
    {"WAF_icon_bg_b0", 0, 0, 0xD229E50A},    {"WAF_icon_bg_b2", 0, 0, 0xD229E50A},
    {"WAF_icon_bg_a1", 0, 0, 0x8F16C6BF},    {"WAF_icon_bg_b1", 0, 0, 0x8F16C6BF},
    {"WAF_callout", 0, 0, 0x0562FBD5},
};
// The number of names kFixedShapes expands to: six single shapes, nine dividers, seven text
// backgrounds, six icon backgrounds and the callout, 29 in all. WafNamesOf fills its arrays by
// running index without a bounds check, so a row added to the table must be counted here too.
constexpr s32 kFixedShapeNames = 6 + 9 + 7 + 6 + 1;

// Every registered name with its player digit, formatted once: the registries keep the pointers.
struct WafNames {
    char target[kNameBytes];
    char exists[kNameBytes];
    char callbacks[kCallbacks][kNameBytes];
    char texts[WAFTarget::kSlots][kNameBytes];
    char icons[WAFTarget::kSlots][kNameBytes];      // "WAF_shdr<slot>0"
    char overlays[WAFTarget::kSlots][kNameBytes];   // "WAF_shdr<slot>1"
    char fixed[kFixedShapeNames][kNameBytes];
    u32  fixedIds[kFixedShapeNames];
};

// The first call formats the names of both players into static storage, and later calls just pick
// a row. Any nonzero player counts as player 1, the same folding the constructor applies to
// mPlayer, so the raw argument can be used before that field is set.
const WafNames& WafNamesOf(s32 player)
{
    static WafNames names[kPlayers];
    static bool made = false;
    if (!made) {
        for (s32 p = 0; p < kPlayers; ++p) {
            WafNames& n = names[p];
            hudpanels::FormatPlayerName(n.target, p, "WAFTarget", 0);
            hudpanels::FormatPlayerName(n.exists, p, "WAF_exists", 0);
            for (s32 i = 0; i < kCallbacks; ++i)
                hudpanels::FormatPlayerName(n.callbacks[i], p, kCallbackNames[i], 0);
            for (s32 i = 0; i < WAFTarget::kSlots; ++i) {
                hudpanels::FormatPlayerName(n.texts[i], p, "WAF_Text%d", i);
                hudpanels::FormatPlayerName(n.icons[i], p, "WAF_shdr%d0", i);
                hudpanels::FormatPlayerName(n.overlays[i], p, "WAF_shdr%d1", i);
            }
            // k runs on across the table rows, so fixed[k] and fixedIds[k] stay paired even where
            // one row yields several names.
            s32 k = 0;
            for (const FixedShape& shape : kFixedShapes)
                for (s32 i = shape.first; i <= shape.last; ++i, ++k) {
                    hudpanels::FormatPlayerName(n.fixed[k], p, shape.pattern, i);
                    n.fixedIds[k] = shape.shaderId;
                }
        }
        made = true;
    }
    return names[player != 0 ? 1 : 0];
}

s32 BackgroundOf(const WantFear* entry)
{
    switch (entry ? entry->GetDisplayKind() : WantFear::kDisplayOrdinary) {
    case WantFear::kDisplayFear: return WAFTarget::kFear;
    case WantFear::kDisplayGold: return WAFTarget::kGold;
    case WantFear::kDisplayPlatinum: return WAFTarget::kPlatinum;
    default: return WAFTarget::kWant;
    }
}

bool SimulationPaused()
{
    return !gWorldGlobals || gWorldGlobals->IsPaused() != 0;
}

// Whether the record is still one of the neighbourhood's: a change's owner is kept for the seconds its
// animation takes, in which the record may be deleted. Compared by address only, never read.
bool StillARecord(const Neighbor* owner)
{
    if (!gNeighborhood)
        return true;
    // Id 0 both starts the walk and marks its end.
    for (s32 id = gNeighborhood->NextNeighborId(0); id != 0; id = gNeighborhood->NextNeighborId(id))
        if (gNeighborhood->GetNeighborById(id) == owner)
            return true;
    return false;
}

// Exact comparison works because the bar is moved onto its stops by assigning these very
// constants, and its other values are whole numbers converted to float.
bool AtGlowStop(f32 value)
{
    return value == 75.0f || value == 87.0f;
}

} // namespace

// Registers the names the movie will ask for or call back, binds the pictures, loads the player's
// screen and queues commands that put the bar in its empty state. The slots take no content yet:
// SetSlot refuses calls until Update has attached the panel to a person.
WAFTarget::WAFTarget(s32 player) : UITarget(WafNamesOf(player).target), mPlayer(player != 0 ? 1 : 0)
{
    const WafNames& names = WafNamesOf(mPlayer);
    RegisterUpdate(kUpdatePriority);
    RegisterGet(names.exists);
    for (const char* name : names.callbacks)
        RegisterSet(name);
    for (const char* name : names.texts)
        RegisterLocalizable(name);
    if (shaderRegistry) {
        // Icons and overlays start on a frame picture under the names that BindShapes later
        // registers again with the slot's own pictures.
        for (s32 i = 0; i < kSlots; ++i) {
            shaderRegistry->RegisterById(names.icons[i], WantFear::kFrameIcon, GetName(), 0);
            shaderRegistry->RegisterById(names.overlays[i], WantFear::kFrameIcon, GetName(), 0);
        }
        for (s32 k = 0; k < kFixedShapeNames; ++k)
            shaderRegistry->RegisterById(names.fixed[k], names.fixedIds[k], GetName(), 0);
    }
    // SetSlot reads the old background kind to decide what was satisfied, so the fear slots need
    // the right kind before their first entry arrives.
    for (s32 i = kFirstFearSlot; i < kSlots; ++i)
        mSlots[i].backgroundKind = kFear;
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreens[mPlayer], 0);

    // The empty bar: both masks at their empty places, the bottom fill red, the glows white and unlit.
    const u32 p = u32(mPlayer);
    mCommands.BeginReflow();
    for (const char* id : {"WAF_mask_bottom_maskAdd", "WAF_mask_bottom_maskSub"}) {
        mCommands.AddId(id, p);
        mCommands.SetX(0);
        mCommands.SetY(BottomMaskY(0));
    }
    for (const char* id : {"WAF_mask_maskAdd", "WAF_mask_maskSub"}) {
        mCommands.AddId(id, p);
        mCommands.SetX(0);
        mCommands.SetY(TopMaskY(0));
    }
    mCommands.EndReflow();
    Tint("WAF_fullbar_bottom", kColourRed);
    Tint("WAF_glow", kColourWhite);
    Tint("WAF_glow_bottom", kColourWhite);
    mCommands.ReflowAlpha("WAF_glow", 0, p);
    mCommands.ReflowAlpha("WAF_glow_bottom", 0, p);
}

WAFTarget::~WAFTarget()
{
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreens[mPlayer]);
    // GetName() is the group passed with each shape registration in this class, so this one call
    // covers the fixed shapes and the slot pictures alike.
    if (shaderRegistry)
        shaderRegistry->UnregisterGroup(GetName());
    UnregisterAll();
}

// ---- The movie's names ----

char* WAFTarget::GetVariable(const char* name)
{
    if (!name || std::strcmp(hudpanels::StripDigit(name), "WAF_exists") != 0)
        return hudpanels::Answer("");
    // The movie's question is the sign that it is running. Until it comes, Update does nothing and
    // Step leaves the slot timers alone.
    mLoaded = 1;
    return hudpanels::Answer("loaded");
}

// Answers the movie's request for a slot's text. A name of another family gets an empty string; a
// WAF_Text name whose number is missing or outside the slots gets null.
char16_t* WAFTarget::GetLocalizable(const char* name)
{
    const char* bare = hudpanels::StripDigit(name);
    if (!bare || std::strncmp(bare, "WAF_Text", 8) != 0)
        return hudpanels::AnswerWide(u"");
    int slot = -1;
    if (std::sscanf(bare, "WAF_Text%d", &slot) != 1 || slot < 0 || slot >= kSlots)
        return nullptr;
    return hudpanels::AnswerWide(mSlots[slot].text.c_str());
}

// Receives the ends of the tweens started elsewhere in this class. The value is ignored; the name
// alone tells which busy flag to release or which follow-up to run.
void WAFTarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    const char* bare = hudpanels::StripDigit(name);
    if (!bare)
        return;
    const u32 p = u32(mPlayer);
    if (std::strcmp(bare, "WAF_text_show_callback") == 0) {
        mTextBusy = 0;
        mTextShown = 1;
    } else if (std::strcmp(bare, "WAF_text_hide_callback") == 0) {
        // The container is hidden once the fade has ended, not when it starts, or the text would
        // vanish without fading.
        mCommands.ReflowVisible("WAF_short_text_container", 0, p);
        mTextShown = 0;
        mTextBusy = 0;
    } else if (std::strcmp(bare, "WAF_show_callback") == 0) {
        mBusy = 0;
        mCommands.BeginReflow();
        for (const char* id : {"WAF_fullbar", "WAF_fullbar_bottom", "WAF_glow"}) {
            mCommands.AddId(id, p);
            mCommands.SetVisible(true);
        }
        mCommands.EndReflow();
        // The mood may have moved while the panel faded in, so the bar jumps to the present value
        // instead of travelling there.
        Snap();
    } else if (std::strcmp(bare, "WAF_hide_callback") == 0) {
        mBusy = 0;
        mCommands.ReflowVisible("WAF", 0, p);
        // mShown drops at the end of the fade, while it is raised at the start of the fade in.
        // Step therefore keeps the bar moving during both fades.
        mShown = 0;
        mCommands.BeginReflow();
        for (const char* id : {"WAF_fullbar", "WAF_fullbar_bottom", "WAF_glow"}) {
            mCommands.AddId(id, p);
            mCommands.SetVisible(false);
        }
        mCommands.EndReflow();
    } else if (std::strcmp(bare, "WAF_bottom_tween_complete") == 0) {
        TweenComplete(false);
    } else if (std::strcmp(bare, "WAF_top_tween_complete") == 0) {
        TweenComplete(true);
    } else if (std::strcmp(bare, "WAF_glow_away_complete") == 0) {
        mGlowActive = 0;
    } else if (std::strcmp(bare, "WAF_glow_full_complete") == 0) {
        // The end of the glow's fade in is merely noted here; the next Update clears the flag and
        // runs GlowFull.
        mGlowFullPending = 1;
    }
}

// ---- Per frame ----

void WAFTarget::Update()
{
    if (!mLoaded)
        return;
    const u32 p = u32(mPlayer);
    if (!mAttached) {
        // The person answers with all seven slots, which the bar must already accept.
        if (Person* person = hudpanels::PersonOf(hudpanels::Selection(mPlayer))) {
            mAttached = 1;
            person->RefreshWantFearPanel();
        }
    }
    if (mGlowFullPending) {
        mGlowFullPending = 0;
        GlowFull();
    }
    if (!mBusy) {
        if (mShowRequested && !mShown) {
            mCommands.BeginReflow();
            mCommands.AddId("WAF", p);
            mCommands.SetVisible(true);
            if (mPlayer == 1)
                mCommands.SetX(kPlayerTwoX);
            if (hudpanels::TwoPlayerGame()) {
                mCommands.AddId("WAF_callout_container", p);
                mCommands.SetVisible(false);
            }
            mCommands.EndReflow();
            mCommands.BeginTween("WAF", kTweenTime, 0, "WAF_show_callback", p);
            mCommands.SetAlpha(255);
            mCommands.EndTween();
            // Changes that waited for the bar animate now that it comes on screen.
            for (s32 i = 0; i < kSlots; ++i)
                if (mSlots[i].delayTimer > 0) {
                    mSlots[i].delayTimer = 0;
                    StartAnimation(i);
                }
            mShown = 1;
            mBusy = 1;
            LogShown();
        } else if (!mShowRequested && mShown) {
            mCommands.BeginTween("WAF", kTweenTime, 0, "WAF_hide_callback", p);
            mCommands.SetAlpha(0);
            mCommands.EndTween();
            mBusy = 1;
        }
    }
    if (hudpanels::TwoPlayerGame())
        return;   // two players share the screen: the slot texts never show
    if (mTextRequested == mTextShown || mTextBusy)
        return;
    if (mTextRequested) {
        // The container must be visible before its alpha can be seen to rise; the hide callback is
        // what makes it invisible again.
        mCommands.ReflowVisible("WAF_short_text_container", 1, p);
        mCommands.BeginTween("WAF_short_text_container", kTweenTime, 0, "WAF_text_show_callback", p);
        mCommands.SetAlpha(255);
    } else {
        mCommands.BeginTween("WAF_short_text_container", kTweenTime, 0, "WAF_text_hide_callback", p);
        mCommands.SetAlpha(0);
    }
    mCommands.EndTween();
    mTextBusy = 1;
}

// Advances the bar and the slot animations by one fixed step, and stands still while the
// simulation is paused. A slot runs one timer per step: reveal leads to spin, and spin to
// FinishChange, while a parked change waits on the delay timer.
void WAFTarget::Step()
{
    if (SimulationPaused())
        return;
    if (mShown)
        BarStep();
    if (!mLoaded)
        return;
    for (s32 i = 0; i < kSlots; ++i) {
        Slot& slot = mSlots[i];
        if (slot.revealTimer > 0) {
            slot.revealTimer -= kStepTime;
            if (slot.revealTimer <= 0) {
                // The satisfied animation is over, so the slot machine takes its place. The spin
                // timer is first counted down on the following step, because this branch has
                // already used up the present one.
                slot.spinTimer = kSpinAfterReveal;
                ShowSlotMachine(i);
            }
        } else if (slot.spinTimer > 0) {
            slot.spinTimer -= kStepTime;
            if (slot.spinTimer <= 0)
                FinishChange(i);
        } else if (slot.delayTimer > 0) {
            slot.delayTimer -= kStepTime;
            if (slot.delayTimer <= 0) {
                // The bar did not come on screen in time, so the change is made without animation.
                // The spin path binds the new pictures in ShowSlotMachine; here they must be bound
                // before FinishChange clears their ids.
                BindShapes(i);
                FinishChange(i);
            }
        }
    }
}

// ---- Slots ----

void WAFTarget::SetSlot(s32 slot, u32 iconId, u32 overlayId, s32 changeState, Neighbor* owner)
{
    // The index is tested before the owner's table is read, which it indexes.
    if (!mAttached || slot < 0 || slot >= kSlots)
        return;
    const WantFear* entry = owner ? owner->GetWantsFears().GetSlot(slot) : nullptr;
    Slot& s = mSlots[slot];
    // Saved before the new entry overwrites it: the sound and the hint concern the entry that was
    // just satisfied, not the one replacing it.
    const s32 previous = s.backgroundKind;
    s.newIconId = iconId;
    s.newOverlayId = overlayId;
    s.backgroundKind = BackgroundOf(entry);
    // The text is expanded now and stored, so GetLocalizable does not need the owner or the entry
    // later.
    s.text = entry && owner ? entry->ExpandText(owner->GetLivePerson(), true) : std::u16string();

    const u32 p = u32(mPlayer);
    char id[kNameBytes];
    if (changeState == kSatisfied || changeState == kNewEntry) {
        if (changeState == kSatisfied) {
            if (previous == kPlatinum)
                hudpanels::PlaySound(kSoundPlatinum);
            else if (previous == kGold)
                hudpanels::PlaySound(kSoundGold);
            if (gHUDPanelHost)
                gHUDPanelHost->FlashWantsHint(mPlayer, 1, previous == kFear ? 0 : 1);
        }
        // Kept for FinishChange, which raises the owner's notice once the animation is over and
        // not at the moment of the change.
        s.pendingOwner = owner;
        // The element id is spelled with a small t, unlike the registered WAF_Text names that
        // fetch the string.
        hudpanels::FormatSlotName(id, "WAF_text%d", slot);
        mCommands.BeginReflow();
        mCommands.AddId(id, p);
        mCommands.SetVisible(false);
        mCommands.SetFont(14);
        mCommands.EndReflow();
        s.changeState = changeState;
        if (mShowRequested) {
            StartAnimation(slot);
        } else {
            // The old pictures stay bound during the wait. Update starts the animation if the bar
            // comes on screen first; otherwise Step applies the change when the time runs out.
            s.delayTimer = kDelayTime;
            s.spinTimer = 0;
            s.revealTimer = 0;
        }
        return;
    }
    BindShapes(slot);
    mCommands.BeginReflow();
    hudpanels::FormatSlotName(id, "WAF_swf%d", slot);
    mCommands.AddId(id, p);
    mCommands.SetMovieFunction(BackgroundMovie(s.backgroundKind));
    hudpanels::FormatSlotName(id, "WAF_text%d", slot);
    mCommands.AddId(id, p);
    mCommands.SetVisible(true);
    mCommands.SetFont(14);
    const WafNames& names = WafNamesOf(mPlayer);
    mCommands.AddId(names.icons[slot], p);
    mCommands.SetVisible(true);
    mCommands.AddId(names.overlays[slot], p);
    mCommands.SetVisible(true);
    mCommands.EndReflow();
    // An immediate redraw cancels the notice of a change still in progress, as FinishChange does
    // nothing more for a null owner.
    s.pendingOwner = nullptr;
    s.revealTimer = 0;
    s.spinTimer = 0;
}

// Chooses the first phase from the stored change state: a satisfied entry plays its reveal on the
// background already in place and spins afterwards, while a new entry spins straight away. Just
// one timer is left running, as Step expects.
void WAFTarget::StartAnimation(s32 slot)
{
    Slot& s = mSlots[slot];
    if (s.changeState == kSatisfied) {
        s.revealTimer = kRevealTime;
        s.spinTimer = 0;
        s.delayTimer = 0;
        char id[kNameBytes];
        hudpanels::FormatSlotName(id, "WAF_swf%d", slot);
        mCommands.ReflowMovieAnimation(id, "a0", u32(mPlayer));
    } else if (s.changeState == kNewEntry) {
        s.spinTimer = kSpinTime;
        s.revealTimer = 0;
        s.delayTimer = 0;
        ShowSlotMachine(slot);
    }
}

void WAFTarget::ShowSlotMachine(s32 slot)
{
    const u32 p = u32(mPlayer);
    const WafNames& names = WafNamesOf(mPlayer);
    char id[kNameBytes];
    hudpanels::FormatSlotName(id, "WAF_swf%d", slot);
    mCommands.BeginReflow();
    mCommands.AddId(id, p);
    mCommands.SetMovieFunction(kSlotMachineMovie);
    mCommands.AddId(names.icons[slot], p);
    mCommands.SetVisible(false);
    mCommands.AddId(names.overlays[slot], p);
    mCommands.SetVisible(false);
    mCommands.EndReflow();
    hudpanels::PlaySound(kSoundSpin);
    // The new pictures are bound while the icon and overlay are hidden, so they first appear when
    // FinishChange shows them again.
    BindShapes(slot);
}

// The log's line for the bar coming on screen: the player and each slot's text, in slot order (an empty slot's
// as "").
void WAFTarget::LogShown() const
{
    std::string texts;
    for (s32 slot = 0; slot < kSlots; ++slot) {
        texts += slot == 0 ? "\"" : ", \"";
        for (char16_t c : mSlots[slot].text)
            texts += c < 0x80 ? char(c) : '?';
        texts += "\"";
    }
    ELog("HUD: player %d wants and fears shown: %s\n", mPlayer, texts.c_str());
}

// Points the slot's registered names at the ids held in newIconId and newOverlayId. FinishChange
// zeroes those ids, so this has to run before it.
void WAFTarget::BindShapes(s32 slot)
{
    if (!shaderRegistry)
        return;
    const WafNames& names = WafNamesOf(mPlayer);
    shaderRegistry->RegisterById(names.icons[slot], mSlots[slot].newIconId, GetName(), 0);
    shaderRegistry->RegisterById(names.overlays[slot], mSlots[slot].newOverlayId, GetName(), 0);
}

// Ends a change: puts the slot's background movie back, shows icon, overlay and text, and then
// raises the notice. The background kind is the one stored by SetSlot, so the entry itself is not
// read again.
void WAFTarget::FinishChange(s32 slot)
{
    Slot& s = mSlots[slot];
    s.spinTimer = 0;
    const u32 p = u32(mPlayer);
    const WafNames& names = WafNamesOf(mPlayer);
    char id[kNameBytes];
    mCommands.BeginReflow();
    hudpanels::FormatSlotName(id, "WAF_swf%d", slot);
    mCommands.AddId(id, p);
    mCommands.SetMovieFunction(BackgroundMovie(s.backgroundKind));
    mCommands.AddId(names.icons[slot], p);
    mCommands.SetVisible(true);
    mCommands.AddId(names.overlays[slot], p);
    mCommands.SetVisible(true);
    hudpanels::FormatSlotName(id, "WAF_text%d", slot);
    mCommands.AddId(id, p);
    mCommands.SetVisible(true);
    mCommands.EndReflow();
    s.newIconId = 0;
    s.newOverlayId = 0;
    // A want that came raises its owner's notice; a fear comes quietly.
    Neighbor* owner = s.pendingOwner;
    s.pendingOwner = nullptr;
    // The order of the tests matters: StillARecord has to pass before the owner is dereferenced on
    // the next line.
    if (owner && s.backgroundKind != kFear && StillARecord(owner))
        owner->ShowWantFearNotice(slot);
}

const char* WAFTarget::BackgroundMovie(s32 kind)
{
    switch (kind) {
    case kFear: return "q7x_comp_fears_bkgd.swf";
    case kGold: return "q7x_comp_wantsfears_bkgd_gold.swf";
    case kPlatinum: return "q7x_comp_wantsfears_bkgd_platinum.swf";
    default: return "q7x_comp_wants_bkgd.swf";
    }
}

// ---- Fill bar ----

s32 WAFTarget::MapMood(f32 scaled)
{
    const f32 y = scaled / 10.0f;
    f32 bar;
    if (y < 10.0f)
        bar = 5.0f * y;
    else if (y < 60.0f)
        bar = 50.0f + 25.0f * (y - 10.0f) / 50.0f;
    else if (y < 90.0f)
        bar = 75.0f + 12.0f * (y - 60.0f) / 30.0f;
    else if (y <= 100.0f)
        bar = 87.0f + 13.0f * (y - 90.0f) / 10.0f;
    else
        bar = y;
    return s32(bar);
}

// The lower half of the bar: 0 gives 40, 25 gives 0 and 50 gives -40. Larger values stay at -40,
// which is the full position.
s32 WAFTarget::BottomMaskY(f32 value)
{
    return s32(40.0f - 80.0f * std::min(value, 50.0f) / 50.0f);
}

// The upper half of the bar: up to 50 the mask rests at 240, 75 gives 160, 87 gives 121 after
// truncation and 100 gives 80.
s32 WAFTarget::TopMaskY(f32 value)
{
    return value < 50.0f ? 240 : s32(240.0f - 160.0f * (value - 50.0f) / 50.0f);
}

namespace {

// The stops themselves are never a target: a value on one shows just past it.
s32 PastStops(s32 value)
{
    value = std::clamp(value, 0, 100);
    return value == 50 || value == 75 || value == 87 ? value + 1 : value;
}

s32 MappedMoodOf(WorldObjectImpl* selection)
{
    Person* person = hudpanels::PersonOf(selection);
    return WAFTarget::MapMood(person ? person->GetMoodScaled() : 0.0f);
}

} // namespace

// The direction is measured from mBarCurrent, which keeps the starting value until a tween
// completes. It is worked out again each step, even while the bar moves.
void WAFTarget::SetBarTarget(s32 value)
{
    mBarTarget = f32(PastStops(value));
    mBarRising = mBarTarget >= mBarCurrent ? 1 : 0;
}

// Follows the selected person's mood one segment at a time. Going from 30 to 80 takes three
// tweens, 30 to 50, 50 to 75 and 75 to 80, with the glow played at 75 before the last. A newly
// selected person makes the bar jump instead.
void WAFTarget::BarStep()
{
    WorldObjectImpl* selection = hudpanels::Selection(mPlayer);
    if (selection != mLastSelection && selection)
        Snap();
    else
        SetBarTarget(MappedMoodOf(selection));
    mLastSelection = selection;
    // Nothing starts when the bar has arrived, while a tween is running or while the glow is
    // playing at a stop; the target above is still kept up to date.
    if (mBarTarget == mBarCurrent || mBarAnimating || mGlowActive)
        return;
    // At exactly 50 the direction decides: a target of 30 belongs to the bottom masks, one of 60
    // to the top masks.
    if (mBarCurrent < 50.0f || (mBarCurrent == 50.0f && mBarTarget < 50.0f))
        StartBottomTween();
    else
        StartTopTween();
}

// Places both masks, the colour and the glow for the present mood without travelling. Making
// target and current equal keeps BarStep from starting a tween afterwards.
void WAFTarget::Snap()
{
    const f32 b = f32(PastStops(MappedMoodOf(hudpanels::Selection(mPlayer))));
    mBarTarget = b;
    mBarCurrent = b;
    ReflowMasks("WAF_mask_bottom", BottomMaskY(b));
    ReflowMasks("WAF_mask", TopMaskY(b));
    Tint("WAF_fullbar", b < 87.0f ? kColourGreen : kColourWhite);
    // A tween of length 1 serves to set the alpha practically at once.
    mCommands.BeginTween("WAF_glow", 1, 0, kNoCallback, u32(mPlayer));
    mCommands.SetAlpha(b < 87.0f ? 0 : 255);
    mCommands.EndTween();
}

// Moves the bar within 0 to 50. The top bar is hidden and its masks are put back to empty, so a
// later rise through 50 starts from the right place.
void WAFTarget::StartBottomTween()
{
    const u32 p = u32(mPlayer);
    Tint("WAF_fullbar", kColourGreen);
    mCommands.BeginReflow();
    mCommands.AddId("WAF_fullbar", p);
    mCommands.SetVisible(false);
    mCommands.AddId("WAF_fullbar_bottom", p);
    mCommands.SetVisible(true);
    for (const char* id : {"WAF_mask_maskAdd", "WAF_mask_maskSub"}) {
        mCommands.AddId(id, p);
        mCommands.SetY(TopMaskY(0));
    }
    mCommands.EndReflow();
    // Must be set before TweenMasks, which reads it for the duration. A rise from 30 to 80 stops
    // at 50; a fall from 40 to 10 goes straight to 10.
    mBarStop = std::min(mBarTarget, 50.0f);
    TweenMasks("WAF_mask_bottom", BottomMaskY(mBarStop), "WAF_bottom_tween_complete");
    mBarAnimating = 1;
    mBarSettled = 0;
}

// Moves the bar within 50 to 100, as far as the next stop in its direction. The bottom masks are
// set to full meanwhile, so a later fall below 50 starts from there.
void WAFTarget::StartTopTween()
{
    const u32 p = u32(mPlayer);
    mCommands.BeginReflow();
    mCommands.AddId("WAF_fullbar", p);
    mCommands.SetVisible(true);
    mCommands.AddId("WAF_fullbar_bottom", p);
    mCommands.SetVisible(false);
    for (const char* id : {"WAF_mask_bottom_maskAdd", "WAF_mask_bottom_maskSub"}) {
        mCommands.AddId(id, p);
        mCommands.SetY(BottomMaskY(100));
    }
    mCommands.EndReflow();
    if (mBarTarget >= mBarCurrent) {
        if (mBarCurrent < 75.0f)
            mBarStop = std::min(mBarTarget, 75.0f);
        else if (mBarCurrent < 87.0f)
            mBarStop = std::min(mBarTarget, 87.0f);
        else
            mBarStop = mBarTarget;
    } else {
        // The comparisons are strict so that a bar standing on a stop moves on to the next one. A
        // fall from 95 to 30 goes to 87, 75 and 50, and StartBottomTween does the rest.
        if (mBarCurrent > 87.0f)
            mBarStop = std::max(mBarTarget, 87.0f);
        else if (mBarCurrent > 75.0f)
            mBarStop = std::max(mBarTarget, 75.0f);
        else
            mBarStop = std::max(mBarTarget, 50.0f);
    }
    TweenMasks("WAF_mask", TopMaskY(mBarStop), "WAF_top_tween_complete");
    mBarAnimating = 1;
    mBarSettled = 0;
}

// Moves the two parts of a mask to y over a time that grows with the distance: from 60 to 75 it is
// 15 * 6 + 33 = 123. With a callback on both parts, TweenComplete would run twice for one move.
void WAFTarget::TweenMasks(const char* mask, s32 y, const char* callback)
{
    // Both parts of a mask move together; the first reports the end.
    const s32 duration = s32(std::fabs(mBarCurrent - f32(s32(mBarStop)))) * 6 + 33;
    char id[kNameBytes];
    for (s32 part = 0; part < 2; ++part) {
        std::snprintf(id, sizeof(id), part == 0 ? "%s_maskAdd" : "%s_maskSub", mask);
        mCommands.BeginTween(id, duration, 0, part == 0 ? callback : kNoCallback, u32(mPlayer));
        mCommands.SetY(y);
        mCommands.EndTween();
    }
}

// The immediate counterpart of TweenMasks, with no duration and no callback.
void WAFTarget::ReflowMasks(const char* mask, s32 y)
{
    char id[kNameBytes];
    mCommands.BeginReflow();
    for (s32 part = 0; part < 2; ++part) {
        std::snprintf(id, sizeof(id), part == 0 ? "%s_maskAdd" : "%s_maskSub", mask);
        mCommands.AddId(id, u32(mPlayer));
        mCommands.SetY(y);
    }
    mCommands.EndReflow();
}

void WAFTarget::TweenComplete(bool top)
{
    mBarSettled = mBarStop == mBarTarget ? 1 : 0;
    mBarAnimating = 0;
    // The position must be updated before GlowRule, which tests whether the bar now stands on a
    // stop.
    mBarCurrent = mBarStop;
    GlowRule();
    if (!top || mBarRising)
        return;
    // Falling through the top segment: green while it still falls, white resting on a stop.
    if (mBarTarget < mBarCurrent)
        Tint("WAF_fullbar", kColourGreen);
    else if (mBarTarget == mBarCurrent) {
        if (AtGlowStop(mBarCurrent))
            Tint("WAF_fullbar", kColourWhite);
    } else {
        // Reached when the target rose during a fall. For example, the bar leaves 90 for a stop at
        // 87 while the target becomes 88: that is still below the start, so it counts as falling,
        // yet it lies above the place reached.
        Tint("WAF_fullbar", mBarCurrent >= 75.0f ? kColourWhite : kColourGreen);
    }
}

// Decides what the glow does when a tween ends. A rise onto 75 or 87 fades it in, and mGlowActive
// then holds the bar there; a fall onto 87 puts it out.
void WAFTarget::GlowRule()
{
    if (mGlowActive)
        return;
    const u32 p = u32(mPlayer);
    if (mBarRising && AtGlowStop(mBarCurrent)) {
        mCommands.BeginTween("WAF_glow", 500, 0, "WAF_glow_full_complete", p);
        mCommands.SetAlpha(255);
        mCommands.EndTween();
        mGlowActive = 1;
    } else if (!mBarRising && mBarCurrent == 87.0f) {
        mCommands.BeginTween("WAF_glow", 1, 0, kNoCallback, p);
        mCommands.SetAlpha(0);
        mCommands.EndTween();
    }
}

void WAFTarget::GlowFull()
{
    Tint("WAF_fullbar", AtGlowStop(mBarCurrent) ? kColourGreen : kColourWhite);
    // mBarRising is still updated while the glow holds the bar, so a mood that turned down during
    // the fade in takes the fade out below, even at 87.
    if (mBarRising && mBarCurrent == 87.0f) {
        mGlowActive = 0;   // the top stop keeps its glow lit
        return;
    }
    // mGlowActive stays set until this fade reports its end, so the bar waits at the stop until
    // then.
    mCommands.BeginTween("WAF_glow", 500, 0, "WAF_glow_away_complete", u32(mPlayer));
    mCommands.SetAlpha(0);
    mCommands.EndTween();
}

void WAFTarget::Tint(const char* id, u32 rgb)
{
    mCommands.BeginTween(id, 1, 0, kNoCallback, u32(mPlayer));
    mCommands.SetColor(rgb);
    mCommands.EndTween();
}
