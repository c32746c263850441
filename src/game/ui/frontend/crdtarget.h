// The credits screen (screen 42) in its least form: it opens, fades in, fades out on the movie's end or
// select button, and once faded out asks the main menu to close it.
//
// The main menu makes it when the credits are chosen and calls `Start`; the movie's "CRD_end_credits" or
// "CRD_X_BUTTON" (or the menu's own `FadeOut`) starts a 250 ms fade-out whose end ("CRD_hide_callback")
// asks the main menu to delete it (`MMUTarget::RequestCloseCredits`). The scrolling text the game draws in
// the credits box is not drawn yet. Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/targets/uitarget.h"

class CRDTarget : public UITarget {
public:
    static constexpr const char* kName = "CRDTarget";
    static constexpr s32 kScreen = 42;
    static constexpr s32 kFade = 250;
    static constexpr u32 kBackgroundAlpha = 119;

    CRDTarget();
    ~CRDTarget() override;

    void Start();     // opens the screen and fades it in, unless it is open or fading
    void FadeOut();   // only while open and no fade runs

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;

    bool IsOpen() const { return mScreenOpen; }
    bool IsFading() const { return mTweenRunning; }

private:
    bool mLoaded = false;
    bool mScreenOpen = false;
    bool mTweenRunning = false;
    bool mActive = false;
    JotCommandBuilder mBuilder;
};
