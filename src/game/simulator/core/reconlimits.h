// Bounds for counts that a Recon load reads from stored data.
//
// A count read from a save or a memory card may be anything. Before a reader allocates room for that many
// items it asks how many items the rest of the stream could still hold at the least size each can take;
// a count above that cannot be honest, and the reader ends the load with `FailShort`, which runs the stream
// past its end so that its error (kReconErrorShort) is set for the caller to find, as for any short data.
#pragma once

#include "base/e_types.h"
#include "simulator/core/recon.h"

namespace ReconLimits {

// The stored bits that remain for a load (an upper bound: a packed stream may have up to 7 bits left in
// the byte under way). Other modes have no limit.
inline u64 BitsLeft(const Recon& recon)
{
    if (recon.GetMode() != Recon::kLoad)
        return ~u64(0);
    const u32 size = recon.GetSize();
    const u32 position = recon.GetPosition();
    const u64 bytes = position < size ? size - position : 0;
    return bytes * 8 + (recon.IsPacked() ? 7 : 0);
}

// The most 32-bit words the rest of a load can hold: 32 bits each unpacked, at least 1 bit each packed.
inline u64 WordsLeft(const Recon& recon)
{
    const u64 bits = BitsLeft(recon);
    return recon.IsPacked() || bits == ~u64(0) ? bits : bits / 32;
}

// Runs a load past its end so that its error is set; other modes are left alone. Every transfer moves the
// position at least one bit, so this ends after at most the bytes that remain.
inline void FailShort(Recon& recon)
{
    if (recon.GetMode() != Recon::kLoad)
        return;
    u8 scratch[64];
    while (recon.GetError() == 0)
        recon.StreamBytes(scratch, sizeof scratch);
}

} // namespace ReconLimits
