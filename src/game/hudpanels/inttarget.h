// The relationship-change notice: the per-player notice that shows, during a social interaction of the
// player's selected person, how the relationship changed (the change, an optional bonus and their sum, and
// the relationship values), played by one animated clip; it also carries a copy of the interaction menu's up
// arrow.
//
// The 2D HUD host makes one per player with the HUD; the behaviour trees' reports reach it through the host
// (`ShowChange`, `ShowChangeWithBonus`), and the host calls `PeriodicStep` every sixth frame. A reported
// change is kept until the person is engaged; then the notice shows, and it hides once the person is no longer
// engaged and the clip's animation has ended ("INT_anim_end"), never while one runs. While it shows, the
// context menu's icon is hidden. Nothing is sent until the movie asks for "INT_exists" (with the player
// digit). Screen 62 serves player 0, 63 player 1. Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/targets/uitarget.h"

class INTTarget : public UITarget {
public:
    static constexpr s32 kScreens[2] = {62, 63};
    static constexpr s32 kTweenTime = 250;
    static constexpr u32 kTextUnits = 16;
    enum Text : s32 { kBonusText, kRelDataText, kRelText, kSumText, kRel2Text, kTextCount };

    explicit INTTarget(s32 player);
    ~INTTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    void ShowChange(s32 change, s32 relationship);
    void ShowChangeWithBonus(s32 change, s32 bonus, s32 secondRelationship);
    void SetArrowUp(s32 on);
    void PeriodicStep();

    // "+12" for 12, "-7" for -7, "0" for 0 (`out` holds kTextUnits).
    static void FormatChange(s32 change, char16_t* out);

    // ---- State, as the host and tests read it ----
    s32  GetPlayer() const { return mPlayer; }
    bool IsLoaded() const { return mLoaded != 0; }
    bool IsShown() const { return mShown != 0; }
    bool IsEngaged() const { return mEngaged != 0; }
    bool HasData() const { return mHasData != 0; }
    bool IsAnimationRunning() const { return mAnimationRunning != 0; }
    bool IsTweenRunning() const { return mTweenRunning != 0; }
    s32  GetChange() const { return mChange; }
    s32  GetBonus() const { return mBonus; }
    s32  GetRelationship() const { return mRelationship; }
    s32  GetSum() const { return mSum; }
    s32  GetSecondRelationship() const { return mSecondRelationship; }
    const char16_t* GetText(s32 text) const { return text >= 0 && text < kTextCount ? mTexts[text] : u""; }
    s32  GetArrowUp() const { return mArrowUp; }

private:
    void SetNumberText(s32 text, s32 value);
    void PlayAnimation(const char* label);

    JotCommandBuilder mCommands;
    s32 mLoaded = 0;
    s32 mShown = 0;
    s32 mTweenRunning = 0;
    s32 mAnimationRunning = 0;
    s32 mEngaged = 0;
    s32 mPlayer = 0;
    s32 mHasData = 0;
    s32 mChange = 0;
    s32 mBonus = 0;
    s32 mRelationship = 0;
    s32 mSum = 0;
    s32 mSecondRelationship = 0;
    char16_t mTexts[kTextCount][kTextUnits] = {};
    s32 mArrowUp = 0;
};
