// The on/off track of an animation.
#include "anim/e_animflagtrack.h"

void EAnimFlagTrack::Init(const EBitArray* bits, u32 offset)
{
    mBits = bits;
    mOffset = offset;
}

int EAnimFlagTrack::Sample(f64 time) const
{
    if (!mBits)
        return 0;
    // Whole frames; a time that cannot reach a bit is frame 0 below and past the end above.
    const f64 frame = time >= 0.0 ? time : 0.0;
    const f64 at = f64(mOffset) + frame;
    if (at >= f64(mBits->Size()))
        return 0;
    return mBits->Get(mOffset + u32(frame));
}
