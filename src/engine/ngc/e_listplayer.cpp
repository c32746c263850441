// The render-list player (see ngc/e_listplayer.h).
#include "ngc/e_listplayer.h"

#include "base/e_endian.h"
#include "graphics/e_renderlist.h"
#include "sdk_memory.h"
#include "text/e_log.h"

using namespace ERenderCmd;

EListPlayer::EListPlayer() : mHandlers{}, mStack{} {}

void EListPlayer::SetHandler(u8 op, Handler handler)
{
    // The table has kOpcodeCount slots, so a higher opcode is dropped without a report.
    if (op < kOpcodeCount)
        mHandlers[op] = handler;
}

void EListPlayer::EndList()
{
    // mDepth is the index of the next free slot, so it is lowered before the read.
    if (mDepth > 0)
        mPlayPos = mStack[--mDepth];
    else
        mStop = true;
}

void EListPlayer::Play(const u8* firstBlock)
{
    mPlayPos = firstBlock;
    mStop = firstBlock == nullptr;
    mDepth = 0;
    while (!mStop) {
        const u8* command = mPlayPos;
        const u8  op = command[0];
        // Dispatch happens with the position already past the first unit: a call saves this as its
        // return point.
        mPlayPos += kUnitBytes;
        switch (op) {
        case kCall: {
            const ERenderList* list = static_cast<const ERenderList*>(FromAddr32(EBE::Read32(command + 4)));
            // A call to a null or empty list does nothing, and play continues behind the call.
            if (!list || !list->mFirstBlock)
                break;
            // Tested before the push, which keeps the index within 0 to 9.
            if (mDepth == kCallDepth) {
                ++mSkippedCalls;
                ELog("EListPlayer: calls nested deeper than %u, call skipped\n", kCallDepth);
                break;
            }
            mStack[mDepth++] = mPlayPos;
            mCurrentList = list;
            mPlayPos = list->mFirstBlock;
            break;
        }
        case kJump:
            mPlayPos = static_cast<const u8*>(FromAddr32(EBE::Read32(command + 4)));
            if (!mPlayPos)
                mStop = true;
            break;
        case kEnd:
            EndList();
            break;
        default:
            // This test must come before the lookup, since it keeps op inside mHandlers.
            if (op == kNoMeaning || op > kLastOpcode) {
                ++mBadOpcodes;
                ELog("EListPlayer: opcode %u has no meaning, list ended\n", op);
                EndList();
            } else if (Handler handler = mHandlers[op]) {
                handler(*this, command);
            } else {
                // The first unit is already counted: a three-unit command skips two more.
                Skip(UnitsOf(op) - 1);
            }
            break;
        }
    }
}

void EListPlayer::Run(const u8* command)
{
    if (!command)
        return;
    // Control commands change the position and call stack of Play, which have no meaning here.
    const u8 op = command[0];
    if (op == kCall || op == kJump || op == kEnd || op == kNoMeaning || op > kLastOpcode)
        return;
    // The play position a handler moves on is this command's own, and is not used afterwards.
    const u8* saved = mPlayPos;
    // Handlers expect the position behind the first unit, as in Play; restoring it later lets a
    // handler call Run during Play.
    mPlayPos = command + kUnitBytes;
    if (Handler handler = mHandlers[op])
        handler(*this, command);
    mPlayPos = saved;
}
