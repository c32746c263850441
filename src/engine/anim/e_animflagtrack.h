// The on/off track of an animation: one bit per frame in the animation's curve bits.
//
// `Sample` answers the bit at the track's offset plus the time truncated to whole frames; a bit at or past
// the end of the bits reads 0.
#pragma once

#include "base/e_types.h"
#include "math/e_bitarray.h"

class EAnimFlagTrack {
public:
    void    Init(const EBitArray* bits, u32 offset);
    int     Sample(f64 time) const;                    // 0 or 1; a negative or NaN time samples frame 0

private:
    const EBitArray* mBits = nullptr;
    u32     mOffset = 0;
};
