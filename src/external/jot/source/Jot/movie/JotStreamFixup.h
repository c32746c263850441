// The load-time fix-up of action streams: relocation turns a stream inside a movie image from its stored
// form (pointer words as offsets from the image start, With lengths, Push and ConstantPool arrays of
// constant-item indices) into the form the interpreter runs (console addresses, the With block's end
// address, arrays of the addresses of the values made from the items); unrelocation turns it back.
// Relocated words are 32-bit console addresses written big-endian like the stored words, so one reading
// path serves both forms and unrelocation restores the stored bytes, except the item arrays, which then
// hold running numbers from the counter, and the function records' run-time words, which hold markers.
//
// The movie has passed JotCheckMovie. The walk still reads and writes only inside the image and the
// constant file: should a word lead outside, it stops there.
#pragma once

#include "base/e_types.h"

// The constant file while its movie is relocated.
struct JotConstItems {
    const u8* base = nullptr;
    u32       size = 0;
    u32       itemTable = 0;     // offset of the item table in the file
};

// The stream starts at image offset `stream`; the image must lie in console memory. `counter` is advanced by
// 1 for each item converted. The interpreter's RelocateStream and UnrelocateStream are these two.
void JotRelocateStream(u8* image, u32 imageSize, u32 stream, const JotConstItems& items, u32* counter);
void JotUnrelocateStream(u8* image, u32 imageSize, u32 stream, u32* counter);

// The markers unrelocation writes into the two run-time words of DefineFunction and DefineFunction2.
constexpr u32 kJotFunctionMarkerFirst = 0x98765432u;
constexpr u32 kJotFunctionMarkerSecond = 0x12345678u;
