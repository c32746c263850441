// The memory-card flow mailbox (see memcard/memcardflow.h).
#include "memcard/memcardflow.h"

#include "states/gamestatemachine.h"

namespace MemCardFlow {
namespace {

Mailbox           sMailbox;
Words             sWords;
Hooks             sHooks{};
GameStateMachine* sMain = nullptr;

constexpr s32 kFirstKind = 1;
constexpr s32 kLastKind = 8;
constexpr s32 kGaveUpSlotState = 2;

} // namespace

// Copies the whole set, so a hook left null in `hooks` replaces one installed earlier.
void SetHooks(const Hooks& hooks) { sHooks = hooks; }

s32 Request(s32 kind)
{
    // One request waits at a time; a second is turned away until the dispatcher has taken the
    // first.
    if (sMailbox.request != 0 || kind < kFirstKind || kind > kLastKind || kind == kRefusedKind)
        return 0;
    // Clearing both words keeps an old answer from passing for the new one: after a save of kind 5
    // that succeeded, GetResult(5) would otherwise still give 1 before the next save has begun.
    sMailbox.result = 0;
    sMailbox.lastKind = 0;
    sMailbox.request = kind;
    return kind;
}

s32 GetResult(s32 kind) { return sMailbox.lastKind == kind ? sMailbox.result : 0; }

void GiveUp()
{
    // Slot states {0, 2} give bits 2, and {2, 2} give 3.
    u32 bits = 0;
    if (sWords.slotState[0] == kGaveUpSlotState)
        bits |= 1;
    if (sWords.slotState[1] == kGaveUpSlotState)
        bits |= 2;
    if (sHooks.gaveUp)
        sHooks.gaveUp(sWords.slot, bits);
}

bool QuitToMenuRequested() { return sHooks.quitToMenuRequested && sHooks.quitToMenuRequested(); }

Mailbox& GetMailbox() { return sMailbox; }
Words&   GetWords() { return sWords; }

void SetMainMachine(GameStateMachine* machine) { sMain = machine; }

void SuspendMain(bool suspended)
{
    if (sMain)
        sMain->suspended = suspended;
}

void ResetWords()
{
    // The slot survives, since the flows go on working on the same card; Reset clears it too.
    const s32 slot = sWords.slot;
    sWords = Words{};
    sWords.slot = slot;
}

void Reset()
{
    sMailbox = Mailbox{};
    sWords = Words{};
    sHooks = Hooks{};
    sMain = nullptr;
}

} // namespace MemCardFlow
