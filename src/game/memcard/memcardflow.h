// The memory-card flow mailbox: how game states start a memory-card flow and learn how it ended.
//
// A state requests a flow of a kind (1 load, 2 reload the current house, 3 save with retries, 4 choose a
// save slot, 5 save, 7 save with retries while the game runs on, 8 reload the settings) and polls
// `GetResult` with the same kind: 0 while the flow runs (or when the last flow was of another kind), then 1
// when it succeeded, 2 when it failed, 3 when it was refused because the game is quitting to the main menu.
// The memory-card machine (memcard/memcardstatemachine.h) takes the request, runs the flow and posts the
// result; while a flow of any kind but 7 runs, the main game machine is suspended so the game does not
// advance.
//
// Kind 6 is refused: no flow answers it, and the main machine would stay suspended with nothing to resume it.
// The words the flow states share between frames (chosen slots, the retry counter, the three message texts)
// are here too, for the states and `Reset`. The game flow above owns the quit-to-menu request: it installs
// the hooks through which the dispatcher reads it and a flow that gives up records it. Application thread
// only.
#pragma once

#include "base/e_types.h"

class GameStateMachine;

namespace MemCardFlow {

constexpr s32 kResultSuccess = 1;
constexpr s32 kResultFailure = 2;
constexpr s32 kResultQuitting = 3;
constexpr s32 kRefusedKind = 6;
constexpr s32 kMessageChars = 64;

// The mailbox.
struct Mailbox {
    s32 request = 0;       // pending kind, 0 none
    s32 lastKind = 0;      // kind of the last flow started
    s32 result = 0;        // result of the last flow, 0 while it runs
    u32 busy = 0;
};

// The words the flow states share; Reset clears them.
struct Words {
    s32 slot = 0;                   // the card slot the flows work on
    s32 chosenSlot[2] = {0, 0};     // the two chosen-slot words
    u32 slotUse[2] = {0, 0};        // slot-use flag of the first and second slot
    s32 slotIndex = 0;              // which of the two the slot-use flag is set for
    s32 slotState[2] = {0, 0};      // the saved card state of each slot
    s32 retries = 0;                // failed saves in a row
    u32 saveRunning = 0;
    u32 skipFileCheck = 0;          // the next pass of the check chain does not check the file
    char16_t message[3][kMessageChars] = {};
};

// What the flows reach of the game flow above.
struct Hooks {
    bool (*quitToMenuRequested)();
    // The card flow gave up: the game flow requests the quit to the menu with the slot and the bits (1: the
    // first saved slot state was 2, 2: the second was).
    void (*gaveUp)(s32 slot, u32 bits);
};
void SetHooks(const Hooks& hooks);

// The kind when no request is pending and the kind is 1..8 but not 6 (result and last kind cleared); else 0.
s32  Request(s32 kind);
s32  GetResult(s32 kind);           // the result when the last flow was of that kind, else 0
void GiveUp();

bool QuitToMenuRequested();
Mailbox& GetMailbox();
Words&   GetWords();

// The main game machine, which the flows suspend and resume (the application sets it; null: none).
void SetMainMachine(GameStateMachine* machine);
void SuspendMain(bool suspended);

void ResetWords();                  // the flow words and the messages cleared
void Reset();                       // mailbox and words as at program start; no main machine, no hooks

} // namespace MemCardFlow
