// The career panel: the pause menu's career sub-screen for the person selected by the player who paused.
//
// Three tabs: the career (its name and description, the job title with the level number, the salary, the
// working hours and what the next promotion asks for: friends and up to three skill requirements with their
// icons), the seven skills, and the personality (five trait pairs and the zodiac sign). Everything is read
// once, at construction; the game is paused meanwhile. The movie reads names prefixed "CSP_" (with or without
// the player digit) on screen 35; "CSP_Cancel" goes back to the pause menu unless the help is open.
//
// The career level (person data field 57) is save data: it is kept within the career's levels, and a career
// without levels counts as unemployed. A requirement of id 8 or 9 (the level record allows them, no skill
// stands for them) shows the blank icon and a current value of 0. Without a selected person nothing is read:
// the texts are empty, "CSP_IsUnemployed" reads "1" and no career, promotion or zodiac icon is bound.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "pausescreens/pausesupport.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/dialogs/helpdialogdata.h"
#include "ui/framework/targets/uitarget.h"

class CSPTarget : public UITarget, public HelpDialogListener {
public:
    static constexpr const char* kName = "CSPTarget";
    static constexpr s32 kScreen = 35;
    static constexpr s32 kTabs = 3;
    static constexpr s32 kSkills = 7;
    static constexpr s32 kTraits = 5;
    static constexpr s32 kRequirementSlots = 3;
    static constexpr u32 kTabPlain[kTabs] = {0xA87EAD52, 0xCF14D7A6, 0x50742F54};
    static constexpr u32 kTabSelected[kTabs] = {0x6C2DE84F, 0xA6572A1E, 0x81C087D2};
    static constexpr u32 kSoundTabChanged = 0x649E20F6;
    static constexpr u32 kSoundCancel = 0x76D81C2A;
    static const u32 kSkillFields[kSkills];    // person data fields of skill slots 1..7
    static const u32 kTraitFields[kTraits];    // person data fields of the five traits

    CSPTarget(s32 firstTab, s32 player);
    ~CSPTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      OnHelpDialogClosed(s32 selection) override { (void)selection; }

    void SetTab(s32 tab);   // a tab outside 0..2 is kept but binds nothing

    // A personality value (0..1000) as points: value / 100, or value / 101 when its remainder is above 49.
    static s32 TraitPoints(s32 value);
    // The working hours, 12-hour ("8 AM - 8 PM") or 24-hour ("8:00 - 20:00").
    static void FormatHours(s32 start, s32 end, bool hours24, RefWString& out);

    // ---- State, as tests read it ----
    bool IsLoaded() const { return mLoaded != 0; }
    s32  GetPlayer() const { return mPlayer; }
    s32  GetTab() const { return mTab; }
    s32  GetSalary() const { return mSalary; }
    s32  GetRequirement(s32 slot) const { return InSlots(slot) ? mRequirement[slot] : -1; }
    s32  GetRequirementNext(s32 slot) const { return InSlots(slot) ? mRequirementNext[slot] : 0; }
    s32  GetRequirementCurrent(s32 slot) const { return InSlots(slot) ? mRequirementCurrent[slot] : 0; }
    s32  GetFriends() const { return mFriends; }
    s32  GetFriendsNext() const { return mFriendsNext; }
    s32  GetZodiacSign() const { return mZodiacSign; }
    const HelpDialogData& GetHelp() const { return mHelp; }

private:
    static bool InSlots(s32 slot) { return slot >= 0 && slot < kRequirementSlots; }
    void ReadSkills();
    void LoadCareer();
    void UpdatePromotionIcons();
    void ReadPersonality();

    pausescreens::ButtonClaims mClaims{kName};
    u32        mLoaded = 0;
    s32        mPlayer = 0;
    s32        mTab = -1;
    RefWString mDescription;
    RefWString mCareerName;
    RefWString mJobName;
    RefWString mHours;
    s32        mSalary = -1;
    s32        mRequirement[kRequirementSlots] = {-1, -1, -1};
    s32        mRequirementNext[kRequirementSlots] = {};
    s32        mRequirementCurrent[kRequirementSlots] = {};
    s32        mFriends = 0;
    s32        mFriendsNext = 0;
    s32        mSkills[kSkills] = {};
    s32        mTraits[kTraits] = {};
    s32        mZodiacSign = 0;
    RefWString mZodiacName;
    s32        mLevel = 0;            // the level shown (field 57 within the career's levels)
    HelpDialogData    mHelp;
    JotCommandBuilder mCommands;
};
