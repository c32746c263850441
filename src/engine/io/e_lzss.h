// LZSS compression of byte buffers.
//
// The codec packs a buffer into a stream of groups: a flag byte whose bits, least significant first,
// describe the next eight items, then the items. Flag 1: one literal byte. Flag 0: a match of two bytes,
// byte 1 the low 8 bits of a ring position, byte 2 the ring position's high 4 bits times 16 plus
// (length - 3); the match copies 3..18 bytes from the 4096-byte ring of recent output. The ring starts
// filled with zero bytes and new text enters it at position 4078. The stream has no header, length or end
// marker: the last group may describe fewer than eight items. The world data packs its house blocks this
// way, so the format and the matches the compressor chooses are fixed.
//
// Both directions work from one buffer to another. A byte that does not fit the destination is dropped,
// processing goes on to the end of the source and the call answers -1 (the destination holds what
// fitted). Expansion of a truncated stream stops at the last complete item and answers what it produced;
// any input, however corrupt, expands without reading or writing out of bounds.
//
// Each call keeps its own state and takes its work memory from VMHeap for the length of the call, so
// calls on different threads do not disturb each other.
#pragma once

#include "base/e_types.h"

class ELzss {
public:
    static constexpr u32 kRingSize    = 4096;
    static constexpr u32 kMaxMatch    = 18;
    static constexpr u32 kMinMatch    = 3;
    static constexpr u32 kTextStart   = kRingSize - kMaxMatch;   // 4078

    // The compressed size; 0 for an empty source; -1 when the destination was too small or no work
    // memory could be had.
    static s32 Compress(const void* source, u32 sourceLength, void* destination, u32 capacity);
    // The number of bytes written; -1 when the destination was too small or no work memory could be had.
    static s32 Decompress(const void* source, u32 sourceLength, void* destination, u32 capacity);
};
