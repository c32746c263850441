// The relationships panel: the pause menu's relationships sub-screen. For the person selected by the player
// who paused it lists everybody that person has a relationship with, sorted by first and then last name, six
// to a page: a portrait, a relationship face and the value in each cell. The selected cell shows the full
// name, a description, the value, the level's name and face, the marriage mark and a large portrait.
//
// The list is built once, when the panel opens. The movie reads names prefixed "R2L_" (with or without the
// player digit) on screen 34; scrolling a page keeps the page before it in the "R2L_Old..." shapes so that the
// movie can slide one out and the other in. A few people are special: their record in the "RelationshipTable"
// gives their cell picture, their portrait and their description; everybody else has a description of a single
// space. People of no special record have no pictures of their own here (their object types offer none to the
// panel), so their shapes stay blank. The help is a summary with one button that leads on to the full help;
// cancel is refused while either is up. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "pausescreens/pausesupport.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/dialogs/helpdialogdata.h"
#include "ui/framework/targets/uitarget.h"

class Neighbor;

class R2LTarget : public UITarget, public HelpDialogListener {
public:
    static constexpr const char* kName = "R2LTarget";
    static constexpr s32 kScreen = 34;
    static constexpr s32 kCells = 6;
    static constexpr u32 kMarriageTexture = 0xD83770D4;
    static constexpr u32 kSoundBrowse = 0x6A7A1517;
    static constexpr u32 kSoundCancel = 0x76D81C2A;

    struct Entry {
        u32        personId = 0;
        Neighbor*  neighbor = nullptr;   // not owned
        RefWString firstName;
        RefWString lastName;
        s32        value = 0;
        u32        married = 0;
    };

    explicit R2LTarget(s32 player);
    ~R2LTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      OnHelpDialogClosed(s32 selection) override { (void)selection; }

    // The face texture of a relationship level (blank for levels without one) and its "PDAStrings" key (null).
    static u32         LevelFace(s32 level);
    static const char* LevelKey(s32 level);

    // ---- State, as tests read it ----
    bool  IsLoaded() const { return mLoaded != 0; }
    s32   GetPlayer() const { return mPlayer; }
    s32   GetEntryCount() const { return s32(mEntries.size()); }
    const Entry& GetEntry(s32 index) const { return mEntries[size_t(index)]; }
    s32   GetCurrentCell() const { return mCurrentCell; }
    s32   GetCurrentPage() const { return mCurrentPage; }
    s32   GetPreviousPage() const { return mPreviousPage; }
    s32   GetRelationshipLevel() const { return mLevel; }
    bool  IsSummaryOpen() const { return mSummaryOpen != 0; }
    const HelpDialogData& GetHelp() const { return mHelp; }
    const UIDialogData&   GetSummary() const { return mSummary; }

private:
    void BuildList();
    void FillPage();
    void FillCells(s32 page, const char* const* icons, const char* const* faces, bool marriage);
    void SelectCell(s32 index);
    void ShowHelp();
    void OnSummarySelection(s32 selection);
    void OnSummaryShown();
    void OnSummaryClosed();
    bool ValidCell() const { return mCurrentCell >= 0 && mCurrentCell < GetEntryCount(); }
    s32  Classify(const Entry& entry) const;   // -1 without both records
    char16_t* EntryValue(s32 index);           // null when the entry does not exist

    pausescreens::ButtonClaims mClaims{kName};
    u32                mLoaded = 0;
    s32                mPlayer = 0;
    std::vector<Entry> mEntries;
    Neighbor*          mViewer = nullptr;   // the selected person's own record
    s32                mCurrentCell = -1;
    s32                mCurrentPage = 0;
    s32                mPreviousPage = -1;
    RefWString         mDescription;
    s32                mValue = 0;
    s32                mLevel = -1;
    u32                mSummaryOpen = 0;
    UIDialogData       mSummary;
    HelpDialogData     mHelp;
    JotCommandBuilder  mCommands;
};
