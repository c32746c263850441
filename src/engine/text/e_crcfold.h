// CRC-32 by carry-less multiplication where the host CPU has it (see e_crcfold.cpp); the CRC's own file takes
// it for long buffers. Internal to the CRC: callers use ECrc32 (text/e_crc.h).
#pragma once

#include "base/e_types.h"

namespace ECrc32Fold {
bool Available();   // the CPU can fold
// Folds `length` bytes (a multiple of 16, at least 64) into the running CRC register `crc` (not complemented)
// and returns the register; only while Available().
u32  Blocks(const void* bytes, u32 length, u32 crc);
} // namespace ECrc32Fold
