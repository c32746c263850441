// The card flow that loads the saved game from one memory-card slot.
//
// The card selector makes it on the chosen slot (flags 19) and deletes it once its status is no longer 0.
// It checks the card step by step, explains every problem in a dialog and lets the player retry, go on
// without loading, format the card, delete an unusable save or cancel. When the checks pass and the player
// confirms, it loads the settings file and the neighbourhood file from the card on the Background worker while
// the loading message shows, with the player's input grabbed. A card pulled out during the checks or dialogs
// is explained; a disc error (the disc monitor's error count moved) restarts the checks.
//
// Status: 0 running, 1 loaded, 2 ended without loading, 3 go on without loading, 6 cancelled or no saved game
// (flag 16), 8 the card was lost twice. Application thread only, except the load job.
#pragma once

#include "ui/memcard/cardflowtarget.h"

class LoadGameTarget : public CardFlowTarget {
public:
    // Flags (bits of the creation argument).
    static constexpr u32 kTwoChoiceDialogs = 1;     // "retry", "cancel"; no saved game is explained
    static constexpr u32 kSecondRead = 2;           // no neighbourhood in memory after the load: read it again
    static constexpr u32 kSkipCardRead = 4;
    static constexpr u32 kCheckSettings = 8;        // the checks also load the settings file

    enum Step : s32 {
        kRestart = -1,
        kChecking = 0,
        kRunChecks = 1,
        kConfirm = 2,
        kConfirmed = 3,
        kLoading = 4,
        kLoadFailed = 5,
        kCardMissing = 6,
        kWrongDevice = 8,
        kDamaged = 9,
        kCorrupt = 10,
        kSettingsUnusable = 12,
        kWrongSave = 13,
        kAskFormat = 14,
        kAskFormatErase = 15,
        kAskCancelFormat = 16,
        kFormatFailed = 17,
        kFormatting = 19,
        kFormatDone = 20,
        kCardRemoved = 21,
        kEnd = 22,
        kDeleting = 24,
        kNoSave = 25,
    };

    LoadGameTarget(M2MTarget& selector, s32 slot, u32 flags);
    ~LoadGameTarget() override;

    void Update() override;
    void OnSelection(s32 selection) override;
    void OnShown() override;

    s32 GetBackgroundStep() const { return mBackgroundStep; }

private:
    static void LoadJob(uintptr_t self);
    void RaiseStep(s32 step) override;
    void RunChecks();
    void Format();
    void BackgroundStep();
    void CardGone();              // a query found no card: the dialog closed, step 6

    u32 mDiscErrors = 0;
    s32 mBackgroundStep = 0;
    u32 mConfirmed = 0;
    u32 mLoadResult = 0;
};
