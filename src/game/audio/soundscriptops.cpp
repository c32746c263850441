/*
 * Holds the script rules that need no thread state, and the table of group owners.
 * SoundScriptThread::Step decodes its fetched word here and takes division, random ranges and list
 * choice from here. SoundGroupTable keeps bare event pointers and takes no reference.
 */
#include "audio/soundscriptops.h"

#include <climits>

#include "audio/soundscripthandles.h"

SoundInstruction SoundInstruction::Decode(u32 word)
{
    SoundInstruction in;
    in.op = s8(u8(word >> 24));
    in.a = s8(u8(word >> 16));
    in.b = s8(u8(word >> 8));
    in.c = s8(u8(word));
    in.immediate = u16(word);
    return in;
}

namespace SoundScriptOps {

s32 Divide(s32 dividend, s32 divisor)
{
    if (divisor == 0)
        return 0;
    // This quotient overflows s32, which C++ leaves undefined.
    if (dividend == INT_MIN && divisor == -1)
        return INT_MIN;
    return dividend / divisor;
}

s32 RandomInRange(s32 low, s32 high, u32 random)
{
    // Unsigned subtraction wraps instead of overflowing. Low -5 and high 5 give a span of 10, and
    // random 23 then gives -5 + 3 = -2; high itself never comes out.
    const u32 span = u32(high) - u32(low);
    if (span == 0)
        return low;
    return s32(u32(low) + random % span);
}

u32 ListByNumber(const ERSoundEvent& event, s32 number)
{
    const u32 count = event.lists.Count();
    if (count == 0)
        return SoundScriptHandles::kNone;
    u32 list = 0;
    if (number > 0)
        list = u32(number) >= count ? count - 1 : u32(number);
    return SoundScriptHandles::ForList(event, list);
}

}   // namespace SoundScriptOps

void SoundGroupTable::Clear()
{
    for (const ERSoundEvent*& owner : mOwners)
        owner = nullptr;
}

bool SoundGroupTable::Set(s32 group, const ERSoundEvent* owner)
{
    if (!IsValid(group))
        return false;
    // Group -10 lands in element 0, group 1024 in element 1034.
    mOwners[group - kLowest] = owner;
    return true;
}

const ERSoundEvent* SoundGroupTable::Get(s32 group) const
{
    return IsValid(group) ? mOwners[group - kLowest] : nullptr;
}
