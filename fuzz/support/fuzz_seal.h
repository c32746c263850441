// Checksums fixed up after the fuzzer's mutation, for targets whose format carries a CRC that random bytes
// would almost never match: the reader then gets past its check and reads what the check guards. Such a
// target's input says (one option bit) whether to reseal, so that the unsealed form, and with it the check
// itself, is fuzzed too.
#pragma once

#include "base/e_endian.h"
#include "fuzz_target.h"
#include "registry/settingsblock.h"
#include "simulator/core/nghlayout.h"
#include "text/e_crc.h"

namespace fuzz {

// The settings file's CRC-32 (bytes 8 to its end, stored in its first word) made right for its bytes; the
// stamp is left as it is. `file` holds the whole file (SettingsBlock::kFileSize bytes).
inline void ResealSettingsFile(u8* file)
{
    EBE::Write32(file, ECrc32::OfBuffer(file + SettingsBlock::kChecksumStart,
                                        SettingsBlock::kFileSize - SettingsBlock::kChecksumStart));
}

// A neighbourhood block's checksum made right for the bytes its header says it uses, in the block's byte
// order. A block too short for its header, or whose header gives another header size or a packed size beyond
// the `entrySize` bytes of its entry, has no used size and is left as it is (its reader refuses it anyway).
inline void ResealNghBlock(u8* block, u32 entrySize, NghByteOrder order)
{
    if (entrySize < kNghBlockHeaderSize)
        return;
    const u32 used = NghUsedSize(NghBlockHeader::Read(block, order), entrySize);
    if (used != 0)
        NghWrite32(block + kNghChecksumField, NghBlockChecksum(block, used), order);
}

// Every block of a row of `count` entries of `entrySize` bytes each.
inline void ResealNghBlocks(u8* row, u32 count, u32 entrySize, NghByteOrder order)
{
    for (u32 i = 0; i < count; ++i)
        ResealNghBlock(row + size_t(i) * entrySize, entrySize, order);
}

} // namespace fuzz
