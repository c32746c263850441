// The wants, fears and aspiration screen: the pause menu's sub-screen that shows the four current wants and
// three current fears of the person selected by the player who paused, each a framed icon with its text, on
// two tabs (a third tab value stands for the aspiration view), and the person's aspiration with its name and
// description.
//
// The movie reads names prefixed "WXF_" on screen 39, compared exactly as they come (no player digit is
// stripped). The wants and fears are read when the screen opens and at every tab change. The help walks three
// pages, each opened when the one before closes, and then starts again at the first. "WXF_CANCEL_BUTTON" goes
// back to the pause menu even with a help page up; "WXF_Close_Screen" only without. Application thread only.
#pragma once

#include <memory>

#include "base/e_types.h"
#include "pausescreens/pausesupport.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/dialogs/helpdialogdata.h"
#include "ui/framework/targets/uitarget.h"

class Neighbor;

class WXFTarget : public UITarget, public HelpDialogListener {
public:
    static constexpr const char* kName = "WXFTarget";
    static constexpr s32 kScreen = 39;
    static constexpr s32 kWants = 4;
    static constexpr s32 kFears = 3;
    static constexpr s32 kHelpPages = 3;
    static constexpr u32 kBackdrop = 0x7EAF06C1;
    static constexpr u32 kFrameOrdinary = 0xA0D97DCF;
    static constexpr u32 kFramePlatinum = 0x087B35FB;
    static constexpr u32 kFrameGold = 0x4364EFB7;
    static constexpr u32 kFrameFear = 0x8CA1C6A6;
    // The tab icons ("WXF_TabIcon0".."2") by tab 0, 1 and any other.
    static constexpr u32 kTabIcons[3][3] = {{0xF453DEE4, 0xC3D410E2, 0x1F25B0F1},
                                            {0x4C30D93C, 0xCE1B8C37, 0x1F25B0F1},
                                            {0x4C30D93C, 0xC3D410E2, 0xB4C6EFA1}};

    explicit WXFTarget(s32 player);
    ~WXFTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      OnHelpDialogClosed(s32 selection) override;

    void Refresh();
    static u32 FrameOf(u32 displayKind);   // 0 for a kind without a frame

    bool IsLoaded() const { return mLoaded != 0; }
    s32  GetPlayer() const { return mPlayer; }
    s32  GetTab() const { return mTab; }
    s32  GetPreviousTab() const { return mPreviousTab; }
    u32  GetHelpPage() const { return mHelpPage; }
    const HelpDialogData& GetHelp() const { return mHelp; }

private:
    void      SetTab(s32 tab);
    void      ShowHelpPage();
    s32       Aspiration() const;
    Neighbor* Record() const;
    char16_t* WantFearText(s32 slot);

    std::unique_ptr<pausescreens::ButtonClaims> mClaims;   // pushed last, after the screen has opened
    u32 mLoaded = 0;
    s32 mTab = 0;
    s32 mPreviousTab = 0;
    s32 mPlayer = 0;
    HelpDialogData    mHelp;
    u32               mHelpPage = 0;
    JotCommandBuilder mCommands;
};
