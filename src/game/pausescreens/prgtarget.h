// The progress screen: the pause menu's progress sub-screen, the player's way through the game's unlockable
// content as nine counted items (a name, "value/maximum" and a percentage each), an overall percentage and
// the household's aspiration points.
//
// Every value is worked out afresh each time the movie asks (names prefixed "PRG_", with or without the
// player digit, on screen 40): unlocks of family 1's record (fashion, recipes, objects, locations), the
// current family's statistics (promotions, careers topped, gold wants) and the skills of player one's person,
// whichever player opened the screen. A missing family, record or person counts 0. A value above its maximum
// shows the maximum. Any of "PRG_CANCEL_BUTTON", "PRG_Close_Screen" and "PRG_Cancel" goes back to the pause
// menu. Application thread only.
#pragma once

#include "base/e_types.h"
#include "pausescreens/pausesupport.h"
#include "ui/framework/targets/uitarget.h"

class PRGTarget : public UITarget {
public:
    static constexpr const char* kName = "PRGTarget";
    static constexpr s32 kScreen = 40;
    static constexpr s32 kItems = 9;
    static constexpr u32 kSoundCancel = 0x2AAFF358;
    static const s32 kMaximum[kItems];

    explicit PRGTarget(s32 player);
    ~PRGTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;

    static s32 ItemValue(s32 item);   // the counted value, before the maximum; 0 outside 0..8
    static s32 OverallPercentage();

    bool IsLoaded() const { return mLoaded != 0; }
    s32  GetPlayer() const { return mPlayer; }

private:
    pausescreens::ButtonClaims mClaims{kName};
    u32 mLoaded = 0;
    s32 mPlayer = 0;
};
