// The DSP-ADPCM channel header: 96 bytes, big-endian, in front of every sample payload and every stream
// entry's channel. The audio code reads it field by field into this record and never keeps the bytes.
//
// Fields read (offsets in the 96 bytes): nibble count u32 at 4, sample rate u32 at 8 (the voices use its low
// 16 bits), 16 s16 coefficients at 28, gain u16 at 60, predictor/scale u16 at 62, history s16 at 64 and 66,
// loop word u16 at 74. The data after it is nibble count / 2 bytes of 8-byte frames of 14 samples each.
#pragma once

#include "base/e_types.h"

struct EDspAdpcmHeader {
    static constexpr u32 kBytes = 96;

    u32 nibbleCount = 0;
    u32 sampleRate = 0;          // the whole word as stored
    s16 coefficients[16] = {};
    u16 gain = 0;
    u16 predScale = 0;
    s16 history1 = 0;
    s16 history2 = 0;
    u16 loop = 0;                // non-zero: the sample loops

    u32 DataBytes() const { return nibbleCount / 2; }
    u32 Rate() const { return sampleRate & 0xFFFF; }
};

// Reads the header from `bytes` (kBytes of them).
void EReadDspAdpcmHeader(const u8* bytes, EDspAdpcmHeader* header);
// Writes it back in the stored form (the fields this record keeps; the rest of the 96 bytes zero).
void EWriteDspAdpcmHeader(const EDspAdpcmHeader& header, u8* bytes);
