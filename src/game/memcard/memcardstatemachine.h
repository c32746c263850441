// The memory-card machine: the root machine (tag "MUST") that runs the memory-card flows beside the main
// game machine: checking the card, loading the settings and the neighbourhood, saving with retries or with
// formatting, reloading the settings or the current house, each with its message dialog.
//
// State 0, the dispatcher, takes the requests of the flow mailbox (memcard/memcardflow.h), pushes the
// flow's first state and, when the flow pops back with 2 (success) or 1 (failure), posts the result 1 or 2
// and resumes the main game machine. A flow shows a message by setting the dialog's mode and message and
// pushing the dialog state (14), which pops with the player's answer. The card calls go through the
// installed card operations (memcard/cardops.h). Application thread; the save-with-format flow writes the
// card on the Background thread.
#pragma once

#include <memory>

#include "states/gamestatemachine.h"

class MemoryCardMessageDialog;

class MemCardStateMachine : public GameStateMachine {
public:
    static constexpr u32 kTag = MakeTag('M', 'U', 'S', 'T');

    // State ids.
    enum : s32 {
        kDispatcher = 0, kCardCheck = 1, kLoad = 2, kReloadHouse = 3, kFinish = 4, kSaveRequest = 5,
        kSaveWithFormat = 6, kSaveRetries = 7, kSave = 8, kSaveRetriesLive = 9, kSaveLive = 10, kPrompt = 11,
        kSettingsReload = 13, kDialog = 14,
    };
    static constexpr s32 kStateCount = 14;
    static const s32 kRegistrationOrder[kStateCount];

    // Message groups and dialog modes the flows use.
    enum Group : s32 { kGroupA, kGroupB, kGroupC };

    MemCardStateMachine();
    ~MemCardStateMachine() override;

    void Startup() override;
    void Reset() override;
    void Update(f32 dt) override;
    void Draw(ERenderDevice* device) override;
    void Shutdown() override;

    MemoryCardMessageDialog* GetDialog() const { return mDialog.get(); }
    // Sets the dialog's mode and message and pushes the dialog state.
    void ShowMessage(Group group, s32 code, s32 mode);

private:
    std::unique_ptr<MemoryCardMessageDialog> mDialog;
    bool mShuttingDown = false;
};
