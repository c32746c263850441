// The console's render-list player: walks a list's command units and hands each command to the handler of
// its opcode.
//
// Play starts at a list's first block and runs until the list ends. The player follows the control
// commands itself: a call (opcode 6) remembers where to come back on a call stack of 10 entries and goes on
// at the called list's first block; a jump (7) goes on at the next block; an end (8) returns to the calling
// list, or stops when no call is open. Every other opcode goes to its handler with the command; a handler of
// a command of n units moves the play position on by the remaining n - 1 units (Skip). A call nested deeper
// than the stack is skipped, a command with no handler is passed over whole (ERenderCmd::UnitsOf), and
// opcode 10 (which has no meaning) or an opcode above 74 ends the list it
// stands in, each with a log line. Application thread.
#pragma once

#include "base/e_types.h"
#include "graphics/e_rendercommand.h"

class ERenderList;

class EListPlayer {
public:
    using Handler = void (*)(EListPlayer& player, const u8* command);
    static constexpr u32 kCallDepth = 10;

    EListPlayer();
    void         SetHandler(u8 op, Handler handler);      // null: the command is passed over whole
    void         Play(const u8* firstBlock);
    // Runs one command record through its opcode's handler, outside any list (control opcodes do nothing).
    void         Run(const u8* command);
    void         Skip(u32 units) { mPlayPos += units * ERenderCmd::kUnitBytes; }

    const ERenderList* GetCurrentList() const { return mCurrentList; }
    u32          GetSkippedCalls() const { return mSkippedCalls; }
    u32          GetBadOpcodes() const { return mBadOpcodes; }
    void*        context = nullptr;                        // for the handlers

private:
    void         EndList();

    Handler      mHandlers[ERenderCmd::kOpcodeCount];
    const u8*    mPlayPos = nullptr;
    bool         mStop = false;
    const u8*    mStack[kCallDepth];
    u32          mDepth = 0;
    const ERenderList* mCurrentList = nullptr;
    u32          mSkippedCalls = 0;
    u32          mBadOpcodes = 0;
};
