// The memory-card machine (see memcard/memcardstatemachine.h).
#include "memcard/memcardstatemachine.h"

#include "memcard/memcardflow.h"
#include "memcard/memcardmessagedialog.h"
#include "memcard/memcardstates.h"
#include "registry/savegame.h"

// Holds each id of the enum once. The ids skip 12, which is why 14 states reach up to id 14.
const s32 MemCardStateMachine::kRegistrationOrder[kStateCount] = {
    kDispatcher, kCardCheck, kLoad, kReloadHouse, kSaveRequest, kSaveWithFormat, kFinish,
    kSaveRetries, kSave, kSaveRetriesLive, kSaveLive, kPrompt, kSettingsReload, kDialog,
};

MemCardStateMachine::MemCardStateMachine() : GameStateMachine(0, kTag) {}

// The states go while mDialog still exists, since the dialog state's Shutdown asks the machine for
// it.
MemCardStateMachine::~MemCardStateMachine() { DeleteAllStates(); }

// May run again: states are added only to an empty machine and an existing dialog is kept.
void MemCardStateMachine::Startup()
{
    SaveGame::PrintSaveGameSize();
    if (GetStateCount() == 0)
        for (s32 id : kRegistrationOrder)
            AddState(MemCardStates::Create(id, this));
    ChangeState(kDispatcher, 0.0f);
    if (!mDialog)
        mDialog = std::make_unique<MemoryCardMessageDialog>();
}

void MemCardStateMachine::Reset()
{
    // The card slot and the mailbox's pending request are left as they are.
    MemCardFlow::ResetWords();
    ChangeState(kDispatcher, 0.0f);
    MemCardFlow::GetMailbox().busy = 0;
}

void MemCardStateMachine::Update(f32 dt) { GameStateMachine::Update(dt); }

void MemCardStateMachine::Draw(ERenderDevice* device)
{
    if (gStateDrawTopmostFlag)
        GameStateMachine::Draw(device);
}

void MemCardStateMachine::Shutdown()
{
    // Deleting the states shuts the machine down again: that inner call only ends the current state.
    GameStateMachine::Shutdown();
    if (mShuttingDown)
        return;
    mShuttingDown = true;
    // From here GetDialog gives null, which the states check for when they shut down.
    mDialog.reset();
    DeleteAllStates();
    mShuttingDown = false;
}

// Mode and message go in before the push, because the dialog state shows the box from them as it
// is entered.
void MemCardStateMachine::ShowMessage(Group group, s32 code, s32 mode)
{
    if (!mDialog)
        return;
    mDialog->SetMode(mode);
    switch (group) {
    case kGroupA: mDialog->SetMessageA(code); break;
    case kGroupB: mDialog->SetMessageB(code); break;
    case kGroupC: mDialog->SetMessageC(code); break;
    }
    PushState(kDialog);
}
