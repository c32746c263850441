// The free-play screen: family and lot selection, the game side of screen 68.
//
// The player picks one of the four free-play lots (houses 13..16) and, as the lot is occupied or not, enters
// the house, evicts its family or bulldozes the lot, or moves one of the eight free-play families (numbers
// 20..27) in; a family without a house can be edited or deleted, and an empty family slot makes a new family
// in create-a-character. The screen is a small state machine (0 pick lot, 1 occupied lot, 2 unoccupied lot,
// 3 manage family, 4 select family) whose states are kept in a history that cancel walks back; every state
// change and every answered question is told to the movie through "updateStateFAM". Questions and notices go
// through the generic dialog screen. The screen hands over to the game shell by flows: "INLEVEL" to play
// the lot, "CAF_" to create or edit a family, "CAKBackoutP1" to leave free play.
//
// Lot and family choices from the movie are taken only within 0..3 and 0..7, so that no house outside free
// play is ever evicted or bulldozed from here. The player-name state makes the one instance (through the maker
// the front end installs, `GameFlow::SetFreePlayMaker`), closes its screen while create-a-character runs and
// deletes it when free play is left. Application thread only.
#pragma once

#include <deque>
#include <memory>

#include "base/e_types.h"
#include "flow/gameflow.h"
#include "ui/base/uidialogdata.h"
#include "ui/framework/targets/uitarget.h"

class Family;

class FAMTarget : public UITarget, public FlowFreePlayScreen {
public:
    static constexpr const char* kName = "FAMTarget";
    static constexpr s32 kScreen = 68;
    static constexpr s32 kLotCount = 4;
    static constexpr s32 kFamilyCount = 8;
    static constexpr s32 kFirstHouse = 13;        // lot index i is house i + 13
    static constexpr s32 kFirstFamily = 20;       // family slot i is family number i + 20
    static constexpr s32 kPortraits = 4;
    static constexpr u32 kBackgroundShader = 0xC2BF6784u;
    static constexpr u32 kGoldBallShader = 0x943CB3F9u;
    static constexpr u32 kPlaceholderShader = 0x9F93FF74u;
    static constexpr u32 kEvictSound = 0x3FE4572Bu;
    static constexpr u32 kBulldozeSound = 0xA027B573u;
    static constexpr u32 kBodyUnits = 512;        // a question's body after its tokens are filled in

    enum State : s32 { kPickLot = 0, kOccupiedLot = 1, kUnoccupiedLot = 2, kManageFamily = 3, kSelectFamily = 4 };

    FAMTarget();
    ~FAMTarget() override;

    static std::unique_ptr<FlowFreePlayScreen> Make();

    // ---- The movie ----
    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;

    // ---- The game shell ----
    void CloseScreen() override;                  // unloads screen 68
    void Resume(bool dropUnfinished) override;    // opens it again (see flow/gameflow.h)

    // ---- The screen's operations (the commands run these) ----
    void SetMenuState(s32 state);
    void GoBack();
    void OnSelect();
    void OnCancel();
    void OnDialogAnswer(s32 selection);

    // ---- What tests read ----
    s32  GetState() const { return mState; }
    s32  GetLotChoice() const { return mLotChoice; }
    s32  GetFamilyChoice() const { return mFamilyChoice; }
    bool IsLoaded() const { return mLoaded; }
    Family* GetChosenFamily() const { return mChosenFamily; }
    const std::deque<s32>& GetHistory() const { return mHistory; }
    const UIDialogData&    GetDialog() const { return mDialog; }

private:
    s32     ChosenHouse() const { return mLotChoice + kFirstHouse; }
    Family* LotFamily() const;                    // the family living in the chosen lot
    static Family* Slot(s32 slot);                // the family of the slot, null for none
    void    ChooseFamily(const Family* family);   // the flow record's and both players' family
    void    SetCurrentChoice(s32 value);
    void    MoveChoice(s32 step);
    void    Redraw();
    void    DrawPortraits(Family* family, const char* const* names);
    bool    TwoPlayerTestPasses(const Family* family) const;
    void    EnterLot();
    void    MoveIn();
    void    DeleteChosenSlot();
    void    Ask(s32 selections, const char* const* texts, const char* body, bool cancelQuestion);
    void    OnCancelAnswer(s32 selection);
    void    OnDialogShown();
    void    UpdateMovie();

    bool            mLoaded = false;
    s32             mState = kPickLot;
    s32             mPreviousState = kPickLot;
    std::deque<s32> mHistory;
    bool            mRecordHistory = true;
    UIDialogData    mDialog;
    s32             mLotChoice = 0;
    s32             mFamilyChoice = 0;
    s32             mManageChoice = 0;
    s32             mOccupiedChoice = 0;
    s32             mUnoccupiedChoice = 0;
    Family*         mChosenFamily = nullptr;
};
