// The card flow that writes the game to one memory-card slot, and the flow that only checks a card.
//
// The card selector makes it to save (flags 0, or 1 when leaving create-a-character), for the silent check of
// each slot before a new game (flags 250) and for the full check of the chosen slot (flags 406). It checks the
// card step by step with a dialog for every problem (none when silent), offers formatting, asks before
// overwriting a save and then saves on the Background worker while the saving message shows, with the
// simulation paused, sound streams stopped, the resource loader flushed and held off its prefetching and the
// player's input grabbed. The saving message stays at least 3 s; the frames go on meanwhile.
//
// Status: 0 running, 1 saved (or the check passed), 2 ended without saving, 4 go on without saving, 5 no card
// at the start (flag 8), 6 cancelled (flag 16), 7 no space (flag 32), 8 the card was lost twice or "retry"
// after removal with flag 128. Application thread only, except the save job.
#pragma once

#include "ui/memcard/cardflowtarget.h"

class SaveGameTarget : public CardFlowTarget {
public:
    // Flags (bits of the creation argument).
    static constexpr u32 kFromCak = 1;              // the world is not prepared; the clear colour untouched
    static constexpr u32 kCheckOnly = 2;            // reaching the save ends with status 1
    static constexpr u32 kOfferManage = 4;          // the no-space dialog offers managing the card
    static constexpr u32 kCardRequired = 8;         // no card at the start: status 5
    static constexpr u32 kNoSpaceEnds = 32;         // no space: status 7
    static constexpr u32 kSilent = 64;              // problems end without a dialog (status 2)
    static constexpr u32 kRetryAfterRemovalEnds = 128;
    static constexpr u32 kBootDamagedBody = 256;

    static constexpr f64 kLeastSavingSeconds = 3.0;
    static constexpr u32 kAllPads = 0xF0000000u;    // the pad mask of ports 0 to 3

    enum Step : s32 {
        kChecking = 0,
        kRunChecks = 1,
        kWrongDevice = 2,
        kDamaged = 3,
        kCorrupt = 4,
        kAskOverwrite = 7,
        kCardFull = 8,
        kAskFormat = 9,
        kAskFormatErase = 10,
        kAskCancelFormat = 11,
        kFormatFailed = 12,
        kFormatting = 13,
        kFormat = 14,
        kFormatDone = 15,
        kAboutToSave = 18,
        kSaving = 19,
        kSaveFailed = 20,
        kCardMissing = 21,
        kCardRemoved = 22,
        kEnd = 23,
    };

    SaveGameTarget(M2MTarget& selector, s32 slot, u32 flags);
    ~SaveGameTarget() override;

    void Update() override;
    void OnSelection(s32 selection) override;
    void OnShown() override;

    s32  GetSaveStep() const { return mSaveStep; }
    bool IsCardPulled() const { return mCardPulled != 0; }

private:
    static void SaveJob(uintptr_t self);
    void RaiseStep(s32 step) override;
    bool RunChecks();             // true when they pass
    void SilentEnd();
    void CardGone();
    void Format();
    void SaveStep();
    void RestoreGame();           // the simulation, the lot-view word and the clear colour as before the save
    void SetClearSwitch(u32 on);
    [[noreturn]] void ManageCard();

    s32  mSaveStep = 0;
    s32  mSaveResult = 0;
    u32  mOutcome = 0;
    u32  mSavedLotView = 0;
    u32  mPausedHere = 0;
    u32  mLotViewHeld = 0;
    u32  mClearSwitchOff = 0;
    u32  mFormatting = 0, mFormatted = 0;
    u32  mCardPulled = 0;
    f64  mStartTime = 0.0;
};
