// The skills panel: the per-player side panel that shows the seven skill values of the player's selected
// person, with a short text container the player can show, and a ten-frame highlight on every skill whose
// value has just changed.
//
// The 2D HUD host makes one per player with the HUD ("0SKLTarget" on screen 56, "1SKLTarget" on 57), shows it
// with the skills view (`Show`, `SetTextVisible`), hides it when another view takes its place, refreshes it
// every frame and deletes it with the HUD. Nothing is sent until the movie asks for "SKL_exists" (with the
// player digit). The panel and its text container each tween in and out over 250 ms, one tween at a time;
// player 1's panel is placed at x 320 each time it comes on screen.
//
// Slots show person data fields 10, 12, 11, 17, 18, 15 and 9, each divided by 100. Another selected person
// takes all seven values at once with no highlight; a changed value of the same person highlights its slot for
// ten refreshes (a change during a highlight restarts the count, not the animation) and, while the panel is
// not wanted on screen, flags the mode panel's skills entry until the last highlight ends. Application thread
// only.
#pragma once

#include "base/e_types.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/targets/uitarget.h"

class WorldObjectImpl;

class SKLTarget : public UITarget {
public:
    static constexpr s32 kScreens[2] = {56, 57};
    static constexpr s32 kSkills = 7;
    static constexpr s32 kTweenTime = 250;
    static constexpr s32 kHighlightFrames = 10;
    static constexpr s32 kPlayerTwoX = 320;
    static constexpr u32 kBackdropImage = 0x7EAF06C1;
    static constexpr u32 kTextBackgroundImage = 0x97EB9F9D;
    static constexpr u32 kDividerImage = 0x3186C4DE;
    static const u32 kSkillFields[kSkills];

    explicit SKLTarget(s32 player);
    ~SKLTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    void Show() { mWanted = 1; }
    void Hide() { mWanted = 0, mTextWanted = 0; }
    void SetTextVisible(s32 on) { mTextWanted = on != 0 ? 1 : 0; }
    void Refresh();

    // ---- State, as the host and tests read it ----
    s32  GetPlayer() const { return mPlayer; }
    bool IsLoaded() const { return mLoaded != 0; }
    bool IsVisible() const { return mVisible != 0; }
    bool IsWanted() const { return mWanted != 0; }
    bool IsTextWanted() const { return mTextWanted != 0; }
    bool IsTextVisible() const { return mTextVisible != 0; }
    bool IsTransition() const { return mTransition != 0; }
    s32  GetValue(s32 slot) const { return slot >= 0 && slot < kSkills ? mValue[slot] : 0; }
    s32  GetHighlight(s32 slot) const { return slot >= 0 && slot < kSkills ? mHighlight[slot] : 0; }
    WorldObjectImpl* GetPerson() const { return mPerson; }

private:
    s32  FieldOf(WorldObjectImpl* person, s32 slot) const;
    void SetSkillNotice(s32 state);

    JotCommandBuilder mCommands;
    u32 mLoaded = 0;
    u32 mVisible = 0;
    u32 mTransition = 0;
    u32 mWanted = 0;
    s32 mPlayer = 0;
    u32 mTextTransition = 0;
    u32 mTextWanted = 0;
    u32 mTextVisible = 0;
    WorldObjectImpl* mPerson = nullptr;
    s32 mValue[kSkills] = {};
    s32 mHighlight[kSkills] = {};
};
