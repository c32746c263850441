// The wants and fears bar: the per-player side panel of live mode with seven icon slots for the player's
// selected person (slots 0..3 wants, 4..6 fears), a line of text per slot and a vertical fill bar that shows
// the person's scaled mood with stops at 50, 75 and 87.
//
// The 2D HUD host makes one per player with the HUD ("0WAFTarget" on screen 58, "1WAFTarget" on 59), shows
// and hides it (`Show`, `Hide`, `SetTextVisible` only record the request; `Update` carries it out), calls
// `Step` once every six frames and deletes it with the HUD. Nothing happens until the movie asks for
// "WAF_exists" (with the player digit); slot contents are dropped until the bar has asked the selected person
// once for all seven (that answer arrives as seven immediate `SetSlot` calls).
//
// A slot change from the neighbour record animates: a satisfied want (change 1) plays the slot's reveal, then
// the slot machine; a new entry (change 2) spins at once; a change that arrives while the bar is not wanted on
// screen waits and is applied without animation, unless the bar is shown first. When an animated change ends
// on a want, the record raises its notice for the slot. The fill bar moves one segment at a time (0..50 under
// the bottom mask, 50..100 under the top one, stopping at 75 and 87 where the glow lights) and snaps without
// tweens when it comes on screen or the selection changes. Steps do nothing while the simulation is paused.
// Each time the bar comes on screen the log names the slots' texts in order ("HUD: player 0 wants and fears
// shown: ..."). Application thread only.
#pragma once

#include <string>

#include "base/e_types.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/targets/uitarget.h"

class Neighbor;
class WorldObjectImpl;

class WAFTarget : public UITarget {
public:
    static constexpr s32 kScreens[2] = {58, 59};
    static constexpr s32 kSlots = 7;
    static constexpr s32 kFirstFearSlot = 4;
    static constexpr s32 kTweenTime = 250;
    static constexpr s32 kPlayerTwoX = 320;
    static constexpr f32 kStepTime = 0.2f;     // timer units one step takes off
    static constexpr f32 kRevealTime = 3.0f;
    static constexpr f32 kSpinAfterReveal = 2.5f;
    static constexpr f32 kSpinTime = 0.5f;
    static constexpr f32 kDelayTime = 2.5f;
    static constexpr u32 kSoundPlatinum = 0x4D250577;
    static constexpr u32 kSoundGold = 0x92469522;
    static constexpr u32 kSoundSpin = 0x3A8DE294;
    static constexpr u32 kColourRed = 0xFF0000;
    static constexpr u32 kColourGreen = 0x00FF00;
    static constexpr u32 kColourWhite = 0xFFFFFF;
    // A slot's background: which movie its clip shows.
    enum Background : s32 { kWant = 0, kFear = 1, kGold = 2, kPlatinum = 3 };
    // How a slot changed: the entry was satisfied, a new entry came, or (anything else) show at once.
    enum Change : s32 { kSatisfied = 1, kNewEntry = 2, kImmediate = 3 };

    explicit WAFTarget(s32 player);
    ~WAFTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    void Show() { mShowRequested = 1; }
    void Hide() { mShowRequested = 0, mTextRequested = 0; }
    void SetTextVisible(s32 on) { mTextRequested = on != 0 ? 1 : 0; }
    void Step();
    // Slot `slot` from the entry at that index of `owner`'s table: its icon and overlay pictures and how it
    // changed. Ignored until attached and for a slot outside 0..6.
    void SetSlot(s32 slot, u32 iconId, u32 overlayId, s32 changeState, Neighbor* owner);

    // The bar value 0..100 (truncated) a scaled mood of 0..1000 shows, before the stops are stepped over.
    static s32 MapMood(f32 scaled);
    static s32 BottomMaskY(f32 value);
    static s32 TopMaskY(f32 value);
    static const char* BackgroundMovie(s32 kind);

    // ---- State, as the host and tests read it ----
    s32  GetPlayer() const { return mPlayer; }
    bool IsLoaded() const { return mLoaded != 0; }
    bool IsShown() const { return mShown != 0; }
    bool IsBusy() const { return mBusy != 0; }
    bool IsShowRequested() const { return mShowRequested != 0; }
    bool IsTextRequested() const { return mTextRequested != 0; }
    bool IsTextShown() const { return mTextShown != 0; }
    bool IsAttached() const { return mAttached != 0; }
    bool IsBarAnimating() const { return mBarAnimating != 0; }
    bool IsGlowActive() const { return mGlowActive != 0; }
    f32  GetBarTarget() const { return mBarTarget; }
    f32  GetBarCurrent() const { return mBarCurrent; }
    struct Slot {
        u32  newIconId = 0;
        u32  newOverlayId = 0;
        f32  revealTimer = 0;
        f32  spinTimer = 0;
        f32  delayTimer = 0;
        s32  backgroundKind = kWant;
        s32  changeState = kSatisfied;
        std::u16string text;
        Neighbor* pendingOwner = nullptr;   // the record that sent an animated change, until its notice
    };
    const Slot& GetSlot(s32 slot) const { return mSlots[slot >= 0 && slot < kSlots ? slot : 0]; }

private:
    void StartAnimation(s32 slot);
    void FinishChange(s32 slot);
    void BindShapes(s32 slot);
    void LogShown() const;
    void ShowSlotMachine(s32 slot);
    void BarStep();
    void SetBarTarget(s32 value);
    void Snap();
    void StartBottomTween();
    void StartTopTween();
    void TweenComplete(bool top);
    void GlowRule();
    void GlowFull();
    void Tint(const char* id, u32 rgb);
    void TweenMasks(const char* mask, s32 y, const char* callback);
    void ReflowMasks(const char* mask, s32 y);

    u32  mLoaded = 0;
    u32  mShown = 0;
    u32  mBusy = 0;
    u32  mShowRequested = 0;
    s32  mPlayer = 0;
    u32  mTextBusy = 0;
    u32  mTextRequested = 0;
    u32  mTextShown = 0;
    Slot mSlots[kSlots];
    u32  mAttached = 0;
    JotCommandBuilder mCommands;
    u32  mBarAnimating = 0;
    u32  mBarSettled = 1;
    u32  mBarRising = 1;
    u32  mGlowActive = 0;
    f32  mBarTarget = 0;
    f32  mBarCurrent = 0;
    f32  mBarStop = 0;
    u32  mGlowFullPending = 0;
    WorldObjectImpl* mLastSelection = nullptr;   // not owned
};
