// The parts of the sound-script instruction set that need no running thread: the instruction word's fields,
// the arithmetic and range rules of the register opcodes, sound lists chosen by number or at random, and the
// group table the group claim writes.
#pragma once

#include "audio/e_rsoundevent.h"

// One instruction word: the opcode in the top byte, three register operands below it, and a 16-bit
// immediate that overlaps the last two operands. Register operands and the opcode read as signed bytes.
struct SoundInstruction {
    s8  op;
    s8  a;
    s8  b;
    s8  c;
    u16 immediate;

    static SoundInstruction Decode(u32 word);
};

namespace SoundScriptOps {

// R[A] / R[B], signed, rounding towards zero. A divisor of 0 gives 0, and the one quotient that does not fit
// (INT_MIN / -1) gives INT_MIN, so that no script stops the game.
s32 Divide(s32 dividend, s32 divisor);

// low + (random mod (high - low)), the difference and the modulo unsigned. An empty range (high == low)
// gives low.
s32 RandomInRange(s32 low, s32 high, u32 random);

// The handle of the event's sound list by number: a negative number gives list 0, a number at or past the
// count the last list. An event without lists gives none.
u32 ListByNumber(const ERSoundEvent& event, s32 number);

// A pick among n entries that avoids repeating the last one: r = draw() mod n; with n above 1, while r
// equals the last pick it is drawn again, at most four more times, and the last pick becomes r (with n of 1
// it is left as it was). n must not be 0. `draw` gives unsigned 32-bit random numbers.
template <typename Draw>
u32 ChooseWithoutRepetition(u32 n, s32& lastPick, Draw&& draw)
{
    u32 r = draw() % n;
    if (n > 1) {
        for (int again = 0; again < 4 && s32(r) == lastPick; ++again)
            r = draw() % n;
        lastPick = s32(r);
    }
    return r;
}

}   // namespace SoundScriptOps

// Which event owns each group, by group id -10 to 1024; none after `Clear`. Ids outside the table are
// refused without touching it.
class SoundGroupTable {
public:
    static constexpr s32 kLowest = -10;
    static constexpr s32 kHighest = 1024;

    SoundGroupTable() { Clear(); }
    void Clear();
    static bool IsValid(s32 group) { return group >= kLowest && group <= kHighest; }
    bool Set(s32 group, const ERSoundEvent* owner);   // false, and nothing changes, for an id outside
    const ERSoundEvent* Get(s32 group) const;         // none for an id outside

private:
    const ERSoundEvent* mOwners[kHighest - kLowest + 1];
};
