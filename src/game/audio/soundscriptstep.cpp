// The sound-script instruction set: one instruction word fetched and executed by a thread.
#include "audio/soundengine.h"
#include "audio/soundeventfields.h"
#include "audio/soundpatch.h"
#include "audio/soundscripthandles.h"
#include "audio/soundscriptops.h"
#include "audio/soundscriptthread.h"
#include "foundation/random.h"

namespace soundscriptstep_cpp {

namespace F = SoundEventFields;
namespace H = SoundScriptHandles;
namespace Ops = SoundScriptOps;

// Decodes to opcode 0x0C, the end of a script, so a missing or empty track takes the same path as
// a script that has finished.
constexpr u32 kEndWord = 0x0C000000u;
constexpr u32 kNoteWait = 2;

}   // namespace soundscriptstep_cpp

using namespace soundscriptstep_cpp;

// mPrevPc is taken before the advance, so Repeat can send the thread back to the word being
// executed, while mPc normally points past it already.
u32 SoundScriptThread::FetchWord()
{
    mPrevPc = mPc;
    const ERSoundTrackData* track = mEvent ? mEvent->soundtrack : nullptr;
    if (!track || track->words.Count() == 0)
        return kEndWord;
    const u32 count = track->words.Count();
    if (mPc >= count)
        return track->words[count - 1];   // past the end the last word runs again
    return track->words[mPc++];
}

// Run keeps stepping while the wake time has been reached, so a wait of 0 ticks lets the next
// instruction run in the same tick.
void SoundScriptThread::WaitFor(u32 ticks)
{
    mWakeTime = mEngine->GetTime() + ticks;
}

// The distance counts from the word after the jump: a jump of 3 at word 10 goes on at word 14. It
// is unsigned, so it leads forward; going back takes the loop mark.
bool SoundScriptThread::Jump(bool taken, u16 distance)
{
    if (taken)
        mPc += distance;
    return true;
}

bool SoundScriptThread::SetListRegister(s32 reg, u32 handle)
{
    if (!SetRegister(reg, s32(handle)))
        return false;
    // A handle is negative as a signed number, so SetRegister's compare with 0 has just set mLess.
    // It is cleared so that a later jump does not act on it.
    mLess = false;
    return true;
}

// A none handle counts as an empty list and fails the thread. mLastPick holds an entry index
// without its list, so a pick from one list also steers the next pick from another.
bool SoundScriptThread::ChooseFromList(s32 reg, u32 listHandle, const char* emptyMessage)
{
    const ERSoundEvent::EntryList* list = H::ListOf(*mEvent, listHandle);
    const u32 n = list ? list->entries.Count() : 0;
    if (n == 0)
        return Fail(emptyMessage);
    const u32 r = Ops::ChooseWithoutRepetition(n, mLastPick, [] { return Random::Next(); });
    return SetListRegister(reg, H::ForEntry(*mEvent, H::ListIndex(listHandle), r));
}

// A group held by another event's thread makes this instruction run twice. The first run resets
// the old owner or starts its fade, records this event as owner and repeats after kNoteWait ticks;
// the second finds its own event as owner and goes on.
bool SoundScriptThread::ClaimGroup(s32 reg)
{
    const s32 group = GetRegister(reg);
    if (!SoundGroupTable::IsValid(group))
        return Fail("Bad group id");
    const ERSoundEvent* owner = mEngine->GetGroupOwner(group);
    // The recorded owner may have no thread in the table, so that is asked before its thread is
    // looked up.
    if (owner && owner != mEvent && mEngine->GetThreads().Contains(owner)) {
        SoundScriptThread* other = mEngine->GetThreads().FindThread(const_cast<ERSoundEvent*>(owner), false);
        if (other) {
            if (other->GetRegister(9) == 0) {
                other->Reset();
            } else if (!(other->mRegisters[12] != 0 && other->mRegisters[14] == 9)) {
                // A ramp already moving register 9 is left alone, so another claim does not
                // restart it. Direct writes keep the other thread's compare flags as they were.
                other->mRegisters[16] = 200;   // a fade of its volume towards its register 15
                other->mRegisters[14] = 9;
                other->mRegisters[12] = other->mRunning ? 1 : 0;
            }
            Repeat();
            WaitFor(kNoteWait);
        }
    }
    mEngine->SetGroupOwner(group, mEvent);
    return true;
}

// Returns true even after a failure: Fail resets the thread, and the zero wake time this leaves is
// what ends Run's loop. Operands may be any signed byte, since GetRegister and SetRegister accept
// every id.
bool SoundScriptThread::Step()
{
    const SoundInstruction in = SoundInstruction::Decode(FetchWord());
    switch (u8(in.op)) {
    case 0x02:
        PlayNote();
        return true;
    case 0x04:
    case 0x05:
        SetRegister(in.a, s32(in.immediate));
        return true;
    case 0x06:
    case 0x4B:
        SetRegister(in.a, GetRegister(in.b));
        return true;
    case 0x09:
        WaitFor(u32(GetRegister(in.a)));
        return true;
    case 0x0B:
        WaitFor(kNoteWait);
        // Polls the voice every kNoteWait ticks; a silent or missing channel still costs one wait.
        if (mChannel && mChannel->IsPlaying())
            Repeat();
        return true;
    case 0x0C:
        if (F::DuckFlags(*mEvent) & 1)
            SetRegister(17, 0);
        if (F::LoopMode(*mEvent) == 0) {
            // The wait comes before Release, because Release may reset the thread and must then
            // leave the wake time at 0.
            WaitFor(kNoteWait);
            Release();
        } else {
            // No wait is added here, so a looping script that never waits reaches Run's
            // instruction limit and fails.
            mPc = 0;
            mLoopMark = 0;
        }
        return true;
    case 0x0D:
        return Jump(true, in.immediate);
    case 0x0E:
        Compare(GetRegister(in.a), 0);
        return true;
    case 0x10:
        // Unsigned arithmetic makes overflow wrap: INT_MAX + 1 gives INT_MIN.
        SetRegister(in.a, s32(u32(GetRegister(in.a)) + u32(GetRegister(in.b))));
        return true;
    case 0x11:
        SetRegister(in.a, s32(u32(GetRegister(in.a)) - u32(GetRegister(in.b))));
        return true;
    case 0x12:
        SetRegister(in.a, Ops::Divide(GetRegister(in.a), GetRegister(in.b)));
        return true;
    case 0x13:
        SetRegister(in.a, s32(u32(GetRegister(in.a)) * u32(GetRegister(in.b))));
        return true;
    case 0x14:
        Compare(GetRegister(in.a), GetRegister(in.b));
        return true;
    case 0x18:
        SetRegister(in.a, Ops::RandomInRange(GetRegister(in.b), GetRegister(in.c), Random::Next()));
        return true;
    case 0x20:
        mPc = mLoopMark;
        return true;
    case 0x21:
        // mPc is already past this word, so going back to the mark does not execute the mark
        // again.
        mLoopMark = mPc;
        return true;
    case 0x27:
        if (mHitList == H::kNone) {
            mLess = false;
            return true;
        }
        ChooseFromList(in.a, mHitList, "Attempt to choose from empty track list");
        return true;
    case 0x3E:
        return Jump(mEqual, in.immediate);
    case 0x3F:
        return Jump(!mEqual, in.immediate);
    case 0x40:
        return Jump(mGreater && !mEqual, in.immediate);
    case 0x41:
        return Jump(mLess && !mEqual, in.immediate);
    case 0x42:
        return Jump(mGreater || mEqual, in.immediate);
    case 0x43:
        return Jump(mLess || mEqual, in.immediate);
    case 0x44: {
        const u32 value = u32(GetRegister(in.a));
        if (!H::ListOf(*mEvent, value)) {
            Fail("Undefined Hit List");   // none, or a value that names no list of this event
            return true;
        }
        mHitList = value;
        return true;
    }
    case 0x45:
        ClaimGroup(in.a);
        return true;
    case 0x48: {
        s32 answer = 0;
        if (!mEngine->RequestSourceParameter(GetRegister(in.b), GetRegister(in.c), &answer)) {
            Fail("Illegal source parameter request");
            return true;
        }
        SetRegister(in.a, answer);
        return true;
    }
    case 0x4D:
        // Holds the script on this word until both registers are equal. A ramp can bring that
        // about, since Run moves it before it executes instructions.
        if (GetRegister(in.a) != GetRegister(in.b)) {
            Repeat();
            WaitFor(kNoteWait);
        }
        return true;
    case 0x53:
        SetListRegister(in.a, Ops::ListByNumber(*mEvent, 0));
        return true;
    case 0x54: {
        s32 number = 0;
        // Register 1 holds the owner given to Start, unless the script has overwritten it.
        if (!mEngine->RequestSourceParameter(GetRegister(1), 0, &number)) {
            Fail("Illegal source parameter request");
            return true;
        }
        SetListRegister(in.a, Ops::ListByNumber(*mEvent, number));
        return true;
    }
    case 0x55:
        SetListRegister(in.a, Ops::ListByNumber(*mEvent, s32(in.immediate)));
        return true;
    case 0x58: {
        const u32 lists = mEvent->lists.Count();
        if (lists == 0) {
            Fail("Attempt to choose from empty list of sound lists");
            return true;
        }
        const u32 list = Random::Next() % lists;
        ChooseFromList(in.a, H::ForList(*mEvent, list), "Attempt to choose from empty sound list");
        return true;
    }
    case 0x59:
        SetListRegister(in.a, Ops::ListByNumber(*mEvent, GetRegister(in.b)));
        return true;
    // These opcodes are accepted without effect; one that has no case at all resets the thread.
    case 0x03: case 0x07: case 0x08: case 0x0F:
    case 0x15: case 0x16: case 0x17: case 0x19:
    case 0x1B: case 0x1C: case 0x1D: case 0x1E: case 0x1F:
    case 0x22:
    case 0x28: case 0x29: case 0x2A: case 0x2B: case 0x2C: case 0x2D: case 0x2E: case 0x2F:
    case 0x30: case 0x31: case 0x32: case 0x33:
    case 0x46: case 0x47: case 0x49: case 0x4A: case 0x4C:
    case 0x4E: case 0x4F: case 0x50: case 0x51: case 0x52:
    case 0x56: case 0x57:
        return true;
    default:
        Fail("Illegal Instruction");
        return true;
    }
}
