// The DSP-ADPCM channel header's reader and writer.
#include "audio/e_dspadpcm.h"

#include <cstring>

#include "base/e_endian.h"

// Converts the 96-byte big-endian header to and from a native record one field at a time, so
// neither host byte order nor struct padding matters; reader and writer must keep the same
// offsets.
void EReadDspAdpcmHeader(const u8* bytes, EDspAdpcmHeader* header)
{
    header->nibbleCount = EBE::Read32(bytes + 4);
    header->sampleRate = EBE::Read32(bytes + 8);
    for (u32 i = 0; i < 16; ++i)
        header->coefficients[i] = EBE::ReadS16(bytes + 28 + i * 2);
    header->gain = EBE::Read16(bytes + 60);
    header->predScale = EBE::Read16(bytes + 62);
    header->history1 = EBE::ReadS16(bytes + 64);
    header->history2 = EBE::ReadS16(bytes + 66);
    header->loop = EBE::Read16(bytes + 74);
}

void EWriteDspAdpcmHeader(const EDspAdpcmHeader& header, u8* bytes)
{
    // Clears the bytes no field covers, so the output never carries leftovers.
    std::memset(bytes, 0, EDspAdpcmHeader::kBytes);
    EBE::Write32(bytes + 4, header.nibbleCount);
    EBE::Write32(bytes + 8, header.sampleRate);
    // The cast keeps the bits: -2 is stored as 0xFFFE.
    for (u32 i = 0; i < 16; ++i)
        EBE::Write16(bytes + 28 + i * 2, u16(header.coefficients[i]));
    EBE::Write16(bytes + 60, header.gain);
    EBE::Write16(bytes + 62, header.predScale);
    EBE::Write16(bytes + 64, u16(header.history1));
    EBE::Write16(bytes + 66, u16(header.history2));
    EBE::Write16(bytes + 74, header.loop);
}
